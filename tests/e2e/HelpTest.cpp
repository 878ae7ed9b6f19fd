// The help texts and when they are printed instead of a run.
#include "QorvcFixture.h"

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

} // namespace
} // namespace qorv::e2e
