// Invalid command lines: each ends with its message alone on standard output and exit code 2, before any
// item is listed or touched.
#include "QorvcFixture.h"

#include <filesystem>

namespace qorv::e2e {
namespace {

using QorvcInvalidInputTest = QorvcTest;

TEST_F(QorvcInvalidInputTest, EveryMessageEndsTheRunWithCode2AndTouchesNothing) {
    Write("list.qorv", NewNameList("<Name>_new"));
    Write("bad.qorv", "{\"methods\": [");
    Write("a.txt");
    Write("photos/b.txt");
    const auto before = Tree();

    struct Row {
        std::vector<std::string> Arguments;
        std::string Message;
    };
    const std::string destinationNeeded = "Destination folder needed when using the copy or move batch mode";
    const std::vector<Row> rows = {
        // Missing values, in the order the options are read.
        {{"-e"}, "Invalid batch method list file"},
        {{"-e", ""}, "Invalid batch method list file"},
        {{"-e", "-v"}, "Invalid batch method list file"},
        {{"-execute", "-p", "photos"}, "Invalid batch method list file"},
        {{"-E"}, "Invalid batch method list file"},
        {{"-e", "list.qorv", "-type"}, "Invalid item type"},
        {{"-e", "list.qorv", "-p"}, "Invalid folder path"},
        {{"-e", "list.qorv", "-i"}, "Invalid items file"},
        {{"-e", "list.qorv", "-p", "photos", "-l"}, "Invalid log file"},
        {{"-e", "list.qorv", "-f"}, "Invalid list of files"},
        {{"-e", "list.qorv", "-p", "photos", "-msk"}, "Invalid file mask"},
        {{"-e", "list.qorv", "-p", "photos", "-r"}, "Invalid regular expression mask"},
        {{"-e", "list.qorv", "-p", "photos", "-m"}, "Invalid batch mode"},
        {{"-e", "list.qorv", "-p", "photos", "-d"}, "Invalid destination folder"},
        {{"-e", "list.qorv", "-p", "photos", "-d", "-m", "copy"}, "Invalid destination folder"},
        {{"-e", "list.qorv", "-p", "photos", "-o"}, "Invalid order column"},
        // Values that are not allowed.
        {{"-e", "list.qorv", "-p", "photos", "-t", "dirs"}, "Invalid item type: dirs"},
        {{"-e", "list.qorv", "-p", "photos", "-t", "DIRS"}, "Invalid item type: dirs"},
        {{"-e", "list.qorv", "-p", "photos", "-m", "Delete"}, "Invalid batch mode: delete"},
        // An expression that does not compile, found before the method list (broken here) is read.
        {{"-e", "bad.qorv", "-p", "photos", "-r", "("},
         "Invalid regular expression mask: missing closing parenthesis (pos 2)"},
        {{"-e", "bad.qorv", "-f", "a.txt", "-regex", "[a"},
         "Invalid regular expression mask: missing terminating ] for character class (pos 3)"},
        // The first problem in reading order wins.
        {{"-m", "delete", "-t", "dirs", "-e"}, "Invalid batch method list file"},
        {{"-m", "delete", "-t", "dirs", "-e", "list.qorv"}, "Invalid item type: dirs"},
        {{"-e", "list.qorv", "-m", "delete", "-r", "("},
         "Invalid regular expression mask: missing closing parenthesis (pos 2)"},
        // Checks of what the options name, in their order.
        {{"-v"}, "No method list file"},
        {{"-e", "missing.qorv", "-i", "missing.txt"}, "Method list file not found: missing.qorv"},
        {{"-e", "photos", "-p", "photos"}, "Method list file is a folder: photos"},
        {{"-e", "list.qorv", "-i", "missing.txt"}, "Items file not found: missing.txt"},
        {{"-e", "list.qorv", "-i", "photos"}, "Items file is a folder: photos"},
        {{"-e", "list.qorv", "-p", "nowhere"}, "Folder path not found: " + WorkPath("nowhere")},
        {{"-e", "list.qorv", "-p", "./photos/../a.txt"}, "Folder path is a file: " + WorkPath("a.txt")},
        {{"-e", "list.qorv", "-o", "size"}, "No items file, folder path, or files list supplied"},
        // Copy and move need -d; the method list is not even read (it is broken here).
        {{"-e", "bad.qorv", "-p", "photos", "-m", "copy"}, destinationNeeded},
        {{"-e", "bad.qorv", "-f", "a.txt", "-m", "MOVE"}, destinationNeeded},
    };
    for (const Row& row : rows) {
        std::string shown;
        for (const std::string& argument : row.Arguments)
            shown += "[" + argument + "] ";
        const RunResult result = Run(row.Arguments);
        EXPECT_EQ(result.ExitCode, 2) << shown;
        EXPECT_EQ(result.Out, row.Message + "\n") << shown;
    }
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(UndoJobs().empty());
}

TEST_F(QorvcInvalidInputTest, UnknownOptionsAndStrayArgumentsEndTheRunBeforeAnythingIsTouched) {
    Write("list.qorv", NewNameList("<Name>_new"));
    Write("a.txt");
    Write("b.txt");
    const auto before = Tree();
    const std::string help = " (qorvc -help lists the options)";
    struct Row {
        std::vector<std::string> Arguments;
        std::string Message;
    };
    const std::vector<Row> rows = {
        // A dry-run habit from other tools.
        {{"-n", "-e", "list.qorv", "-p", "."}, "Unknown option: -n" + help},
        {{"-e", "list.qorv", "-p", ".", "--dry-run"}, "Unknown option: --dry-run" + help},
        {{"-e", "list.qorv", "-p", ".", "-X"}, "Unknown option: -x" + help},
        // The extra names a shell glob expands to after -f.
        {{"-e", "list.qorv", "-f", "a.txt", "b.txt"}, "Unexpected argument: b.txt" + help},
        {{"-e", "list.qorv", "stray", "-p", "."}, "Unexpected argument: stray" + help},
        // Flags take no value.
        {{"-e", "list.qorv", "-v", "yes", "-p", "."}, "Unexpected argument: yes" + help},
        // A missing value is still reported as such.
        {{"-e", "list.qorv", "-x", "-p"}, "Invalid folder path"},
    };
    for (const Row& row : rows) {
        const RunResult result = Run(row.Arguments);
        EXPECT_EQ(result.ExitCode, 2) << row.Message;
        EXPECT_EQ(result.Out, row.Message + "\n");
    }
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(UndoJobs().empty());

    // Capitals, long forms and an option given in both forms stay accepted.
    const RunResult accepted = Run({"-V", "-EXECUTE", "list.qorv", "-e", "list.qorv", "-Files", "a.txt;b.txt"});
    EXPECT_EQ(accepted.ExitCode, 0) << accepted.Out;
    EXPECT_EQ(Tree(), before);
}

// Item sources the help forbids together: taking one of them silently would rename another set of items than the
// command line reads as. The message names both options, as given, before the method list is even read.
TEST_F(QorvcInvalidInputTest, OptionsTheHelpForbidsTogetherEndTheRunNamingBoth) {
    Write("bad.qorv", "{\"methods\": [");
    Write("a.jpg");
    Write("items.txt", "a.jpg\n");
    const auto before = Tree();
    struct Row {
        std::vector<std::string> Options;
        std::string Message;
    };
    const std::vector<Row> rows = {
        {{"-p", ".", "-f", "a.jpg"}, "Options -p and -f cannot be used together"},
        {{"-f", "a.jpg", "-P", "."}, "Options -p and -f cannot be used together"},
        {{"-items", "items.txt", "-path", "."}, "Options -path and -items cannot be used together"},
        {{"-i", "items.txt", "-Files", "a.jpg"}, "Options -i and -files cannot be used together"},
        {{"-i", "items.txt", "-f", "a.jpg", "-p", "."}, "Options -p and -i cannot be used together"},
        {{"-f", "a.jpg", "-s"}, "Option -s works only with -p, not with -f"},
        {{"-i", "items.txt", "-mask", "*.jpg"}, "Option -mask works only with -p, not with -i"},
        {{"-f", "a.jpg", "-subs", "-msk", "*.jpg"}, "Option -subs works only with -p, not with -f"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = {"-e", "bad.qorv"};
        arguments.insert(arguments.end(), row.Options.begin(), row.Options.end());
        const RunResult result = Run(arguments);
        EXPECT_EQ(result.ExitCode, 2) << row.Message;
        EXPECT_EQ(result.Out, row.Message + "\n");
    }
    EXPECT_EQ(Tree(), before);

    // What the help allows stays accepted: -r filters whichever source, and -s or -msk alone still ask for one.
    Write("list.qorv", NewNameList("<Name>_new"));
    EXPECT_EQ(Run({"-v", "-e", "list.qorv", "-i", "items.txt", "-r", "jpg"}).ExitCode, 0);
    EXPECT_EQ(Run({"-v", "-e", "list.qorv", "-p", ".", "-s", "-msk", "*.jpg", "-r", "jpg"}).ExitCode, 0);
    EXPECT_EQ(Run({"-v", "-e", "list.qorv", "-s"}).Out, "No items file, folder path, or files list supplied\n");
}

// A typo in a method's kind skips the method; the warning on standard error makes the run's "OK" lines for
// unchanged names explainable, while standard output keeps its form.
TEST_F(QorvcInvalidInputTest, AnUnknownMethodKindIsSkippedWithAWarningOnStandardError) {
    Write("typo.qorv", R"({"methods": [{"methodname": "replce", "replace": "a", "replacewith": "b"},
                                        {"methodname": "newcase", "newcasetype": "upper", "newcaselocation": "all"}]})");
    Write("a.txt");
    const RunResult result = RunWithOutputTo({"-e", "typo.qorv", "-f", "a.txt"}, WorkPath("out.txt"));
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "Warning: Unknown method \"replce\" skipped (method 1 of method list \"typo.qorv\")\n");
    const std::string out = Read("out.txt");
    EXPECT_NE(out.find("Methods: 1 - newcase"), std::string::npos) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    EXPECT_TRUE(Exists("A.txt"));
}

