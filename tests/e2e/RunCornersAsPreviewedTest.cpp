// The last corners where a test run could say OK and the real run do something else: an entry of any kind at a
// target, a folder named among files, a new name that is nothing but an extension, a folder moved into itself, an
// output folder where a file stands or a link that leads nowhere, a copy onto itself, dates that cannot be set,
// folders this user may not change, entries locked by their attributes, and collision rules that count past names
// already taken. Each case runs the test run first, then the real run, and compares their per-item results.
#include "QorvcFixture.h"

#include "../support/OtherFileSystem.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

namespace qorv::e2e {
namespace {

namespace fs = std::filesystem;

class QorvcRunCornersTest : public QorvcTest {
protected:
    // The test run, which must change nothing, then the real run with the same arguments: both report each item
    // alike and end with the same exit code. Gives the real run's result lines.
    std::string PreviewThenRun(const std::vector<std::string>& arguments, int exitCode) {
        const auto before = Tree();
        std::vector<std::string> command = prefix_;
        command.push_back("-v");
        command.insert(command.end(), arguments.begin(), arguments.end());
        const RunResult preview = Run(command);
        EXPECT_EQ(Tree(), before) << "the test run changed files";
        command.erase(command.begin() + static_cast<std::ptrdiff_t>(prefix_.size()));
        const RunResult real = Run(command);
        EXPECT_EQ(ResultLines(real.Out), ResultLines(preview.Out)) << preview.Out << real.Out;
        EXPECT_EQ(preview.ExitCode, exitCode) << preview.Out;
        EXPECT_EQ(real.ExitCode, exitCode) << real.Out;
        return ResultLines(real.Out);
    }

    std::string Line(std::string_view status, std::string_view from, std::string_view to) const {
        return "Result: " + std::string(status) + ", \"" + WorkPath(from) + "\" -> \"" + WorkPath(to) + "\"\n";
    }

    // Arguments before qorvc's own, when the program started is another that starts it.
    std::vector<std::string> prefix_;
};

TEST_F(QorvcRunCornersTest, AnEntryOfAnyKindAtTheTargetTakesItInBothRunsAndUnderEveryRule) {
    struct TCase {
        const char* Kind;
        std::function<void(const std::string& target)> Make;
    };
    const std::vector<TCase> cases = {
        {"file", [this](const std::string&) { Write("c/x_f1.txt", "taken"); }},
        {"folder", [](const std::string& target) { fs::create_directory(target); }},
        {"link to a file", [](const std::string& target) { fs::create_symlink("f1.txt", target); }},
        {"dangling link", [](const std::string& target) { fs::create_symlink("nowhere", target); }},
    };
    Write("fail.qorv", NewNameList("x_<Name>"));
    Write("number.qorv", NewNameList("x_<Name>", R"("namecollision.rule": "append_number", )"));
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Kind);
        fs::remove_all(WorkPath("c"));
        Write("c/f1.txt", "F");
        test.Make(WorkPath("c/x_f1.txt"));
        const fs::file_status taken = fs::symlink_status(WorkPath("c/x_f1.txt"));

        EXPECT_EQ(PreviewThenRun({"-e", "fail.qorv", "-f", WorkPath("c/f1.txt")}, 3),
                  Line("File already exists", "c/f1.txt", "c/x_f1.txt"));
        EXPECT_EQ(Read("c/f1.txt"), "F");

        EXPECT_EQ(PreviewThenRun({"-e", "number.qorv", "-f", WorkPath("c/f1.txt")}, 0),
                  Line("OK, collision rule applied", "c/f1.txt", "c/x_f1_001.txt"));
        EXPECT_EQ(Read("c/x_f1_001.txt"), "F");
        EXPECT_FALSE(Exists("c/f1.txt"));
        EXPECT_EQ(fs::symlink_status(WorkPath("c/x_f1.txt")).type(), taken.type());
    }

    // A folder item meets a file where it would go.
    fs::remove_all(WorkPath("c"));
    MakeDir("c/a");
    Write("c/x_a", "taken");
    EXPECT_EQ(PreviewThenRun({"-e", "fail.qorv", "-p", "c", "-t", "folders"}, 3),
              Line("File already exists", "c/a", "c/x_a"));
    EXPECT_TRUE(fs::is_directory(WorkPath("c/a")));
}

