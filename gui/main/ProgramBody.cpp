#include "gui/main/ProgramBody.h"

#include "core/Config.h"
#include "gui/core/DesktopRegistration.h"
#include "gui/core/GuiText.h"
#include "gui/core/MoTranslator.h"
#include "gui/core/Prompter.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/QorvMain.h"
#include "gui/main/SingleInstance.h"
#include "gui/main/WidgetPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <exception>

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

} // namespace

QStringList CommandLinePaths(int argc, char** argv) {
    QStringList paths;
    const QDir current = QDir::current();
    for (int i = 1; i < argc; ++i) {
        const QString parameter = QFile::decodeName(argv[i]);
        if (!parameter.isEmpty()) paths.append(QDir::cleanPath(current.absoluteFilePath(parameter)));
    }
    return paths;
}

int RunDesktopProgram(int argc, char** argv) {
    // Before the application object: a start that only hands over must work without a display.
    const QStringList paths = CommandLinePaths(argc, argv);
    if (!paths.isEmpty() && TSingleInstance().HandOver(paths, HandOverTimeoutMs)) return 0;

    TQorvApplication application(argc, argv);
    QApplication::setApplicationDisplayName("Quorvane");
    QApplication::setDesktopFileName("qorv");
    TWidgetPrompter prompter;
    SetPrompter(&prompter);
    // The settings ask the desktop's registration of ".qorv" files through this.
    const TDesktopFileAssociation association(QCoreApplication::applicationFilePath());
    SetFileAssociationProvider(&association);
    Config().Open();
    TAppGuiHelper::InitThemeColors();

    TSingleInstance instance;
    // When another window keeps the socket (it did not answer in time), this one still opens; only later
    // hand-overs keep going to the other.
    instance.Listen();
    std::unique_ptr<TQorvMain> window;
    try {
        window = std::make_unique<TQorvMain>(CommandLinePaths(argc, argv));
    } catch (const std::exception& error) {
        // The window was not made whole (a portable folder without write access): nothing can be used.
        ShowError("Error\r\r" + Q(error.what()));
        return 1;
    }
    InstallTranslators();
    // The sender waits for the answer until this returns: the paths are taken once the event loop is free.
    QObject::connect(&instance, &TSingleInstance::pathsArrived, window.get(), [&window](const QStringList& handed) {
        QTimer::singleShot(0, window.get(), [&window, handed] {
            window->TakeHandedOverPaths(handed);
            window->raise();
            window->activateWindow();
        });
    });
    window->show();
    const int result = application.exec();
    window.reset();
    SetFileAssociationProvider(nullptr);
    SetPrompter(nullptr);
    return result;
}

} // namespace qorv
