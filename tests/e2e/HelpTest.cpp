// The help texts and when they are printed instead of a run.
#include "QorvcFixture.h"

#include "tests/support/MediaTools.h"

#include <filesystem>
#include <fstream>

namespace qorv::e2e {
namespace {

const std::string kGeneralHelp = R"(Quorvane 4.19

Syntax: qorvc [options]

Example: qorvc -e batch.qorv -p "/home/me/photos" 

 -h, -help                       Display help.
 -v, -verify                     Verify results. Only test the batch.
 -e, -execute <methodlist file>  Execute batch method list file.
 -t, -type <files|folders>       Perform batch on files or folders.
                                 Default: files.
 -p, -path <folder path>         Folder to perform batch on. 
                                 Cannot be used with -i or -f.
 -s, -subs                       Also add items from sub folders. Only with -p.
 -i, -items <items file>         File containing files or folders to execute
                                 batch on. Cannot be used with -p or -f.
 -f, -files <file1;file2...>     List of files (separated by ;) to perform the 
                                 batch on. Cannot be used with -i or -p.
 -o, -order <column>             Column to sort items by. Default: filename
                                 For more info type: qorvc -help order
 -od, -orderdesc                 Order in reverse order
 -l, -log <log file>             File to output batch result to.
 -m, -mode <rename|copy|move>    Batch mode. Default: rename.
 -d, -destination <dest folder>  Destination folder when using -m copy or 
                                 -m move.
 -msk, -mask <mask1;mask2...>    Only perform batch on files matching this mask
                                 Only with -p.
 -r, -regex                      Only perform batch on files matching this
                                 regular expression. Only with -p.

More information at www.mossgate.example
)";

const std::string kOrderHelp = R"(Quorvane 4.19
Sorting columns.

filename
path
extension
createddate
modifieddate
index
size
Or use any metadata field
)";

using QorvcHelpTest = QorvcTest;

TEST_F(QorvcHelpTest, EachWayOfAskingPrintsItsHelpAndTouchesNothing) {
    Write("batch.qorv", NewNameList("<Name>_new"));
    Write("a.txt");
    const auto before = Tree();
    struct Row {
        std::vector<std::string> Arguments;
        const std::string& Expected;
    };
    const std::vector<Row> rows = {
        {{}, kGeneralHelp},
        // A first argument that is no option is never run, even when it names a method list.
        {{"batch.qorv", "-p", "."}, kGeneralHelp},
        {{"help", "order"}, kGeneralHelp},
        {{"-h"}, kGeneralHelp},
        {{"-help", "order"}, kOrderHelp},
        {{"-H", "order"}, kOrderHelp},
        {{"-HELP", "order"}, kOrderHelp},
        // The topic is compared exactly.
        {{"-help", "ORDER"}, kGeneralHelp},
        {{"-help", "-order"}, kGeneralHelp},
        // "/" never introduces an option: "/H" is a value, so the command line has no options at all.
        {{"/H", "order"}, kGeneralHelp},
    };
    for (const Row& row : rows) {
        std::string shown;
        for (const std::string& argument : row.Arguments)
            shown += "[" + argument + "] ";
        const RunResult result = Run(row.Arguments);
        EXPECT_EQ(result.ExitCode, 0) << shown;
        EXPECT_EQ(result.Out, row.Expected) << shown;
    }
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(UndoJobs().empty());
}

// The manual page sends its reader to the user's guide: installed with qorvc (its install rules alone), the
// guide lies under the prefix where the installed page says, and the page's example path is that place too.
TEST_F(QorvcHelpTest, TheInstalledManualPageNamesWhereTheGuideIs) {
    const std::string prefix = WorkPath("prefix");
    const test::ToolResult installed =
        test::RunTool(QORV_CMAKE_COMMAND, {"-DCMAKE_INSTALL_PREFIX=" + prefix, "-P", QORVC_INSTALL_SCRIPT});
    ASSERT_EQ(installed.ExitCode, 0) << installed.Output;
    std::ifstream page(prefix + "/share/man/man1/qorvc.1");
    ASSERT_TRUE(page) << "the manual page is not installed";
    std::string line;
    while (std::getline(page, line) && line != ".SH SEE ALSO") {
    }
    std::vector<std::string> named; // the paths the section sets in italics
    while (std::getline(page, line) && !line.starts_with(".SH"))
        if (line.starts_with(".I ") || line.starts_with(".IR ")) named.push_back(line.substr(line.find(' ') + 1));
    ASSERT_GE(named.size(), 2u);
    EXPECT_EQ(named[0], "share/doc/qorv/UserGuide.md");
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + named[0])) << named[0];
    EXPECT_TRUE(named[1].starts_with("/usr/local/" + named[0])) << named[1];
}

} // namespace
} // namespace qorv::e2e
