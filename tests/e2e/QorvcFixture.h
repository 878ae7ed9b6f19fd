// Runs the built qorvc as a child process in a fresh folder tree of its own: "work" is its current folder,
// "config" its XDG_CONFIG_HOME and "home" its HOME, so no run ever sees the user's files or settings.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qorv {
class TUndoList;
}

namespace qorv::e2e {

struct RunResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

class QorvcTest : public testing::Test {
protected:
    QorvcTest();
    ~QorvcTest() override;

    // The program's current folder, without a trailing "/".
    const std::string& Work() const { return work_; }
    std::string WorkPath(std::string_view relative) const { return work_ + "/" + std::string(relative); }
    // Creates a file (and its folders) under Work(); returns its full path.
    std::string Write(std::string_view relative, std::string_view content = "x") const;
    std::string MakeDir(std::string_view relative) const;
    std::string Read(std::string_view relative) const;
    bool Exists(std::string_view relative) const;
    // Every entry under Work() by relative path: a file maps to its content, a folder to "<folder>".
    std::map<std::string, std::string> Tree() const;

    // Runs qorvc with these arguments in Work() (or in `folder`, relative to Work()). Standard error must stay
    // empty: the sanitizers report there.
    RunResult Run(const std::vector<std::string>& arguments, std::string_view folder = {}) const;
    // The same in two halves, for a test that signals the program while it runs: Start returns its process
    // id, Wait its result once it has ended.
    pid_t Start(const std::vector<std::string>& arguments, std::string_view folder = {}) const;
    RunResult Wait(pid_t child) const;
    // Start, with the program held under this process's ptrace at its first instruction (after execve), for a test
    // that steps it to a chosen moment (PTRACE_SYSCALL) and then lets it go (PTRACE_DETACH); Wait gives its result.
    // -1 when this system lets no process trace its child (Yama's ptrace_scope 2 or 3, a sandbox).
    pid_t StartTraced(const std::vector<std::string>& arguments) const;
    // Runs qorvc in Work() with its standard output opened on outputPath (which may be a device such as
    // /dev/full); Out stays empty and standard error is not checked.
    RunResult RunWithOutputTo(const std::vector<std::string>& arguments, const std::string& outputPath) const;

    // Makes every later run start qorvc as an unprivileged user (nobody, through setpriv), for what root never
    // meets: files it may not read, folders it may not write, times it may not set. The test's tree is handed to
    // that user, and so is what Write and MakeDir make from now on. False when the tests do not run as root or
    // setpriv is missing: the caller then skips.
    bool RunAsUnprivilegedUser();
    // The user RunAsUnprivilegedUser runs qorvc as.
    static constexpr uid_t kUnprivilegedUser = 65534;

    // The environment each run gets: this process's, with the home, settings and data folders in the test's tree.
    std::vector<std::string> ProgramEnvironment() const;

    // The data folder of the run's settings, with a trailing "/".
    std::string DataFolder() const;
    // The undo jobs written so far, in file-name order.
    std::vector<nlohmann::ordered_json> UndoJobs() const;
    // The file of the one undo job in folder (the data folder's undo folder when empty), as the programs list the
    // jobs; the test fails, and the file is empty, when there is not exactly one.
    std::string OnlyUndoJobFile(const std::string& folder = {}) const;
    // Undoes a job as the undo window does, from its last entry to its first (each entry holds the paths of its own
    // moment); the test fails for an entry that cannot be reverted.
    static void RevertFromLastToFirst(const TUndoList& undo);

    // The program the runs start: the built qorvc, or a build of it with readers only tests have.
    std::string program_ = QORVC_PATH;

private:
    pid_t Spawn(const std::vector<std::string>& arguments, const std::string& cwd, const std::string& outputPath) const;
    // Waits for the child and gives its exit code (128 + the signal when a signal ended it).
    static int WaitFor(pid_t child);

    // Hands an entry made under the tree to the unprivileged user, once the runs are that user's.
    void HandOver(const std::string& path) const;

    std::string root_;
    std::string work_;
    bool unprivileged_ = false;
};

// A method list with one New Name method; `extraKeys` are further top-level members, written as JSON text
// ("\"batchmode\": \"copy\", ").
std::string NewNameList(std::string_view mask, std::string_view extraKeys = {});

// The "Result: ..." lines of an output, which a test run and a real run print alike.
std::string ResultLines(const std::string& output);

// The output with the date and time of its header line replaced by "<now>", so whole outputs compare as one
// text.
std::string WithoutTimestamp(const std::string& output);

} // namespace qorv::e2e