// A counted name that an entry on disk takes is skipped, unless an earlier item of the run moves that entry away
// first: then the name is free by the time the later item is renamed.
TEST_F(QorvcRunCornersTest, CountingCollisionRulesSkipNamesTakenOnDiskInBothRuns) {
    struct TCase {
        const char* Rule;
        const char* StartValue;
        const char* Method;
        std::vector<const char*> Items;
        std::string Results;
        std::vector<std::pair<const char*, const char*>> Contents; // afterwards
    };
    const char* toX = R"({"methodname": "newname", "mask": "x"})";
    const char* toYThenX = R"({"methodname": "list", "newnames": "y\r\nx\r\n"})";
    const std::string applied = "OK, collision rule applied";
    const std::vector<TCase> cases = {
        {"append_number",
         "1",
         toX,
         {"d/a.txt"},
         Line(applied, "d/a.txt", "d/x_2.txt"),
         {{"d/x_2.txt", "A"}, {"d/x_1.txt", "X1"}}},
        {"append_character",
         "A",
         toX,
         {"d/a.txt"},
         Line(applied, "d/a.txt", "d/x_B.txt"),
         {{"d/x_B.txt", "A"}, {"d/x_1.txt", "X1"}}},
        {"append_number",
         "1",
         toYThenX,
         {"d/x_1.txt", "d/z.txt"},
         Line("OK", "d/x_1.txt", "d/y.txt") + Line(applied, "d/z.txt", "d/x_1.txt"),
         {{"d/y.txt", "X1"}, {"d/x_1.txt", "Z"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Rule) + " " + c.Method);
        fs::remove_all(WorkPath("d"));
        for (const auto& [file, content] :
             {std::pair{"d/x.txt", "X"}, std::pair{"d/x_1.txt", "X1"}, std::pair{"d/x_A.txt", "XA"},
              std::pair{"d/a.txt", "A"}, std::pair{"d/z.txt", "Z"}})
            Write(file, content);
        Write("list.qorv", std::string(R"({"type": "preset", "namecollision.rule": ")") + c.Rule +
                               R"(", "namecollision.startvalue": ")" + c.StartValue + R"(", "methods": [)" + c.Method +
                               "]}");
        std::string items;
        for (const char* item : c.Items)
            items += (items.empty() ? "" : ";") + WorkPath(item);
        EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-f", items}, 0), c.Results);
        for (const auto& [file, content] : c.Contents)
            EXPECT_EQ(Read(file), content) << file;
        EXPECT_EQ(Read("d/x.txt"), "X");
    }
}

TEST_F(QorvcRunCornersTest, AFolderNamedAmongFilesIsAFolderItemInBothRuns) {
    Write("list.qorv", NewNameList("<Name>_x"));
    const auto makeTree = [this] {
        fs::remove_all(WorkPath("d"));
        fs::remove_all(WorkPath("o"));
        MakeDir("d/a/b");
        MakeDir("d/a.v1");
        Write("d/a/f.txt", "F");
        MakeDir("o");
    };
    // Through -f and through an items file; "a.v1" is a folder whose name holds a dot, and no companion of "a".
    const std::string names = WorkPath("d/a") + ";" + WorkPath("d/a/f.txt") + ";" + WorkPath("d/a.v1");
    Write("items.txt", WorkPath("d/a") + "\n" + WorkPath("d/a/f.txt") + "\n" + WorkPath("d/a.v1") + "\n");
    for (const std::vector<std::string>& source :
         {std::vector<std::string>{"-f", names}, std::vector<std::string>{"-i", "items.txt"}}) {
        SCOPED_TRACE(source[0]);
        makeTree();
        std::vector<std::string> arguments = {"-e", "list.qorv"};
        arguments.insert(arguments.end(), source.begin(), source.end());
        // Renamed: the file is found where its folder went.
        EXPECT_EQ(PreviewThenRun(arguments, 0), Line("OK", "d/a", "d/a_x") + Line("OK", "d/a.v1", "d/a.v1_x") +
                                                    Line("OK", "d/a/f.txt", "d/a_x/f_x.txt"));
        EXPECT_EQ(Read("d/a_x/f_x.txt"), "F");
        EXPECT_TRUE(fs::is_directory(WorkPath("d/a_x/b")));
        EXPECT_TRUE(fs::is_directory(WorkPath("d/a.v1_x")));

        // Copied: folders are refused, the file is copied.
        makeTree();
        arguments.insert(arguments.end(), {"-m", "copy", "-d", WorkPath("o")});
        EXPECT_EQ(PreviewThenRun(arguments, 3), Line("Folders cannot be copied", "d/a", "o/a_x") +
                                                    Line("Folders cannot be copied", "d/a.v1", "o/a.v1_x") +
                                                    Line("OK", "d/a/f.txt", "o/f_x.txt"));
        EXPECT_EQ(Read("o/f_x.txt"), "F");
        EXPECT_TRUE(fs::is_directory(WorkPath("d/a")));
    }
}

TEST_F(QorvcRunCornersTest, AFolderNamedAmongFilesIsNotMovedToAnotherFileSystemInEitherRun) {
    const test::OtherFileSystemFolder otherFolder("qorv-e2e-corner");
    if (const std::string why = otherFolder.WhyNotAcross(Work()); !why.empty()) GTEST_SKIP() << why;
    const std::string& other = otherFolder.Path();
    Write("list.qorv", NewNameList("<Name>_x"));
    MakeDir("d/a/b");
    Write("d/a/f.txt", "F");
    const std::string expected = "Result: Folders cannot be moved or copied to a different drive, \"" +
                                 WorkPath("d/a") + "\" -> \"" + other + "/a_x\"\n" + "Result: OK, \"" +
                                 WorkPath("d/a/f.txt") + "\" -> \"" + other + "/f_x.txt\"\n";
    EXPECT_EQ(
        PreviewThenRun(
            {"-e", "list.qorv", "-m", "move", "-d", other, "-f", WorkPath("d/a") + ";" + WorkPath("d/a/f.txt")}, 3),
        expected);
    EXPECT_TRUE(fs::is_directory(WorkPath("d/a/b")));
    EXPECT_FALSE(Exists("d/a/f.txt"));
    EXPECT_TRUE(fs::is_regular_file(otherFolder / "f_x.txt"));
}

TEST_F(QorvcRunCornersTest, ANewNameThatIsNothingButAnExtensionIsRefusedInBothRuns) {
    MakeDir("p");
    if (std::system(("convert -size 8x8 xc:red '" + WorkPath("p/photo.jpg") + "'").c_str()) != 0)
        GTEST_SKIP() << "ImageMagick's convert is needed";
    Write("p/.config.json", "{}");
    Write("p/notes", "N");
    struct TCase {
        const char* Mask;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        // A mistyped tag and a tag without a value leave the name part empty: no name, as an empty one is none.
        {"<Nmae>", Line("Filename not specified", "p/.config.json", "p/.json") +
                       Line("Filename not specified", "p/notes", "p/") +
                       Line("Filename not specified", "p/photo.jpg", "p/.jpg")},
        {"<Img Year>", Line("Filename not specified", "p/.config.json", "p/.json") +
                           Line("Filename not specified", "p/notes", "p/") +
                           Line("Filename not specified", "p/photo.jpg", "p/.jpg")},
        // A name that only begins with a dot is a name: a file without an extension may be made hidden.
        {".<Name>", Line("OK", "p/.config.json", "p/..config.json") + Line("OK", "p/notes", "p/.notes") +
                        Line("OK", "p/photo.jpg", "p/.photo.jpg")},
    };
    // Named one by one: a folder's listing leaves hidden files out.
    const std::string files = WorkPath("p/.config.json") + ";" + WorkPath("p/notes") + ";" + WorkPath("p/photo.jpg");
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Mask);
        Write("list.qorv", NewNameList(test.Mask));
        const bool refused = test.Expected.find("OK") == std::string::npos;
        EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-f", files}, refused ? 3 : 0), test.Expected);
    }
    EXPECT_TRUE(Exists("p/.notes"));
    EXPECT_TRUE(Exists("p/.photo.jpg"));
}

