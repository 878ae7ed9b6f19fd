// Makes the screenshots of the desktop program's windows into a folder (docs/screenshots by default), each on
// sample files in a temporary home. Run through scripts/screenshots, under a virtual X server.
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/MethodCatalogue.h"
#include "gui/dialogs/AboutDialog.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/InsertTagWindow.h"
#include "gui/dialogs/MethodFrame.h"
#include "gui/dialogs/MethodFrameFactory.h"
#include "gui/dialogs/NameCollisionRuleDialog.h"
#include "gui/dialogs/ProgressWindows.h"
#include "gui/dialogs/ScriptWindows.h"
#include "gui/dialogs/TargetFileActionsDialog.h"
#include "gui/dialogs/UndoWindow.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/BatchRunnerGui.h"
#include "gui/main/FolderPanel.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/QorvMain.h"
#include "methods/MethodPersist.h"
#include "methods/Replace.h"
#include "methods/Script.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <memory>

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
    Config().SetMenuSizing("compact");
    window.LayoutMenus();

    // The command palette open on a few typed letters.
    window.OpenCommandPalette();
    window.CommandPaletteEdit()->setText("mark");
    Shoot(window, out, "command-palette");
    window.CollapseCommandPalette();

    // The folder panel on the sample folder, with two favourites.
    Config().FavouriteFolders = {{"Holiday", S(environment.Root() + "/Holiday 2026")}, {"Home", S(environment.Root())}};
    window.FolderPanel().LoadFavourites();
    window.FolderPanel().SetShowFavourites(true);
    window.ShowLeftPage(1);
    window.FolderPanel().GoTo(environment.Root() + "/Holiday 2026");
    QTest::qWait(600);
    Shoot(window, out, "folder-panel");
    window.ShowLeftPage(0);

    // Three methods, the second switched off and the third open.
    window.ClearMethods();
    const nlohmann::ordered_json first{{"replace", "IMG_"}, {"replacewith", "Photo "}};
    const nlohmann::ordered_json second{{"active", false}, {"mask", "<Name>-<Inc Nr:1>"}};
    const nlohmann::ordered_json third{{"replace", "_"}, {"replacewith", " "}};
    window.AddMethod("replace", false, &first);
    window.AddMethod("newname", false, &second);
    window.AddMethod("replace", true, &third);
    window.RunBatch(true);
    Shoot(*window.findChild<QWidget*>("pnlLeft"), out, "method-panel");

    // A real run leaves an undo job; one of its files is then renamed by hand, so that its row reads in error.
    Config().SetMenuSizing("normal");
    window.LayoutMenus();
    window.RunBatch(false);
    {
        TUndoBatchForm undo(&window);
        undo.resize(980, 420);
        undo.show();
        undo.SelectJob(0);
        if (QTreeWidget* entries = undo.EntriesList(); entries->topLevelItemCount() > 2) {
            const QString renamed = entries->topLevelItem(1)->text(4) + entries->topLevelItem(1)->text(1);
            QFile::rename(renamed, renamed + ".moved");
            undo.SelectJob(0);
            entries->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        }
        Shoot(undo, out, "undo-window");
    }

    // Files in the way of a run, one of whose prefixed names is taken as well, another left out.
    {
        const QString folder = environment.Root() + "/Holiday 2026/in the way/";
        QDir().mkpath(folder);
        TBatchList targets;
        for (const char* name : {"IMG_0001.jpg", "IMG_0002.jpg", "notes.txt", "old_notes.txt", "clip.mp4"}) {
            QFile file(folder + name);
            file.open(QIODevice::WriteOnly);
            file.write("sample");
            if (QString(name).startsWith("old_")) continue;
            targets.Add(std::make_unique<TRenInfo>(S(folder + name), true));
        }
        Config().TargetFileActionsRenameOption = "prefix";
        Config().TargetFileActionsRenamePattern = "old_";
        TfrmTargetFilesAction actions(&window, targets);
        actions.SetAction(3);
        actions.resize(900, 360);
        actions.show();
        QTest::qWait(600);
        actions.FilesList()->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
        QTest::qWait(600);
        Shoot(actions, out, "target-file-actions");
    }

    // A real run whose summary stays open, then the result panel under the grid.
    Config().SetMenuSizing("compact");
    window.LayoutMenus();
    Config().AddFilesAfterBatch = 100;
    window.AddFiles(SampleFiles(environment.Root() + "/second"));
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

    // Each method kind's editor as the method panel shows it, with its title bar.
    for (const TMethodIndexEntry& entry : GetMethodIndex()) {
        if (entry.IsSeparator()) continue;
        std::unique_ptr<TBatchMethod> method = entry.Create();
        QWidget host;
        host.setObjectName("frameHost");
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
        auto* header = new TMethodHeaderFrame(&host);
        TMethodFrame* frame = CreateMethodFrame(*method, &host);
        LetListsShrink(frame);
        header->SetEditorFrame(frame);
        header->SetMethod(method.get());
        header->SetExpanded(true);
        layout->addWidget(header);
        layout->addWidget(frame);
        host.setFixedWidth(340); // a narrow method panel
        host.show();
        host.adjustSize();
        Shoot(host, out, QStringLiteral("frame-%1").arg(Q(entry.MethodId)));
    }

    // The text field value dialog on a field holding a pattern with a tag left open.
    {
        QLineEdit field("<Img Year>-<Name");
        TInsertTagWnd dialog(nullptr);
        dialog.SetTargetEdit(&field);
        dialog.resize(520, 560);
        dialog.show();
        QTest::qWait(400);
        Shoot(dialog, out, "text-field-value");
    }

    // The about box (with a site configured, so that its links show), the name-collision rule dialog, and the
    // script window with the completion list open after "item.".
    {
        Config().WebServiceHost = "www.mossgate.example";
        {
            TAbout about(&window);
            about.show();
            Shoot(about, out, "about");
        }
        Config().WebServiceHost.clear();
        {
            QStringList rules;
            for (const std::string& name : TNameCollisionRuleManager().GetDisplayNames())
                rules << Q(name);
            TfrmNameCollisionRule dialog(&window);
            dialog.SetRules(rules, 2);
            dialog.SetValues("_", "", "1");
            dialog.show();
            Shoot(dialog, out, "name-collision-rule");
        }
        {
            TfrmJSScript script(&window);
            script.ShowDescription(TfrmJSScript::TDescription::Script);
            script.SetScriptLabels("function(index, item) {", "}");
            script.SetScript("// The name, a dash and another of the item's values\nreturn item.name + ' - ' + item.");
            script.resize(720, 460);
            script.show();
            QTest::qWait(200);
            QsciScintilla* editor = script.Editor();
            editor->setFocus();
            const int last = editor->lines() - 1;
            editor->setCursorPosition(last, static_cast<int>(editor->text(last).length()));
            QStringList entries;
            for (const std::string& entry : TScriptRun::GetCompletionItems("item"))
                entries << Q(entry);
            editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, 12);
            editor->showUserList(1, entries);
            QTest::qWait(200);
            // The list is a window of its own: painted into the shot where it stands.
            QPixmap shot = script.grab();
            QPainter painter(&shot);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != &script && top->isVisible() && qobject_cast<QListWidget*>(top))
                    painter.drawPixmap(script.mapFromGlobal(top->mapToGlobal(QPoint())), top->grab());
            painter.end();
            const QString path = out + "/script-window.png";
            shot.save(path);
            std::printf("%s\n", qPrintable(path));
        }
    }
    return 0;
}
