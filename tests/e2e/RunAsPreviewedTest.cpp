// Real runs that do what their test run showed: folders below folders the run renames, copies that free no
// name, dates the file system cannot hold, runs that change nothing, and names that differ only in letter case.
#include "QorvcFixture.h"

#include "core/FileOperations.h"
#include "methods/Undo.h"

#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace qorv::e2e {
namespace {

namespace fs = std::filesystem;
using QorvcRunAsPreviewedTest = QorvcTest;
using Json = nlohmann::ordered_json;

// Two cases run the same folder list through a rename and through a move. The work folder ends up
// differently in each, but in both the real run must report what its test run showed, and undoing
// from the last entry must give back the tree as it was.
TEST_F(QorvcRunAsPreviewedTest, FoldersBelowARenamedFolderAreRenamedWhereTheyNowAreAndUndoneFromTheLast) {
    // Mode labels the trace and chooses whether "out" is made first. ExtraKeys is spliced into the
    // New Name list, with "<out>" standing for the output folder's full path.
    struct TCase {
        const char* Mode;
        const char* ExtraKeys;
        std::vector<std::string> After; // folders under the work folder afterwards
    };
    const std::vector<TCase> cases = {
        {"Rename", "", {"tree", "tree/a_x", "tree/a_x/b_x", "tree/a_x/b_x/c_x"}},
        {"Move", R"("batchmode": "move", "outputfolder": "<out>", )", {"out", "out/a_x", "out/b_x", "out/c_x", "tree"}},
    };
    // Each case first removes the tree, the output folder and the data folder, so the single undo
    // job checked below is the one this case's real run wrote.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Mode);
        fs::remove_all(Work() + "/tree");
        fs::remove_all(Work() + "/out");
        fs::remove_all(DataFolder());
        std::string extraKeys = test.ExtraKeys;
        // The 5 is the length of "<out>", so only the placeholder is replaced by the full path.
        if (const std::size_t out = extraKeys.find("<out>"); out != std::string::npos)
            extraKeys.replace(out, 5, WorkPath("out"));
        Write("list.qorv", NewNameList("<Name>_x", extraKeys));
        MakeDir("tree/a/b/c");
        // "out" is made before `before` is taken, so the revert below is expected to leave it
        // standing.
        if (std::string(test.Mode) == "Move") MakeDir("out");
        const auto before = Tree();

        // The test run is the same command with "-v" in front, and it must exit 0 just like the
        // real run.
        const RunResult preview = Run({"-v", "-e", "list.qorv", "-p", "tree", "-t", "folders", "-s"});
        EXPECT_EQ(preview.ExitCode, 0) << preview.Out;
        const RunResult real = Run({"-e", "list.qorv", "-p", "tree", "-t", "folders", "-s"});
        EXPECT_EQ(real.ExitCode, 0) << real.Out;
        // The real run must print the very result lines the test run printed.
        EXPECT_EQ(ResultLines(real.Out), ResultLines(preview.Out));
        std::vector<std::string> folders;
        // Tree() marks folders with "<folder>". Their paths are collected in map order, which is
        // the order `After` is written in.
        for (const auto& [path, content] : Tree())
            if (content == "<folder>" && path != "list.qorv") folders.push_back(path);
        // In Rename each folder is renamed where it now lies: "a" becomes "a_x" first, so "b" is
        // found under "a_x" and becomes "a_x/b_x". In Move the three folders land side by side in
        // "out", and "tree" is left empty.
        EXPECT_EQ(folders, test.After) << real.Out;

        // Each entry holds the paths of its own moment, so the job undoes from the last entry to the first.
        const auto jobs = UndoJobs();
        ASSERT_EQ(jobs.size(), 1u);
        // There is one entry per folder: "a", "b" and "c".
        ASSERT_EQ(jobs[0]["files"].size(), 3u);
        TUndoList undo;
        undo.LoadFromFile(OnlyUndoJobFile());
        // Later entries hold paths under already renamed parents, such as "tree/a_x/b" for "b".
        // Reverting the last entry first lets each one find its paths where the entry says they
        // are.
        RevertFromLastToFirst(undo);
        EXPECT_EQ(Tree(), before);
    }
}

