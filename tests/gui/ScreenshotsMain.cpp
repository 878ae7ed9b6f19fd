// Makes the screenshots of the desktop program's windows into a folder (docs/screenshots by default), each on
// sample files in a temporary home. Run through scripts/screenshots, under a virtual X server.
#include "core/Config.h"
#include "gui/dialogs/ProgressWindows.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/BatchRunnerGui.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/QorvMain.h"
#include "methods/MethodPersist.h"
#include "methods/Replace.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <cstdio>

using namespace qorv;

namespace {

QStringList SampleFiles(const QString& folder) {
    QDir(folder).mkpath("Holiday 2026");
    QStringList names;
    const char* samples[] = {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.JPG", "notes.txt",   "Report final.pdf",
                             "song.mp3",     "clip.mp4",     "IMG_0004.png", "archive.zip", "budget.ods"};
    for (const char* sample : samples) {
        const QString name = folder + "/Holiday 2026/" + sample;
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write("sample");
        names << name;
    }
    return names;
}

void Shoot(QWidget& window, const QString& folder, const QString& name) {
    QApplication::processEvents();
    QTest::qWait(100);
    const QString path = folder + "/" + name + ".png";
    window.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    test::TGuiTestEnvironment environment;
    QApplication application(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    const QString examples = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("examples");
    QDir().mkpath(out);
    test::TScriptedPrompter prompter;
    Config().Language = "en";
    Config().SkipPreRenaming = true;
    TAppGuiHelper::InitThemeColors();

    TQorvMain window;
    window.NoSaveOnClose = true;
    window.resize(1200, 640);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    window.LoadMethodListFile(examples + "/example.qorv", true);
    window.AddFiles(SampleFiles(environment.Root()));
    window.CurrentList().GetItem(3).Checked = false;
    window.RunBatch(true);
    Shoot(window, out, "main-window");

    for (const char* sizing : {"normal", "supercompact"}) {
        Config().SetMenuSizing(sizing);
        window.LayoutMenus();
        Shoot(window, out, QStringLiteral("main-window-%1").arg(sizing));
    }

    // A real run whose summary stays open, then the result panel under the grid.
    Config().SetMenuSizing("compact");
    window.LayoutMenus();
    Config().AddFilesAfterBatch = 100;
    window.StartBatch();
    TProgress* progress = TBatchRunnerGUI::ProgressWindow();
    if (!progress) return 1;
    progress->resize(520, 280);
    Shoot(*progress, out, "progress-window");
    progress->OkButton()->click();
    Shoot(window, out, "result-panel");

    // A test run in which one new name is taken by a file that stays: the errors bar.
    TBatchMethodPersist::TMethods methods;
    auto replace = std::make_unique<TBatchMethodReplace>();
    replace->ReplaceText = "0001";
    replace->ReplaceWith = "0002";
    methods.push_back(std::move(replace));
    const QString list = environment.Root() + "/collide.qorv";
    TBatchMethodPersist::SaveToFile(list.toStdString(), methods, nullptr, BatchModeRename, "", false);
    window.LoadMethodListFile(list, true);
    QStringList more = SampleFiles(environment.Root() + "/more");
    more.removeAt(1); // IMG_0002.jpg stays out of the list, so the new name of IMG_0001.jpg is taken
    window.AddFiles(more);
    window.RunBatch(true);
    Shoot(window, out, "errors-bar");
    return 0;
}
