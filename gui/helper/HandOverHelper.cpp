// qorv-send: the file managers' context-menu entry runs this with the selected files and folders. It hands
// them to the open window of the desktop program; with no window open it starts the program that lies beside
// it and hands them over once that window listens. Every parameter is a path (relative ones are taken from the
// current folder); there are no options beyond "--help" alone, so that any file name passes unchanged. A path
// that names nothing on disk is named on standard error, and nothing is handed over.
#include "gui/main/SingleInstance.h"
#include "platform/Process.h"
#include "platform/ProgramLauncher.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

constexpr char ProgramName[] = "Qorv";
// A first start can take a while (a cold disk, the language question of a first use): the wait is generous.
constexpr int StartWaitMs = 20000;
constexpr unsigned long PollIntervalMs = 100;

int Fail(const char* message) {
    std::fprintf(stderr, "Error: %s\n", message);
    return 1;
}

constexpr char UsageText[] = "Usage: %s PATH...\nHands the files and folders to the open Quorvane window, opening "
                             "one when there is none.\n";

// Asked for, the usage is the output; given in place of a wrong command line, it is the error.
int Usage(const char* program, bool asked) {
    std::fprintf(asked ? stdout : stderr, UsageText, program);
    return asked ? 0 : 2;
}

bool IsHelpOption(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace qorv;
    const char* self = argc > 0 ? argv[0] : "qorv-send";
    // A file named "--help" is still a path.
    if (argc == 2 && IsHelpOption(argv[1]) && !QFileInfo::exists(QFile::decodeName(argv[1]))) return Usage(self, true);
    // Every path must name something: the window would drop a missing one without a word.
    bool missing = false, optionLike = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '\0' || QFileInfo::exists(QFile::decodeName(argv[i]))) continue;
        std::fprintf(stderr, "Error: no such file or folder: %s\n", argv[i]);
        missing = true;
        optionLike = optionLike || argv[i][0] == '-';
    }
    if (optionLike) return Usage(self, false);
    if (missing) return 2;
    const QStringList paths = CommandLinePaths(argc, argv);
    if (paths.isEmpty()) return Usage(self, false);
    // Every path is an item, a method list too: the entry says "Add to Quorvane".
    constexpr THandOverOrigin origin = THandOverOrigin::FileManagerEntry;
    if (TSingleInstance().HandOver(paths, HandOverTimeoutMs, origin)) return 0;

    const QString helper = QFile::decodeName(QByteArray::fromStdString(OwnExecutablePath()));
    const QString program = QFileInfo(helper).absolutePath() + '/' + ProgramName;
    if (!IsExecutableFile(QFile::encodeName(program).toStdString())) return Fail("Quorvane not found");
    // Started without the paths: given as parameters, a method list first among them would be opened as the
    // method list instead of added.
    if (!QProcess::startDetached(program, {})) return Fail("Could not open Quorvane");
    const QDeadlineTimer deadline(StartWaitMs);
    while (!deadline.hasExpired()) {
        QThread::msleep(PollIntervalMs);
        if (TSingleInstance().HandOver(paths, HandOverTimeoutMs, origin)) return 0;
    }
    return Fail("Could not open Quorvane");
}