// An items file that names a folder and a file in it: the file follows the folder, renamed first, into its new
// name, and the undo job gives both back.
TEST_F(QorvcRunAsPreviewedTest, AFileBelowARenamedFolderOfAnItemsFileGoesWhereTheFolderWent) {
    // The list upper-cases the whole base name. The expected results below show the extension left
    // as ".txt".
    Write("list.qorv", R"({"type": "preset", "methods": [{"methodname": "newcase", "newcasetype": "upper",
        "newcaselocation": "all"}]})");
    Write("w/alpha/alpha.txt", "A");
    // The folder is listed before the file inside it, so by the time the file's turn comes, its
    // listed path "w/alpha/alpha.txt" names a folder that has already been renamed.
    Write("items.txt", "w/alpha\nw/alpha/alpha.txt\n");
    const auto before = Tree();
    const RunResult preview = Run({"-v", "-e", "list.qorv", "-i", "items.txt"});
    const RunResult real = Run({"-e", "list.qorv", "-i", "items.txt"});
    EXPECT_EQ(real.ExitCode, 0) << real.Out;
    EXPECT_EQ(ResultLines(real.Out), ResultLines(preview.Out));
    // The second line keeps the file's listed source path, but its target lies under the renamed
    // "w/ALPHA".
    EXPECT_EQ(ResultLines(real.Out), "Result: OK, \"" + WorkPath("w/alpha") + "\" -> \"" + WorkPath("w/ALPHA") +
                                         "\"\nResult: OK, \"" + WorkPath("w/alpha/alpha.txt") + "\" -> \"" +
                                         WorkPath("w/ALPHA/ALPHA.txt") + "\"\n");
    // The expected tree is `before` with the two old keys swapped for their upper-case names, and
    // the file's content kept.
    std::map<std::string, std::string> expected = before;
    expected.erase("w/alpha");
    expected.erase("w/alpha/alpha.txt");
    expected["w/ALPHA"] = "<folder>";
    expected["w/ALPHA/ALPHA.txt"] = "A";
    EXPECT_EQ(Tree(), expected);

    TUndoList undo;
    undo.LoadFromFile(OnlyUndoJobFile());
    RevertFromLastToFirst(undo);
    EXPECT_EQ(Tree(), before);
}

TEST_F(QorvcRunAsPreviewedTest, ACopyFreesNoNameSoTheTestRunShowsTheCollisionTheRealRunMeets) {
    // "a" goes to "c" and then "b" to "a": in a rename "a" is free by then, in a copy it never is.
    const auto list = [this](std::string_view rule) {
        // The list copies into "docs" itself under the given collision rule, replacing "a" with
        // "c" and then "b" with "a" in each name.
        return R"({"type": "preset", "batchmode": "copy", "outputfolder": ")" + WorkPath("docs") +
               R"(", "namecollision.rule": ")" + std::string(rule) +
               R"(", "methods": [{"methodname": "replace", "replace": "a", "replacewith": "c"},
               {"methodname": "replace", "replace": "b", "replacewith": "a"}]})";
    };
    Write("fail.qorv", list("fail"));
    Write("docs/a.txt", "A");
    Write("docs/b.txt", "B");
    // Trace: "a.txt" is copied to "c.txt". "b.txt" would then be copied to "a.txt", but the copy
    // left "a.txt" in place, so under "fail" that item fails in the test run as in the real one.
    const RunResult preview = Run({"-v", "-e", "fail.qorv", "-p", "docs"});
    const RunResult real = Run({"-e", "fail.qorv", "-p", "docs"});
    EXPECT_EQ(ResultLines(real.Out), ResultLines(preview.Out));
    // Exit code 3 goes with a run in which an item failed.
    EXPECT_EQ(real.ExitCode, 3);
    EXPECT_NE(preview.Out.find("Result: File already exists, \"" + WorkPath("docs/b.txt") + "\" -> \"" +
                               WorkPath("docs/a.txt") + "\""),
              std::string::npos)
        << preview.Out;
    // Only "c.txt" is new, a copy of "a.txt"; the two sources keep their contents.
    EXPECT_EQ(Read("docs/a.txt"), "A");
    EXPECT_EQ(Read("docs/b.txt"), "B");
    EXPECT_EQ(Read("docs/c.txt"), "A");

    // Under a rule that finds another name, the copy gets the rule's answer.
    fs::remove(WorkPath("docs/c.txt"));
    Write("number.qorv", list("append_number"));
    // With "c.txt" removed, "a.txt" is copied to "c.txt" again. "b.txt" meets "a.txt" again, and
    // "append_number" gives it "a_001.txt".
    const RunResult numbered = Run({"-e", "number.qorv", "-p", "docs"});
    EXPECT_EQ(numbered.ExitCode, 0) << numbered.Out;
    EXPECT_EQ(Read("docs/a.txt"), "A");
    EXPECT_EQ(Read("docs/c.txt"), "A");
    EXPECT_EQ(Read("docs/a_001.txt"), "B");
}

