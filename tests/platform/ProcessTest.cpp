#include "platform/Process.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace qorv;
using qorv::test::ReadWholeFile;
using qorv::test::TempDir;

TEST(Process, OwnExecutableIsThisTestProgram) {
    const std::string path = OwnExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

// The child gets its arguments as they are (no shell splits or expands them) and /dev/null as its input; the
// call returns without waiting for it.
TEST(Process, StartsAProgramWithItsArgumentsAndNoInput) {
    TempDir dir;
    const std::string done = dir / "done";
    const std::string script = "readlink /proc/self/fd/0 > \"$1.tmp\" && printf '%s' \"$2\" >> \"$1.tmp\" && "
                               "mv \"$1.tmp\" \"$1\"";
    ASSERT_TRUE(StartProgram("/bin/sh", {"-c", script, "sh", done, " $HOME * ;"}));
    for (int wait = 0; wait < 6000 && !std::filesystem::exists(done); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadWholeFile(done), "/dev/null\n $HOME * ;");
}

TEST(Process, AMissingProgramIsNotStarted) {
    TempDir dir;
    EXPECT_FALSE(StartProgram(dir / "missing", {}));
}
