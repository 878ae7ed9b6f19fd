// The command palette as the main window shows it: the commands taken from its menus and buttons, the filter,
// the keys of the edit box and the recent method-list slots.
#include "core/Config.h"
#include "gui/core/CommandPalette.h"
#include "gui/main/CommandPaletteBar.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace qorv;

namespace {

QStringList ListLines(const QListWidget& list) {
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

} // namespace

class CommandPaletteWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::ResetMainWindowSettings(); }

    void commandsComeFromTheWindowsMenusWithCleanCaptions() {
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        TCommandPalette& palette = window->CommandPalette().Commands();
        for (const char* caption :
             {"Start batch", "Tools > Undo batch", "List > Mark > Mark all",
              "List > Remove special > Remove by pattern", "Add > Replace", "Methods > Clear",
              "Options > Toggle pair renaming", "Options > Toggle auto test", "Load Method List > Load method list"})
            QVERIFY2(palette.FindByCaption(caption), caption);
        // The list popup's copies of the tool menus' entries are left out, so each is listed once; the toggles
        // are listed only as toggles.
        const QStringList all = palette.Lines("");
        QCOMPARE(all.count("List > Load list"), 1);
        QCOMPARE(all.count("List > Move Top"), 1);
        QVERIFY(!palette.FindByCaption("List > Move Selected > Move Top"));
        QVERIFY(!palette.FindByCaption("Options > Pair renaming"));

        window->Action("pair_renaming")->setChecked(Config().PairRename);
        const bool before = Config().PairRename;
        palette.FindByCaption("Options > Toggle pair renaming")->Execute();
        QCOMPARE(Config().PairRename, !before);
    }

    void typedLettersFilterInOrderAndKeysChooseTheLine() {
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QLineEdit* edit = window->CommandPalette().Edit();
        QListWidget* list = window->CommandPalette().List();
        window->CommandPalette().Open();
        QVERIFY(list->isVisible());
        edit->setText("stb");
        QVERIFY(ListLines(*list).contains("Start batch"));
        edit->setText("bts");
        QVERIFY(!ListLines(*list).contains("Start batch"));

        // Up on the first line leaves none selected, and Enter then runs nothing.
        edit->setText("undo batch");
        QCOMPARE(ListLines(*list), QStringList({"Tools > Undo batch"}));
        QTest::keyClick(edit, Qt::Key_Up);
        QVERIFY(!window->CommandPalette().RunLine());
        QVERIFY(window->CommandPalette().Commands().Recent().empty());

        // A command run goes to the front of the recent list, which leads an empty filter.
        edit->setText("mark all");
        QTest::keyClick(edit, Qt::Key_Down);
        QVERIFY(window->CommandPalette().RunLine());
        QCOMPARE(window->CommandPalette().Commands().Recent().front()->Caption, QString("List > Mark > Mark all"));
        window->CommandPalette().Open();
        QCOMPARE(ListLines(*list).mid(0, 2), QStringList({"List > Mark > Mark all", "--"}));
        window->close();
    }

    void recentMethodListSlotsShowTheirFiles() {
        test::TScriptedPrompter prompter;
        Config().RecentMethods = {"/lists/photos.qorv", "/lists/music.qorv"};
        Config().Save();
        auto window = test::MakeMainWindow();
        const QStringList lines = window->CommandPalette().Commands().Lines("");
        QVERIFY(lines.contains("Load Method List > Recent > photos.qorv"));
        QVERIFY(lines.contains("Load Method List > Recent > music.qorv"));
        QCOMPARE(lines.count(QString()), 8);
        QCOMPARE(window->CommandPalette().Commands().Lines("r").count(QString()), 0);
    }
};

QORV_GUI_TEST_MAIN(CommandPaletteWindowTest)
#include "CommandPaletteWindowTest.moc"
