#include "methods/Undo.h"

#include "base/DateTexts.h"
#include "core/DataPaths.h"
#include "core/FileOperations.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

#include "platform/FileDescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <tuple>

using namespace qorv;
using qorv::test::ErrorOf;
using qorv::test::ReadWholeFile;
using qorv::test::TempDir;

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// An undo file as a run of an earlier day would have left it.
std::string UndoFileText(const std::string& dateTime, const std::string& files = "[]") {
    return R"({"type": "undo", "datetime": ")" + dateTime +
           R"(", "program": "Quorvane 4.19", "version": 4190000, "undotype": "files", "batchmode": "Rename",
              "files": )" +
           files + "}";
}

std::vector<std::string> JobNames(const TUndoJobList& jobs) {
    std::vector<std::string> names;
    for (const auto& job : jobs.Items())
        names.push_back(fs::path(job->FileName).filename().string());
    return names;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::pair<std::string, std::string>> EntriesUndo(const TUndoList& list) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& item : list.Items())
        entries.emplace_back(item->OldFileName, item->NewFileName);
    return entries;
}

std::string DumpAsTheLibrary(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// Names whose JSON form is easy to get wrong: escapes, DEL, UTF-8 of every length, and ill-formed UTF-8 of
// every kind (stray, truncated at the end and mid-text, overlong, surrogates, past U+10FFFF).
std::vector<std::string> TrickyNames() {
    std::vector<std::string> names = {
        "/plain/a.txt",
        "say \"hi\"",
        R"(back\slash\)",
        "a/b//c",
        std::string("nul\0in", 6),
        "\x01\x08\x09\x0a\x0b\x0c\x0d\x1b\x1f",
        "del\x7f",
        "Ä € 😀",
        "\xF4\x8F\xBF\xBF \xEF\xBF\xBF \xED\x9F\xBF \xC2\x80",
        "\x80",
        "\xBF\xBFx",
        "end\xC3",
        "\xC3(",
        "end\xE2\x82",
        "\xE2\x82x",
        "end\xF0\x9F\x98",
        "\xF0\x9F\x98x",
        "\xC0\x80",
        "\xC1\xBF",
        "\xE0\x80\xAF",
        "\xE0\x9F\xBF",
        "\xF0\x80\x80\xAF",
        "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xFE\xFF",
        "a\xE2\x82\xAC"
        "b\xE2\x82"
        "c\xF0\x9F\x98\x80",
    };
    // Short runs of the bytes where the rules change, in many orders.
    const unsigned char edges[] = {0x00, 0x1F, 0x20, '"',  '\\', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                   0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::mt19937 random(20240611);
    for (int i = 0; i < 3000; ++i) {
        std::string name(1 + random() % 6, ' ');
        for (char& c : name)
            c = static_cast<char>(edges[random() % std::size(edges)]);
        names.push_back(name);
    }
    // Plain text long enough to be read eight bytes at a time, an edge byte or two anywhere in it.
    for (int i = 0; i < 3000; ++i) {
        std::string name(8 + random() % 17, 'a');
        for (char& c : name)
            c = static_cast<char>('a' + random() % 26);
        for (int edge = 0; edge < 1 + i % 2; ++edge)
            name[random() % name.size()] = static_cast<char>(edges[random() % std::size(edges)]);
        names.push_back(name);
    }
    return names;
}

std::string Hex(const std::string& bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

// An entry as the JSON library writes it: a name whose text holds U+FFFD has its bytes in hex beside it.
Json EntryAsTheLibrary(const std::string& oldName, const std::string& newName) {
    Json entry = Json::object();
    for (const auto& [key, name] : {std::pair{"oldfilename", oldName}, std::pair{"newfilename", newName}}) {
        entry[key] = name;
        if (DumpAsTheLibrary(entry[key], -1).find("\xEF\xBF\xBD") == std::string::npos) continue;
        entry[std::string(key) + "_bytes"] = Hex(name);
    }
    return entry;
}

std::vector<std::string> JournalLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Writes bytes into a file at offset, over what is there.
void Overwrite(const std::string& path, std::size_t offset, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

// ---- Entries

TEST(Undo, EntriesNeedBothNames) {
    EXPECT_EQ(ErrorOf([] { TUndoItem("", "b"); }), "Old filename cannot be blank");
    EXPECT_EQ(ErrorOf([] { TUndoItem("a", ""); }), "New filename cannot be blank");
    TUndoList list;
    list.Add("/a", "/b");
    list.Add("/c", "/d");
    list.Delete(0);
    EXPECT_EQ(EntriesUndo(list), (std::vector<std::pair<std::string, std::string>>{{"/c", "/d"}}));
    EXPECT_THROW(list.GetItem(1), std::out_of_range);
    EXPECT_THROW(list.GetItem(-1), std::out_of_range);
    EXPECT_THROW(list.Delete(1), std::out_of_range);
}

// ---- The undo file

TEST(Undo, SaveWritesTheKeysInOrderAndLoadReadsThemBack) {
    TempDir dir;
    TUndoList list;
    list.UndoType = UndoTypeFolders;
    list.BatchMode = BatchModeMove;
    list.Add("/photos/old", "/sorted/new");
    list.Add("/photos/Ä b", "/sorted/ä b");
    const TDateTime before = Now();
    list.SaveToFile(dir / "1700000000.json");
    EXPECT_EQ(list.FileName, dir / "1700000000.json");

    const std::string text = ReadWholeFile(dir / "1700000000.json");
    EXPECT_EQ(text.substr(0, 34), "{\n  \"type\": \"undo\",\n  \"datetime\": ");
    const Json saved = Json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : saved.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"type", "datetime", "program", "version", "undotype", "batchmode", "files"}));
    EXPECT_EQ(saved["program"], "Quorvane 4.19");
    EXPECT_EQ(saved["version"], 4190000);
    EXPECT_EQ(saved["undotype"], "folders");
    EXPECT_EQ(saved["batchmode"], "Move");
    EXPECT_EQ(saved["files"][1].dump(), R"({"oldfilename":"/photos/Ä b","newfilename":"/sorted/ä b"})");
    EXPECT_GE(TUndoList::ReadDateTime(dir / "1700000000.json"), before - 1.0 / 86400);

    TUndoList loaded;
    loaded.Add("/stale", "/entry");
    loaded.LoadFromFile(dir / "1700000000.json");
    EXPECT_EQ(loaded.UndoType, UndoTypeFolders);
    EXPECT_EQ(loaded.BatchMode, BatchModeMove);
    EXPECT_EQ(loaded.FileName, dir / "1700000000.json");
    EXPECT_EQ(EntriesUndo(loaded), EntriesUndo(list));
    loaded.Clear();
    EXPECT_EQ(loaded.FileName, "");
    EXPECT_EQ(loaded.Count(), 0);
}

// The undo file and the journal are written without the JSON library; they must not drift from what it writes.
TEST(Undo, FileAndJournalAreWrittenAsTheJsonLibraryWritesThem) {
    TempDir dir;
    const std::string undoFile = dir / "1.json";
    TUndoList list;
    list.UndoType = UndoTypeFolders;
    list.BatchMode = BatchModeCopy;
    ASSERT_TRUE(list.BeginJournal(undoFile));
    Json files = Json::array();
    for (const std::string& name : TrickyNames()) {
        list.RecordIntent(name, "/to/" + name); // the line; Add then writes nothing
        list.Add(name, "/to/" + name);
        files.push_back(EntryAsTheLibrary(name, "/to/" + name));
    }
    const std::vector<std::string> lines = JournalLines(ReadWholeFile(TUndoList::JournalPathFor(undoFile)));
    ASSERT_EQ(lines.size(), files.size() + 1);
    for (std::size_t i = 0; i < files.size(); ++i)
        ASSERT_EQ(lines[i + 1], DumpAsTheLibrary(files[i], -1)) << "entry " << i;

    list.SaveToFile(undoFile);
    const std::string text = ReadWholeFile(undoFile);
    Json expected = Json::object();
    expected["type"] = "undo";
    expected["datetime"] = Json::parse(text)["datetime"];
    expected["program"] = "Quorvane 4.19";
    expected["version"] = 4190000;
    expected["undotype"] = "folders";
    expected["batchmode"] = "Copy";
    expected["files"] = files;
    EXPECT_EQ(text, DumpAsTheLibrary(expected, 2));
    TUndoList loaded;
    loaded.LoadFromFile(undoFile);
    EXPECT_TRUE(EntriesUndo(loaded) == EntriesUndo(list)) << "every name read back byte for byte";

    list.Clear();
    list.SaveToFile(undoFile);
    expected["files"] = Json::array();
    expected["datetime"] = Json::parse(ReadWholeFile(undoFile))["datetime"];
    EXPECT_EQ(ReadWholeFile(undoFile), DumpAsTheLibrary(expected, 2));
}

TEST(Undo, SaveRefusesValuesOutOfRangeAndLeavesNoFile) {
    TempDir dir;
    TUndoList list;
    list.UndoType = 2;
    EXPECT_EQ(ErrorOf([&] { list.SaveToFile(dir / "1.json"); }), "Unknown undotype");
    list.UndoType = UndoTypeFiles;
    list.BatchMode = 3;
    EXPECT_EQ(ErrorOf([&] { list.SaveToFile(dir / "1.json"); }), "Unknown batch mode (3)");
    EXPECT_FALSE(fs::exists(dir / "1.json"));
}

TEST(Undo, LoadReadsStoredWordsByTheirRules) {
    const struct {
        std::string undoType, batchMode; // JSON values, empty for a missing key
        std::string error;
        std::uint8_t expectedType, expectedMode;
    } cases[] = {
        {R"("files")", R"("move")", "", UndoTypeFiles, BatchModeMove},
        {R"("folders")", R"("MOVE")", "", UndoTypeFolders, BatchModeMove},
        {R"("files")", "", "", UndoTypeFiles, BatchModeRename},      // batch mode defaults to rename
        {R"("files")", "2", "", UndoTypeFiles, BatchModeRename},     // so does one of another type
        {R"("Files")", R"("copy")", "Unkown undotype: Files", 0, 0}, // letter case counts
        {"", R"("copy")", "Unkown undotype: ", 0, 0},
        {"1", R"("copy")", "Unkown undotype: ", 0, 0},
        {R"("files")", R"("shift")", "Batch mode not recognized (shift)", 0, 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string text = R"({"type": "undo")";
        if (!c.undoType.empty()) text += R"(, "undotype": )" + c.undoType;
        if (!c.batchMode.empty()) text += R"(, "batchmode": )" + c.batchMode;
        text += R"(, "files": []})";
        const std::string file = dir.WriteFile("u.json", text);
        TUndoList list;
        const std::string error = ErrorOf([&] { list.LoadFromFile(file); });
        if (c.error.empty()) {
            EXPECT_EQ(error, "(no error)") << text;
            EXPECT_EQ(list.UndoType, c.expectedType) << text;
            EXPECT_EQ(list.BatchMode, c.expectedMode) << text;
        } else {
            EXPECT_EQ(error, c.error) << text;
        }
    }
}

TEST(Undo, LoadRefusesMalformedFilesKeepingEntriesReadBefore) {
    const std::string head = R"({"type": "undo", "undotype": "files", "batchmode": "Rename")";
    const struct {
        std::string text;
        std::string errorStart;
        int entriesKept;
    } cases[] = {
        {"not json", "Invalid JSON in file", 0},
        {"[1, 2]", "Invalid type cast", 0},
        {head + "}", "Undo file", 0},
        {head + R"(, "files": {}})", "Undo file", 0},
        {head + R"(, "files": [{"oldfilename": "/a", "newfilename": "/b"}, 7]})", "Undo file", 1},
        {head + R"(, "files": [{"oldfilename": "/a", "newfilename": "/b"}, {"oldfilename": "/c"}]})",
         "New filename cannot be blank", 1},
        {head + R"(, "files": [{"oldfilename": 5, "newfilename": "/b"}]})", "Old filename cannot be blank", 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string file = dir.WriteFile("u.json", c.text);
        TUndoList list;
        const std::string error = ErrorOf([&] { list.LoadFromFile(file); });
        EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << c.text << " -> " << error;
        EXPECT_EQ(list.Count(), c.entriesKept) << c.text;
    }
}

// A real run in each mode, its record saved, loaded by the undo window and reverted entry by entry.
TEST(Undo, EveryModeIsUndoneThroughTheFile) {
    const struct {
        int mode;
        const char* target;
    } cases[] = {{BatchModeRename, "b.txt"}, {BatchModeMove, "sorted/2024/a.txt"}, {BatchModeCopy, "out/a.txt"}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string original = dir.WriteFile("a.txt", "A");
        const std::string target = dir / c.target;
        TUndoList run;
        run.BatchMode = static_cast<std::uint8_t>(c.mode);
        ASSERT_TRUE(ApplyFileOperation(c.mode, original, target)) << c.mode;
        run.Add(original, target);
        run.SaveToFile(dir / "undo.json");

        TUndoList undo;
        undo.LoadFromFile(dir / "undo.json");
        ASSERT_EQ(undo.Count(), 1);
        EXPECT_TRUE(RevertFileOperation(undo.BatchMode, undo.GetItem(0).NewFileName, undo.GetItem(0).OldFileName))
            << c.mode;
        EXPECT_EQ(ReadWholeFile(original), "A") << c.mode;
        EXPECT_FALSE(fs::exists(target)) << c.mode;
    }
}

// Where an entry's text holds U+FFFD and no bytes beside it say which name it stood for (a file written before
// they were kept), or bytes that do not match the text, the entry is refused: the file with U+FFFD in its name may
// be anyone's. A name that really holds U+FFFD was saved with its bytes and is undone.
TEST(Undo, AnEntryWhoseExactNamesAreUnknownIsRefusedAndTouchesNothing) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string entryMembers; // after "oldfilename" and "newfilename", as JSON text
        std::string oldName, newName;
        bool exact;
    } cases[] = {
        {"old file, U+FFFD in the new name", "", "a.txt", "n" + fffd + ".txt", false},
        {"old file, U+FFFD in the old name", "", "o" + fffd + ".txt", "b.txt", false},
        {"bytes that are not hex", R"(, "newfilename_bytes": "zz")", "a.txt", "n" + fffd + ".txt", false},
        {"bytes of another name", R"(, "newfilename_bytes": "6e2e747874")", "a.txt", "n" + fffd + ".txt", false},
        {"bytes of a name that holds U+FFFD", R"(, "newfilename_bytes": "6eefbfbd2e747874")", "a.txt",
         "n" + fffd + ".txt", true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.WriteFile(c.newName, "the run's file or a look-alike");
        const Json oldPath = dir / c.oldName, newPath = dir / c.newName;
        std::string members = R"("oldfilename": )" + oldPath.dump() + R"(, "newfilename": )" + newPath.dump();
        if (!c.entryMembers.empty()) {
            // The bytes given are those of the name alone: the test's folder goes in front of them.
            std::string bytes = c.entryMembers;
            bytes.insert(bytes.find(": \"") + 3, Hex(dir.Path() + "/"));
            members += bytes;
        }
        const std::string undoFile =
            dir.WriteFile("u.json", UndoFileText(FormatIsoDateTime(Now()), "[{" + members + "}]"));
        const auto before = FolderNames(dir.Path());
        TUndoList undo;
        undo.LoadFromFile(undoFile);
        ASSERT_EQ(undo.Count(), 1) << c.name;
        EXPECT_EQ(undo.GetItem(0).NamesExact, c.exact) << c.name;
        std::string reason;
        EXPECT_EQ(undo.RevertItem(0, reason), c.exact) << c.name;
        if (c.exact) {
            EXPECT_TRUE(fs::exists(dir / c.oldName)) << c.name;
            continue;
        }
        EXPECT_EQ(reason, "Not undone: the undo file kept this entry's names without their exact bytes") << c.name;
        EXPECT_EQ(FolderNames(dir.Path()), before) << c.name;
    }
}

// ---- The list of jobs

class UndoJobs : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) { return folder_.WriteFile(name, text); }
    std::string Ago(double days) { return FormatIsoDateTime(Now() - days); }

    TempDir folder_;
    TUndoJobList jobs_;
};

