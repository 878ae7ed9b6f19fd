/*
 * Gives each test a fresh canonical temporary tree holding "work", "config" and "home", and
 * removes the tree when the test ends. Runs start either through Spawn, which uses posix_spawn, or
 * through StartTraced, which uses fork and ptrace. Both give the child the environment built by
 * ChildEnvironment and send its standard output and error into files at the tree's root, which
 * Wait reads back. After RunAsUnprivilegedUser succeeds, Spawn puts setpriv in front of the
 * program, and HandOver passes each new entry from Write and MakeDir to that user.
 */
#include "QorvcFixture.h"

#include "methods/Undo.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

// ChildEnvironment walks the whole process environment through this array, up to its terminating
// null entry.
extern char** environ;

namespace qorv::e2e {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, because the failed stream inserts nothing into
// the string stream.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parent's environment with the folders the program reads its data from pointed into the test's tree.
std::vector<std::string> ChildEnvironment(const std::string& root) {
    std::vector<std::string> environment;
    // The four folder variables are dropped before their replacements are appended, so each
    // appears exactly once and carries the tree's value.
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text = *entry;
        if (text.starts_with("HOME=") || text.starts_with("XDG_CONFIG_HOME=") || text.starts_with("XDG_DATA_HOME=") ||
            text.starts_with("XDG_CACHE_HOME="))
            continue;
        environment.emplace_back(text);
    }
    environment.push_back("HOME=" + root + "/home");
    environment.push_back("XDG_CONFIG_HOME=" + root + "/config");
    environment.push_back("XDG_DATA_HOME=" + root + "/home/.local/share");
    environment.push_back("XDG_CACHE_HOME=" + root + "/home/.cache");
    return environment;
}

// Starts a program as another user, without a shell or a login.
constexpr const char* kSetpriv = "/usr/bin/setpriv";