TEST_F(QorvcRunCornersTest, AFolderMovedIntoItselfIsRefusedInBothRuns) {
    Write("same.qorv", NewNameList("<Name>"));
    MakeDir("c/sub/deeper");
    fs::create_directory_symlink(WorkPath("c/sub"), WorkPath("link"));
    struct TCase {
        const char* Destination;
        const char* Target;
    };
    const std::vector<TCase> cases = {
        {"c/sub", "c/sub/sub"},               // into itself
        {"c/sub/deeper", "c/sub/deeper/sub"}, // below itself, into a folder that is there
        {"c/sub/inner", "c/sub/inner/sub"},   // below itself, into a folder the move would make
        {"link/inner", "link/inner/sub"},     // through a link that leads into it
    };
    const auto before = Tree();
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Destination);
        EXPECT_EQ(PreviewThenRun({"-e", "same.qorv", "-t", "folders", "-m", "move", "-d", WorkPath(test.Destination),
                                  "-f", WorkPath("c/sub")},
                                 3),
                  Line("Unknown error: Invalid argument", "c/sub", test.Target));
        EXPECT_EQ(Tree(), before) << "the folder made for the move stays";
    }
}

TEST_F(QorvcRunCornersTest, AnOutputFolderWhereAFileStandsIsNotADirectoryInBothRuns) {
    Write("same.qorv", NewNameList("<Name>"));
    Write("d/f.txt", "F");
    Write("plain", "P");
    Write("program", "X");
    // A file that may be searched as a folder may: the mode does not make it one.
    fs::permissions(WorkPath("program"), fs::perms(0755));
    for (const char* mode : {"copy", "move"}) {
        for (const char* destination : {"plain", "plain/new", "program", "program/new/deeper"}) {
            SCOPED_TRACE(std::string(mode) + " to " + destination);
            EXPECT_EQ(PreviewThenRun({"-e", "same.qorv", "-m", mode, "-d", WorkPath(destination), "-p", "d"}, 3),
                      Line("Unknown error: Not a directory", "d/f.txt", std::string(destination) + "/f.txt"));
        }
    }
    EXPECT_EQ(Read("d/f.txt"), "F");
    EXPECT_EQ(Read("plain"), "P");
}

TEST_F(QorvcRunCornersTest, AnOutputFolderThatIsALinkLeadingNowhereOrInALoopFailsAlikeInBothRuns) {
    Write("same.qorv", NewNameList("<Name>"));
    Write("d/f.txt", "F");
    // Beside the work folder, whose listing would not get past a loop.
    const fs::path outside = fs::path(Work()).parent_path();
    fs::create_symlink("nowhere", outside / "dangling");
    fs::create_symlink("loop", outside / "loop");
    struct TCase {
        const char* Destination;
        const char* Reason;
    };
    const std::vector<TCase> cases = {
        {"dangling", "No such file or directory"},
        {"dangling/new", "No such file or directory"},
        {"loop", "Too many levels of symbolic links"},
        {"loop/new", "Too many levels of symbolic links"},
    };
    for (const char* mode : {"copy", "move"}) {
        for (const TCase& test : cases) {
            SCOPED_TRACE(std::string(mode) + " to " + test.Destination);
            const std::string target = (outside / test.Destination / "f.txt").string();
            EXPECT_EQ(PreviewThenRun(
                          {"-e", "same.qorv", "-m", mode, "-d", (outside / test.Destination).string(), "-p", "d"}, 3),
                      "Result: Unknown error: " + std::string(test.Reason) + ", \"" + WorkPath("d/f.txt") + "\" -> \"" +
                          target + "\"\n");
        }
    }
    EXPECT_EQ(Read("d/f.txt"), "F");
}

TEST_F(QorvcRunCornersTest, ACopyOntoItselfMeetsItselfInBothRuns) {
    Write("same.qorv", NewNameList("<Name>"));
    Write("number.qorv", NewNameList("<Name>", R"("namecollision.rule": "append_number", )"));
    Write("d/f.txt", "F");
    for (const char* list : {"same.qorv", "number.qorv"}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(PreviewThenRun({"-e", list, "-m", "copy", "-d", WorkPath("d"), "-p", "d"}, 3),
                  Line("Unknown error: File exists", "d/f.txt", "d/f.txt"));
    }
    EXPECT_EQ(Tree().size(), 4u) << "no copy was made";
}