TEST_F(UndoJobs, JobsOfTheLast30DaysAreListedNewestFirstAndOlderOnesDeleted) {
    const double second = 1.0 / 86400;
    Write("1000.json", UndoFileText(Ago(29)));
    Write("1001.json", UndoFileText(Ago(30 + second)));
    Write("1002.json", UndoFileText(Ago(1)));
    Write("1004.json", UndoFileText(Ago(0)));
    Write("notes.txt", UndoFileText(Ago(40))); // not "*.json"

    jobs_.Load(folder_.Path());
    EXPECT_EQ(JobNames(jobs_), (std::vector<std::string>{"1004.json", "1002.json", "1000.json"}));
    EXPECT_EQ(FolderNames(folder_.Path()),
              (std::vector<std::string>{"1000.json", "1002.json", "1004.json", "notes.txt"}));
    EXPECT_TRUE(jobs_.Problems().empty());
    EXPECT_NEAR(jobs_.GetItem(2).DateTime, Now() - 29, 2 * second);
    EXPECT_THROW(jobs_.GetItem(3), std::out_of_range);
}

// Runs in one second get a number appended to their name, which as text sorts after the next second's name.
TEST_F(UndoJobs, JobsAreOrderedByTheirDateAndTimeThenByTheNumberAfterTheSeconds) {
    const std::string second = Ago(1.0 / 24);
    Write("1797128481.json", UndoFileText(second));
    Write("17971284812.json", UndoFileText(second));
    Write("179712848110.json", UndoFileText(second));
    Write("1797128482.json", UndoFileText(Ago(2.0 / 24))); // started after them, ended before them
    Write("9.json", UndoFileText(Ago(1)));
    Write("1797128480.json", UndoFileText(Ago(0)));

    jobs_.Load(folder_.Path());
    EXPECT_EQ(JobNames(jobs_), (std::vector<std::string>{"1797128480.json", "179712848110.json", "17971284812.json",
                                                         "1797128481.json", "1797128482.json", "9.json"}));
}