// The list asks for copies of folders. Both runs must refuse each folder with the same line, and
// leave the tree and the undo jobs empty of changes.
TEST_F(QorvcRunAsPreviewedTest, FoldersAreNotCopiedAndTheTestRunSaysSoAsTheRealRunDoes) {
    Write("list.qorv",
          NewNameList("<Name>_x", R"("batchmode": "copy", "outputfolder": ")" + WorkPath("out") + R"(", )"));
    Write("tree/a/b/f.txt", "F");
    MakeDir("out");
    const auto before = Tree();
    // The same `before` serves both passes, because neither pass may change anything.
    for (const bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders ? "with -s" : "without -s");
        std::vector<std::string> arguments = {"-e", "list.qorv", "-p", "tree", "-t", "folders"};
        if (subfolders) arguments.push_back("-s");
        // "-v" is put at the front for the test run and erased again for the real run, so the two
        // runs differ in that flag alone.
        arguments.insert(arguments.begin(), "-v");
        const RunResult preview = Run(arguments);
        arguments.erase(arguments.begin());
        const RunResult real = Run(arguments);
        EXPECT_EQ(preview.ExitCode, 3) << preview.Out;
        EXPECT_EQ(real.ExitCode, 3) << real.Out;
        EXPECT_EQ(ResultLines(real.Out), ResultLines(preview.Out));
        // Without "-s" only "tree/a" is listed. With it "tree/a/b" is listed too. "f.txt" never
        // is, since "-t folders" lists folders only.
        std::string expected =
            "Result: Folders cannot be copied, \"" + WorkPath("tree/a") + "\" -> \"" + WorkPath("out/a_x") + "\"\n";
        if (subfolders)
            expected += "Result: Folders cannot be copied, \"" + WorkPath("tree/a/b") + "\" -> \"" +
                        WorkPath("out/b_x") + "\"\n";
        EXPECT_EQ(ResultLines(real.Out), expected);
        EXPECT_EQ(Tree(), before);
        // This covers the jobs of both passes, each written by a real run that changed nothing.
        for (const auto& job : UndoJobs())
            EXPECT_TRUE(job["files"].empty()) << "the job of a run that did nothing has no entry";
    }
}

// A New Name "<Name>_x" and a Timestamp method that sets `stamp` to a fixed date of `year`.
std::string RenameAndDateList(std::string_view stamp, int year) {
    // `stamp` is pasted unescaped as the "applyto" value. The date is January 2 of `year`, at
    // midnight.
    return R"({"type": "preset", "methods": [{"methodname": "newname", "mask": "<Name>_x"},
        {"methodname": "timestamp", "applyto": ")" +
           std::string(stamp) + R"(", "change": "absolute", "year": )" + std::to_string(year) +
           R"(, "month": 1, "day": 2, "hour": 0, "minute": 0, "second": 0}]})";
}

TEST_F(QorvcRunAsPreviewedTest, ACreationTimeIsRefusedInTheTestRunAsInTheRealRunAndTheFoldersStay) {
    // The list sets the creation time, which both runs reject.
    Write("list.qorv", RenameAndDateList("created", 2001));
    MakeDir("tree/top/sub");
    const auto before = Tree();
    // The deepest folder last, so the run meets "top" before what lies below it.
    const std::vector<std::string> arguments = {"-e", "list.qorv", "-p", "tree", "-t", "folders", "-s", "-od"};
    std::vector<std::string> previewArguments = arguments;
    previewArguments.insert(previewArguments.begin(), "-v");
    const RunResult preview = Run(previewArguments);
    const RunResult real = Run(arguments);
    EXPECT_EQ(preview.ExitCode, 3) << preview.Out;
    EXPECT_EQ(real.ExitCode, 3) << real.Out;
    EXPECT_EQ(ResultLines(real.Out), ResultLines(preview.Out));
    // Each folder gets its own refusal line. The target of "sub" stays under "tree/top", because
    // "top" was never renamed.
    const std::string refused = "Result: Unknown error: Could not change timestamp, \"";
    EXPECT_EQ(ResultLines(real.Out), refused + WorkPath("tree/top") + "\" -> \"" + WorkPath("tree/top_x") + "\"\n" +
                                         refused + WorkPath("tree/top/sub") + "\" -> \"" + WorkPath("tree/top/sub_x") +
                                         "\"\n");
    // No rename happened, and the real run's undo job is written with no entries.
    EXPECT_EQ(Tree(), before);
    ASSERT_EQ(UndoJobs().size(), 1u);
    EXPECT_TRUE(UndoJobs()[0]["files"].empty());
}

