// Whole runs: the output of test and real runs, the exit codes of failing items, collisions, the undo job,
// the log, method lists of both forms, pair renaming and names beyond ASCII.
#include "QorvcFixture.h"

namespace qorv::e2e {
namespace {

using QorvcBatchRunTest = QorvcTest;
using Json = nlohmann::ordered_json;

// Builds the header a run prints: the version line, the mode line, then items, methods and batch
// mode between blank lines. "<now>" stands where the output's time would be, so every comparison
// here runs the output through WithoutTimestamp first.
std::string Header(bool testOnly, const std::string& items, const std::string& methods, const std::string& mode) {
    return std::string("Quorvane 4.19 - <now>\n") + (testOnly ? "Running batch in test mode\n" : "Running batch\n") +
           "\nItems: " + items + "\nMethods: " + methods + "\nBatch mode: " + mode + "\n\n";
}

// Builds the footer. For example, Footer(false, 0, 2) gives "\nBatch ended\nOK: 0\nFailed: 2\n\n",
// with a blank line both before and after it.
std::string Footer(bool testOnly, int ok, int failed) {
    return std::string("\n") + (testOnly ? "Test batch ended\n" : "Batch ended\n") + "OK: " + std::to_string(ok) +
           "\nFailed: " + std::to_string(failed) + "\n\n";
}

// The items are numbered in run order, a before b, so the mask "<Name>_<Inc Nr:01>" turns them
// into a_01 and b_02. The test run and the real run print identical result lines.
TEST_F(QorvcBatchRunTest, ATestRunPreviewsWhatTheRealRunThenDoesAndRecordsForUndo) {
    Write("list.qorv", NewNameList("<Name>_<Inc Nr:01>"));
    Write("docs/a.txt", "A");
    Write("docs/b.txt", "B");
    const auto before = Tree();
    const std::string lines = "Result: OK, \"" + WorkPath("docs/a.txt") + "\" -> \"" + WorkPath("docs/a_01.txt") +
                              "\"\n" + "Result: OK, \"" + WorkPath("docs/b.txt") + "\" -> \"" +
                              WorkPath("docs/b_02.txt") + "\"\n";

    // "-v" makes this a test run: its header says test mode, and the two checks below prove it
    // neither touched a file nor wrote an undo job.
    const RunResult test = Run({"-v", "-e", "list.qorv", "-p", "docs"});
    EXPECT_EQ(test.ExitCode, 0);
    EXPECT_EQ(WithoutTimestamp(test.Out),
              Header(true, "2 files", "1 - newname", "Rename") + lines + Footer(true, 2, 0));
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(UndoJobs().empty());

    const RunResult real = Run({"-e", "list.qorv", "-p", "docs"});
    EXPECT_EQ(real.ExitCode, 0);
    EXPECT_EQ(WithoutTimestamp(real.Out),
              Header(false, "2 files", "1 - newname", "Rename") + lines + Footer(false, 2, 0));
    EXPECT_FALSE(Exists("docs/a.txt"));
    EXPECT_EQ(Read("docs/a_01.txt"), "A");
    EXPECT_EQ(Read("docs/b_02.txt"), "B");

    // The real run adds exactly one undo job. Its "files" array holds each old and new full path
    // in the order the items ran, which is the order an undo needs.
    const auto jobs = UndoJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]["type"], "undo");
    EXPECT_EQ(jobs[0]["undotype"], "files");
    EXPECT_EQ(jobs[0]["batchmode"], "Rename");
    const Json expectedFiles =
        Json::array({Json{{"oldfilename", WorkPath("docs/a.txt")}, {"newfilename", WorkPath("docs/a_01.txt")}},
                     Json{{"oldfilename", WorkPath("docs/b.txt")}, {"newfilename", WorkPath("docs/b_02.txt")}}});
    EXPECT_EQ(jobs[0]["files"], expectedFiles);
    // The console reads the settings and never writes them.
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "config.json"));
}

