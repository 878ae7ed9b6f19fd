// qorv-send: the file managers' context-menu entry runs this with the selected files and folders. It hands
// them to the open window of the desktop program; with no window open it starts the program that lies beside
// it and hands them over once that window listens. Every parameter is a path (relative ones are taken from the
// current folder); there are no options, so that any file name passes unchanged. An argument that names
// nothing on disk and reads like an option ("--help") gets the usage line instead of being handed over.
#include "gui/main/SingleInstance.h"
#include "platform/Process.h"
#include "platform/ProgramLauncher.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

constexpr char ProgramName[] = "Qorv";
// A first start can take a while (a cold disk, the language question of a first use): the wait is generous.
constexpr int StartWaitMs = 20000;
constexpr unsigned long PollIntervalMs = 100;

int Fail(const char* message) {
    std::fprintf(stderr, "Error: %s\n", message);
    return 1;
}

int Usage(const char* program) {
    std::fprintf(stderr,
                 "Usage: %s PATH...\nHands the files and folders to the open Quorvane window, opening one "
                 "when there is none.\n",
                 program);
    return 2;
}

// An option-like argument is a path only when something by that name exists.
bool IsPathArgument(const char* argument) {
    if (argument[0] != '-') return true;
    return QFileInfo::exists(QFile::decodeName(argument));
}

} // namespace

int main(int argc, char** argv) {
    using namespace qorv;
    const char* self = argc > 0 ? argv[0] : "qorv-send";
    for (int i = 1; i < argc; ++i)
        if (!IsPathArgument(argv[i])) return Usage(self);
    const QStringList paths = CommandLinePaths(argc, argv);
    if (paths.isEmpty()) return Usage(self);
    if (TSingleInstance().HandOver(paths, HandOverTimeoutMs)) return 0;

    const QString helper = QFile::decodeName(QByteArray::fromStdString(OwnExecutablePath()));
    const QString program = QFileInfo(helper).absolutePath() + '/' + ProgramName;
    if (!IsExecutableFile(QFile::encodeName(program).toStdString())) return Fail("Quorvane not found");
    // Started without the paths: given as parameters, a method list among them would be opened instead of added.
    if (!QProcess::startDetached(program, {})) return Fail("Could not open Quorvane");
    const QDeadlineTimer deadline(StartWaitMs);
    while (!deadline.hasExpired()) {
        QThread::msleep(PollIntervalMs);
        if (TSingleInstance().HandOver(paths, HandOverTimeoutMs)) return 0;
    }
    return Fail("Could not open Quorvane");
}