// An item the "ignore" rule leaves where it is is not processed in any mode: in copy mode too it is no copy onto
// itself, and no failure.
TEST_F(QorvcRunCornersTest, AnItemTheIgnoreRuleLeavesWhereItIsIsNoFailureInAnyMode) {
    const nlohmann::ordered_json list = {{"type", "preset"},
                                         {"namecollision.rule", "ignore"},
                                         {"methods", {{{"methodname", "script"}, {"script", "return \"b\";"}}}}};
    Write("ignore.qorv", list.dump());
    for (const char* mode : {"rename", "copy", "move"}) {
        SCOPED_TRACE(mode);
        fs::remove_all(WorkPath("s"));
        fs::remove_all(WorkPath("d"));
        Write("s/A.txt", "A");
        Write("s/e.txt", "e");
        fs::create_directories(WorkPath("d"));
        const bool renames = std::string(mode) == "rename";
        std::vector<std::string> arguments = {"-e", "ignore.qorv", "-p", "s", "-m", mode};
        if (!renames) arguments.insert(arguments.end(), {"-d", WorkPath("d")});
        const std::string b = renames ? "s/b.txt" : "d/b.txt";
        EXPECT_EQ(PreviewThenRun(arguments, 0),
                  Line("OK", "s/A.txt", b) + Line("Ignore on duplication", "s/e.txt", "s/e.txt"));
        EXPECT_EQ(Read(b), "A");
        EXPECT_EQ(Read("s/e.txt"), "e");
        EXPECT_EQ(Exists("s/A.txt"), std::string(mode) == "copy");
    }
}

// A method list that sets the modification time, and renames the items too when asked.
std::string CornerDateList(bool rename) {
    return std::string(R"({"type": "preset", "methods": [)") +
           (rename ? R"({"methodname": "newname", "mask": "<Name>_x"}, )" : "") +
           R"({"methodname": "timestamp", "applyto": "modified", "change": "absolute", "year": 2001, "month": 1,
            "day": 2, "hour": 0, "minute": 0, "second": 0}]})";
}

// A mount over a folder of the test's, gone (lazily) with this object.
struct TCornerMount {
    std::string Path;
    ~TCornerMount() {
        if (!Path.empty()) ::umount2(Path.c_str(), MNT_DETACH);
    }
};

TEST_F(QorvcRunCornersTest, DatesOnAReadOnlyMountAreRefusedInBothRuns) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting takes root";
    Write("dates.qorv", CornerDateList(false));
    Write("both.qorv", CornerDateList(true));
    // A tmpfs of its own, and this file system's folder through a bind mount, each made read-only.
    for (const bool bind : {false, true}) {
        SCOPED_TRACE(bind ? "bind mount" : "tmpfs");
        fs::remove_all(WorkPath("ro"));
        fs::remove_all(WorkPath("source"));
        const std::string source = Write("source/f.txt", "F");
        const std::string mounted = MakeDir("ro");
        TCornerMount mount;
        const bool made = bind ? ::mount(WorkPath("source").c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) == 0
                               : ::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!made) GTEST_SKIP() << "no mount can be made here";
        mount.Path = mounted;
        if (!bind) Write("ro/f.txt", "F");
        ASSERT_EQ(::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | (bind ? MS_BIND : 0), nullptr), 0)
            << std::strerror(errno);

        EXPECT_EQ(PreviewThenRun({"-e", "dates.qorv", "-p", "ro"}, 3),
                  Line("Unknown error: Could not change timestamp", "ro/f.txt", "ro/f.txt"));
        EXPECT_EQ(PreviewThenRun({"-e", "both.qorv", "-p", "ro"}, 3),
                  Line("Unknown error: Read-only file system", "ro/f.txt", "ro/f_x.txt"));
        EXPECT_EQ(Read("ro/f.txt"), "F");
    }
}

// Runs qorvc as an ordinary user: as root, which may change any folder, through setpriv as the user nobody, to
// whom the test's tree is given; as anyone else, as that user.
// A pair is validated at its master's place, which other orders than name order put before an item between its
// members or after a member that another item waits for: what that item does later still decides for the pair.
TEST_F(QorvcRunCornersTest, APairMeetsWhatItemsBetweenItsMembersDoInEveryListOrder) {
    const auto scriptList = [](const std::string& script, const std::string& rule) {
        const nlohmann::ordered_json list = {{"type", "preset"},
                                             {"namecollision.rule", rule},
                                             {"methods", {{{"methodname", "script"}, {"script", script}}}}};
        return list.dump();
    };
    // z.jpg, b.xmp, z.xmp by size, largest first: the sidecar's target is b.xmp's place, which b.xmp cannot leave.
    const auto makeSizes = [this] {
        fs::remove_all(WorkPath("s"));
        Write("s/z.jpg", std::string(3000, 'j'));
        Write("s/z.xmp", std::string(1000, 'x'));
        Write("s/b.xmp", std::string(2000, 'b'));
        Write("s/c.xmp", "other");
    };
    const std::string toB = R"(return item.name == "z" ? "b" : "c";)";
    const std::string sizes = WorkPath("s/z.jpg") + ";" + WorkPath("s/z.xmp") + ";" + WorkPath("s/b.xmp");
    makeSizes();
    Write("fail.qorv", scriptList(toB, "fail"));
    EXPECT_EQ(PreviewThenRun({"-e", "fail.qorv", "-f", sizes, "-o", "size", "-od"}, 3),
              Line("File already exists: b.xmp", "s/z.jpg", "s/b.jpg") +
                  Line("File already exists", "s/b.xmp", "s/c.xmp") +
                  Line("File already exists", "s/z.xmp", "s/b.xmp"));
    EXPECT_EQ(Read("s/z.xmp"), std::string(1000, 'x'));
    EXPECT_EQ(Read("s/b.xmp"), std::string(2000, 'b'));
    EXPECT_FALSE(Exists("s/b.jpg"));
    // Where a rule moves b.xmp on, its place is free by the time the sidecar comes.
    makeSizes();
    Write("number.qorv", scriptList(toB, "append_number"));
    EXPECT_EQ(PreviewThenRun({"-e", "number.qorv", "-f", sizes, "-o", "size", "-od"}, 0),
              Line("OK", "s/z.jpg", "s/b.jpg") + Line("OK, collision rule applied", "s/b.xmp", "s/c_001.xmp") +
                  Line("OK, file pair", "s/z.xmp", "s/b.xmp"));
    EXPECT_EQ(Read("s/b.xmp"), std::string(1000, 'x'));
    EXPECT_EQ(Read("s/c_001.xmp"), std::string(2000, 'b'));

    // a.cr2, b.cr2, a.jpg by extension: b.cr2 waits for a.cr2, whose pair cannot go where it should.
    fs::remove_all(WorkPath("s"));
    for (const char* name : {"a.cr2", "b.cr2", "a.jpg"})
        Write(std::string("s/") + name, name);
    Write("s/t.jpg", "taken");
    Write("swap.qorv", scriptList(R"(return item.name == "a" ? "t" : "a";)", "fail"));
    const std::string files = WorkPath("s/a.cr2") + ";" + WorkPath("s/b.cr2") + ";" + WorkPath("s/a.jpg");
    EXPECT_EQ(PreviewThenRun({"-e", "swap.qorv", "-f", files, "-o", "extension"}, 3),
              Line("File already exists: t.jpg", "s/a.cr2", "s/t.cr2") +
                  Line("File already exists", "s/b.cr2", "s/a.cr2") +
                  Line("File already exists", "s/a.jpg", "s/t.jpg"));
    for (const char* name : {"a.cr2", "b.cr2", "a.jpg"})
        EXPECT_EQ(Read(std::string("s/") + name), name);
}

