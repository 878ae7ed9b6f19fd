/*
 * Checks how GetDataPath resolves each TDataPathKind: kinds kept beside the program resolve under
 * the program folder, and the rest resolve under a data folder. The data folder is chosen by the
 * location key in the program folder's globalsettings file, is remembered until ResetDataFolder,
 * and is created when first worked out. The tests also cover the JSON load and save helpers and
 * atomic file replacement, including a write that fails half-way.
 */
#include "core/DataPaths.h"

#include "support/PrivateFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace qorv;
using qorv::test::ReadWholeFile;
using qorv::test::TempDir;
namespace fs = std::filesystem;

namespace {

// A program folder and a per-user configuration folder of the test's own, and a forgotten data folder.
class DataPathsTest : public testing::Test {
protected:
    // The trailing slash matters because every expectation compares whole path strings.
    std::string Program() const { return program_.Path() + "/"; }
    std::string UserData() const { return xdg_.Path() + "/Mossgate/Quorvane 4/Data/"; }

    qorv::test::TPrivateFolders folders_;
    // These references are declared after folders_, so they are bound only once folders_ has been
    // constructed.
    const TempDir& program_ = folders_.Program;
    const TempDir& xdg_ = folders_.User;
};

// Runs `action` while no file may grow beyond `limit` bytes, so that a write fails half-way as it would
// on a full disk.
template <typename F> void WithFileSizeLimitDataPaths(rlim_t limit, F action) {
    // Both the old limit and the old signal handler are restored on the normal path and on the
    // exception path, so a failing action does not leave later tests limited.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered and the hard limit is kept, so the old value can be set back.
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
    try {
        action();
    } catch (...) {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        throw;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to compare them with an
    // expected vector.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(DataPathsTest, EveryKindInBothLocations) {
    struct Row {
        TDataPathKind Kind;
        std::string Relative; // after the data folder, or after the program folder when BesideProgram
        bool BesideProgram;
    };
    const Row rows[] = {
        {TDataPathKind::DataFolder, "", false},
        {TDataPathKind::UndoFolder, "UndoLists/", false},
        {TDataPathKind::LanguageFolder, "Lang/", true},
        {TDataPathKind::GlobalSettings, "globalsettings", true},
        {TDataPathKind::BatchMethods, "BatchMethods/", true},
        {TDataPathKind::LastMethodList, "methods.qorv", false},
        {TDataPathKind::UpdateFile, "update", false},
        {TDataPathKind::ProgramFolder, "", true},
        {TDataPathKind::License, "license.txt", true},
        {TDataPathKind::Config, "config.json", false},
        {TDataPathKind::ExifToolCache, "exiftool.json", false},
        {TDataPathKind::ExifToolCacheProgram, "exiftool.json", true},
    };
    // Location 1 puts the data folder at the program folder plus "QorvData/"; location 0 uses the
    // per-user folder.
    for (const int location : {0, 1}) {
        SCOPED_TRACE("location " + std::to_string(location));
        program_.WriteFile("globalsettings", "[globalsettings]\nlocation=" + std::to_string(location) + "\n");
        // Without this reset, the data folder cached for the first location would be returned for
        // the second.
        ResetDataFolder();
        const std::string data = location == 1 ? Program() + "QorvData/" : UserData();
        for (const Row& row : rows) {
            SCOPED_TRACE(static_cast<int>(row.Kind));
            EXPECT_EQ(GetDataPath(row.Kind), (row.BesideProgram ? Program() : data) + row.Relative);
        }
        // Working out the paths must have created the data folder itself.
        EXPECT_TRUE(fs::is_directory(data));
    }
}

TEST_F(DataPathsTest, LocationsOtherThanOneAndUnreadableFilesMeanThePerUserFolder) {
    const std::string files[] = {
        "[globalsettings]\nlocation=2\n",
        "[globalsettings]\nlocation=-1\n",
        "[globalsettings]\nlocation=one\n",
        "[other]\nlocation=1\n",
        "\xFF\xFE\x01", // UTF-16 with half a character
    };
    for (const std::string& content : files) {
        SCOPED_TRACE(content);
        program_.WriteFile("globalsettings", content);
        ResetDataFolder();
        EXPECT_EQ(GetDataPath(TDataPathKind::Config), UserData() + "config.json");
    }
    // A missing settings file also falls back to the per-user folder.
    fs::remove(program_ / "globalsettings");
    ResetDataFolder();
    EXPECT_EQ(GetDataPath(TDataPathKind::DataFolder), UserData());
}

// There is no reset here, and the data folder is never needed, so neither candidate folder may be
// created.
TEST_F(DataPathsTest, ProgramFolderKindsDoNotWorkOutTheDataFolder) {
    program_.WriteFile("globalsettings", "[globalsettings]\nlocation=1\n");
    EXPECT_EQ(GetDataPath(TDataPathKind::GlobalSettings), Program() + "globalsettings");
    EXPECT_EQ(GetDataPath(TDataPathKind::LanguageFolder), Program() + "Lang/");
    EXPECT_FALSE(fs::exists(program_ / "QorvData"));
    EXPECT_FALSE(fs::exists(UserData()));
}

TEST_F(DataPathsTest, DataFolderIsKeptUntilReset) {
    // This first call fixes the data folder, so changing the file without a reset has no effect.
    EXPECT_EQ(GetDataPath(TDataPathKind::DataFolder), UserData());
    program_.WriteFile("globalsettings", "[globalsettings]\nlocation=1\n");
    EXPECT_EQ(GetDataPath(TDataPathKind::DataFolder), UserData());
    ResetDataFolder();
    EXPECT_EQ(GetDataPath(TDataPathKind::DataFolder), Program() + "QorvData/");
}

TEST_F(DataPathsTest, DataFolderForLocationOnlyBuildsTheText) {
    EXPECT_EQ(DataFolderForLocation(1), Program() + "QorvData/");
    EXPECT_EQ(DataFolderForLocation(0), UserData());
    // Any location other than 1, such as 7, gives the per-user folder; only the path text is
    // built, and nothing is created.
    EXPECT_EQ(DataFolderForLocation(7), UserData());
    EXPECT_FALSE(fs::exists(UserData()));
    EXPECT_FALSE(fs::exists(program_ / "QorvData"));
}

TEST_F(DataPathsTest, PerUserFolderFallsBackToHomeConfig) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of HOME plus "/.config".
    for (const char* xdg : {"", "relative/folder"}) {
        setenv("XDG_CONFIG_HOME", xdg, 1);
        EXPECT_EQ(DataFolderForLocation(0), std::string(home) + "/.config/Mossgate/Quorvane 4/Data/");
    }
}

TEST_F(DataPathsTest, UnknownKindsRaise) {
    // Each value is cast into the enum and must be rejected with the same message.
    for (const int kind : {-1, 7, 8, 9, 11, 14, 15, 16, 19}) {
        SCOPED_TRACE(kind);
        try {
            GetDataPath(static_cast<TDataPathKind>(kind));
            ADD_FAILURE() << "no exception";
        } catch (const EDataFileError& e) {
            EXPECT_STREQ(e.what(), "Unknown file type");
        }
    }
}

TEST_F(DataPathsTest, JsonFilesAreWrittenAsTheyAreAndReadBackAsObjects) {
    const std::string path = program_ / "data.json";
    nlohmann::ordered_json object = {{"b", 1}, {"a", "ü"}};
    SaveJsonObjectToFile(path, object);
    // Saving keeps key order, indents by two spaces, writes the non-ASCII character as it is and
    // adds no final newline.
    EXPECT_EQ(ReadWholeFile(path), "{\n  \"b\": 1,\n  \"a\": \"ü\"\n}");
    EXPECT_EQ(LoadJsonObjectFromFile(path), object);

    // With Compact set, the indent argument of 2 has no effect on the output.
    WriteJsonToFile(path, object, {.Compact = true}, 2);
    EXPECT_EQ(ReadWholeFile(path), "{\"b\":1,\"a\":\"ü\"}");
    WriteFileAtomically(path, "");
    EXPECT_EQ(ReadWholeFile(path), "");

    EXPECT_THROW(LoadJsonObjectFromFile(program_ / "missing.json"), EDataFileError);
    // An empty file, truncated JSON, an array and a bare string are all refused: only an object is
    // accepted.
    for (const char* content : {"", "{\"a\":", "[1, 2]", "\"text\""}) {
        SCOPED_TRACE(content);
        EXPECT_THROW(LoadJsonObjectFromFile(program_.WriteFile("bad.json", content)), EDataFileError);
    }
}

TEST_F(DataPathsTest, AFailedWriteLeavesThePreviousFileAndNoLeftovers) {
    const std::string path = program_.WriteFile("data/file.txt", "previous");
    const std::string big(4096, 'x');
    // The 4096-byte write stops at the 1000-byte limit, so WriteFileAtomically must throw and keep
    // "previous".
    WithFileSizeLimitDataPaths(1000, [&] { EXPECT_THROW(WriteFileAtomically(path, big), EDataFileError); });
    EXPECT_EQ(ReadWholeFile(path), "previous");
    // No temporary file may be left beside the target after the failure.
    EXPECT_EQ(FolderEntries(program_ / "data"), std::vector<std::string>{"file.txt"});

    EXPECT_THROW(WriteFileAtomically(program_ / "no/such/folder/file.txt", "x"), EDataFileError);

    // Written piece by piece: nothing shows until the commit, and a writer given up leaves nothing behind.
    {
        // The writer leaves scope without Commit, which discards what it wrote.
        TAtomicFileWriter writer(path);
        writer.Write("new ");
        writer.Write("content");
        EXPECT_EQ(ReadWholeFile(path), "previous");
    }
    EXPECT_EQ(ReadWholeFile(path), "previous");
    EXPECT_EQ(FolderEntries(program_ / "data"), std::vector<std::string>{"file.txt"});
    TAtomicFileWriter writer(path);
    writer.Write("new ");
    writer.Write("content");
    // Only Commit makes the written text replace the file, and it leaves no extra entry in the
    // folder.
    writer.Commit();
    EXPECT_EQ(ReadWholeFile(path), "new content");
    EXPECT_EQ(FolderEntries(program_ / "data"), std::vector<std::string>{"file.txt"});
}

TEST_F(DataPathsTest, ReplacingKeepsPermissionsAndWritesThroughLinks) {
    const std::string target = program_.WriteFile("target.txt", "old");
    chmod(target.c_str(), 0640);
    const std::string link = program_ / "link.txt";
    fs::create_symlink(target, link);
    // Writing through the link must replace the target's content while the link itself stays a
    // link.
    WriteFileAtomically(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(target), "new");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The replaced file keeps the 0640 mode set before the write.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(DataFilesTest, WriteTextToFileReplacesAndRaises) {
    test::TempDir dir;
    // The old content is longer than the new text, so this checks that no tail of it survives.
    const std::string path = dir.WriteFile("out.txt", "a much longer old content");
    WriteTextToFile(path, "new\xC3\xA9");
    EXPECT_EQ(test::ReadWholeFile(path), "new\xC3\xA9");
    // A missing parent folder raises EDataFileError rather than creating the folder.
    EXPECT_THROW(WriteTextToFile(dir / "no/such/folder.txt", "x"), EDataFileError);
}