// Without a collision rule, two items wanting docs/same.txt both fail, so that neither wins. With
// "append_number", each gets a three-digit number in item order.
TEST_F(QorvcBatchRunTest, TwoItemsWantingOneNameFailUnderFailAndAreNumberedUnderAppendNumber) {
    Write("fail.qorv", NewNameList("same"));
    Write("number.qorv", NewNameList("same", "\"namecollision.rule\": \"append_number\", "));
    Write("docs/a.txt", "A");
    Write("docs/b.txt", "B");
    const std::string a = WorkPath("docs/a.txt"), b = WorkPath("docs/b.txt");

    const RunResult failed = Run({"-e", "fail.qorv", "-p", "docs"});
    // Exit code 3 means some items failed while the run itself ran. The same code appears for an
    // existing target, a bad expression and a failed file operation.
    EXPECT_EQ(failed.ExitCode, 3);
    const std::string duplicate = "Result: Possibility of multiple files with the same name, \"";
    EXPECT_EQ(WithoutTimestamp(failed.Out), Header(false, "2 files", "1 - newname", "Rename") + duplicate + a +
                                                "\" -> \"" + WorkPath("docs/same.txt") + "\"\n" + duplicate + b +
                                                "\" -> \"" + WorkPath("docs/same.txt") + "\"\n" + Footer(false, 0, 2));
    EXPECT_EQ(Read("docs/a.txt"), "A");
    EXPECT_EQ(Read("docs/b.txt"), "B");
    EXPECT_FALSE(Exists("docs/same.txt"));

    // This run works on untouched files, because the failing run above renamed nothing.
    const RunResult numbered = Run({"-e", "number.qorv", "-p", "docs"});
    EXPECT_EQ(numbered.ExitCode, 0);
    const std::string applied = "Result: OK, collision rule applied, \"";
    EXPECT_EQ(WithoutTimestamp(numbered.Out), Header(false, "2 files", "1 - newname", "Rename") + applied + a +
                                                  "\" -> \"" + WorkPath("docs/same_001.txt") + "\"\n" + applied + b +
                                                  "\" -> \"" + WorkPath("docs/same_002.txt") + "\"\n" +
                                                  Footer(false, 2, 0));
    EXPECT_EQ(Read("docs/same_001.txt"), "A");
    EXPECT_EQ(Read("docs/same_002.txt"), "B");
}

TEST_F(QorvcBatchRunTest, ATargetTakenByAFileOutsideTheBatchFailsAndThatFileIsKept) {
    Write("list.qorv", NewNameList("taken"));
    Write("docs/a.txt", "A");
    Write("docs/taken.txt", "precious");
    // "-f" names a single file instead of a folder, so the header counts "1 files".
    const RunResult result = Run({"-e", "list.qorv", "-f", "docs/a.txt"});
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(WithoutTimestamp(result.Out), Header(false, "1 files", "1 - newname", "Rename") +
                                                "Result: File already exists, \"" + WorkPath("docs/a.txt") +
                                                "\" -> \"" + WorkPath("docs/taken.txt") + "\"\n" + Footer(false, 0, 1));
    EXPECT_EQ(Read("docs/a.txt"), "A");
    EXPECT_EQ(Read("docs/taken.txt"), "precious");
}

TEST_F(QorvcBatchRunTest, AStatusWithADetailShowsTextColonAndDetail) {
    // A lone "(" is not a valid expression when regularexpressions is on. The status then carries
    // its detail after a colon, and because no new name could be made, the target shown equals the
    // source.
    Write("list.qorv", R"({"methods": [{"methodname": "replace", "replace": "(", "replacewith": "x",
                           "regularexpressions": true}]})");
    Write("docs/a.txt");
    const RunResult result = Run({"-v", "-e", "list.qorv", "-p", "docs"});
    // Even a test run ends with exit code 3 when an item fails.
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_NE(result.Out.find("\nResult: Invalid regular expression: missing closing parenthesis (pos 2), \"" +
                              WorkPath("docs/a.txt") + "\" -> \"" + WorkPath("docs/a.txt") + "\"\n"),
              std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("\nOK: 0\nFailed: 1\n"), std::string::npos) << result.Out;
}

// A file operation that fails names the system's reason (the folders it made for its target go again: see the
// file-operation tests).
TEST_F(QorvcBatchRunTest, AFailedOperationSaysWhy) {
    Write("list.qorv", NewNameList("<Name>"));
    Write("blocked", "a file where a folder should go");
    Write("docs/a.txt", "A");
    const auto before = Tree();
    // "blocked" is a file, so the folder blocked/sub cannot be made beneath it. The system's
    // reason is printed after "Unknown error:".
    const RunResult blocked = Run({"-e", "list.qorv", "-p", "docs", "-m", "move", "-d", "blocked/sub"});
    EXPECT_EQ(blocked.ExitCode, 3);
    EXPECT_NE(blocked.Out.find("Result: Unknown error: Not a directory, \"" + WorkPath("docs/a.txt") + "\" -> \"" +
                               WorkPath("blocked/sub/a.txt") + "\"\n"),
              std::string::npos)
        << blocked.Out;
    // The tree is unchanged: the source stays, and nothing the run made for the target is left
    // behind.
    EXPECT_EQ(Tree(), before);
}