// The rules that give the colliding item one name of their own (a pattern) check it against every other item's
// target, not only against the items that wanted the first one.
TEST_F(QorvcRunCornersTest, ANameARuleGivesIsCheckedAgainstEveryOtherTarget) {
    for (const char* rule : {"newname", "append_pattern"}) {
        SCOPED_TRACE(rule);
        fs::remove_all(WorkPath("d"));
        for (const char* name : {"b.txt", "c.txt", "d.txt"})
            Write(std::string("d/") + name, name);
        const std::string taken = std::string(rule) == "newname" ? "x" : "a_x";
        const nlohmann::ordered_json list = {{"type", "preset"},
                                             {"namecollision.rule", rule},
                                             {"namecollision.pattern", "x"},
                                             {"methods", {{{"methodname", "list"}, {"newnames", taken + "\na\na"}}}}};
        Write("list.qorv", list.dump());
        EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "d"}, 3),
                  Line("OK", "d/b.txt", "d/" + taken + ".txt") +
                      Line("Possibility of multiple files with the same name", "d/c.txt", "d/" + taken + ".txt") +
                      Line("OK", "d/d.txt", "d/a.txt"));
        EXPECT_EQ(Read("d/" + taken + ".txt"), "b.txt");
        EXPECT_EQ(Read("d/c.txt"), "c.txt");
        EXPECT_EQ(Read("d/a.txt"), "d.txt");
    }
}

// A position or count that 32 bits cannot hold fails the items it is read for, with the reason; the other items and
// the later methods go on, in both runs. The condition keeps the method from the second item.
TEST_F(QorvcRunCornersTest, APositionOrCountBeyond32BitsFailsOnlyTheItemsItIsReadFor) {
    const char* big = "99999999999";
    using Json = nlohmann::ordered_json;
    const auto newCase = [](const char* start, const char* count) {
        return Json{{"methodname", "newcase"},
                    {"newcasetype", "upper"},
                    {"newcaselocation", "position"},
                    {"posstart", start},
                    {"poscount", count}};
    };
    const std::vector<Json> methods = {
        {{"methodname", "add"}, {"add", "-"}, {"position", big}},
        {{"methodname", "move"}, {"movefrom", big}, {"movecount", "1"}, {"moveto", "2"}},
        {{"methodname", "move"}, {"movefrom", "1"}, {"movecount", big}, {"moveto", "2"}},
        {{"methodname", "move"}, {"movefrom", "1"}, {"movecount", "1"}, {"moveto", big}},
        {{"methodname", "remove"}, {"removetype", "position"}, {"start", big}, {"count", "1"}},
        {{"methodname", "remove"}, {"removetype", "position"}, {"start", "1"}, {"count", big}},
        newCase(big, "1"),
        newCase("1", big),
    };
    for (Json method : methods) {
        SCOPED_TRACE(method.dump());
        method["condition"] = {{"pattern", "a"}, {"active", true}};
        const Json later = {{"methodname", "add"}, {"add", "x_"}, {"position", "1"}};
        Write("list.qorv", Json{{"type", "preset"}, {"methods", {method, later}}}.dump());
        fs::remove_all(WorkPath("d"));
        Write("d/a1.txt", "A");
        Write("d/b2.txt", "B");
        EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "d"}, 3),
                  Line("Unknown error: '99999999999' is not a valid integer value", "d/a1.txt", "d/x_a1.txt") +
                      Line("OK", "d/b2.txt", "d/x_b2.txt"));
        EXPECT_EQ(Read("d/a1.txt"), "A");
        EXPECT_EQ(Read("d/x_b2.txt"), "B");
    }
}

