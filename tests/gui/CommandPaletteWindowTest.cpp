// The command palette as the main window shows it: the commands taken from its menus and buttons, the filter,
// the keys of the edit box, a double click on a line and the recent method-list slots, reached by Ctrl+P,
// typed letters and clicks as a user reaches them.
#include "core/Config.h"
#include "gui/core/CommandPalette.h"
#include "gui/main/CommandPaletteBar.h"
#include "gui/main/LeftPanelPages.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/WhenModal.h"
#include "support/WidgetTexts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>

using namespace qorv;

namespace {

// A main window on the screen and active, so that Ctrl+P reaches it as a shortcut.
std::unique_ptr<TQorvMain> ShownWindow() {
    auto window = test::MakeMainWindow();
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
    return window;
}

// Ctrl+P where the keyboard is, then the filter typed into the palette's edit box.
void OpenAndType(TQorvMain& window, const QString& filter) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &window, Qt::Key_P, Qt::ControlModifier);
    QLineEdit* edit = window.CommandPalette().Edit();
    QTRY_VERIFY(edit->hasFocus() && window.CommandPalette().List()->isVisible());
    QTest::keyClicks(edit, filter);
}

// Leaves the palette by Escape and waits until it has folded up, so that the next Ctrl+P opens it afresh.
void Leave(TQorvMain& window) {
    QTest::keyClick(window.CommandPalette().Edit(), Qt::Key_Escape);
    QTRY_VERIFY(!window.CommandPalette().List()->isVisible());
}

} // namespace

class CommandPaletteWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::ResetMainWindowSettings(); }

    void commandsComeFromTheWindowsMenusAndButtonsWithCleanCaptions() {
        test::TScriptedPrompter prompter;
        auto window = ShownWindow();
        QVERIFY(window);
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

        // The tool bar's button without a menu and every page button of the left panel are commands too.
        QListWidget* list = window->CommandPalette().List();
        OpenAndType(*window, "collision");
        QVERIFY(test::ListTexts(*list).contains("Name collision rule"));
        Leave(*window);
        OpenAndType(*window, "show");
        for (const char* caption :
             {"Show > Renaming methods", "Show > Item details", "Show > Folder panel", "Show > Preview"})
            QVERIFY2(test::ListTexts(*list).contains(caption), caption);
        Leave(*window);

        window->Action("pair_renaming")->setChecked(Config().PairRename);
        const bool before = Config().PairRename;
        OpenAndType(*window, "toggle pair");
        QCOMPARE(test::ListTexts(*list), QStringList({"Options > Toggle pair renaming"}));
        QTest::keyClick(window->CommandPalette().Edit(), Qt::Key_Return);
        QCOMPARE(Config().PairRename, !before);
        window->close();
    }

    // The small menu shows the imports twice (in the Tools drop-down and on its own Import button); the palette
    // offers each once, and Enter on it opens that import.
    void theImportsAreListedOnce() {
        test::TScriptedPrompter prompter;
        auto window = ShownWindow();
        QVERIFY(window);
        QListWidget* list = window->CommandPalette().List();
        for (const char* id : {"import_files_csv", "import_data_csv"}) {
            const QString caption = QString(window->Action(id)->text()).remove('&');
            OpenAndType(*window, caption);
            const QStringList lines = test::ListTexts(*list);
            QCOMPARE(lines.filter(QRegularExpression("(^| > )" + QRegularExpression::escape(caption) + "$")).size(), 1);
            Leave(*window);
        }
        window->close();
    }

    void typedLettersFilterInOrderAndKeysChooseTheLine() {
        test::TScriptedPrompter prompter;
        auto window = ShownWindow();
        QVERIFY(window);
        QLineEdit* edit = window->CommandPalette().Edit();
        QListWidget* list = window->CommandPalette().List();
        OpenAndType(*window, "stb");
        QVERIFY(test::ListTexts(*list).contains("Start batch"));
        edit->clear();
        QTest::keyClicks(edit, "bts");
        QVERIFY(!test::ListTexts(*list).contains("Start batch"));

        // Up on the first line leaves none selected, and Enter then runs nothing.
        edit->clear();
        QTest::keyClicks(edit, "undo batch");
        QCOMPARE(test::ListTexts(*list), QStringList({"Tools > Undo batch"}));
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(edit->hasFocus());
        QVERIFY(window->CommandPalette().Commands().Recent().empty());

        // Down selects the line again; a command run goes to the front of the recent list, which leads an
        // empty filter.
        edit->clear();
        QTest::keyClicks(edit, "mark all");
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!edit->hasFocus());
        QCOMPARE(window->CommandPalette().Commands().Recent().front()->Caption, QString("List > Mark > Mark all"));
        QTRY_VERIFY(!list->isVisible());
        OpenAndType(*window, "");
        QCOMPARE(test::ListTexts(*list).mid(0, 2), QStringList({"List > Mark > Mark all", "--"}));
        window->close();
    }

    // The press of a double click gives the list the focus; the filter and the lines must stay, so that the
    // line under the mouse is the one that runs.
    void aDoubleClickRunsTheFilteredLineUnderTheMouse() {
        test::TScriptedPrompter prompter;
        auto window = ShownWindow();
        QVERIFY(window);
        QListWidget* list = window->CommandPalette().List();
        const struct {
            const char* Filter;
            const char* Line;
            const char* Dialog; // the dialog the line opens; none: the left panel's folder page
        } cases[] = {
            {"settings", "Options > Settings", "Settings"},
            {"collision", "Name collision rule", "frmNameCollisionRule"},
            {"show folder", "Show > Folder panel", nullptr},
        };
        auto* pages = window->LeftPages().findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (const auto& c : cases) {
            QString opened;
            const auto closeDialog = test::WhenModal<QDialog>([&opened](QDialog& dialog) {
                opened = dialog.objectName();
                dialog.reject();
            });
            OpenAndType(*window, c.Filter);
            const QList<QListWidgetItem*> found = list->findItems(c.Line, Qt::MatchExactly);
            QVERIFY2(found.size() == 1, c.Line);
            // As the window system sends it: a click, then the second press as a double click.
            const QPoint centre = list->visualItemRect(found[0]).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
            if (c.Dialog)
                QTRY_COMPARE(opened, QString(c.Dialog));
            else
                QCOMPARE(pages->currentIndex(), TLeftPanelPages::kPageFolders);
            QVERIFY(prompter.Shown.isEmpty());
            QCOMPARE(window->CommandPalette().Commands().Recent().front()->Caption, QString(c.Line));
            QTRY_VERIFY(!list->isVisible());
            // A window manager gives the window back its activation when a dialog has gone; the offscreen
            // platform does not.
            QApplication::setActiveWindow(window.get());
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
        }
        window->close();
    }

    void recentMethodListSlotsShowTheirFiles() {
        test::TScriptedPrompter prompter;
        Config().RecentMethods = {"/lists/photos.qorv", "/lists/music.qorv"};
        Config().Save();
        auto window = ShownWindow();
        QVERIFY(window);
        QListWidget* list = window->CommandPalette().List();
        OpenAndType(*window, "");
        const QStringList lines = test::ListTexts(*list);
        QVERIFY(lines.contains("Load Method List > Recent > photos.qorv"));
        QVERIFY(lines.contains("Load Method List > Recent > music.qorv"));
        QCOMPARE(lines.count(QString()), 8);
        QTest::keyClicks(window->CommandPalette().Edit(), "r");
        QCOMPARE(test::ListTexts(*list).count(QString()), 0);
        window->close();
    }
};

QORV_GUI_TEST_MAIN(CommandPaletteWindowTest)
#include "CommandPaletteWindowTest.moc"