// A field of the wrong JSON type is read as its default and the method kept, as the file format says; the
// warning names it, so a List whose names are an array (and which renames nothing) is not taken for a good run.
TEST_F(QorvcInvalidInputTest, AFieldOfTheWrongTypeIsNamedInAWarning) {
    Write("array.qorv", R"({"methods": [{"methodname": "list", "newnames": ["one", "two"]}]})");
    Write("a.txt");
    const RunResult result = RunWithOutputTo({"-e", "array.qorv", "-f", "a.txt"}, WorkPath("out.txt"));
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "Warning: Field \"newnames\" holds an array, not a string: its default is used (method 1, "
                          "\"list\", of method list \"array.qorv\")\n");
    EXPECT_TRUE(Exists("a.txt"));
}

// A number an integer field cannot hold, a fraction or one beyond 32 bits, is a value of the wrong type: read as the
// field's default with a warning, never clamped or rounded in silence. A whole number written as a fraction is that
// number.
TEST_F(QorvcInvalidInputTest, ANumberAnIntegerFieldCannotHoldIsNamedInAWarning) {
    Write("big.qorv", R"({"methods": [{"methodname": "renumber", "newnumber": 99999999999},)"
                      R"( {"methodname": "replace", "replace": "_", "replacewith": "-", "occurrence": 1.5},)"
                      R"( {"methodname": "renumber", "numberposition": 2.0, "newnumber": 7}]})");
    Write("IMG_5_2.txt", "A");
    const RunResult result = RunWithOutputTo({"-e", "big.qorv", "-f", "IMG_5_2.txt"}, WorkPath("out.txt"));
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    const std::string range = ", not a whole number from -2147483648 to 2147483647: its default is used (method ";
    EXPECT_EQ(result.Err, "Warning: Field \"newnumber\" holds 99999999999" + range +
                              "1, \"renumber\", of method list \"big.qorv\")\nWarning: Field \"occurrence\" holds 1.5" +
                              range + "2, \"replace\", of method list \"big.qorv\")\n");
    EXPECT_EQ(Tree(), (std::map<std::string, std::string>{
                          {"IMG-1-7.txt", "A"}, {"big.qorv", Read("big.qorv")}, {"out.txt", Read("out.txt")}}));
}