// The "new name" rule's pattern can come out empty for an item, as a method's can: that is no name in both runs and
// every mode, never the target folder's own path.
TEST_F(QorvcRunCornersTest, ANameTheRulesPatternLeavesEmptyIsNoNameInBothRunsAndEveryMode) {
    for (const char* pattern : {"<Ext>", "<Img Year>"}) {
        const nlohmann::ordered_json list = {{"type", "preset"},
                                             {"namecollision.rule", "newname"},
                                             {"namecollision.pattern", pattern},
                                             {"methods", {{{"methodname", "newname"}, {"mask", "x"}}}}};
        Write("list.qorv", list.dump());
        for (const char* mode : {"rename", "copy", "move"}) {
            SCOPED_TRACE(std::string(pattern) + " in " + mode);
            fs::remove_all(WorkPath("s"));
            fs::remove_all(WorkPath("out"));
            for (const char* name : {"a", "b", "c.txt", "d.txt"})
                Write(std::string("s/") + name, name);
            // The output folder is made by the run, as the real run makes it before its first copy.
            const bool renames = std::string(mode) == "rename";
            std::vector<std::string> arguments = {"-e", "list.qorv", "-p", "s", "-m", mode};
            if (!renames) arguments.insert(arguments.end(), {"-d", WorkPath("out")});
            const std::string to = renames ? "s/" : "out/";
            // The first of two items that want one name meets the rule. "<Ext>" names the first file with an
            // extension "txt.txt"; "<Img Year>" leaves it the extension alone.
            const std::string third = std::string(pattern) == "<Ext>"
                                          ? Line("OK, collision rule applied", "s/c.txt", to + "txt.txt")
                                          : Line("Filename not specified", "s/c.txt", to + ".txt");
            EXPECT_EQ(PreviewThenRun(arguments, 3), Line("Filename not specified", "s/a", to) +
                                                        Line("OK", "s/b", to + "x") + third +
                                                        Line("OK", "s/d.txt", to + "x.txt"));
            EXPECT_EQ(Read(to + "x"), "b");
            EXPECT_EQ(Read("s/a"), "a");
        }
    }
}

// A separator or a pattern with a line break, an escape or a dot at the end gives a clean name in both runs, as the
// same text in a New Name mask does; a number is skipped when its cleaned name is taken, and a pattern cleaned to
// nothing is no name.
TEST_F(QorvcRunCornersTest, NamesTheRulesMakeAreCleanedInBothRuns) {
    const struct {
        const char *Rule, *Separator, *Pattern, *File;
        std::vector<std::string> Taken;
        std::string Result, To;
    } cases[] = {
        {"newname", "_", "x\ny\x1b", "a.txt", {"new.txt"}, "OK, collision rule applied", "xy.txt"},
        {"append_number", "\t\n", "", "a.txt", {"new.txt"}, "OK, collision rule applied", "new001.txt"},
        {"append_number", "_\n", "", "a.txt", {"new.txt", "new_001.txt"}, "OK, collision rule applied", "new_002.txt"},
        {"append_pattern", "_", ".", "a", {"new"}, "OK, collision rule applied", "new_"},
        {"newname", "_", "\n", "a", {"new"}, "Filename not specified", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Rule) + " " + testing::PrintToString(std::string(c.Separator)) + " " +
                     testing::PrintToString(std::string(c.Pattern)));
        fs::remove_all(WorkPath("d"));
        for (const std::string& taken : c.Taken)
            Write("d/" + taken, "taken");
        const std::string from = std::string("d/") + c.File;
        Write(from, "A");
        const nlohmann::ordered_json list = {{"type", "preset"},
                                             {"namecollision.rule", c.Rule},
                                             {"namecollision.separator", c.Separator},
                                             {"namecollision.pattern", c.Pattern},
                                             {"methods", {{{"methodname", "newname"}, {"mask", "new"}}}}};
        Write("list.qorv", list.dump());
        const bool renamed = !c.To.empty();
        EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-f", WorkPath(from)}, renamed ? 0 : 3),
                  Line(c.Result, from, "d/" + c.To));
        if (renamed) {
            EXPECT_EQ(Read("d/" + c.To), "A");
        }
        EXPECT_EQ(Exists(from), !renamed);
    }
}

class QorvcUnprivilegedCornersTest : public QorvcRunCornersTest {
protected:
    static constexpr uid_t kNobody = 65534;
    static constexpr const char* kSetpriv = "/usr/bin/setpriv";

    // False when root has no setpriv to become someone else with.
    bool BecomeUnprivileged() {
        if (::geteuid() != 0) return true;
        if (::access(kSetpriv, X_OK) != 0) return false;
        // From the test's own root folder down, so that nobody may reach, read and change the tree.
        const fs::path root = fs::path(Work()).parent_path();
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return false;
        if (::chown(root.c_str(), kNobody, kNobody) != 0) return false;
        program_ = kSetpriv;
        prefix_ = {"--reuid=65534", "--regid=65534", "--clear-groups", QORVC_PATH};
        return true;
    }
};

