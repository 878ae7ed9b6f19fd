// The commands of the main window in one table: each has an id, its caption (a translatable text), the tool
// group it belongs to, an optional shortcut and icon, and whether it toggles. The window makes one action per
// command, and its menus, tool panels, shortcuts and the command palette all use that one action, so their
// enabled, visible and checked states can never drift apart.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qorv {

// Tool groups of the main window, in the order the panels stand.
enum class TCommandGroup { Add, List, Options, NameCollisionRule, Tools, Help, Layout, Hidden };

struct TCommandInfo {
    QString Id;         // stable, used by the palette's recent list ("start_batch")
    QString CaptionKey; // catalogue key of the caption
    QString Caption;    // English caption, "&" marks the accelerator
    TCommandGroup Group = TCommandGroup::Hidden;
    QString Shortcut; // in QKeySequence's portable form ("F9", "Ctrl+P"); empty: none
    QString IconName; // freedesktop icon name; empty: none
    bool Checkable = false;
};

class TCommandRegistry {
public:
    void Add(TCommandInfo info);
    // nullptr when there is no command with this id.
    const TCommandInfo* Find(const QString& id) const;
    const std::vector<TCommandInfo>& All() const { return commands_; }

private:
    std::vector<TCommandInfo> commands_;
};

// The main window's commands.
const TCommandRegistry& MainWindowCommands();

// The commands that reach the maker's web site: without "webservice.host" there is no site, and they are not
// offered at all rather than offered to do nothing.
const QStringList& WebSiteCommands();

} // namespace qorv
