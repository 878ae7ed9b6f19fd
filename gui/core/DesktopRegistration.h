// Whether ".qorv" method lists open with this program: the per-user registration with the desktop (a
// shared-mime-info package naming the file type, and a desktop entry that opens it with this program's
// executable). The engine's settings ask it through core/FileAssociation.
#pragma once

#include "core/FileAssociation.h"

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
    // The file-manager entries are registered by the maintenance verbs, which are not part of this program yet.
    bool IsContextMenuRegistered() const override { return false; }

    // The command the desktop entry holds for this program.
    QString OpenCommand() const;
    // $XDG_DATA_HOME/mime/packages/qorv-methods.xml and $XDG_DATA_HOME/applications/qorv-methods.desktop.
    static QString MimePackagePath();
    static QString DesktopEntryPath();

private:
    QString programPath_;
};

} // namespace qorv