TEST_F(QorvcUnprivilegedCornersTest, AFolderTheUserCannotChangeRefusesTheOperationInBothRuns) {
    Write("list.qorv", NewNameList("<Name>_x"));
    Write("locked/f1.txt", "1");
    Write("locked/f2.txt", "2");
    Write("open/g.txt", "G");
    MakeDir("out");
    if (!BecomeUnprivileged()) GTEST_SKIP() << "running as root without setpriv: no user to whom a folder is closed";
    fs::permissions(WorkPath("locked"), fs::perms(0555));
    // Whoever runs the tests must be one whom the mode keeps out (not a process that may override it).
    if (::geteuid() != 0 && ::access(WorkPath("locked").c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write in a folder of mode 555";

    const std::string denied = "Unknown error: Permission denied";
    // Renamed where they are.
    EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "locked"}, 3),
              Line(denied, "locked/f1.txt", "locked/f1_x.txt") + Line(denied, "locked/f2.txt", "locked/f2_x.txt"));
    // Moved into it, and out of it; copied out of it, which takes nothing from it.
    EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "open", "-m", "move", "-d", WorkPath("locked/new")}, 3),
              Line(denied, "open/g.txt", "locked/new/g_x.txt"));
    EXPECT_EQ(
        PreviewThenRun({"-e", "list.qorv", "-f", WorkPath("locked/f1.txt"), "-m", "move", "-d", WorkPath("out")}, 3),
        Line(denied, "locked/f1.txt", "out/f1_x.txt"));
    EXPECT_EQ(
        PreviewThenRun({"-e", "list.qorv", "-f", WorkPath("locked/f1.txt"), "-m", "copy", "-d", WorkPath("out")}, 0),
        Line("OK", "locked/f1.txt", "out/f1_x.txt"));
    EXPECT_EQ(Read("out/f1_x.txt"), "1");
    EXPECT_TRUE(Exists("locked/f1.txt"));
    EXPECT_TRUE(Exists("open/g.txt"));
    fs::permissions(WorkPath("locked"), fs::perms(0755));
}

// A move to another file system copies the file, which must be readable: a sidecar only root may read fails its
// pair in both runs, and the pair stays whole.
TEST_F(QorvcUnprivilegedCornersTest, AMoveThatCopiesAFileItsUserMayNotReadFailsThePairInBothRuns) {
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's file takes root";
    const test::OtherFileSystemFolder tmpfs("qorv-move");
    if (const std::string why = tmpfs.WhyNotAcross(Work()); !why.empty()) GTEST_SKIP() << why;
    Write("list.qorv", NewNameList("<Name>_x"));
    Write("d/a.jpg", "J");
    Write("d/a.xmp", "X");
    if (!BecomeUnprivileged()) GTEST_SKIP() << "no setpriv to run as an ordinary user";
    ASSERT_EQ(::chown(WorkPath("d/a.xmp").c_str(), 0, 0), 0);
    fs::permissions(WorkPath("d/a.xmp"), fs::perms(0600));
    ASSERT_EQ(::chown(tmpfs.Path().c_str(), kNobody, kNobody), 0);
    const std::string out = tmpfs / "o";
    const auto line = [&](std::string_view status, std::string_view name, std::string_view target) {
        return "Result: " + std::string(status) + ", \"" + WorkPath(std::string("d/") + std::string(name)) +
               "\" -> \"" + out + "/" + std::string(target) + "\"\n";
    };
    EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "d", "-m", "move", "-d", out}, 3),
              line("Unknown error: Permission denied", "a.jpg", "a_x.jpg") +
                  line("Unknown error: Permission denied", "a.xmp", "a_x.xmp"));
    EXPECT_EQ(Read("d/a.jpg"), "J");
    EXPECT_FALSE(fs::exists(out + "/a_x.jpg"));
}

TEST_F(QorvcUnprivilegedCornersTest, AnotherUsersEntryInAStickyFolderIsRefusedInBothRuns) {
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's file takes root";
    Write("list.qorv", NewNameList("<Name>_x"));
    Write("shared/theirs.txt", "T");
    Write("shared/mine.txt", "M");
    if (!BecomeUnprivileged()) GTEST_SKIP() << "no setpriv to run as an ordinary user";
    // The folder is everyone's, as /tmp is; one file in it stays root's.
    ASSERT_EQ(::chown(WorkPath("shared").c_str(), 0, 0), 0);
    ASSERT_EQ(::chown(WorkPath("shared/theirs.txt").c_str(), 0, 0), 0);
    fs::permissions(WorkPath("shared"), fs::perms(01777));
    EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "shared"}, 3),
              Line("OK", "shared/mine.txt", "shared/mine_x.txt") +
                  Line("Unknown error: Operation not permitted", "shared/theirs.txt", "shared/theirs_x.txt"));
    EXPECT_EQ(Read("shared/mine_x.txt"), "M");
    EXPECT_EQ(Read("shared/theirs.txt"), "T");
}

TEST_F(QorvcUnprivilegedCornersTest, DatesOfAnotherUsersFileAreRefusedInBothRuns) {
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's file takes root";
    Write("dates.qorv", CornerDateList(false));
    Write("both.qorv", CornerDateList(true));
    Write("d/mine.txt", "M");
    Write("d/secret.txt", "S");
    Write("d/theirs.txt", "T");
    if (!BecomeUnprivileged()) GTEST_SKIP() << "no setpriv to run as an ordinary user";
    // In a folder this user may change, two files stay root's; one of them only root may read.
    for (const char* file : {"d/secret.txt", "d/theirs.txt"})
        ASSERT_EQ(::chown(WorkPath(file).c_str(), 0, 0), 0);
    fs::permissions(WorkPath("d/secret.txt"), fs::perms(0600));

    EXPECT_EQ(PreviewThenRun({"-e", "dates.qorv", "-p", "d"}, 3),
              Line("OK", "d/mine.txt", "d/mine.txt") +
                  Line("Unknown error: Could not open file", "d/secret.txt", "d/secret.txt") +
                  Line("Unknown error: Could not change timestamp", "d/theirs.txt", "d/theirs.txt"));
    // Renamed all the same, as the folder lets them go; the date is what failed.
    const std::string undated = "Unknown error: Renamed, but its date was not set: ";
    EXPECT_EQ(PreviewThenRun({"-e", "both.qorv", "-p", "d"}, 3),
              Line("OK", "d/mine.txt", "d/mine_x.txt") +
                  Line(undated + "Could not open file", "d/secret.txt", "d/secret_x.txt") +
                  Line(undated + "Could not change timestamp", "d/theirs.txt", "d/theirs_x.txt"));
    EXPECT_EQ(Read("d/theirs_x.txt"), "T");
}