// The pointers point into the strings' own buffers, so texts must outlive them and must not
// change. The final null is the terminator that argv and envp need.
std::vector<char*> PointersOf(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

QorvcTest::QorvcTest() {
    // mkdtemp overwrites the six X's in place, which is why the pattern is a mutable string.
    std::string pattern = (fs::temp_directory_path() / "qorv-e2e-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // The program reports the physical current folder; compare against the same.
    root_ = fs::canonical(pattern).string();
    work_ = root_ + "/work";
    fs::create_directories(work_);
    fs::create_directories(root_ + "/config");
    fs::create_directories(root_ + "/home");
}

QorvcTest::~QorvcTest() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string QorvcTest::Write(std::string_view relative, std::string_view content) const {
    const fs::path path = WorkPath(relative);
    fs::create_directories(path.parent_path());
    {
        // The inner scope closes the stream, flushing it before the entry is handed over and its
        // path returned.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }
    HandOver(path.string());
    return path.string();
}

std::string QorvcTest::MakeDir(std::string_view relative) const {
    fs::create_directories(WorkPath(relative));
    HandOver(WorkPath(relative));
    return WorkPath(relative);
}

bool QorvcTest::RunAsUnprivilegedUser() {
    // Only root can chown files to another user, so the method returns false without changing
    // anything when not root or when setpriv is missing.
    if (geteuid() != 0 || access(kSetpriv, X_OK) != 0) return false;
    // mkdtemp creates the root with mode 0700, so without this the unprivileged user could not
    // reach anything below it.
    if (chmod(root_.c_str(), 0755) != 0) return false;
    unprivileged_ = true;
    HandOver(work_);
    HandOver(root_ + "/config");
    HandOver(root_ + "/home");
    return true;
}

void QorvcTest::HandOver(const std::string& path) const {
    if (!unprivileged_) return;
    // Every folder from the tree's root down to path, and everything below path.
    for (fs::path folder = fs::path(path).parent_path(); folder.string().size() > root_.size();
         folder = folder.parent_path())
        if (lchown(folder.c_str(), kUnprivilegedUser, kUnprivilegedUser) != 0)
            throw std::runtime_error("cannot hand over " + folder.string());
    if (lchown(path.c_str(), kUnprivilegedUser, kUnprivilegedUser) != 0)
        throw std::runtime_error("cannot hand over " + path);
    // symlink_status keeps a link that points to a folder from being descended.
    if (!fs::is_directory(fs::symlink_status(path))) return;
    for (const auto& entry : fs::recursive_directory_iterator(path))
        if (lchown(entry.path().c_str(), kUnprivilegedUser, kUnprivilegedUser) != 0)
            throw std::runtime_error("cannot hand over " + entry.path().string());
}

std::string QorvcTest::Read(std::string_view relative) const {
    return ReadFile(WorkPath(relative));
}

bool QorvcTest::Exists(std::string_view relative) const {
    std::error_code ignored;
    // Checking symlink_status makes a dangling link count as existing.
    return fs::exists(fs::symlink_status(WorkPath(relative), ignored));
}

std::map<std::string, std::string> QorvcTest::Tree() const {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(work_)) {
        const std::string relative = fs::relative(entry.path(), work_).string();
        // Keys are relative, such as "dated/a.jpg". Folders appear with the "<folder>" marker, not
        // their contents.
        tree[relative] = entry.is_directory() ? "<folder>" : ReadFile(entry.path());
    }
    return tree;
}

pid_t QorvcTest::Start(const std::vector<std::string>& arguments, std::string_view folder) const {
    // An empty folder means the run starts in Work() itself.
    return Spawn(arguments, folder.empty() ? work_ : WorkPath(folder), root_ + "/stdout");
}

int QorvcTest::WaitFor(pid_t child) {
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    // A child killed by SIGKILL (signal 9) yields 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

RunResult QorvcTest::Run(const std::vector<std::string>& arguments, std::string_view folder) const {
    return Wait(Start(arguments, folder));
}

RunResult QorvcTest::Wait(pid_t child) const {
    RunResult result;
    result.ExitCode = WaitFor(child);
    result.Out = ReadFile(root_ + "/stdout");
    result.Err = ReadFile(root_ + "/stderr");
    // A SIGKILL that lands while the leak checker of a sanitizer build is stopping the threads at the program's
    // end leaves the checker's helper to report threads it could no longer stop; that is the kill's doing.
    if (result.ExitCode == 128 + SIGKILL) {
        // Static, so the pattern is compiled only once across all runs.
        static const std::regex checkerNote(
            R"(==\d+==(Running thread \d+ was not suspended\. False leaks are possible|Unable to get registers from thread \d+)\.\n)");
        result.Err = std::regex_replace(result.Err, checkerNote, "");
    }
    // This is a non-fatal expectation, so the result still reaches the caller.
    EXPECT_EQ(result.Err, "") << "standard error of qorvc";
    return result;
}

RunResult QorvcTest::RunWithOutputTo(const std::vector<std::string>& arguments, const std::string& outputPath) const {
    RunResult result;
    // Standard output goes to outputPath, so Out is left empty. Err is read but not checked.
    result.ExitCode = WaitFor(Spawn(arguments, work_, outputPath));
    result.Err = ReadFile(root_ + "/stderr");
    return result;
}

pid_t QorvcTest::Spawn(const std::vector<std::string>& arguments, const std::string& cwd,
                       const std::string& outPath) const {
    const std::string errPath = root_ + "/stderr";

    std::vector<std::string> argumentTexts{program_};
    if (unprivileged_) {
        const std::string id = std::to_string(kUnprivilegedUser);
        // setpriv sets the real and effective user and group to kUnprivilegedUser and drops
        // supplementary groups before it executes program_.
        argumentTexts = {kSetpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups", "--", program_};
    }
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = ChildEnvironment(root_);
    std::vector<char*> argv = PointersOf(argumentTexts);
    std::vector<char*> envp = PointersOf(environmentTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so the program never waits for input. These opens run in the
    // child before setpriv, still as the test's own user.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A glibc extension that applies the working folder in the child just before exec.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // The stop signals as a shell's foreground command has them, however the tests were started: run in the
    // background of a script, the tests ignore SIGINT, and the program keeps a signal ignored at its start.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stopSignals, signal);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    // SETSIGDEF resets the three stop signals to their default action, and SETSIGMASK unblocks all
    // signals. Both take effect only through the flags set below.
    posix_spawnattr_setsigdefault(&attributes, &stopSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    // posix_spawn returns an error number instead of setting errno, and uses argv[0] as a path
    // without any PATH lookup.
    const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program_);
    return child;
}

pid_t QorvcTest::StartTraced(const std::vector<std::string>& arguments) const {
    // The child's own exit codes before the program starts.
    constexpr int kCannotTrace = 126;
    constexpr int kCannotStart = 127;
    std::vector<std::string> argumentTexts{program_};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = ChildEnvironment(root_);
    std::vector<char*> argv = PointersOf(argumentTexts);
    std::vector<char*> envp = PointersOf(environmentTexts);
    const std::string outPath = root_ + "/stdout";
    const std::string errPath = root_ + "/stderr";

    // Everything the child needs is built before fork, because the child may only make
    // async-signal-safe calls.
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Only system calls from here on: the test process may have other threads.
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(work_.c_str()) != 0)
            _exit(kCannotStart);
        // The stop signals as Spawn leaves them.
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaction(signal, &defaults, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // PTRACE_TRACEME fails where tracing is forbidden. The child then exits with 126, which
        // the parent maps to -1.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kCannotTrace);
        execve(argv[0], argv.data(), envp.data());
        _exit(kCannotStart);
    }
    // A traced child stops with SIGTRAP once execve has loaded the program.
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotTrace) return -1;
    // Any other result, including a failed execve (127), is an error here.
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGTRAP)
        throw std::runtime_error("cannot start " + program_ + " traced");
    return child;
}

std::vector<std::string> QorvcTest::ProgramEnvironment() const {
    return ChildEnvironment(root_);
}

std::string QorvcTest::DataFolder() const {
    return root_ + "/config/Mossgate/Quorvane 4/Data/";
}

std::vector<nlohmann::ordered_json> QorvcTest::UndoJobs() const {
    std::vector<std::string> files;
    std::error_code ignored;
    // The error_code form yields no jobs when the UndoLists folder does not exist yet. The files
    // are then sorted by full path, which gives file-name order.
    for (const auto& entry : fs::directory_iterator(DataFolder() + "UndoLists", ignored))
        if (entry.path().extension() == ".json") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::vector<nlohmann::ordered_json> jobs;
    for (const std::string& file : files)
        jobs.push_back(nlohmann::ordered_json::parse(ReadFile(file)));
    return jobs;
}

std::string QorvcTest::OnlyUndoJobFile(const std::string& folder) const {
    TUndoJobList jobs;
    jobs.Load(folder.empty() ? DataFolder() + "UndoLists/" : folder);
    EXPECT_EQ(jobs.Count(), 1) << "undo jobs";
    // The result is an empty string whenever the count is not exactly one.
    return jobs.Count() == 1 ? jobs.GetItem(0).FileName : std::string();
}

void QorvcTest::RevertFromLastToFirst(const TUndoList& undo) {
    std::string reason;
    // For an empty list the start index is -1, so the loop does not run. The reason text is reused
    // for each entry.
    for (int i = undo.Count() - 1; i >= 0; --i)
        EXPECT_TRUE(undo.RevertItem(i, reason)) << undo.GetItem(i).NewFileName << ": " << reason;
}

std::string NewNameList(std::string_view mask, std::string_view extraKeys) {
    // Dumping through the JSON library escapes quotes and backslashes in the mask, so "<Img
    // Year|undated>" becomes a valid JSON string. extraKeys must end with ", ".
    const nlohmann::ordered_json maskText = std::string(mask);
    return "{\"type\": \"preset\", " + std::string(extraKeys) +
           "\"methods\": [{\"methodname\": \"newname\", \"mask\": " + maskText.dump() + "}]}";
}

std::string ResultLines(const std::string& output) {
    std::string lines;
    std::size_t start = 0;
    // The loop also handles a last line without a newline. Only lines starting with "Result: " are
    // kept, each with a newline appended.
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.rfind("Result: ", 0) == 0) lines += line + "\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::string WithoutTimestamp(const std::string& output) {
    // Without the multiline flag, ^ matches only the start of the whole output. With
    // format_first_only, at most one header is replaced.
    static const std::regex header(R"(^Quorvane 4\.19 - \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\n)");
    return std::regex_replace(output, header, "Quorvane 4.19 - <now>\n", std::regex_constants::format_first_only);
}

} // namespace qorv::e2e