// Nothing in the undo folder is passed over in silence: a file that holds no undo job is kept and named with why.
TEST_F(UndoJobs, FilesThatHoldNoUndoJobAreKeptAndNamedWithWhy) {
    Write("1000.json", UndoFileText(Ago(1)));
    Write("1001.json", "{ broken");
    Write("1002.json", "[]");
    Write("1003.json", R"({"type": "preset", "datetime": "2001-01-01 00:00:00"})");
    Write("1005.json", UndoFileText(Ago(2)));

    jobs_.Load(folder_.Path());
    EXPECT_EQ(JobNames(jobs_), (std::vector<std::string>{"1000.json", "1005.json"})); // saved 1 and 2 days ago
    EXPECT_EQ(FolderNames(folder_.Path()).size(), 5u);
    ASSERT_EQ(jobs_.Problems().size(), 3u);
    for (const auto& [problem, name, why] :
         {std::tuple{jobs_.Problems()[0], "1001.json", "it is cut short or damaged"},
          std::tuple{jobs_.Problems()[1], "1002.json", "it is not a JSON object"},
          std::tuple{jobs_.Problems()[2], "1003.json", "its \"type\" is not \"undo\""}}) {
        EXPECT_EQ(
            problem.rfind("The file \"" + (folder_ / name) + "\" in the undo folder holds no undo job: " + why, 0), 0u)
            << problem;
    }
}