TEST_F(QorvcBatchRunTest, TheLogGainsEveryLineWithCrLfAfterWhatItHeld) {
    Write("list.qorv", NewNameList("<Name>_<Inc Nr>"));
    Write("docs/a.txt");
    Write("logs/run.log", "earlier run\r\n");

    // The path winds through ".." and ".", yet it still reaches the file written above. The run
    // appends to that file instead of replacing it.
    const RunResult first = Run({"-v", "-e", "list.qorv", "-p", "docs", "-l", "logs/../logs/./run.log"});
    EXPECT_EQ(first.ExitCode, 0);
    std::string expected = "earlier run\r\n";
    // Turns each '\n'-ended line of standard output into one log line ending in CR LF. For
    // example, "Batch ended\n" becomes "Batch ended\r\n", all after the earlier "earlier run"
    // line.
    for (std::size_t start = 0; start < first.Out.size();) {
        const std::size_t end = first.Out.find('\n', start);
        expected += first.Out.substr(start, end - start) + "\r\n";
        start = end + 1;
    }
    EXPECT_EQ(Read("logs/run.log"), expected);

    // Errors are logged too, and a missing log file is created.
    const RunResult invalid = Run({"-e", "missing.qorv", "-p", "docs", "-l", "logs/new.log"});
    // A missing method list ends the run with code 2. The log is created holding only that
    // message, with no header.
    EXPECT_EQ(invalid.ExitCode, 2);
    EXPECT_EQ(Read("logs/new.log"), "Method list file not found: missing.qorv\r\n");
    // The absolute path names the same log as the relative one, so the second message is appended
    // after the first.
    const RunResult again = Run({"-e", "missing.qorv", "-p", "docs", "-l", WorkPath("logs/new.log")});
    EXPECT_EQ(Read("logs/new.log"),
              "Method list file not found: missing.qorv\r\nMethod list file not found: missing.qorv\r\n");

    // A log that cannot be opened is reported on standard output only; "/" stays "/" when made absolute.
    const RunResult unopenable = Run({"-e", "list.qorv", "-p", "docs", "-l", "/"});
    // Exit code 1, with the error alone on standard output. docs/a.txt is still there: the first
    // run was a test run, and this one stops before any item.
    EXPECT_EQ(unopenable.ExitCode, 1);
    EXPECT_EQ(unopenable.Out, "Error: Unable to open file \"/\": Is a directory\n");
    EXPECT_TRUE(Exists("docs/a.txt"));
}

// Output that does not arrive fails the program, said on standard error; a real run still ends as it would have,
// its undo job written. The help, a test run and a real run each fill more than the 64 KiB output buffer or not.
TEST_F(QorvcBatchRunTest, OutputThatCannotBeWrittenIsAnErrorAfterTheRunEnds) {
    Write("list.qorv", NewNameList("<Name>_x"));
    for (int i = 0; i < 3; ++i)
        Write("few/f" + std::to_string(i) + ".txt");
    for (int i = 0; i < 1000; ++i)
        Write("many/" + std::string(80, 'm') + std::to_string(i) + ".txt");
    const std::string outputError = "Error: Unable to write to standard output: No space left on device\n";

    // Each case gives the arguments, where standard output goes, the expected standard error, and
    // the total number of undo jobs after that case. The count is cumulative, so the cases must
    // run in this order.
    const struct {
        std::vector<std::string> arguments;
        std::string output, error;
        std::size_t undoJobs;
    } cases[] = {
        {{"-help"}, "/dev/full", outputError, 0},
        {{"-v", "-e", "list.qorv", "-p", "many"}, "/dev/full", outputError, 0},
        {{"-e", "list.qorv", "-p", "few"}, "/dev/full", outputError, 1},
        {{"-e", "list.qorv", "-p", "many"}, "/dev/full", outputError, 2},
        {{"-e", "list.qorv", "-p", "few", "-l", "/dev/full"},
         "/dev/null",
         "Error: Unable to write log file \"/dev/full\": No space left on device\n",
         3},
    };
    for (const auto& c : cases) {
        // The printed command only labels a failed expectation.
        const std::string command = testing::PrintToString(c.arguments) + " > " + c.output;
        // The help and the test run on "many" write no undo job. Each of the three real runs adds
        // one, even though its output or log could not be written.
        const RunResult result = RunWithOutputTo(c.arguments, c.output);
        EXPECT_EQ(result.ExitCode, 1) << command;
        EXPECT_EQ(result.Err, c.error) << command;
        EXPECT_EQ(UndoJobs().size(), c.undoJobs) << command;
    }
    // The files in "few" were renamed twice, by the third and the fifth case, hence the doubled
    // "_x". The files in "many" were renamed once.
    EXPECT_TRUE(Exists("few/f0_x_x.txt"));
    EXPECT_TRUE(Exists("many/" + std::string(80, 'm') + "999_x.txt"));
    std::size_t entries = 0;
    for (const auto& job : UndoJobs())
        entries += job["files"].size();
    // The three undo jobs list 3, 1000 and 3 files, one entry for every rename done.
    EXPECT_EQ(entries, 3u + 1000u + 3u);
}

