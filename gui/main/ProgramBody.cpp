#include "gui/main/ProgramBody.h"

#include "gui/main/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>

namespace qorv {

namespace {

// Stands in for the main window until it exists. The main window takes its place in RunDesktopProgram and
// offers the same OnPathsArrived, which receives every hand-over.
class TPlaceholderWindow final : public QMainWindow {
public:
    TPlaceholderWindow() { setWindowTitle("Quorvane 4.19"); }

    void OnPathsArrived(const QStringList&) {
        raise();
        activateWindow();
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

    QApplication application(argc, argv);
    TSingleInstance instance;
    // When another window keeps the socket (it did not answer in time), this one still opens; only later
    // hand-overs keep going to the other.
    instance.Listen();
    TPlaceholderWindow window;
    QObject::connect(&instance, &TSingleInstance::pathsArrived, &window, &TPlaceholderWindow::OnPathsArrived);
    window.show();
    return application.exec();
}

} // namespace qorv