// The list's own fields too: a rule word with a typo runs as "fail" and a Boolean written as a text keeps the
// caller's value, each with a warning; the run goes on as the list says.
TEST_F(QorvcInvalidInputTest, AHeaderMistakeIsNamedInAWarning) {
    Write("typo.qorv", R"({"namecollision.rule": "apend_number", "pairrename": "false",)"
                       R"( "methods": [{"methodname": "newname", "mask": "same"}]})");
    Write("a.txt", "A");
    Write("b.txt", "B");
    const RunResult result = RunWithOutputTo({"-e", "typo.qorv", "-f", "a.txt;b.txt"}, WorkPath("out.txt"));
    EXPECT_EQ(result.ExitCode, 3) << Read("out.txt");
    EXPECT_EQ(result.Err, "Warning: Field \"pairrename\" holds a string, not a Boolean: its default is used (method "
                          "list \"typo.qorv\")\nWarning: Unknown name collision rule \"apend_number\": the rule "
                          "\"fail\" is used (method list \"typo.qorv\")\n");
    EXPECT_TRUE(Exists("a.txt"));
    EXPECT_TRUE(Exists("b.txt"));
}

// A sort by nothing would leave the items in listing order while a counter numbers them as if sorted. The items
// are listed by then (a metadata field is known only from them), but nothing is touched and the log says why.
TEST_F(QorvcInvalidInputTest, AnOrderColumnThatSortsNothingIsAWrongValue) {
    Write("list.qorv", NewNameList("<Inc Nr:1>"));
    Write("docs/c.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="3" height="1"/>)");
    Write("docs/a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>)");
    Write("docs/b.txt", "no picture");
    const auto before = Tree();
    const std::string columns = " (sort columns: filename, path, extension, createddate, modifieddate, index, size, "
                                "or a metadata field the items have)";
    for (const std::string column : {"sizee", "Size", "newfilename", "ImageHeigth"}) {
        const RunResult result = Run({"-e", "list.qorv", "-p", "docs", "-o", column, "-l", "run.log"});
        EXPECT_EQ(result.ExitCode, 2) << column;
        EXPECT_EQ(result.Out, "Invalid order column: " + column + columns + "\n");
        EXPECT_EQ(Read("run.log"), "Invalid order column: " + column + columns + "\r\n");
        std::filesystem::remove(WorkPath("run.log"));
    }
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(UndoJobs().empty());
    // The list the message gives is the help's.
    EXPECT_NE(Run({"-help", "order"}).Out.find("\nfilename\npath\nextension\ncreateddate\nmodifieddate\nindex\nsize\n"),
              std::string::npos);

    // A field some of the items have sorts them (in reverse here: those without it last); an empty list has
    // nothing to sort.
    const RunResult byWidth = Run({"-v", "-e", "list.qorv", "-p", "docs", "-o", "ImageWidth", "-od"});
    EXPECT_EQ(byWidth.ExitCode, 0) << byWidth.Out;
    const auto at = [&](std::string_view name) { return byWidth.Out.find(WorkPath(name) + "\""); };
    EXPECT_LT(at("docs/c.svg"), at("docs/a.svg")) << byWidth.Out;
    EXPECT_LT(at("docs/a.svg"), at("docs/b.txt")) << byWidth.Out;
    MakeDir("empty");
    EXPECT_EQ(Run({"-v", "-e", "list.qorv", "-p", "empty", "-o", "sizee"}).ExitCode, 0);
}