TEST_F(QorvcBatchRunTest, ABrokenMethodListIsAnErrorAndAnOldIniListRuns) {
    // The JSON breaks off mid-object. The run reports an error with exit code 1 before printing
    // any header, and leaves files and undo jobs untouched.
    Write("broken.qorv", R"({"methods": [{"methodname": "newname", "mask": )");
    // The older INI form, with CR LF lines and batch mode given in lower case, still runs the
    // newname mask, so a.txt becomes old_a.txt.
    Write("old.qorv", "[header]\r\nbatchmode=rename\r\n[methods]\r\n0=methodname:\"newname\";mask:\"old_<Name>\";\r\n");
    Write("docs/a.txt");
    const auto before = Tree();

    const RunResult broken = Run({"-e", "broken.qorv", "-p", "docs"});
    EXPECT_EQ(broken.ExitCode, 1);
    EXPECT_TRUE(broken.Out.starts_with("Error: ")) << broken.Out;
    EXPECT_EQ(broken.Out.find("Running batch"), std::string::npos) << broken.Out;
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(UndoJobs().empty());

    const RunResult old = Run({"-e", "old.qorv", "-p", "docs"});
    EXPECT_EQ(old.ExitCode, 0) << old.Out;
    EXPECT_TRUE(Exists("docs/old_a.txt"));
}

TEST_F(QorvcBatchRunTest, CompanionFilesFollowTheirMasterUnlessTheListSwitchesPairingOff) {
    const std::string mask = "<Ext>_<Name>";
    Write("paired.qorv", NewNameList(mask, "\"pairrename\": true, "));
    Write("single.qorv", NewNameList(mask, "\"pairrename\": false, "));
    Write("docs/IMG_1.jpg", "photo");
    Write("docs/IMG_1.xmp", "sidecar");

    // This is a test run, so the paired run below starts from the same original names.
    const RunResult single = Run({"-v", "-e", "single.qorv", "-p", "docs"});
    EXPECT_EQ(single.ExitCode, 0);
    // With pairing off, the sidecar takes its own extension: xmp_IMG_1.xmp.
    EXPECT_NE(single.Out.find("Result: OK, \"" + WorkPath("docs/IMG_1.xmp") + "\" -> \"" +
                              WorkPath("docs/xmp_IMG_1.xmp") + "\""),
              std::string::npos)
        << single.Out;

    const RunResult paired = Run({"-e", "paired.qorv", "-p", "docs"});
    EXPECT_EQ(paired.ExitCode, 0);
    // With pairing on, the sidecar follows its photo's new stem: jpg_IMG_1.xmp keeps ".xmp" but
    // takes "jpg" from the master's "<Ext>".
    EXPECT_NE(paired.Out.find("Result: OK, file pair, \"" + WorkPath("docs/IMG_1.xmp") + "\" -> \"" +
                              WorkPath("docs/jpg_IMG_1.xmp") + "\""),
              std::string::npos)
        << paired.Out;
    EXPECT_EQ(Read("docs/jpg_IMG_1.jpg"), "photo");
    EXPECT_EQ(Read("docs/jpg_IMG_1.xmp"), "sidecar");
}

