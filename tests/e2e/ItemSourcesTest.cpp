// Where the items come from (an items file, a files list, a folder listing with masks, subfolders and a
// filter), their order, folder items, and the targets of copy and move.
#include "QorvcFixture.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace qorv::e2e {
namespace {

namespace fs = std::filesystem;

using QorvcItemSourcesTest = QorvcTest;

// The old paths of the result lines, in output order, relative to `base` where they lie below it.
std::vector<std::string> ItemsOf(const RunResult& result, const std::string& base) {
    std::vector<std::string> items;
    std::size_t position = 0;
    while ((position = result.Out.find(", \"", result.Out.find("\nResult: ", position))) != std::string::npos) {
        const std::size_t start = position + 3;
        const std::size_t end = result.Out.find("\" -> \"", start);
        std::string path = result.Out.substr(start, end - start);
        if (path.starts_with(base + "/")) path.erase(0, base.size() + 1);
        items.push_back(path);
        position = end;
    }
    return items;
}

using Names = std::vector<std::string>;

TEST_F(QorvcItemSourcesTest, AnItemsFileMayHaveAByteOrderMarkCrLfBlankAndRelativeLines) {
    Write("list.qorv", NewNameList("<Name>_x"));
    Write("docs/a.txt");
    Write("docs/b.txt");
    Write("docs/c.txt");
    // Relative lines are relative to the current folder, not to the folder of the items file.
    Write("lists/items.txt", "\xEF\xBB\xBF"
                             "docs/a.txt\r\n\r\n  \r\n./docs/../docs/b.txt\r\n" +
                                 WorkPath("docs/c.txt") + "\r\n\r\n");
    const RunResult result = Run({"-v", "-e", "list.qorv", "-i", "lists/items.txt"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_EQ(ItemsOf(result, Work()), (Names{"docs/a.txt", "docs/b.txt", "docs/c.txt"})) << result.Out;

    const RunResult real = Run({"-e", "list.qorv", "-i", "lists/items.txt"});
    EXPECT_EQ(real.ExitCode, 0) << real.Out;
    EXPECT_TRUE(Exists("docs/a_x.txt") && Exists("docs/b_x.txt") && Exists("docs/c_x.txt"));
}

// The test run shows what the real run would find at once: a named source that is not there fails its item.
TEST_F(QorvcItemSourcesTest, ANamedSourceThatIsNotThereFailsInTheTestRunAsInTheRealRun) {
    Write("list.qorv", NewNameList("<Name>_x"));
    Write("docs/a.txt");
    Write("items.txt", "docs/gone.txt\ndocs/a.txt\n");
    const std::string missing = "Result: Cannot find source file, \"" + WorkPath("docs/gone.txt") + "\" -> \"" +
                                WorkPath("docs/gone_x.txt") + "\"\n";
    const std::vector<std::vector<std::string>> sources = {{"-f", "docs/a.txt;docs/gone.txt"}, {"-i", "items.txt"}};
    for (const auto& source : sources) {
        std::vector<std::string> arguments = {"-v", "-e", "list.qorv"};
        arguments.insert(arguments.end(), source.begin(), source.end());
        const RunResult test = Run(arguments);
        EXPECT_EQ(test.ExitCode, 3) << source[0];
        EXPECT_NE(test.Out.find(missing), std::string::npos) << test.Out;
        EXPECT_NE(test.Out.find("OK: 1\nFailed: 1\n"), std::string::npos) << test.Out;
    }
    const RunResult real = Run({"-e", "list.qorv", "-i", "items.txt"});
    EXPECT_EQ(real.ExitCode, 3);
    EXPECT_NE(real.Out.find(missing), std::string::npos) << real.Out;
    EXPECT_TRUE(Exists("docs/a_x.txt"));
}

// A folder the user may not read (root reads every folder, so the runs are an ordinary user's) would list as
// empty: named by "-p" it ends the program as a missing one does, met below it is named on standard error while
// the rest runs, and a file beyond it fails with the reason rather than as missing.
TEST_F(QorvcItemSourcesTest, AFolderTheUserCannotReadIsSaidNotPassedOver) {
    Write("list.qorv", NewNameList("<Name>_x"));
    Write("top/a.txt");
    Write("top/open/b.txt");
    Write("top/locked/in.txt");
    MakeDir("top/locked/sub");
    if (::geteuid() == 0 && !RunAsUnprivilegedUser()) GTEST_SKIP() << "running as root without setpriv";
    fs::permissions(WorkPath("top/locked"), fs::perms::none);
    if (::access(WorkPath("top/locked").c_str(), R_OK) == 0 && ::geteuid() != 0)
        GTEST_SKIP() << "this user reads folders of mode 000";
    const std::string reason = " (Permission denied)";

    for (const char* folder : {"top/locked", "top/locked/sub"}) {
        const RunResult named = Run({"-v", "-e", "list.qorv", "-p", folder});
        EXPECT_EQ(named.ExitCode, 2) << folder;
        EXPECT_EQ(named.Out, "Folder path not readable: " + WorkPath(folder) + reason + "\n");
    }

    const std::string warning =
        "Warning: Folder not readable, nothing in it is listed: " + WorkPath("top/locked") + reason + "\n";
    const RunResult folders =
        RunWithOutputTo({"-v", "-e", "list.qorv", "-p", "top", "-s", "-t", "folders"}, WorkPath("folders.txt"));
    EXPECT_EQ(folders.ExitCode, 0);
    EXPECT_EQ(folders.Err, warning);
    EXPECT_NE(Read("folders.txt").find("\nItems: 2 folders\n"), std::string::npos) << Read("folders.txt");

    const RunResult real = RunWithOutputTo({"-e", "list.qorv", "-p", "top", "-s"}, WorkPath("real.txt"));
    EXPECT_EQ(real.ExitCode, 0);
    EXPECT_EQ(real.Err, warning);
    const std::string out = Read("real.txt");
    EXPECT_NE(out.find("\nItems: 2 files\n"), std::string::npos) << out;
    EXPECT_TRUE(Exists("top/a_x.txt") && Exists("top/open/b_x.txt"));

    const std::string denied = "Result: Unknown error: Permission denied, \"" + WorkPath("top/locked/in.txt") +
                               "\" -> \"" + WorkPath("top/locked/in_x.txt") + "\"\n";
    for (const char* testOnly : {"-v", ""}) {
        std::vector<std::string> arguments = {"-e", "list.qorv", "-f", "top/locked/in.txt"};
        if (*testOnly) arguments.push_back(testOnly);
        const RunResult file = Run(arguments);
        EXPECT_EQ(file.ExitCode, 3) << testOnly;
        EXPECT_NE(file.Out.find(denied), std::string::npos) << file.Out;
    }
    fs::permissions(WorkPath("top/locked"), fs::perms::owner_all);
    EXPECT_TRUE(Exists("top/locked/in.txt"));
}

TEST_F(QorvcItemSourcesTest, AnItemsFileNamingOneFileTwiceEndsBeforeTheRun) {
    Write("list.qorv", NewNameList("<Name>_x"));
    Write("docs/a.txt");
    Write("docs/b.txt");
    Write("items.txt", "docs/b.txt\ndocs/a.txt\n" + WorkPath("docs/./a.txt") + "\n");
    const auto before = Tree();
    const RunResult result = Run({"-e", "list.qorv", "-i", "items.txt"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, "Error: File already in list\n");
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(UndoJobs().empty());
}

TEST_F(QorvcItemSourcesTest, MasksSubfoldersAndTheRegexFilterChooseTheItems) {
    Write("list.qorv", NewNameList("<Name>"));
    for (const char* name :
         {"photos/a.jpg", "photos/b.TXT", "photos/c.JPG", "photos/sub/d.jpg", "photos/sub/e.png", "photos/sub/f.txt"})
        Write(name);
    struct Row {
        std::vector<std::string> Options;
        Names Expected;
    };
    const std::vector<Row> rows = {
        {{"-p", "photos"}, {"a.jpg", "b.TXT", "c.JPG"}},
        {{"-p", "photos", "-s"}, {"a.jpg", "b.TXT", "c.JPG", "sub/d.jpg", "sub/e.png", "sub/f.txt"}},
        // Masks ignore letter case; a blank after ";" would be part of the mask.
        {{"-p", "photos", "-msk", "*.JPG;*.png"}, {"a.jpg", "c.JPG"}},
        {{"-p", "photos", "-subs", "-mask", "*.JPG;*.png"}, {"a.jpg", "c.JPG", "sub/d.jpg", "sub/e.png"}},
        // The filter tests whole paths and counts letter case, whatever the source.
        {{"-p", "photos", "-s", "-r", "\\.jpg$"}, {"a.jpg", "sub/d.jpg"}},
        {{"-p", "photos", "-s", "-r", "/sub/[de]"}, {"sub/d.jpg", "sub/e.png"}},
        {{"-f", "photos/c.JPG;photos/a.jpg;photos/b.TXT", "-regex", "\\.jpg$"}, {"a.jpg"}},
        {{"-i", "items.txt", "-r", "\\.(jpg|png)$"}, {"a.jpg", "sub/e.png"}},
        // An empty entry of a files list names nothing (not the current folder).
        {{"-f", ";photos/b.TXT;;"}, {"b.TXT"}},
    };
    Write("items.txt", "photos/a.jpg\nphotos/c.JPG\nphotos/sub/e.png\n");
    for (const Row& row : rows) {
        std::vector<std::string> arguments = {"-v", "-e", "list.qorv"};
        arguments.insert(arguments.end(), row.Options.begin(), row.Options.end());
        const RunResult result = Run(arguments);
        std::string shown;
        for (const std::string& option : row.Options)
            shown += "[" + option + "] ";
        EXPECT_EQ(result.ExitCode, 0) << shown << result.Out;
        Names expected;
        for (const std::string& name : row.Expected)
            expected.push_back("photos/" + name);
        EXPECT_EQ(ItemsOf(result, Work()), expected) << shown;
    }
}

TEST_F(QorvcItemSourcesTest, OrderAndOrderDescendingSortTheItems) {
    Write("list.qorv", NewNameList("<Name>"));
    Write("docs/c.txt", "1");
    Write("docs/a.txt", "1234567890");
    Write("docs/b.txt", "123");
    struct Row {
        std::vector<std::string> Options;
        Names Expected;
    };
    const std::vector<Row> rows = {
        {{}, {"a", "b", "c"}},
        {{"-od"}, {"c", "b", "a"}},
        {{"-o", "filename", "-orderdesc"}, {"c", "b", "a"}},
        {{"-o", "size"}, {"c", "b", "a"}},
        {{"-order", "size", "-od"}, {"a", "b", "c"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = {"-v", "-e", "list.qorv", "-f", "docs/c.txt;docs/a.txt;docs/b.txt"};
        arguments.insert(arguments.end(), row.Options.begin(), row.Options.end());
        const RunResult result = Run(arguments);
        std::string shown;
        for (const std::string& option : row.Options)
            shown += "[" + option + "] ";
        EXPECT_EQ(result.ExitCode, 0) << shown;
        Names expected;
        for (const std::string& name : row.Expected)
            expected.push_back("docs/" + name + ".txt");
        EXPECT_EQ(ItemsOf(result, Work()), expected) << shown;
    }
}

TEST_F(QorvcItemSourcesTest, FolderItemsAreListedAndRenamedAsFolders) {
    Write("list.qorv", NewNameList("<Name>_done"));
    Write("tree/b/file.txt");
    Write("tree/a/inner/file.txt");
    Write("tree/loose.txt");

    const RunResult nested = Run({"-v", "-e", "list.qorv", "-p", "tree", "-t", "Folders", "-s"});
    EXPECT_EQ(nested.ExitCode, 0) << nested.Out;
    // Sorted by their names, as every run sorts unless told otherwise.
    EXPECT_EQ(ItemsOf(nested, Work()), (Names{"tree/a", "tree/b", "tree/a/inner"}));
    EXPECT_NE(nested.Out.find("\nItems: 3 folders\n"), std::string::npos) << nested.Out;

    // Folders named with the "/" a shell completes are the folders themselves.
    const RunResult named = Run({"-v", "-e", "list.qorv", "-f", "tree/b/;tree/a/", "-t", "folders"});
    EXPECT_NE(named.Out.find("Result: OK, \"" + WorkPath("tree/b") + "\" -> \"" + WorkPath("tree/b_done") + "\""),
              std::string::npos)
        << named.Out;

    const RunResult real = Run({"-e", "list.qorv", "-p", "tree", "-type", "folders"});
    EXPECT_EQ(real.ExitCode, 0) << real.Out;
    EXPECT_NE(real.Out.find("Result: OK, \"" + WorkPath("tree/a") + "\" -> \"" + WorkPath("tree/a_done") + "\""),
              std::string::npos)
        << real.Out;
    EXPECT_TRUE(Exists("tree/a_done/inner/file.txt"));
    EXPECT_TRUE(Exists("tree/b_done/file.txt"));
    EXPECT_TRUE(Exists("tree/loose.txt"));
    const auto jobs = UndoJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]["undotype"], "folders");
}

TEST_F(QorvcItemSourcesTest, CopyAndMoveGoToTheDestinationOrToTheMethodListsOwnOutputFolder) {
    Write("plain.qorv", NewNameList("<Name>_c"));
    Write("copying.qorv", NewNameList("<Name>_c", R"("batchmode": "copy", "outputfolder": "backup", )"));
    Write("docs/a.txt", "A");

    const RunResult copied = Run({"-e", "plain.qorv", "-f", "docs/a.txt", "-m", "copy", "-d", "out/../copies"});
    EXPECT_EQ(copied.ExitCode, 0) << copied.Out;
    EXPECT_NE(copied.Out.find("\nBatch mode: Copy\n"), std::string::npos) << copied.Out;
    EXPECT_EQ(Read("copies/a_c.txt"), "A");
    EXPECT_EQ(Read("docs/a.txt"), "A");

    // The method list's own folder lies relative to each item's folder; no -m or -d is needed.
    const RunResult ownFolder = Run({"-e", "copying.qorv", "-f", "docs/a.txt"});
    EXPECT_EQ(ownFolder.ExitCode, 0) << ownFolder.Out;
    EXPECT_EQ(Read("docs/backup/a_c.txt"), "A");
    // -d wins over the list's folder, and -m over its batch mode.
    EXPECT_EQ(Run({"-e", "copying.qorv", "-f", "docs/a.txt", "-d", "elsewhere"}).ExitCode, 0);
    EXPECT_EQ(Read("elsewhere/a_c.txt"), "A");
    EXPECT_EQ(Read("docs/a.txt"), "A");

    const RunResult moved = Run({"-e", "copying.qorv", "-f", "docs/a.txt", "-m", "move", "-d", WorkPath("moved")});
    EXPECT_EQ(moved.ExitCode, 0) << moved.Out;
    EXPECT_NE(moved.Out.find("\nBatch mode: Move\n"), std::string::npos) << moved.Out;
    EXPECT_EQ(Read("moved/a_c.txt"), "A");
    EXPECT_FALSE(Exists("docs/a.txt"));

    EXPECT_EQ(Run({"-e", "copying.qorv", "-f", "moved/a_c.txt", "-m", "rename"}).ExitCode, 0);
    EXPECT_EQ(Read("moved/a_c_c.txt"), "A");

    const auto jobs = UndoJobs();
    ASSERT_EQ(jobs.size(), 5u);
    std::vector<std::string> modes;
    for (const auto& job : jobs)
        modes.push_back(job["batchmode"]);
    std::sort(modes.begin(), modes.end());
    EXPECT_EQ(modes, (Names{"Copy", "Copy", "Copy", "Move", "Rename"}));
}

} // namespace
} // namespace qorv::e2e