// Only copy and move use a destination; a rename in place says so rather than look as if it went there.
TEST_F(QorvcInvalidInputTest, ADestinationARenameIgnoresIsNamedOnStandardError) {
    Write("list.qorv", NewNameList("<Name>_new"));
    Write("copying.qorv", NewNameList("<Name>_copy", "\"batchmode\": \"copy\", "));
    Write("a.txt");
    const std::string warning = "Warning: Destination folder ignored: the batch mode is rename (-d works with -m "
                                "copy or -m move)\n";

    const RunResult renamed = RunWithOutputTo({"-e", "list.qorv", "-f", "a.txt", "-d", "out"}, WorkPath("out.txt"));
    EXPECT_EQ(renamed.ExitCode, 0);
    EXPECT_EQ(renamed.Err, warning);
    EXPECT_TRUE(Exists("a_new.txt"));
    EXPECT_FALSE(Exists("out"));
    EXPECT_EQ(Read("out.txt").find("Warning"), std::string::npos);

    // -m rename wins over the list's copy, and so the destination goes unused too.
    const RunResult forced = RunWithOutputTo(
        {"-v", "-e", "copying.qorv", "-f", "a_new.txt", "-m", "rename", "-d", "out"}, WorkPath("out.txt"));
    EXPECT_EQ(forced.Err, warning);
    // The list's copy uses it: no warning.
    const RunResult copied = Run({"-e", "copying.qorv", "-f", "a_new.txt", "-d", "out"});
    EXPECT_EQ(copied.ExitCode, 0) << copied.Out;
    EXPECT_TRUE(Exists("out/a_new_copy.txt"));
}

TEST_F(QorvcInvalidInputTest, AValueBeginningWithSlashIsAPathNotAnOption) {
    Write("list.qorv", NewNameList("<Name>_new"));
    Write("a.txt");
    const RunResult result = Run({"-e", WorkPath("list.qorv"), "-p", Work(), "-m", "copy", "-d", WorkPath("out")});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_EQ(Read("out/a_new.txt"), "x");
    EXPECT_EQ(Read("a.txt"), "x");
}

} // namespace
} // namespace qorv::e2e