// A job file damaged anywhere is listed with every entry that can still be read, and says why; what it no longer
// says is assumed on the safe side.
TEST_F(UndoJobs, ADamagedJobIsListedWithWhatCanBeReadAndSaysWhy) {
    const std::string entries = R"([{"oldfilename": "/in/a", "newfilename": "/out/a"},
        {"oldfilename": "/in/b", "newfilename": "/out/b"}, {"oldfilename": "/in/c", "newfilename": "/out/c"}])";
    const std::string whole = UndoFileText(Ago(1), entries);
    std::string badMode = whole;
    badMode.replace(badMode.find("Rename"), 6, "Copx");
    std::string badEntry = whole;
    badEntry.replace(badEntry.find(R"("/out/b")"), 8, "7");
    const struct {
        const char* name;
        std::string text;
        int entries;
        std::uint8_t mode;
        const char* why;
    } cases[] = {
        {"1.json", whole.substr(0, whole.find("/in/c") + 3), 2, BatchModeRename, "it is cut short or damaged"},
        {"2.json", UndoFileText(Ago(1).substr(0, 16), entries), 3, BatchModeRename,
         "its date cannot be read, so it is dated by the file"},
        {"3.json", badMode, 3, BatchModeMove, "its batch mode cannot be read, so it is undone as renames and moves"},
        {"4.json", badEntry, 2, BatchModeRename, "1 entry cannot be read"},
        {"5.json", whole.substr(0, whole.find("files")), 0, BatchModeRename, "it is cut short or damaged"},
    };
    for (const auto& c : cases)
        Write(c.name, c.text);

    jobs_.Load(folder_.Path());
    EXPECT_EQ(jobs_.Count(), 4) << "a job of which no entry can be read has nothing to undo";
    EXPECT_EQ(FolderNames(folder_.Path()).size(), std::size(cases)) << "no damaged job is deleted";
    ASSERT_EQ(jobs_.Problems().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ / c.name;
        const auto problem = std::find_if(jobs_.Problems().begin(), jobs_.Problems().end(), [&](const auto& text) {
            return text.starts_with("The undo job \"" + path + "\" cannot be read whole: ");
        });
        ASSERT_NE(problem, jobs_.Problems().end());
        EXPECT_NE(problem->find(c.why), std::string::npos) << *problem;
        TUndoList list;
        EXPECT_EQ(list.LoadReadable(path), *problem);
        EXPECT_EQ(list.Count(), c.entries);
        EXPECT_EQ(list.BatchMode, c.mode);
        EXPECT_NEAR(list.DateTime, Now() - (c.name == std::string("2.json") ? 0 : 1), 1.0 / 1440);
    }
    // A whole file reads without a word.
    TUndoList list;
    EXPECT_EQ(list.LoadReadable(Write("6.json", whole)), "");
    EXPECT_EQ(list.Count(), 3);
}

// Every journal line stands on its own: a damaged first line loses the run's batch mode and date, not its entries,
// and a damaged line further on only what it held. Such a journal stays as it is and is undone from real files.
TEST_F(UndoJobs, ADamagedJournalIsListedAsItIsAndUndoesWhatItCanRead) {
    TempDir files;
    const auto run = [&](const std::string& name, TBatchMode mode) {
        TUndoList journal;
        journal.BatchMode = mode;
        EXPECT_TRUE(journal.BeginJournal(folder_ / name));
        for (const char* item : {"a", "b", "c"}) {
            const std::string from = files.WriteFile(name + "." + item, item);
            const std::string to = files / (name + "." + item + (mode == BatchModeMove ? ".moved" : ".new"));
            journal.RecordIntent(from, to);
            EXPECT_TRUE(ApplyFileOperation(mode, from, to));
            journal.Add(from, to);
        }
        return TUndoList::JournalPathFor(folder_ / name);
    }; // each dies with its journal
    const std::string header = run("1.json", BatchModeMove);
    Overwrite(header, 3, "X"); // in the first line: "type" becomes "tXpe"
    fs::last_write_time(header, fs::last_write_time(header) - std::chrono::hours(1));
    const std::string middle = run("2.json", BatchModeRename);
    const std::string text = ReadWholeFile(middle);
    Overwrite(middle, text.find("2.json.b\"") - 20, "\"");

    jobs_.Load(folder_.Path());
    EXPECT_EQ(JobNames(jobs_), (std::vector<std::string>{"2.json.journal", "1.json.journal"}));
    EXPECT_NEAR(jobs_.GetItem(1).DateTime, Now() - 1.0 / 24, 1.0 / 1440) << "dated by the file";
    ASSERT_EQ(jobs_.Problems().size(), 2u);
    EXPECT_EQ(jobs_.Problems()[0],
              "The undo journal \"" + header +
                  "\" cannot be read whole: its first line is damaged, so it is dated by the file and undone as "
                  "renames and moves (files a copy made are not removed). It is listed with the 3 entries that could "
                  "be read");
    EXPECT_EQ(jobs_.Problems()[1], "The undo journal \"" + middle +
                                       "\" cannot be read whole: 1 line is damaged. It is listed with the 2 entries "
                                       "that could be read");
    EXPECT_EQ(jobs_.GetItem(1).Problem, jobs_.Problems()[0]);

    for (const std::string& journal : {header, middle}) {
        TUndoList undo;
        undo.LoadReadable(journal);
        std::string reason;
        for (int i = undo.Count() - 1; i >= 0; --i)
            EXPECT_TRUE(undo.RevertItem(i, reason)) << reason;
    }
    EXPECT_EQ(FolderNames(files.Path()),
              (std::vector<std::string>{"1.json.a", "1.json.b", "1.json.c", "2.json.a", "2.json.b.new", "2.json.c"}));
}

