// The file managers' context-menu entry "Add to Quorvane", registered per user: a script for Nautilus and one
// for Nemo (their scripts menu, named after the entry) and a service menu for Dolphin. Each runs the hand-over
// helper that lies beside the desktop program with the selected paths as separate arguments (never through a
// command line of a shell), and the helper gives them to the program's window.
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

namespace qorv {

inline constexpr char HandOverHelperName[] = "qorv-send";
inline constexpr char ContextMenuCaption[] = "Add to Quorvane";

class TFileManagerActions {
public:
    // `helperPath`: the full path of the hand-over helper, as the actions must name it.
    explicit TFileManagerActions(QString helperPath) : helperPath_(std::move(helperPath)) {}
    // The actions of the desktop program at `programPath`: its helper lies in the same folder.
    static TFileManagerActions ForProgram(const QString& programPath);

    // True when every action file holds what Register writes for this helper; after the program moved, or
    // with one file missing, the entry is not registered.
    bool IsRegistered() const;
    // Writes every action file (executable: the file managers run only those). Raises when one cannot be
    // written; the files written before stay. Throws std::invalid_argument for a helper path with a control
    // character, before writing anything.
    void Register() const;
    // Removes every action file; missing ones are no error. Raises when one cannot be removed.
    void Unregister() const;

    const QString& HelperPath() const { return helperPath_; }
    QByteArray ScriptText() const;
    QByteArray ServiceMenuText() const;

    // $XDG_DATA_HOME/nautilus/scripts/Add to Quorvane, $XDG_DATA_HOME/nemo/scripts/Add to Quorvane and
    // $XDG_DATA_HOME/kio/servicemenus/qorv-add.desktop.
    static QString NautilusScriptPath();
    static QString NemoScriptPath();
    static QString ServiceMenuPath();

private:
    QString helperPath_;
};

} // namespace qorv
