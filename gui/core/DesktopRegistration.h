// Whether and how this program is registered with the desktop, per user: ".qorv" method lists opening with it
// (a shared-mime-info package naming the file type, a desktop entry that opens it with this program's
// executable, and the user's default application for the type), and the file managers' context-menu entry
// (gui/core/FileManagerActions.h). The engine's settings ask it through core/FileAssociation.
#pragma once

#include "core/FileAssociation.h"

#include <QByteArray>
#include <QString>

namespace qorv {

// The file type of method lists, as the MIME package names it.
inline constexpr const char* kMethodListMimeType = "application/x-qorv-methods";

class TDesktopFileAssociation final : public TFileAssociation {
public:
    // `programPath`: the full path of the running program, as the desktop entry must name it.
    explicit TDesktopFileAssociation(QString programPath) : programPath_(std::move(programPath)) {}

    // True when the MIME package exists and the desktop entry's command, lower-cased, is the program's
    // quoted path, lower-cased, followed by a blank and "%f". Which program the desktop prefers for the type
    // is not compared, as long as ours is registered for it.
    bool IsRegistered() const override;
    // True when every file-manager action names the helper beside this program (TFileManagerActions).
    bool IsContextMenuRegistered() const override;

    // Writes the MIME package, the desktop entry and the user's default for the type, then lets the desktop
    // rebuild its caches. Raises when a file cannot be written; what was written before stays.
    void Register() const;
    // Removes the MIME package and the desktop entry, and the default when it names our entry; missing ones
    // are no error. Raises when a file cannot be removed or rewritten.
    void Unregister() const;

    // The command the desktop entry holds for this program.
    QString OpenCommand() const;
    QByteArray MimePackageText() const;
    QByteArray DesktopEntryText() const;

    // $XDG_DATA_HOME/mime/packages/qorv-methods.xml, $XDG_DATA_HOME/applications/qorv-methods.desktop and
    // $XDG_CONFIG_HOME/mimeapps.list.
    static QString MimePackagePath();
    static QString DesktopEntryPath();
    static QString MimeAppsListPath();

private:
    QString programPath_;
};

} // namespace qorv