// The attributes only root may set, and only on a file system that has them (ext4 has, tmpfs has not). Whatever a
// test locked is unlocked again before its tree is removed.
class QorvcLockedEntriesTest : public QorvcRunCornersTest {
protected:
    bool Lock(const char* attribute, const std::string& relative) {
        const std::string path = WorkPath(relative);
        locked_.push_back(path);
        return std::system(("chattr " + std::string(attribute) + " '" + path + "' 2>/dev/null").c_str()) == 0;
    }
    void TearDown() override {
        for (const std::string& path : locked_)
            [[maybe_unused]] const int ignored = std::system(("chattr -i -a '" + path + "' 2>/dev/null").c_str());
    }

private:
    std::vector<std::string> locked_;
};

TEST_F(QorvcLockedEntriesTest, AnImmutableEntryOrAnAppendOnlyFolderIsRefusedAlikeInBothRuns) {
    Write("list.qorv", NewNameList("<Name>_x"));
    Write("dates.qorv", CornerDateList(false));
    Write("d/appended.txt", "A");
    Write("d/fixed.txt", "I");
    Write("d/open.txt", "O");
    Write("kept/f.txt", "K");
    Write("in/g.txt", "G");
    MakeDir("dir/fixed");
    // A link is an entry of its own: what locks the file it leads to does not lock the link.
    MakeDir("links");
    fs::create_symlink("../d/fixed.txt", WorkPath("links/fixed.txt"));
    if (!Lock("+a", "d/appended.txt") || !Lock("+i", "d/fixed.txt") || !Lock("+a", "kept") || !Lock("+i", "dir/fixed"))
        GTEST_SKIP() << "chattr cannot set attributes here (it takes root and a file system that has them)";

    const std::string refused = "Unknown error: Operation not permitted";
    EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "links"}, 0),
              Line("OK", "links/fixed.txt", "links/fixed_x.txt"));
    EXPECT_TRUE(fs::is_symlink(WorkPath("links/fixed_x.txt")));
    // An append-only file may grow, but is neither renamed nor given chosen dates, as an immutable one.
    EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "d"}, 3), Line(refused, "d/appended.txt", "d/appended_x.txt") +
                                                                     Line(refused, "d/fixed.txt", "d/fixed_x.txt") +
                                                                     Line("OK", "d/open.txt", "d/open_x.txt"));
    // Nothing leaves an append-only folder, by rename or move; a file may come in.
    EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "kept"}, 3), Line(refused, "kept/f.txt", "kept/f_x.txt"));
    EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "kept", "-m", "move", "-d", WorkPath("out")}, 3),
              Line(refused, "kept/f.txt", "out/f_x.txt"));
    EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "in", "-m", "move", "-d", WorkPath("kept")}, 0),
              Line("OK", "in/g.txt", "kept/g_x.txt"));
    EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-p", "dir", "-t", "folders"}, 3),
              Line(refused, "dir/fixed", "dir/fixed_x"));
    EXPECT_EQ(PreviewThenRun({"-e", "dates.qorv", "-p", "d"}, 3),
              Line("Unknown error: Could not change timestamp", "d/appended.txt", "d/appended.txt") +
                  Line("Unknown error: Could not change timestamp", "d/fixed.txt", "d/fixed.txt") +
                  Line("OK", "d/open_x.txt", "d/open_x.txt"));
    EXPECT_EQ(Read("d/appended.txt"), "A");
    EXPECT_EQ(Read("d/fixed.txt"), "I");
    EXPECT_EQ(Read("kept/f.txt"), "K");
}

// A copy, and a move from another file system, write the file under a hidden name in the output folder and then
// rename it: an append-only folder takes the first step and refuses the second, and the hidden file could not be
// removed from it. Both runs refuse such an item before anything is written.
TEST_F(QorvcLockedEntriesTest, ACopyOrAMoveAcrossFileSystemsIntoAnAppendOnlyFolderIsRefusedAlikeInBothRuns) {
    const test::OtherFileSystemFolder otherFolder("qorv-e2e-locked");
    Write("list.qorv", NewNameList("<Name>_x"));
    Write("d/y.txt", "Y");
    MakeDir("kept");
    if (!Lock("+a", "kept"))
        GTEST_SKIP() << "chattr cannot set attributes here (it takes root and a file system that has them)";

    const std::string refused = "Unknown error: Operation not permitted";
    EXPECT_EQ(PreviewThenRun({"-e", "list.qorv", "-m", "copy", "-d", WorkPath("kept"), "-f", WorkPath("d/y.txt")}, 3),
              Line(refused, "d/y.txt", "kept/y_x.txt"));
    EXPECT_EQ(Read("d/y.txt"), "Y");
    if (otherFolder.WhyNotAcross(Work()).empty()) {
        const std::string other = otherFolder / "z.txt";
        std::ofstream(other) << "Z";
        const RunResult preview = Run({"-v", "-e", "list.qorv", "-m", "move", "-d", WorkPath("kept"), "-f", other});
        const RunResult real = Run({"-e", "list.qorv", "-m", "move", "-d", WorkPath("kept"), "-f", other});
        const std::string line = "Result: " + refused + ", \"" + other + "\" -> \"" + WorkPath("kept/z_x.txt") + "\"\n";
        EXPECT_EQ(ResultLines(preview.Out), line);
        EXPECT_EQ(ResultLines(real.Out), line);
        EXPECT_EQ(real.ExitCode, 3);
        EXPECT_TRUE(fs::exists(other));
    }
    // Nothing was written into the folder, not even a hidden file.
    EXPECT_TRUE(fs::is_empty(WorkPath("kept")));
}

} // namespace
} // namespace qorv::e2e
