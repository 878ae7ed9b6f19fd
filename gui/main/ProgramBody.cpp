#include "gui/main/ProgramBody.h"

#include "core/Config.h"
#include "gui/core/DesktopRegistration.h"
#include "gui/core/GuiText.h"
#include "gui/core/MaintenanceVerbs.h"
#include "gui/core/MoTranslator.h"
#include "gui/core/Prompter.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/HandOverInbox.h"
#include "gui/main/QorvMain.h"
#include "gui/main/SingleInstance.h"
#include "gui/main/ToolkitImageDecoders.h"
#include "gui/main/WheelGuard.h"
#include "gui/main/WidgetPrompter.h"
#include "platform/Process.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace qorv {

namespace {

// Every exception that reaches the event loop is shown, and the program goes on.
class TQorvApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ShowError("Error\r\r" + Q(error.what()));
        }
        return false;
    }
};

// A display can show a box only when the platform is a real one.
bool DisplayAtHand() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal") return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The verbs run before the program decides on a window, possibly from a terminal without a display: what they
// report goes to standard error, and into a message box when a display is at hand. The application object for
// the box is made only then, and is gone before a window's application object is made.
class TMaintenancePrompter final : public TPrompter {
public:
    TMaintenancePrompter(int argc, char** argv) : argc_(argc), argv_(argv) {}

    using TPrompter::Message;
    TAnswer Message(TMessageKind kind, const QString& text, TMessageButtons buttons, const QString& caption) override {
        std::fprintf(stderr, "%s\n", qPrintable(QString(text).replace('\r', '\n')));
        if (DisplayAtHand()) {
            if (!application_) application_ = std::make_unique<QApplication>(argc_, argv_);
            return boxes_.Message(kind, text, buttons, caption);
        }
        switch (buttons) {
        case TMessageButtons::Ok:
            return TAnswer::Ok;
        case TMessageButtons::YesNo:
            return TAnswer::No;
        default:
            return TAnswer::Cancel;
        }
    }
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override { return {}; }
    QStringList OpenFiles(const QString&, const QString&, bool, const QString&) override { return {}; }
    QString SaveFile(const QString&, const QString&, const QString&, const TSaveFileOptions&) override { return {}; }
    QString PickFolder(const QString&, const QString&) override { return {}; }
    std::optional<QStringList> PickFolders(const QString&, const QString&) override { return std::nullopt; }

private:
    int argc_;
    char** argv_;
    std::unique_ptr<QApplication> application_;
    TWidgetPrompter boxes_;
};

// Runs the maintenance verbs among the parameters: the program's exit code when it ends with them (every
// parameter was a verb, or a verb failed), nothing when it goes on to its window.
std::optional<int> RunMaintenanceVerbs(int argc, char** argv) {
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters.append(QFile::decodeName(argv[i]));
    if (std::none_of(parameters.cbegin(), parameters.cend(), TCommandLineController::IsVerb)) return std::nullopt;

    TMaintenancePrompter prompter(argc, argv);
    SetPrompter(&prompter);
    std::optional<int> exitCode;
    try {
        const QString program = QFile::decodeName(QByteArray::fromStdString(OwnExecutablePath()));
        if (TCommandLineController(program).Run(parameters)) exitCode = 0;
    } catch (const std::exception& error) {
        ShowError("Error\r\r" + Q(error.what()));
        exitCode = 1;
    }
    SetPrompter(nullptr);
    return exitCode;
}

} // namespace

void SetUpDesktopApplication() {
    // No display name: Qt would append it to every title that does not end with it ("Quorvane 4.19 — Quorvane",
    // "Error — Quorvane"), and the windows carry their own captions. Boxes without one show the product name.
    QApplication::setDesktopFileName("qorv");
    InstallWheelGuard();
}

int RunDesktopProgram(int argc, char** argv) {
    if (const std::optional<int> exitCode = RunMaintenanceVerbs(argc, argv)) return *exitCode;

    // Before the application object: a start that only hands over must work without a display.
    const QStringList paths = CommandLinePaths(argc, argv);
    if (!paths.isEmpty() && TSingleInstance().HandOver(paths, HandOverTimeoutMs, THandOverOrigin::CommandLine))
        return 0;

    TQorvApplication application(argc, argv);
    SetUpDesktopApplication();
    TWidgetPrompter prompter;
    SetPrompter(&prompter);
    // The settings ask the desktop's registration of ".qorv" files through this.
    const TDesktopFileAssociation association(QCoreApplication::applicationFilePath());
    SetFileAssociationProvider(&association);
    Config().Open();
    TAppGuiHelper::SetColorModeAtStart(Config().ColorMode);
    TAppGuiHelper::InitThemeColors();
    RegisterToolkitImageDecoders();

    TSingleInstance instance;
    // When another window keeps the socket (it did not answer in time), this one still opens; only later
    // hand-overs keep going to the other.
    instance.Listen();
    THandOverInbox inbox(instance);
    std::unique_ptr<TQorvMain> window;
    try {
        window = std::make_unique<TQorvMain>(CommandLinePaths(argc, argv));
    } catch (const EStartDeclined&) {
        // The user closed the first-use dialog: that is the answer, and nothing more is said.
        SetFileAssociationProvider(nullptr);
        SetPrompter(nullptr);
        return 0;
    } catch (const std::exception& error) {
        // The window was not made whole (a portable folder without write access): nothing can be used.
        ShowError("Error\r\r" + Q(error.what()));
        return 1;
    }
    InstallTranslators();
    inbox.SetWindow(window.get());
    window->show();
    const int result = application.exec();
    inbox.SetWindow(nullptr);
    window.reset();
    SetFileAssociationProvider(nullptr);
    SetPrompter(nullptr);
    return result;
}

} // namespace qorv
