// The shipped example that the README's first command previews.
#include "QorvcFixture.h"

#include <filesystem>

namespace qorv::e2e {
namespace {

using QorvcExampleTest = QorvcTest;

TEST_F(QorvcExampleTest, TheShippedExamplePreviewsTagsAndACounter) {
    // The examples are copied into the work folder so that the run's relative paths resolve there
    // and the shipped copies stay untouched.
    std::filesystem::copy(QORV_EXAMPLES_DIR, WorkPath("examples"), std::filesystem::copy_options::recursive);
    const auto before = Tree();
    // With "-v" the run is a test run: its output says so, and the tree compared at the end shows
    // that no file changed.
    const RunResult result = Run({"-v", "-e", "examples/example.qorv", "-p", "examples/holiday"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    const std::string folder = WorkPath("examples/holiday/");
    std::string lines;
    // Each pair is an item's old and new base name in the holiday folder, and the result lines are
    // expected in this order.
    for (const auto& [from, to] : {std::pair{"Beach day", "Holiday 001 - Beach Day"},
                                   {"Harbour at dusk", "Holiday 002 - Harbour at Dusk"},
                                   {"Market", "Holiday 003 - Market"},
                                   {"Old town", "Holiday 004 - Old Town"}})
        lines += "Result: OK, \"" + folder + from + ".txt\" -> \"" + folder + to + ".txt\"\n";
    // The expected banner holds "<now>" where the run prints its time, which changes from run to
    // run.
    EXPECT_EQ(WithoutTimestamp(result.Out), "Quorvane 4.19 - <now>\nRunning batch in test mode\n\n"
                                            "Items: 4 files\nMethods: 2 - newname, newcase\nBatch mode: Rename\n\n" +
                                                lines + "\nTest batch ended\nOK: 4\nFailed: 0\n\n");
    EXPECT_EQ(Tree(), before);
}

} // namespace
} // namespace qorv::e2e