// Paths an undo file gives that are not absolute would be taken from the undoing program's current folder.
TEST_F(UndoJobs, EntriesWhosePathsAreNotAbsoluteAreRefused) {
    TempDir files;
    const std::string kept = files.WriteFile("kept.txt", "k");
    files.WriteFile("cwd/a.txt", "a");
    files.WriteFile("cwd/c.txt", "c");
    files.MakeDir("cwd/made");
    const std::string moved = files.WriteFile("sub/moved.txt", "m");
    const std::string job = Write("1.json", UndoFileText(Ago(0), R"([{"oldfilename": "a.txt", "newfilename": ")" +
                                                                     kept + R"("},
            {"oldfilename": ")" + files / "b.txt" + R"(", "newfilename": "c.txt"},
            {"oldfilename": ")" + files / "made/moved.txt" + R"(", "newfilename": ")" +
                                                                     moved + R"(", "createdfolders": ["made"]}])"));
    const fs::path before = fs::current_path();
    fs::current_path(files / "cwd");
    TUndoList undo;
    undo.LoadFromFile(job);
    std::string reason;
    EXPECT_FALSE(undo.RevertItem(0, reason));
    EXPECT_EQ(reason, "Not undone: the undo file gives this entry a path that is not absolute");
    EXPECT_FALSE(undo.RevertItem(1, reason));
    EXPECT_EQ(reason, "Not undone: the undo file gives this entry a path that is not absolute");
    EXPECT_TRUE(undo.RevertItem(2, reason)) << reason;
    fs::current_path(before);
    EXPECT_TRUE(undo.GetItem(2).CreatedFolders.empty());
    EXPECT_EQ(FolderNames(files / "cwd"), (std::vector<std::string>{"a.txt", "c.txt", "made"}));
    EXPECT_EQ(ReadWholeFile(kept), "k");
    EXPECT_EQ(ReadWholeFile(files / "made/moved.txt"), "m");
}

TEST_F(UndoJobs, LoadWithoutAFolderUsesTheDataFolder) {
    const std::string folder = GetDataPath(TDataPathKind::UndoFolder);
    fs::create_directories(folder);
    const std::string file = folder + "1234.json";
    std::ofstream(file) << UndoFileText(Ago(1));
    jobs_.Load();
    EXPECT_EQ(JobNames(jobs_), (std::vector<std::string>{"1234.json"}));
    fs::remove(file);
}

// ---- The journal of a run that has not finished

TEST_F(UndoJobs, ARunThatDiesLeavesAJournalThatBecomesAJob) {
    const std::string undoFile = folder_ / "1700000000.json";
    {
        TUndoList run;
        run.UndoType = UndoTypeFiles;
        run.BatchMode = BatchModeCopy;
        ASSERT_TRUE(run.BeginJournal(undoFile));
        run.Add("/in/a.jpg", "/out/a.jpg");
        run.Add("/in/b.jpg", "/out/b.jpg");
    } // killed before SaveToFile
    EXPECT_TRUE(fs::exists(TUndoList::JournalPathFor(undoFile)));
    // The last line was being written when the run died.
    std::ofstream(TUndoList::JournalPathFor(undoFile), std::ios::app) << R"({"oldfilename":"/in/c.jp)";

    jobs_.Load(folder_.Path());
    EXPECT_EQ(JobNames(jobs_), (std::vector<std::string>{"1700000000.json"}));
    EXPECT_FALSE(fs::exists(TUndoList::JournalPathFor(undoFile)));
    EXPECT_NEAR(jobs_.GetItem(0).DateTime, Now(), 1.0 / 1440);
    TUndoList recovered;
    recovered.LoadFromFile(undoFile);
    EXPECT_EQ(recovered.BatchMode, BatchModeCopy);
    EXPECT_EQ(EntriesUndo(recovered), (std::vector<std::pair<std::string, std::string>>{{"/in/a.jpg", "/out/a.jpg"},
                                                                                        {"/in/b.jpg", "/out/b.jpg"}}));
}

