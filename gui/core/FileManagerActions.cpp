#include "gui/core/FileManagerActions.h"

#include "gui/core/DesktopFiles.h"

#include <QFileInfo>

#include <stdexcept>

namespace qorv {

namespace {

// The path as one word of a POSIX shell script: in single quotes, where only the quote itself needs care.
QByteArray ShellWord(const QString& text) {
    QByteArray word = "'";
    for (const char c : text.toUtf8()) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    return word + '\'';
}

} // namespace

TFileManagerActions TFileManagerActions::ForProgram(const QString& programPath) {
    return TFileManagerActions(QFileInfo(programPath).absolutePath() + '/' + HandOverHelperName);
}

QString TFileManagerActions::NautilusScriptPath() {
    return XdgDataHome() + "/nautilus/scripts/" + ContextMenuCaption;
}

QString TFileManagerActions::NemoScriptPath() {
    return XdgDataHome() + "/nemo/scripts/" + ContextMenuCaption;
}

QString TFileManagerActions::ServiceMenuPath() {
    return XdgDataHome() + "/kio/servicemenus/qorv-add.desktop";
}

QByteArray TFileManagerActions::ScriptText() const {
    // The file manager passes the selection as the script's arguments (names relative to the current folder,
    // which the helper resolves); "$@" hands each on as one argument, whatever characters it holds.
    return "#!/bin/sh\n"
           "# Adds the selected files and folders to Quorvane.\n"
           "exec " +
           ShellWord(helperPath_) + " \"$@\"\n";
}

QByteArray TFileManagerActions::ServiceMenuText() const {
    // "all/all" offers the entry for folders as well as files; %F gives every selected path as an argument.
    return "[Desktop Entry]\n"
           "Type=Service\n"
           "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
           "MimeType=all/all;\n"
           "Actions=AddToQuorvane;\n"
           "\n"
           "[Desktop Action AddToQuorvane]\n"
           "Name=" +
           QByteArray(ContextMenuCaption) +
           "\n"
           "Icon=qorv\n"
           "Exec=" +
           DesktopExecArgument(helperPath_).toUtf8() + " %F\n";
}

bool TFileManagerActions::IsRegistered() const {
    QByteArray serviceMenu;
    try {
        serviceMenu = ServiceMenuText();
    } catch (const std::invalid_argument&) {
        return false; // a path no action can name was never registered
    }
    const QByteArray script = ScriptText();
    return FileHolds(NautilusScriptPath(), script) && FileHolds(NemoScriptPath(), script) &&
           FileHolds(ServiceMenuPath(), serviceMenu);
}

void TFileManagerActions::Register() const {
    const QByteArray serviceMenu = ServiceMenuText();
    const QByteArray script = ScriptText();
    WriteDesktopFile(NautilusScriptPath(), script, true);
    WriteDesktopFile(NemoScriptPath(), script, true);
    WriteDesktopFile(ServiceMenuPath(), serviceMenu, true);
}

void TFileManagerActions::Unregister() const {
    for (const QString& path : {NautilusScriptPath(), NemoScriptPath(), ServiceMenuPath()})
        RemoveDesktopFile(path);
}

} // namespace qorv
