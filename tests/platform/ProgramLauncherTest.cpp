#include "platform/ProgramLauncher.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace qorv;
using qorv::test::TempDir;

namespace {

using TClock = std::chrono::steady_clock;

std::string Script(const TempDir& dir, const std::string& name, const std::string& body) {
    const std::string path = dir.WriteFile(name, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0700);
    return path;
}

TProgramRun RunShell(const std::string& command, TRunLimits limits = {}) {
    TProgramRun run;
    RunCommandWithTimeOut("/bin/sh", {"-c", command}, limits, run);
    return run;
}

} // namespace

// The two streams arrive apart; the child reads /dev/null, so a program reading its input ends at once.
TEST(ProgramLauncher, KeepsOutputAndErrorApartAndGivesNoInput) {
    const TProgramRun run = RunShell("printf out; printf err >&2; cat; readlink /proc/self/fd/0");
    EXPECT_TRUE(run.Started);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "out/dev/null\n");
    EXPECT_EQ(run.ErrorOutput, "err");
    EXPECT_EQ(TFileLauncher::RunProgramArgs("/bin/sh", {"-c", "echo ok >&2; echo out"}, 5000, false), "out\n");
}

TEST(ProgramLauncher, AFailedRunRaisesUnlessFailuresAreIgnored) {
    TempDir dir;
    const std::string failing = Script(dir, "fails", "echo partial; exit 1");
    try {
        TFileLauncher::RunProgramArgs(failing, {}, 5000, false);
        ADD_FAILURE() << "no exception";
    } catch (const EFileLauncherException& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to open: " + failing);
    }
    EXPECT_EQ(TFileLauncher::Run(failing, {}, true), "partial\n");
    EXPECT_THROW(TFileLauncher::RunProgram(dir / "missing", "x"), EFileLauncherException);
    TProgramRun run;
    EXPECT_FALSE(RunCommandWithTimeOut(dir / "missing", {}, {}, run));
    EXPECT_FALSE(run.Started);
}

// A program that never ends is killed at its time-out with what it started (the loop's sleep is a child of
// the script), also when it writes all the time; what it wrote before stays.
TEST(ProgramLauncher, ANeverEndingProgramIsKilledAtTheTimeOut) {
    TempDir dir;
    const std::string never = Script(dir, "never", "echo started; while :; do sleep 1; done");
    TRunLimits limits;
    limits.TimeOutMs = 300;
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{never}, std::vector<std::string>{"/usr/bin/yes"}}) {
        const TClock::time_point start = TClock::now();
        TProgramRun run;
        EXPECT_FALSE(RunCommandWithTimeOut(command[0], {}, limits, run));
        const auto elapsed = TClock::now() - start;
        EXPECT_TRUE(run.TimedOut) << command[0];
        EXPECT_EQ(run.ExitCode, kTimedOutExitCode);
        EXPECT_GE(elapsed, std::chrono::milliseconds(300));
        // Milliseconds, not seconds; what a busy machine adds is no fault.
        EXPECT_LT(elapsed, std::chrono::seconds(60));
        EXPECT_EQ(run.Output.substr(0, 2), command[0] == never ? "st" : "y\n");
    }
    EXPECT_EQ(TFileLauncher::RunProgramArgs(never, {}, 200, true), "started\n");
    EXPECT_THROW(TFileLauncher::RunProgramArgs(never, {}, 200, false), EFileLauncherException);
}

TEST(ProgramLauncher, TimeOutZeroEndsTheRunAtOnce) {
    TRunLimits limits;
    limits.TimeOutMs = 0;
    const TProgramRun run = RunShell("sleep 5", limits);
    EXPECT_TRUE(run.TimedOut);
}

// Past the cap the output is read and dropped, so that the program still ends normally.
TEST(ProgramLauncher, OutputIsCutAtTheCapWhileTheProgramRunsOn) {
    TRunLimits limits;
    limits.OutputCap = 1000;
    const TProgramRun run = RunShell("head -c 3000000 /dev/zero; head -c 5000 /dev/zero >&2; echo done >&2", limits);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.Output.size(), 1000u);
    EXPECT_EQ(run.ErrorOutput.size(), 1000u);
    EXPECT_TRUE(run.OutputCut);
}

// A program that ends while something it started keeps its output open is done when it ends.
TEST(ProgramLauncher, TheProgramsEndCountsNotItsChildren) {
    const TClock::time_point start = TClock::now();
    const TProgramRun run = RunShell("echo parent; sleep 30 & exit 0");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "parent\n");
    // Short of the child's 30 s, with room for a busy machine.
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(25));
}

TEST(ProgramLauncher, FindsProgramsOnThePathOnlyInNamedFolders) {
    TempDir dir;
    Script(dir, "bin/tool", "true");
    dir.WriteFile("plain/tool", "not executable");
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    setenv("PATH", (":" + (dir / "plain") + ":" + (dir / "bin")).c_str(), 1);
    const std::string found = FindProgramOnPath("tool");
    const std::string missing = FindProgramOnPath("nothing");
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(found, dir / "bin/tool");
    EXPECT_EQ(missing, "");
}
