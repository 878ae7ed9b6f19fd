/*
 * Maps each command-line parameter to a maintenance verb by exact, case-sensitive comparison and
 * runs the verbs in the order given. Run builds the desktop file association and the file-manager
 * actions once for the program path, then dispatches parameter by parameter. The file-association
 * verbs are wrapped so that a thrown std::exception becomes an error box; the context-menu verbs
 * and the settings deletion let their exceptions leave Run. ClearSettings goes through the
 * injected effects: it waits, deletes two data files, then starts the program again and blocks
 * until it ends.
 */
#include "gui/core/MaintenanceVerbs.h"

#include "core/DataPaths.h"
#include "gui/core/DesktopRegistration.h"
#include "gui/core/FileManagerActions.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "platform/EntryOperations.h"
#include "platform/ProgramLauncher.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

namespace qorv {

namespace {

enum class TVerb {
    None,
    RegisterContextMenu,
    UnregisterContextMenu,
    AddFileAssociation,
    RemoveFileAssociation,
    ClearSettings
};

// A linear search of five words. Any other spelling, such as "ClearSettings" or "/clearsettings",
// gives None.
TVerb VerbOf(const QString& parameter) {
    static const std::pair<const char*, TVerb> verbs[] = {
        {"registercontextmenu", TVerb::RegisterContextMenu},
        {"unregistercontextmenu", TVerb::UnregisterContextMenu},
        {"addfileassociation", TVerb::AddFileAssociation},
        {"removefileassociation", TVerb::RemoveFileAssociation},
        {"clearsettings", TVerb::ClearSettings},
    };
    for (const auto& [word, verb] : verbs)
        if (parameter == QLatin1String(word)) return verb;
    return TVerb::None;
}

void RemoveDataFile(TDataPathKind kind) {
    const std::string path = GetDataPath(kind);
    // A false answer raises EDataFileError with the path and the errno text. The exception leaves
    // ClearSettings, so the program is not restarted.
    if (!RemoveFileIfPresent(path)) throw EDataFileError("Cannot delete " + path + ": " + std::strerror(errno));
}

// The restarted program is the user's window: it runs as long as the user keeps it open.
void RunProgramToItsEnd(const QString& program) {
    TProgramRun run;
    // No arguments are passed, so the restarted program opens its window instead of running verbs
    // again.
    RunCommandWithTimeOut(QFile::encodeName(program).toStdString(), {}, {}, run);
}

// The file-association verbs report their own failure in a box, and the run goes on with the next verb.
void RunOrReport(const std::function<void()>& verb, const QString& failure) {
    try {
        verb();
    } catch (const std::exception&) {
        ShowError(failure);
    }
}

} // namespace

TCommandLineController::TCommandLineController(QString programPath)
    : TCommandLineController(
          std::move(programPath),
          {[](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); }, RunProgramToItsEnd}) {}

TCommandLineController::TCommandLineController(QString programPath, TEffects effects)
    : programPath_(std::move(programPath)), effects_(std::move(effects)) {}

bool TCommandLineController::IsVerb(const QString& parameter) {
    return VerbOf(parameter) != TVerb::None;
}

bool TCommandLineController::Run(const QStringList& parameters) const {
    // Stays true for an empty list. A non-verb does not stop the loop: for {"clearsettings", "x"},
    // clearsettings runs and Run answers false.
    bool allVerbs = true;
    const TDesktopFileAssociation association(programPath_);
    const TFileManagerActions actions = TFileManagerActions::ForProgram(programPath_);
    for (const QString& parameter : parameters) {
        switch (VerbOf(parameter)) {
        case TVerb::None:
            allVerbs = false;
            break;
        case TVerb::RegisterContextMenu:
            actions.Register();
            break;
        case TVerb::UnregisterContextMenu:
            actions.Unregister();
            break;
        case TVerb::AddFileAssociation:
            RunOrReport([&association] { association.Register(); },
                        Tr("lang.txtfileassocadderror", "Could not add file association"));
            break;
        case TVerb::RemoveFileAssociation:
            RunOrReport([&association] { association.Unregister(); },
                        Tr("lang.txtfileassocremoveerror", "Could not remove file association"));
            break;
        case TVerb::ClearSettings:
            ClearSettings();
            break;
        }
    }
    return allVerbs;
}

void TCommandLineController::ClearSettings() const {
    // The wait comes first so that the closing window saves its settings before they are deleted.
    // If deleting the config throws, the method list is kept.
    effects_.Wait(ClearSettingsDelayMs);
    RemoveDataFile(TDataPathKind::Config);
    RemoveDataFile(TDataPathKind::LastMethodList);
    effects_.RunProgram(programPath_);
}

} // namespace qorv
