/*
 * Helpers for the per-user files the desktop reads. XdgDataHome and XdgConfigHome resolve the base
 * folders afresh on each call. DesktopExecArgument encodes one argument for an entry's Exec value.
 * WriteDesktopFile and RemoveDesktopFile go through the platform helpers and raise EDataFileError
 * on failure. FileHolds compares a file's content exactly, and RunDesktopTool runs a cache tool
 * found on PATH under a 60-second limit, discarding its outcome.
 */
#include "gui/core/DesktopFiles.h"

#include "core/DataPaths.h"
#include "platform/EntryOperations.h"
#include "platform/FileModes.h"
#include "platform/ProgramLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace qorv {

namespace {

// A desktop tool that hangs must not keep a maintenance start from ending.
constexpr std::int64_t DesktopToolTimeOutMs = 60000;

QString XdgHome(const char* variable, const char* fallback) {
    const QString set = qEnvironmentVariable(variable);
    // A relative or empty value is ignored, as the XDG base-directory rules require. cleanPath
    // drops a trailing "/", so "/x/data/" becomes "/x/data".
    if (QDir::isAbsolutePath(set)) return QDir::cleanPath(set);
    return QDir::homePath() + '/' + fallback;
}

} // namespace

QString XdgDataHome() {
    return XdgHome("XDG_DATA_HOME", ".local/share");
}

QString XdgConfigHome() {
    return XdgHome("XDG_CONFIG_HOME", ".config");
}

// A worked example: a"b\c%d becomes "a\\"b\\\\c%%d" in the file. Unescaping the entry string gives
// "a\"b\\c%%d", and the Exec quoting then yields a"b\c%d, with "%%" standing for "%".
QString DesktopExecArgument(const QString& argument) {
    // Two layers read the value back: the entry's string unescaping first (where "\\" is one backslash), then
    // the command's quoting (where "\" escapes the four reserved characters).
    QString value = "\"";
    for (const QChar c : argument) {
        // The throw comes before anything is written. Tab and newline count as control characters
        // too.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw std::invalid_argument("a path with a control character cannot be written into a desktop entry");
        if (c == '"' || c == '`' || c == '$')
            value += "\\\\";
        else if (c == '\\')
            value += "\\\\\\";
        else if (c == '%')
            value += '%';
        value += c;
    }
    return value + '"';
}

void WriteDesktopFile(const QString& path, const QByteArray& text, bool executable) {
    if (!QDir().mkpath(QFileInfo(path).path()))
        throw EDataFileError("Cannot create the folder of " + path.toStdString());
    const QByteArray native = QFile::encodeName(path);
    WriteFileAtomically(native.toStdString(), std::string_view(text.constData(), static_cast<size_t>(text.size())));
    // Permissions are set after the atomic replace, so errno comes from SetReadableByAll.
    if (!SetReadableByAll(native.toStdString(), executable))
        throw EDataFileError("Cannot set the permissions of " + path.toStdString() + ": " + std::strerror(errno));
}

void RemoveDesktopFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (!RemoveFileIfPresent(native.toStdString()))
        throw EDataFileError("Cannot remove " + path.toStdString() + ": " + std::strerror(errno));
}

bool FileHolds(const QString& path, const QByteArray& text) {
    QFile file(path);
    // The isFile test makes a folder or a missing path give false without opening anything.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    // Anything longer than the expected text is not it; reading one byte more tells.
    return file.read(text.size() + 1) == text;
}

void RunDesktopTool(const QString& tool, const QStringList& arguments) {
    const std::string program = FindProgramOnPath(tool.toStdString());
    // A tool not on PATH is skipped silently.
    if (program.empty()) return;
    std::vector<std::string> args;
    for (const QString& argument : arguments)
        args.push_back(QFile::encodeName(argument).toStdString());
    TProgramRun run;
    // The run's result is never looked at; only the time limit bounds the wait.
    RunCommandWithTimeOut(program, args, {.TimeOutMs = DesktopToolTimeOutMs}, run);
}

} // namespace qorv