TEST_F(QorvcRunAsPreviewedTest, AFolderRenamedThoughItsTimeFailedTakesTheFoldersBelowItAlong) {
    // Only the owner may set an entry's times, while anyone who may write its folder may rename it: folders of
    // root's that all may write fail only when their times are set, after which they are still renamed.
    if (!RunAsUnprivilegedUser()) GTEST_SKIP() << "needs root to run qorvc as another user";
    Write("list.qorv", RenameAndDateList("modified", 2001));
    // The folders are made by the test process, so the other user does not own them. Mode 0777
    // (fs::perms::all) lets that user rename entries in them but not set their times.
    fs::create_directories(WorkPath("tree/top/sub"));
    for (const char* folder : {"tree", "tree/top", "tree/top/sub"})
        fs::permissions(WorkPath(folder), fs::perms::all);
    const auto before = Tree();
    // The test run foresees it, and shows the folder below where the real run will find it.
    const RunResult preview = Run({"-v", "-e", "list.qorv", "-p", "tree", "-t", "folders", "-s", "-od"});
    // The test run already reports both failures, yet it leaves the tree unchanged.
    EXPECT_EQ(preview.ExitCode, 3) << preview.Out;
    EXPECT_EQ(Tree(), before);
    const RunResult real = Run({"-e", "list.qorv", "-p", "tree", "-t", "folders", "-s", "-od"});
    EXPECT_EQ(real.ExitCode, 3) << real.Out;
    EXPECT_EQ(ResultLines(real.Out), ResultLines(preview.Out));
    // Each item is reported failed even though its rename went through. The target of "sub" lies
    // under "tree/top_x", where the rename of "top" has put it.
    const std::string failed =
        "Result: Unknown error: Renamed, but its date was not set: Could not change timestamp, \"";
    EXPECT_EQ(ResultLines(real.Out), failed + WorkPath("tree/top") + "\" -> \"" + WorkPath("tree/top_x") + "\"\n" +
                                         failed + WorkPath("tree/top/sub") + "\" -> \"" + WorkPath("tree/top_x/sub_x") +
                                         "\"\n");
    EXPECT_TRUE(fs::is_directory(WorkPath("tree/top_x/sub_x")));

    // Both renames are in the job, which gives the tree back from its last entry to its first.
    TUndoList undo;
    undo.LoadFromFile(OnlyUndoJobFile());
    // Two entries, one per rename, although both items count as failed.
    ASSERT_EQ(undo.Count(), 2);
    RevertFromLastToFirst(undo);
    EXPECT_EQ(Tree(), before);
}

TEST_F(QorvcRunAsPreviewedTest, ADateTheFileSystemCannotHoldFailsTheItemAndLeavesItsTimes) {
    const std::string file = Write("docs/a.txt", "A");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // Years 1800 and 9999 lie outside what some file systems can store. Each year is tried with a
    // fresh list against the same file.
    for (const int year : {1800, 9999}) {
        SCOPED_TRACE(year);
        Write("list.qorv", R"({"type": "preset", "methods": [{"methodname": "timestamp", "applyto": "modified",
            "change": "absolute", "year": )" +
                               std::to_string(year) +
                               R"(, "month": 1, "day": 2, "hour": 0, "minute": 0, "second": 0}]})");
        const RunResult result = Run({"-e", "list.qorv", "-p", "docs"});
        // Some file systems hold these dates: then the run is right to say OK.
        if (result.ExitCode == 0) continue;
        EXPECT_EQ(result.ExitCode, 3) << result.Out;
        EXPECT_NE(result.Out.find(": the file system cannot store this date, \"" + file + "\""), std::string::npos)
            << result.Out;
        // One item is listed, and its failure makes the counts 0 OK and 1 failed.
        EXPECT_NE(result.Out.find("\nOK: 0\nFailed: 1\n"), std::string::npos) << result.Out;
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        // Whole seconds of the modify time must be as they were before the loop, so a refused date
        // leaves no partial change.
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }
    // A date every file system here holds is set and reported as done.
    Write("list.qorv", R"({"type": "preset", "methods": [{"methodname": "timestamp", "applyto": "modified",
        "change": "absolute", "year": 2001, "month": 1, "day": 2, "hour": 0, "minute": 0, "second": 0}]})");
    // Run last, after both refused dates, so the file is still there to be dated.
    EXPECT_EQ(Run({"-e", "list.qorv", "-p", "docs"}).ExitCode, 0);
}

