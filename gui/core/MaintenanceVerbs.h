// The maintenance verbs of the desktop program: a start whose parameters are these words registers or removes
// the program's desktop integration, or clears its settings, instead of opening a window. The settings start
// the program this way (TConfig::SetContextMenu, TConfig::SetFileAssociation), and so may the user.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qorv {

// How long "clearsettings" waits before it deletes: the window that asked for it is closing and saves its
// settings on the way out.
inline constexpr int ClearSettingsDelayMs = 3000;

class TCommandLineController {
public:
    // What "clearsettings" does outside this process; tests replace it.
    struct TEffects {
        std::function<void(int milliseconds)> Wait;
        // Starts the program without parameters and returns when it has ended.
        std::function<void(const QString& program)> RunProgram;
    };

    // `programPath`: the full path of the running desktop program; registrations name it, and
    // "clearsettings" starts it again.
    explicit TCommandLineController(QString programPath);
    TCommandLineController(QString programPath, TEffects effects);

    // "registercontextmenu", "unregistercontextmenu", "addfileassociation", "removefileassociation",
    // "clearsettings": compared with the whole parameter, case-sensitive, with no switch prefix.
    static bool IsVerb(const QString& parameter);

    // Runs the verbs among `parameters` in their order (a verb given twice runs twice) and answers whether
    // every parameter was a verb. Failures of the context-menu verbs propagate; the file-association verbs
    // show their own error box and the run goes on.
    bool Run(const QStringList& parameters) const;

private:
    void ClearSettings() const;

    QString programPath_;
    TEffects effects_;
};

} // namespace qorv