// A run still going is not a job yet, but the list says it is there rather than leave it out.
TEST_F(UndoJobs, AJournalOfARunStillGoingIsLeftAloneAndNamed) {
    const std::string undoFile = folder_ / "1700000000.json";
    TUndoList run;
    ASSERT_TRUE(run.BeginJournal(undoFile));
    EXPECT_FALSE(TUndoList().BeginJournal(undoFile)); // one journal per undo file
    run.Add("/a", "/b");
    jobs_.Load(folder_.Path());
    EXPECT_EQ(jobs_.Count(), 0);
    EXPECT_TRUE(fs::exists(TUndoList::JournalPathFor(undoFile)));
    EXPECT_EQ(jobs_.Problems(), std::vector<std::string>{"The undo journal \"" + TUndoList::JournalPathFor(undoFile) +
                                                         "\" belongs to a run still going: its job is listed once "
                                                         "that run has ended"});
    EXPECT_THROW(TUndoList().LoadFromFile(TUndoList::JournalPathFor(undoFile)), EUndoError);

    run.Add("/c", "/d");
    run.SaveToFile(undoFile); // the finished record replaces the journal
    EXPECT_EQ(FolderNames(folder_.Path()), (std::vector<std::string>{"1700000000.json"}));
    jobs_.Load(folder_.Path());
    EXPECT_EQ(JobNames(jobs_), (std::vector<std::string>{"1700000000.json"}));
}

// What a run killed at the wrong moment leaves and no list would ever show: the new file of an undo file being saved
// (named after its process) and a journal created but not yet written. Both go when the list is next loaded; a
// journal that is still empty because its run is only now writing it stays, and is named as a run still going.
TEST_F(UndoJobs, LeftoversOfKilledRunsAreRemoved) {
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string halfSaved =
        Write("1700000000.json.tmp" + std::to_string(gone) + "-0", UndoFileText(Ago(0)).substr(0, 40));
    const std::string empty = Write("1700000001.json.journal", "");
    const std::string starting = Write("1700000002.json.journal", "");
    const TFileDescriptor held(::open(starting.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.Get(), LOCK_EX), 0);
    Write("1700000003.json", UndoFileText(Ago(0), R"([{"oldfilename": "/a", "newfilename": "/b"}])"));

    jobs_.Load(folder_.Path());
    EXPECT_EQ(JobNames(jobs_), (std::vector<std::string>{"1700000003.json"}));
    EXPECT_EQ(FolderNames(folder_.Path()), (std::vector<std::string>{"1700000002.json.journal", "1700000003.json"}));
    EXPECT_EQ(jobs_.Problems(), std::vector<std::string>{"The undo journal \"" + starting +
                                                         "\" belongs to a run still going: its job is listed once "
                                                         "that run has ended"});
}