// Every real run is among the undo jobs: one that changed nothing, or in which every item failed, has no entry.
TEST_F(QorvcRunAsPreviewedTest, ARunThatChangesNothingStillWritesItsUndoJobWithoutEntries) {
    // The first run keeps each name as it is, so it has nothing to do and exits 0. The second
    // copies both files onto the existing "taken.txt", so both items fail.
    Write("docs/a.txt", "A");
    Write("docs/b.txt", "B");
    Write("docs/taken.txt", "T");
    Write("same.qorv", NewNameList("<Name>"));
    EXPECT_EQ(Run({"-e", "same.qorv", "-f", "docs/a.txt"}).ExitCode, 0);
    Write("fail.qorv", NewNameList("taken", R"("batchmode": "copy", "outputfolder": ")" + WorkPath("docs") + "\", "));
    EXPECT_EQ(Run({"-e", "fail.qorv", "-f", "docs/a.txt;docs/b.txt"}).ExitCode, 3);
    const auto before = Tree();
    const auto jobs = UndoJobs();
    // One job per real run, in the order the runs were made, with the batch mode each ran in.
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0]["batchmode"], "Rename");
    EXPECT_EQ(jobs[1]["batchmode"], "Copy");
    for (const auto& job : jobs) {
        EXPECT_EQ(job["undotype"], "files");
        EXPECT_EQ(job["files"], Json::array());
    }
    // After both runs every file in the undo folder is a finished ".json" job.
    for (const auto& entry : fs::directory_iterator(DataFolder() + "UndoLists/"))
        EXPECT_EQ(entry.path().extension(), ".json") << "a journal stays behind";

    // Listed without a problem, and undone by removing them.
    TUndoJobList listed;
    listed.Load(DataFolder() + "UndoLists/");
    ASSERT_EQ(listed.Count(), 2);
    EXPECT_TRUE(listed.Problems().empty());
    TUndoList job;
    // Job 0 loads with no entries to revert.
    job.LoadFromFile(listed.GetItem(0).FileName);
    EXPECT_EQ(job.Count(), 0);
    // Listing and loading the jobs leaves the work folder untouched.
    EXPECT_EQ(Tree(), before);
}

TEST_F(QorvcRunAsPreviewedTest, NamesThatDifferOnlyInLetterCaseAreTwoItemsWhereTheFileSystemSaysSo) {
    Write("list.qorv", NewNameList("<Name>_<Inc Nr:1>"));
    Write("docs/photo.jpg", "lower");
    Write("docs/Photo.JPG", "upper");
    Write("docs/Photo.xmp", "sidecar");
    // On a file system that folds case, writing "Photo.JPG" replaced "photo.jpg", so reading it
    // back gives "upper" and the test is skipped.
    if (Read("docs/photo.jpg") != "lower") GTEST_SKIP() << "this file system folds letter case";
    const RunResult result = Run({"-e", "list.qorv", "-p", "docs"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    // Two items numbered apart; the companion keeps following the master whose base name it shares exactly.
    const auto tree = Tree();
    // Which of the two items gets number 1 is not fixed, so the test reads the order from the
    // result and checks the rest against it.
    const bool upperFirst = tree.count("docs/Photo_1.JPG") == 1;
    const std::string upper = upperFirst ? "1" : "2", lower = upperFirst ? "2" : "1";
    // "Photo.xmp" takes the number of "Photo.JPG", whose base name "Photo" it matches exactly, and
    // not that of "photo.jpg".
    EXPECT_EQ(tree, (std::map<std::string, std::string>{{"docs", "<folder>"},
                                                        {"docs/Photo_" + upper + ".JPG", "upper"},
                                                        {"docs/Photo_" + upper + ".xmp", "sidecar"},
                                                        {"docs/photo_" + lower + ".jpg", "lower"},
                                                        {"list.qorv", NewNameList("<Name>_<Inc Nr:1>")}}))
        << result.Out;
}

TEST_F(QorvcRunAsPreviewedTest, TargetsDifferingInLetterCaseAreTwoWhereTheFolderTellsCaseApart) {
    Write("docs/photo.jpg", "lower");
    Write("docs/Photo.JPG", "upper");
    if (Read("docs/photo.jpg") != "lower") GTEST_SKIP() << "this file system folds letter case";
    // Two more names that differ only in the bytes of their first character, each holding its own
    // content.
    Write("docs/\xC3\x89.txt", "E acute");
    Write("docs/\xC3\xA9.txt", "e acute");
    Write("pre.qorv", NewNameList("pre_<Name>"));
    const RunResult preview = Run({"-v", "-e", "pre.qorv", "-p", "docs"});
    const RunResult real = Run({"-e", "pre.qorv", "-p", "docs"});
    EXPECT_EQ(preview.ExitCode, 0) << preview.Out;
    EXPECT_EQ(real.ExitCode, 0) << real.Out;
    EXPECT_EQ(ResultLines(real.Out), ResultLines(preview.Out));
    std::map<std::string, std::string> docs;
    for (const auto& [path, content] : Tree())
        if (path.rfind("docs/", 0) == 0) docs[path] = content;
    // All four names get the prefix, and no two targets are taken as the same name.
    EXPECT_EQ(docs, (std::map<std::string, std::string>{{"docs/pre_Photo.JPG", "upper"},
                                                        {"docs/pre_photo.jpg", "lower"},
                                                        {"docs/pre_\xC3\x89.txt", "E acute"},
                                                        {"docs/pre_\xC3\xA9.txt", "e acute"}}));

    // Upper-casing a name whose upper-case twin exists: the test run sees the twin the real run meets.
    Write("twins/photo.jpg", "lower");
    Write("twins/PHOTO.JPG", "twin");
    Write("upper.qorv", R"({"type": "preset", "methods": [{"methodname": "newcase", "newcasetype": "upper",
        "newcaselocation": "all", "applyto": "nameandextension"}]})");
    // Only "photo.jpg" is listed. Upper-casing its name and extension gives "PHOTO.JPG", which
    // already exists as a different file.
    const RunResult upperPreview = Run({"-v", "-e", "upper.qorv", "-f", "twins/photo.jpg"});
    const RunResult upperReal = Run({"-e", "upper.qorv", "-f", "twins/photo.jpg"});
    EXPECT_EQ(upperPreview.ExitCode, 3) << upperPreview.Out;
    EXPECT_EQ(upperReal.ExitCode, 3) << upperReal.Out;
    EXPECT_EQ(ResultLines(upperReal.Out), "Result: File already exists, \"" + WorkPath("twins/photo.jpg") + "\" -> \"" +
                                              WorkPath("twins/PHOTO.JPG") + "\"\n");
    EXPECT_EQ(ResultLines(upperReal.Out), ResultLines(upperPreview.Out));
    // After both runs each twin keeps its own content.
    EXPECT_EQ(Read("twins/photo.jpg"), "lower");
    EXPECT_EQ(Read("twins/PHOTO.JPG"), "twin");
}