TEST_F(QorvcBatchRunTest, NamesBeyondAsciiPassThroughUnchanged) {
    Write("list.qorv", NewNameList("<Name> – Größe"));
    Write("Fotos/Café naïve.txt", "1");
    Write("Fotos/日本語.txt", "2");
    // "-f" takes several files separated by ';'.
    const RunResult result = Run({"-e", "list.qorv", "-f", "Fotos/Café naïve.txt;Fotos/日本語.txt"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Out.find("Result: OK, \"" + WorkPath("Fotos/Café naïve.txt") + "\" -> \"" +
                              WorkPath("Fotos/Café naïve – Größe.txt") + "\""),
              std::string::npos)
        << result.Out;
    EXPECT_EQ(Read("Fotos/Café naïve – Größe.txt"), "1");
    EXPECT_EQ(Read("Fotos/日本語 – Größe.txt"), "2");
    const auto jobs = UndoJobs();
    ASSERT_EQ(jobs.size(), 1u);
    // Entries keep the order in which "-f" named the files, so index 1 is the second file, its
    // UTF-8 bytes unchanged.
    EXPECT_EQ(jobs[0]["files"][1]["newfilename"], WorkPath("Fotos/日本語 – Größe.txt"));
}

// A name may hold a line break or a terminal's escape sequence: printed, it shows as an escape, so one item
// stays one line, on the screen as in the log; the files and the undo job keep the exact bytes.
TEST_F(QorvcBatchRunTest, ControlCharactersInNamesArePrintedAsEscapes) {
    Write("list.qorv", NewNameList("<Name>_x"));
    const std::string folder = "in\x1b[2Jside";
    Write(folder + "/a\nb\tc.txt", "A");

    // The folder name holds ESC, and the file name holds a newline and a tab.
    const RunResult result = Run({"-e", "list.qorv", "-p", folder, "-l", "run.log"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    // The new name itself is cleaned of control characters; its folder keeps them.
    const std::string shownFolder = Work() + "/in\\x1b[2Jside/";
    // On output, the folder's control bytes are shown as escapes such as "\x1b", "\n" and "\t".
    // The new name is built without them, so "a\nb\tc" becomes "abc" before "_x" is added.
    const std::string line = "Result: OK, \"" + shownFolder + "a\\nb\\tc.txt\" -> \"" + shownFolder + "abc_x.txt\"";
    EXPECT_EQ(WithoutTimestamp(result.Out),
              Header(false, "1 files", "1 - newname", "Rename") + line + "\n" + Footer(false, 1, 0));
    // The log holds the same escaped line, ended with CR LF.
    EXPECT_NE(Read("run.log").find("\r\n" + line + "\r\n"), std::string::npos) << Read("run.log");
    EXPECT_EQ(Read(folder + "/abc_x.txt"), "A");
    const auto jobs = UndoJobs();
    ASSERT_EQ(jobs.size(), 1u);
    // The undo job keeps the old name's raw bytes and the new, cleaned name, so an undo can reach
    // both files.
    EXPECT_EQ(jobs[0]["files"][0]["oldfilename"], WorkPath(folder + "/a\nb\tc.txt"));
    EXPECT_EQ(jobs[0]["files"][0]["newfilename"], WorkPath(folder + "/abc_x.txt"));

    // Errors that name what the command line gave.
    const RunResult missing = Run({"-e", "gone\n\x1b]0;title\x07.qorv", "-p", folder});
    EXPECT_EQ(missing.ExitCode, 2);
    // A name given on the command line is escaped in error messages too, with exit code 2.
    EXPECT_EQ(missing.Out, "Method list file not found: gone\\n\\x1b]0;title\\x07.qorv\n");

    // A warning quotes the file: a list named with ESC, holding a kind no method has, with C0 controls, DEL and
    // the last C1 control.
    Write("l\x1b[2J.qorv", R"({"methods": [{"methodname": "a\nb\u001bc\u007fd\u009f"}]})");
    // Standard output goes to a file, so standard error holds only the warning. The unknown method
    // is skipped, its place counted from 1, and the run still ends with 0.
    const RunResult warned = RunWithOutputTo({"-v", "-e", "l\x1b[2J.qorv", "-p", folder}, WorkPath("out.txt"));
    EXPECT_EQ(warned.ExitCode, 0) << warned.Err;
    EXPECT_EQ(
        warned.Err,
        "Warning: Unknown method \"a\\nb\\x1bc\\x7fd\\u009f\" skipped (method 1 of method list \"l\\x1b[2J.qorv\")\n");
}

} // namespace
} // namespace qorv::e2e