// Nothing named like a job goes unmentioned: whatever it is, the list says why it holds no job it can show.
TEST_F(UndoJobs, EntriesNamedLikeJobsThatAreNoFilesAreNamedWithWhy) {
    folder_.MakeDir("1.json");
    ASSERT_EQ(::mkfifo((folder_ / "2.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder_ / "3.json");
    fs::create_symlink("4.json", folder_ / "4.json");
    fs::create_symlink(folder_ / "gone", folder_ / "5.json");
    folder_.MakeDir("6.json.journal");
    ASSERT_EQ(::mkfifo((folder_ / "7.json.journal").c_str(), 0600), 0);
    const std::string locked = Write("8.json.journal", "{}\n");
    fs::permissions(locked, fs::perms::none);
    const std::string job = Write("9.json", UndoFileText(Ago(0), R"([{"oldfilename": "/a", "newfilename": "/b"}])"));
    fs::create_symlink(job, folder_ / "10.json"); // a link to a job is that job
    const bool root = ::geteuid() == 0;           // root opens a file of mode 000 all the same

    jobs_.Load(folder_.Path());
    EXPECT_EQ(JobNames(jobs_).size(), 2u);
    const std::string cannot = "\" in the undo folder cannot be read: ";
    std::vector<std::string> expected = {
        "The file \"" + folder_ / "1.json" + cannot + "it is a folder",
        "The file \"" + folder_ / "2.json" + cannot + "it is not a regular file",
        "The file \"" + folder_ / "3.json" + cannot + "it is not a regular file",
        "The file \"" + folder_ / "4.json" + cannot + "Too many levels of symbolic links",
        "The file \"" + folder_ / "5.json" + cannot + "No such file or directory",
        "The undo journal \"" + folder_ / "6.json.journal" + "\" cannot be read: it is a folder",
        "The undo journal \"" + folder_ / "7.json.journal" + "\" cannot be read: it is not a regular file",
    };
    if (!root) expected.push_back("The undo journal \"" + locked + "\" cannot be read: Permission denied");
    EXPECT_EQ(std::vector<std::string>(jobs_.Problems().begin(), jobs_.Problems().end() - (root ? 1 : 0)), expected);
    EXPECT_EQ(FolderNames(folder_.Path()).size(), 10u) << "nothing that holds no job is deleted";
    fs::permissions(locked, fs::perms::owner_all);
}

// A job file is read whole, so one larger than a journal may be is refused with why, in the list and when loaded.
TEST_F(UndoJobs, AJobLargerThan1GiBIsNamedAndNotRead) {
    const std::string job = Write("1700000000.json", UndoFileText(Ago(0)));
    fs::resize_file(job, (std::uintmax_t{1} << 30) + 1);
    const std::string why = "The file \"" + job + "\" in the undo folder cannot be read: it is larger than 1 GiB";
    jobs_.Load(folder_.Path());
    EXPECT_EQ(jobs_.Count(), 0);
    EXPECT_EQ(jobs_.Problems(), std::vector<std::string>{why});
    EXPECT_EQ(ErrorOf([&] { TUndoList().LoadFromFile(job); }), why);
}

TEST_F(UndoJobs, AJournalWhoseRunFinishedIsOnlyRemoved) {
    const std::string undoFile = folder_ / "1700000000.json";
    const std::string journal = TUndoList::JournalPathFor(undoFile);
    {
        TUndoList run;
        ASSERT_TRUE(run.BeginJournal(undoFile));
        run.Add("/a", "/b");
        fs::copy_file(journal, folder_ / "kept");
        run.SaveToFile(undoFile);
    }
    fs::rename(folder_ / "kept", journal); // the run died between saving and removing its journal

    jobs_.Load(folder_.Path());
    EXPECT_EQ(JobNames(jobs_), (std::vector<std::string>{"1700000000.json"}));
    EXPECT_EQ(FolderNames(folder_.Path()), (std::vector<std::string>{"1700000000.json"}));
}

TEST_F(UndoJobs, AJournalWhoseNameIsTakenByAnotherJobGetsAFreeName) {
    const std::string undoFile = folder_ / "1700000000.json";
    {
        TUndoList run;
        ASSERT_TRUE(run.BeginJournal(undoFile));
        run.Add("/mine", "/moved");
    }
    Write("1700000000.json", UndoFileText(Ago(0), R"([{"oldfilename": "/theirs", "newfilename": "/x"}])"));
    Write("other.journal", "not a journal\n");

    jobs_.Load(folder_.Path());
    EXPECT_EQ(FolderNames(folder_.Path()),
              (std::vector<std::string>{"1700000000.json", "17000000002.json", "other.journal"}));
    TUndoList recovered;
    recovered.LoadFromFile(folder_ / "17000000002.json");
    EXPECT_EQ(EntriesUndo(recovered), (std::vector<std::pair<std::string, std::string>>{{"/mine", "/moved"}}));
}

// The journal reserves its file ahead of the lines (4 MiB at a time) and writes them through a mapping, so a dead
// run leaves zeros after its last line, and a line it was copying may have reached the file only in part.
TEST_F(UndoJobs, AnAbandonedJournalIsRecoveredWithEveryEntryAcrossItsRegions) {
    const std::string undoFile = folder_ / "1700000000.json";
    std::vector<std::pair<std::string, std::string>> added;
    {
        TUndoList run;
        run.BatchMode = BatchModeMove;
        ASSERT_TRUE(run.BeginJournal(undoFile));
        // About 4.6 MB of lines of many lengths, so that the first region fills up in the middle of a page.
        for (int i = 0; i < 3000; ++i) {
            added.emplace_back("/in/" + std::string(1000 + i % 997, static_cast<char>('a' + i % 26)) + " Ä\t\"" +
                                   std::to_string(i),
                               "/out/" + std::to_string(i));
            run.Add(added.back().first, added.back().second);
        }
    } // abandoned: neither SaveToFile nor EndJournal
    const std::string journal = ReadWholeFile(TUndoList::JournalPathFor(undoFile));
    EXPECT_EQ(journal.back(), '\0') << "the lines did not go through a reserved region";

    TUndoList::RecoverJournals(folder_.Path());
    EXPECT_EQ(FolderNames(folder_.Path()), (std::vector<std::string>{"1700000000.json"}));
    TUndoList recovered;
    recovered.LoadFromFile(undoFile);
    EXPECT_EQ(recovered.BatchMode, BatchModeMove);
    EXPECT_EQ(recovered.Count(), 3000);
    EXPECT_TRUE(EntriesUndo(recovered) == added);
}

// A journal is read whole, so one larger than 1 GiB (a sparse file here) is left as it is.
TEST_F(UndoJobs, AJournalLargerThan1GiBIsNotRecovered) {
    const std::string undoFile = folder_ / "1700000000.json";
    {
        TUndoList run;
        ASSERT_TRUE(run.BeginJournal(undoFile));
        run.Add("/in/a.jpg", "/out/a.jpg");
    } // abandoned
    const std::string journal = TUndoList::JournalPathFor(undoFile);
    std::filesystem::resize_file(journal, (std::uintmax_t{1} << 30) + 1);
    TUndoList::RecoverJournals(folder_.Path());
    EXPECT_EQ(FolderNames(folder_.Path()), (std::vector<std::string>{"1700000000.json.journal"}));
}

TEST_F(UndoJobs, AJournalEndsAtTheZerosAfterItsLastCompleteLine) {
    const std::string line = R"({"oldfilename":"/in/c.jpg","newfilename":"/out/c.jpg","done":true})"
                             "\n";
    const struct {
        const char* name;
        std::string written;           // at the end of the last line, over the zeros
        std::size_t lostFrom, lostEnd; // the bytes of it that never reached the file
        bool lineRecovered;
    } cases[] = {
        {"1.json", "", 0, 0, false},
        {"2.json", line.substr(0, 20), 0, 0, false}, // the copy of a line stopped part-way
        {"3.json", line, 0, 12, false},              // its end arrived, but not its start
        {"4.json", line, 30, 33, false},             // nor a piece of its middle
        {"5.json", line, 0, 0, true},                // all of it arrived
    };
    for (const auto& c : cases) {
        {
            TUndoList run;
            ASSERT_TRUE(run.BeginJournal(folder_ / c.name));
            run.Add("/in/a.jpg", "/out/a.jpg");
            run.Add("/in/b.jpg", "/out/b.jpg");
        }
        const std::string journal = TUndoList::JournalPathFor(folder_ / c.name);
        const std::size_t end = ReadWholeFile(journal).find('\0');
        ASSERT_NE(end, std::string::npos) << "the lines did not go through a reserved region";
        Overwrite(journal, end, c.written.substr(0, c.lostFrom));
        Overwrite(journal, end + c.lostEnd, c.written.substr(c.lostEnd));
    }

    jobs_.Load(folder_.Path());
    EXPECT_EQ(JobNames(jobs_), (std::vector<std::string>{"5.json", "4.json", "3.json", "2.json", "1.json"}));
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> expected = {{"/in/a.jpg", "/out/a.jpg"},
                                                                     {"/in/b.jpg", "/out/b.jpg"}};
        if (c.lineRecovered) expected.emplace_back("/in/c.jpg", "/out/c.jpg");
        TUndoList recovered;
        recovered.LoadFromFile(folder_ / c.name);
        EXPECT_EQ(EntriesUndo(recovered), expected) << c.name;
    }
}

// A line longer than a region is written with write(), as is every line after it, each where the last one ended.
TEST_F(UndoJobs, AJournalLineLongerThanARegionIsWrittenWithoutAGap) {
    const std::string undoFile = folder_ / "1700000000.json";
    const std::vector<std::pair<std::string, std::string>> added = {
        {"/a", "/b"}, {"/long/" + std::string((4 << 20) + 1, 'x'), "/c"}, {"/d", "/e"}, {"/f", "/g"}};
    {
        TUndoList run;
        ASSERT_TRUE(run.BeginJournal(undoFile));
        for (const auto& [oldName, newName] : added)
            run.Add(oldName, newName);
    }
    TUndoList::RecoverJournals(folder_.Path());
    TUndoList recovered;
    recovered.LoadFromFile(undoFile);
    EXPECT_EQ(recovered.Count(), 4);
    EXPECT_TRUE(EntriesUndo(recovered) == added);
}

// The runner announces each operation before it starts it. What became of the one announced last, when the run
// died, is read from the file system; the earlier ones are known from the lines after them.
TEST_F(UndoJobs, AnOperationAnnouncedLastIsSettledFromTheFileSystem) {
    const struct {
        const char* name;
        std::uint8_t mode;
        const char* oldContent; // null: nothing at the old path
        const char* newContent; // null: nothing at the new path
        bool kept;
    } cases[] = {
        {"1.json", BatchModeRename, "A", nullptr, false}, // not started
        {"2.json", BatchModeRename, nullptr, "A", true},  // done
        {"3.json", BatchModeRename, "A", "B", false},     // both: an undo could move what the run never moved
        {"4.json", BatchModeRename, nullptr, nullptr, false}, {"5.json", BatchModeMove, nullptr, "A", true},
        {"6.json", BatchModeMove, "A", "A", false}, // a copy across file systems whose source was not removed
        {"7.json", BatchModeCopy, "A", nullptr, false},       {"8.json", BatchModeCopy, "AB", "AB", true},
        {"9.json", BatchModeCopy, "AB", "A", false}, // a copy cut short
        {"10.json", BatchModeCopy, nullptr, "AB", false},
    };
    TempDir files;
    for (const auto& c : cases) {
        const std::string stem = c.name;
        if (c.oldContent) files.WriteFile(stem + ".old", c.oldContent);
        if (c.newContent) files.WriteFile(stem + ".new", c.newContent);
        // A failed operation never becomes an entry, whatever the file system shows.
        files.WriteFile(stem + ".failed.new", "F");
        TUndoList run;
        run.BatchMode = c.mode;
        ASSERT_TRUE(run.BeginJournal(folder_ / c.name));
        run.RecordIntent(files / (stem + ".done.old"), files / (stem + ".done.new"));
        run.Add(files / (stem + ".done.old"), files / (stem + ".done.new"));
        run.RecordIntent(files / (stem + ".failed.old"), files / (stem + ".failed.new"));
        run.RecordFailure();
        run.RecordIntent(files / (stem + ".old"), files / (stem + ".new"));
    } // killed with the last operation under way or just done

    TUndoList::RecoverJournals(folder_.Path());
    for (const auto& c : cases) {
        const std::string stem = c.name;
        std::vector<std::pair<std::string, std::string>> expected = {
            {files / (stem + ".done.old"), files / (stem + ".done.new")}};
        if (c.kept) expected.emplace_back(files / (stem + ".old"), files / (stem + ".new"));
        TUndoList recovered;
        recovered.LoadFromFile(folder_ / c.name);
        EXPECT_EQ(EntriesUndo(recovered), expected) << c.name;
    }
}

TEST_F(UndoJobs, AJournalThatCannotBeCreatedOrWrittenSaysWhy) {
    // The folder is missing: the reason is the one open gave.
    TUndoList run;
    EXPECT_EQ(ErrorOf([&] { run.BeginJournal(folder_ / "missing/1.json"); }), "Cannot create the undo journal \"" +
                                                                                  (folder_ / "missing/1.json.journal") +
                                                                                  "\": No such file or directory");
    EXPECT_TRUE(run.BeginJournal(folder_ / "1.json"));
    EXPECT_FALSE(TUndoList().BeginJournal(folder_ / "1.json")) << "a name taken is no error: the runner tries another";

    // A disk that fills up part-way: the line that does not fit is refused, and so is every later one.
    run.RecordIntent("/a", "/b");
    run.Add("/a", "/b");
    TJournalFile::LimitBytesForTests(0);
    const std::string refused =
        "Cannot write the undo journal \"" + (folder_ / "1.json.journal") + "\": No space left on device";
    EXPECT_EQ(ErrorOf([&] { run.RecordIntent("/c", "/d"); }), refused);
    TJournalFile::LimitBytesForTests(-1);
    EXPECT_EQ(ErrorOf([&] { run.Add("/e", "/f"); }), refused);
}

// A run killed while it copies a file to another file system has made the target's folders and a hidden partial
// copy. When the file system shows the operation was not done, recovery removes both; when it was done, the entry
// keeps the folders, and its undo removes them.
TEST_F(UndoJobs, FoldersMadeForAnOperationUnderWayAreKnownWhateverBecameOfIt) {
    TempDir files;
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done ? "done" : "cut short");
        const std::string name = done ? "2.json" : "1.json";
        const std::string source = files.WriteFile(name + ".src", "data");
        const std::string target = files / (name + "/x/y/file");
        {
            TUndoList run;
            run.BatchMode = BatchModeMove;
            ASSERT_TRUE(run.BeginJournal(folder_ / name));
            run.RecordIntent(source, target);
            run.RecordFoldersMade(CreateFolderOf(target));
            if (done)
                fs::rename(source, target);
            else
                files.WriteFile(name + "/x/y/.file.qorv-partial-Ab12Cd", "da");
        } // killed
        jobs_.Load(folder_.Path());
        EXPECT_EQ(fs::exists(files / name), done);
        if (!done) continue;
        TUndoList undo;
        undo.LoadFromFile(folder_ / name);
        ASSERT_EQ(undo.Count(), 1);
        EXPECT_EQ(undo.GetItem(0).CreatedFolders,
                  (std::vector<std::string>{files / name, files / (name + "/x"), files / (name + "/x/y")}));
        std::string reason;
        EXPECT_TRUE(undo.RevertItem(0, reason)) << reason;
        EXPECT_EQ(FolderNames(files.Path()), (std::vector<std::string>{"1.json.src", "2.json.src"}));
    }
}