// Removes the folder name in parent with everything in it, through folder handles: a tree deeper than PATH_MAX
// cannot be removed by path.
void RemoveTreeAt(int parent, const char* name) {
    // O_NOFOLLOW keeps a link from being entered. If the open fails, the name is taken for a
    // non-folder and is unlinked instead.
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(parent, name, 0);
        return;
    }
    // The stream takes over `fd`, and closedir below closes both.
    DIR* dir = ::fdopendir(fd);
    // All names are read before anything is removed, so readdir never runs over entries that are
    // being unlinked.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
    for (const std::string& child : names)
        if (::unlinkat(fd, child.c_str(), 0) != 0) RemoveTreeAt(fd, child.c_str());
    ::closedir(dir);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

TEST_F(QorvcRunAsPreviewedTest, ARunInATreeDeeperThanPathMaxIsUndoneAndSettledThroughFolderHandles) {
    // 40 folders of 110 characters: 4 440 bytes below the work folder.
    MakeDir("deep");
    std::string folder = WorkPath("deep");
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < 40; ++level) {
        // 108 copies of a letter that cycles a..z by level, then the level's last digit, then "d":
        // 110 characters per name.
        const std::string name = std::string(108, 'a' + level % 26) + std::to_string(level % 10) + "d";
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0777), 0);
        // Each level is made and opened through the previous level's handle, so no call ever needs
        // the full path. The old handle is closed once the next one is held.
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        folder += "/" + name;
    }
    const int file = ::openat(fd, "f.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);
    // The full path must really exceed PATH_MAX, or the test would prove nothing.
    ASSERT_GT(folder.size(), std::size_t{PATH_MAX});
    const std::string original = folder + "/f.txt", renamed = folder + "/f_x.txt";

    Write("list.qorv", NewNameList("<Name>_x"));
    // The renamed file lies only under "deep", so it can be reached only through "-s".
    const RunResult run = Run({"-e", "list.qorv", "-p", "deep", "-s"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_TRUE(EntryExists(renamed));
    EXPECT_FALSE(EntryExists(original));
    // What recovery of a killed run would find after the operation.
    EXPECT_TRUE(TUndoList::SettleAnnounced(BatchModeRename, original, renamed));

    TUndoList undo;
    undo.LoadFromFile(OnlyUndoJobFile());
    ASSERT_EQ(undo.Count(), 1);
    std::string reason;
    // RevertItem returns false and fills `reason` when it cannot put the entry back.
    EXPECT_TRUE(undo.RevertItem(0, reason)) << reason;
    EXPECT_TRUE(EntryExists(original));
    EXPECT_FALSE(EntryExists(renamed));

    // An undo that has to make the folder it puts an entry back into, deep down too.
    const std::string moved = folder + "/made/f.txt";
    // Moving to "made/f.txt" needs a folder that does not exist yet. The second call moves the
    // file back to its first place.
    EXPECT_TRUE(RevertFileOperation(BatchModeMove, original, moved));
    EXPECT_TRUE(EntryExists(moved));
    EXPECT_TRUE(RevertFileOperation(BatchModeMove, moved, original));
    // The tree is cleaned up through folder handles, since paths inside it are longer than
    // PATH_MAX.
    RemoveTreeAt(AT_FDCWD, WorkPath("deep").c_str());
}

TEST_F(QorvcRunAsPreviewedTest, AJournalOnAFullDiskIsListedAndUndoneAsTheJobItStandsFor) {
    const std::string small = MakeDir("small");
    // Mounting needs root. Without it, or if the mount fails, the test is skipped.
    if (::geteuid() != 0 || ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here";
    // The destructor detaches the mount when the test ends, including when an ASSERT returns
    // early.
    struct TUnmount {
        std::string Path;
        ~TUnmount() { ::umount2(Path.c_str(), MNT_DETACH); }
    } unmount{small};
    const std::string folder = small + "/";
    const std::string a = Write("docs/a.txt", "A"), b = WorkPath("docs/b.txt");
    {
        // A run that dies after its rename leaves its journal.
        TUndoList run;
        // The journal is begun on the small file system. Intent is recorded before the rename and
        // the entry after it, and the block's end ends `run` as a run that died would.
        ASSERT_TRUE(run.BeginJournal(folder + "1.json"));
        run.RecordIntent(a, b);
        fs::rename(a, b);
        run.Add(a, b);
    }
    // The file is grown in 64 KiB blocks until a write fails, then byte by byte until that fails
    // too, so the file system has no space left.
    const int fill = ::open((folder + "fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fill, 0);
    const std::string block(65536, 'x');
    while (::write(fill, block.data(), block.size()) > 0) {
    }
    const std::string bit(1, 'x');
    while (::write(fill, bit.data(), 1) > 0) {
    }
    ::close(fill);

    TUndoJobList jobs;
    jobs.Load(folder);
    // The journal still counts as one job, with one problem saying it could not be saved as an
    // undo file.
    ASSERT_EQ(jobs.Count(), 1);
    ASSERT_EQ(jobs.Problems().size(), 1u);
    EXPECT_NE(jobs.Problems()[0].find("could not be saved as an undo file"), std::string::npos);
    TUndoList undo;
    undo.LoadFromFile(jobs.GetItem(0).FileName);
    ASSERT_EQ(undo.Count(), 1);
    std::string reason;
    // Undone from the journal, the rename gives "a.txt" its content back.
    EXPECT_TRUE(undo.RevertItem(0, reason)) << reason;
    EXPECT_EQ(Read("docs/a.txt"), "A");
}

TEST_F(QorvcRunAsPreviewedTest, TheUndoOfAMoveIntoNewFoldersRemovesTheFoldersThatAreEmptyAgain) {
    // Two years, so two new folders below a new "sorted"; a file of someone else's lands in one of them.
    Write("list.qorv", NewNameList("<Name>", R"("batchmode": "move", "outputfolder": ")" + WorkPath("sorted") +
                                                 R"(/<Year Modified>", )"));
    // "a" and "b" fall in 2020 and "c" in 2021, so the move makes "sorted/2020" and "sorted/2021".
    const std::map<std::string, int> years = {{"docs/a.txt", 2020}, {"docs/b.txt", 2020}, {"docs/c.txt", 2021}};
    for (const auto& [file, year] : years) {
        const std::string path = Write(file, file);
        struct tm date {};
        // tm_year counts from 1900, and tm_mon from 0, so 5 is June. The date is June 1 at noon,
        // local time through mktime.
        date.tm_year = year - 1900;
        date.tm_mon = 5;
        date.tm_mday = 1;
        date.tm_hour = 12;
        // Both the access and the modify time are set to the same moment.
        const struct timeval times[2] = {{::mktime(&date), 0}, {::mktime(&date), 0}};
        ASSERT_EQ(::utimes(path.c_str(), times), 0);
    }
    const RunResult run = Run({"-e", "list.qorv", "-p", "docs"});
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    ASSERT_TRUE(Exists("sorted/2020/a.txt") && Exists("sorted/2021/c.txt")) << run.Out;
    // Written after the run, so "sorted/2021" is no longer empty when the undo reaches it.
    Write("sorted/2021/theirs.txt", "theirs");

    const std::string jobFile = OnlyUndoJobFile();
    TUndoList undo;
    undo.LoadFromFile(jobFile);
    ASSERT_EQ(undo.Count(), 3);
    RevertFromLastToFirst(undo);
    for (const auto& [file, year] : years)
        EXPECT_EQ(Read(file), file);
    // "sorted/2020" is empty again and goes. "sorted/2021" still holds "theirs.txt" and must stay
    // with it.
    EXPECT_FALSE(Exists("sorted/2020"));
    EXPECT_EQ(Read("sorted/2021/theirs.txt"), "theirs");

    // The folders are an optional member of an entry: undo files written without them read as before.
    Json job = Json::parse(std::ifstream(jobFile));
    // The first entry lists the folders its move made, the outer one first.
    EXPECT_EQ(job["files"][0]["createdfolders"], Json::array({WorkPath("sorted"), WorkPath("sorted/2020")}));
    // Removing the member from every entry copies an undo file written without it.
    for (auto& entry : job["files"])
        entry.erase("createdfolders");
    const std::string older = WorkPath("older.json");
    std::ofstream(older) << job.dump(2);
    TUndoList olderUndo;
    olderUndo.LoadFromFile(older);
    ASSERT_EQ(olderUndo.Count(), 3);
    // Entries read without the member have no folders to remove.
    EXPECT_TRUE(olderUndo.GetItem(0).CreatedFolders.empty());
}

TEST_F(QorvcRunAsPreviewedTest, AFolderMovedThroughALinkInsideItselfIsRecordedWhereItWent) {
    Write("same.qorv", NewNameList("<Name>"));
    MakeDir("c/sub/inner");
    Write("c/sub/f", "F");
    // c/sub/inner/up leads to c, so the output folder c/sub/inner/up/c/sub is c/c/sub: a way gone after the move.
    fs::create_directory_symlink("../..", WorkPath("c/sub/inner/up"));
    const auto before = Tree();
    // The single folder "c/sub" is moved into an output folder reached through the link inside it.
    const RunResult run = Run({"-e", "same.qorv", "-t", "folders", "-m", "move", "-d", WorkPath("c/sub/inner/up/c/sub"),
                               "-f", WorkPath("c/sub")});
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    // Where the link led, the output folder is "c/c/sub", so "c/sub" now lies at "c/c/sub/sub".
    ASSERT_EQ(Read("c/c/sub/sub/f"), "F");

    const auto jobs = UndoJobs();
    ASSERT_EQ(jobs.size(), 1u);
    // The entry records the target as "c/c/sub/sub", not the path through the link, which no
    // longer exists after the move.
    EXPECT_EQ(jobs[0]["files"][0]["newfilename"], WorkPath("c/c/sub/sub"));
    TUndoList undo;
    undo.LoadFromFile(OnlyUndoJobFile());
    ASSERT_EQ(undo.Count(), 1);
    std::string reason;
    EXPECT_TRUE(undo.RevertItem(0, reason)) << reason;
    EXPECT_EQ(Tree(), before) << "the folders made for the move stay";
}

TEST_F(QorvcRunAsPreviewedTest, AJournalKeepsTheFoldersItsOperationsMadeForTheirUndo) {
    const std::string folder = MakeDir("undo") + "/";
    const std::string a = Write("docs/a.txt", "A"), b = Write("docs/b.txt", "B");
    const std::string newA = WorkPath("new/deep/a.txt"), newB = WorkPath("new/deep/b.txt");
    {
        // A run that dies after two moves, the first of which made the folders.
        TUndoList run;
        // The mode is set before the journal begins.
        run.BatchMode = BatchModeMove;
        ASSERT_TRUE(run.BeginJournal(folder + "1.json"));
        std::vector<std::string> created;
        run.RecordIntent(a, newA);
        // `created` receives the folders that ApplyFileOperation had to make for the target.
        ASSERT_TRUE(ApplyFileOperation(BatchModeMove, a, newA, &created));
        // The outer folder comes first, then the one inside it.
        EXPECT_EQ(created, (std::vector<std::string>{WorkPath("new"), WorkPath("new/deep")}));
        run.Add(a, newA, created);
        created.clear();
        run.RecordIntent(b, newB);
        ASSERT_TRUE(ApplyFileOperation(BatchModeMove, b, newB, &created));
        // The second move finds "new/deep" already there, so it makes nothing.
        EXPECT_TRUE(created.empty());
        run.Add(b, newB, created);
    }
    TUndoList undo;
    undo.LoadFromFile(OnlyUndoJobFile(folder));
    ASSERT_EQ(undo.Count(), 2);
    // "b" is reverted first. Then "a" is put back, and its entry lets the now empty "new/deep" and
    // "new" be removed.
    RevertFromLastToFirst(undo);
    EXPECT_EQ(Read("docs/a.txt"), "A");
    EXPECT_EQ(Read("docs/b.txt"), "B");
    // With both files back, none of the folders made for them remains.
    EXPECT_FALSE(Exists("new"));
}

} // namespace
} // namespace qorv::e2e
