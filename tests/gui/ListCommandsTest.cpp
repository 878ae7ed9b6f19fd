// The main window's commands on the item list: searching, marking, sorting, removing by pattern, the column
// popup, overriding a new name (F2 only in the grid) and opening an item's folder.
#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/main/ItemGridView.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"
#include "support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace qorv;

namespace {

QStringList MakeFilesListCommands(const QString& folder, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        QFile file(folder + "/" + name);
        file.open(QIODevice::WriteOnly);
        paths << file.fileName();
    }
    return paths;
}

QStringList Names(const TBatchList& list) {
    QStringList names;
    for (const auto& item : list.Items())
        names << QFileInfo(Q(item->FullPath)).fileName();
    return names;
}

// The window on screen and active, where its list takes clicks and keys.
void ShowWindowListCommands(TQorvMain& window) {
    window.NoSaveOnClose = true;
    window.resize(1024, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The entry of `path` in the list's popup, opened by a right-click on the row `row`.
bool ChooseFromListPopup(TQorvMain& window, int row, const QStringList& path) {
    TItemGridView& grid = window.Grid();
    const QModelIndex index = grid.model()->index(row, 1);
    grid.scrollTo(index);
    return test::ChooseFromContextMenu(grid.viewport(), path, grid.visualRect(index).center());
}

} // namespace

class ListCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::ResetMainWindowSettings(); }

    void searchContinuesBelowTheLastMatchUntilTheUserTypes() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        auto window = test::MakeMainWindow();
        window->AddFiles(MakeFilesListCommands(folder.path(), {"cat.txt", "dog.txt", "cat2.txt", "bird.txt"}));
        ShowWindowListCommands(*window);
        TItemGridView* grid = window->findChild<TItemGridView*>("lstItems");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!window->ItemList().SearchBar()->isHidden());
        QTest::keyClicks(window->ItemList().SearchEdit(), "CAT");
        auto* noResults = window->findChild<QLabel*>("lblSearchNoResults");
        const auto findNext = [&window] { QVERIFY(test::ClickChild(*window->ItemList().SearchBar(), "btnSearch")); };
        findNext();
        QVERIFY(!noResults->isVisibleTo(window.get()));
        const int first = grid->Helper().CurrentRow();
        QVERIFY(first >= 0);
        findNext();
        const int second = grid->Helper().CurrentRow();
        QVERIFY(second > first);
        findNext();
        QCOMPARE(grid->Helper().CurrentRow(), second);
        QVERIFY(noResults->isVisibleTo(window.get()));
        // A letter typed in the search edit starts over from the top.
        QTest::keyClick(window->ItemList().SearchEdit(), Qt::Key_S);
        QTest::keyClick(window->ItemList().SearchEdit(), Qt::Key_Backspace);
        QVERIFY(!noResults->isVisibleTo(window.get()));
        QTest::keyClick(window->ItemList().SearchEdit(), Qt::Key_Return);
        QVERIFY(!noResults->isVisibleTo(window.get()));
        QCOMPARE(grid->Helper().CurrentRow(), first);
        QTest::keyClick(window->ItemList().SearchEdit(), Qt::Key_Escape);
        QVERIFY(window->ItemList().SearchBar()->isHidden());
    }

    void marksAndRandomOrder() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        auto window = test::MakeMainWindow();
        QStringList names;
        for (int i = 0; i < 50; ++i)
            names << QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        window->AddFiles(MakeFilesListCommands(folder.path(), names));
        ShowWindowListCommands(*window);
        TBatchList& list = window->CurrentList();
        list.GetItem(0).Checked = false;
        QVERIFY(ChooseFromListPopup(*window, 0, {"Mark", "mniInverseMarks"}));
        QVERIFY(list.GetItem(0).Checked);
        QVERIFY(!list.GetItem(1).Checked);
        QVERIFY(ChooseFromListPopup(*window, 0, {"Mark", "mniMarkAll"}));
        QCOMPARE(list.CheckedCount(), 50);

        QVERIFY(ChooseFromListPopup(*window, 0, {"Sort by", "mniRandomizeSorting"}));
        QStringList shuffled = Names(list);
        QVERIFY(shuffled != names); // 1 in 50! to fail by chance
        std::sort(shuffled.begin(), shuffled.end());
        QCOMPARE(shuffled, names);
    }

    // The header and the popup's sorts share one memory of the last sort: after a header click sorted
    // ascending, a sort by "Random" or "Pattern..." leaves the next click ascending, not turned round.
    void headerSortsAscendingAfterASortFromThePopup_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("Random") << "mniRandomizeSorting";
        QTest::newRow("Pattern") << "mniSortByPattern";
    }
    void headerSortsAscendingAfterASortFromThePopup() {
        QFETCH(QString, entry);
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        auto window = test::MakeMainWindow();
        QStringList names;
        for (int i = 0; i < 20; ++i)
            names << QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        QStringList reversed = names;
        std::reverse(reversed.begin(), reversed.end());
        window->AddFiles(MakeFilesListCommands(folder.path(), reversed));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QHeaderView* header = window->findChild<TItemGridView*>("lstItems")->horizontalHeader();
        const auto clickFilename = [header] {
            // Column 0 holds the check boxes; the file name comes first among the default columns.
            const QPoint centre(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        };
        clickFilename();
        QCOMPARE(Names(window->CurrentList()), names);

        // "x" is the same for every item: the pattern sorts, the order stays as it is.
        const auto answer = test::WhenModal<QDialog>([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("edtPattern")->setText("x");
            QVERIFY(test::ClickChild(dialog, "btnOK"));
        });
        QVERIFY(ChooseFromListPopup(*window, 0, {"Sort by", entry}));
        QVERIFY(prompter.Shown.isEmpty());

        clickFilename();
        QCOMPARE(Names(window->CurrentList()), names);
        clickFilename();
        QCOMPARE(Names(window->CurrentList()), reversed);
    }

    void columnFromTheHeaderPopupIsKept() {
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        ShowWindowListCommands(*window);
        QHeaderView* header = window->Grid().horizontalHeader();
        const QPoint onHeader(10, header->height() / 2);
        // The entries named "Size" the header's popup shows, with their check marks.
        const auto sizeEntries = [&] {
            QList<bool> checks;
            const auto look = test::WhenMenu([&checks](QMenu& menu) {
                for (const QAction* action : menu.actions())
                    if (action->text() == "Size") checks << action->isChecked();
                menu.close();
            });
            if (!test::RightClick(header->viewport(), onHeader)) return QList<bool>();
            if (!QTest::qWaitFor([&look] { return !look->isActive(); }, test::kConditionWaitMs)) return QList<bool>();
            return checks;
        };
        const QList<bool> shown = sizeEntries();
        QCOMPARE(shown.size(), 1);
        const bool had = shown[0];
        const int before = Config().FileColumns.Count();
        QVERIFY(test::ChooseFromContextMenu(header->viewport(), {"Size"}, onHeader));
        QCOMPARE(Config().FileColumns.Count(), before + (had ? -1 : 1));
        QCOMPARE(sizeEntries(), QList<bool>{!had});
    }

    void openContainingFolderNamesTheCurrentItem() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        auto window = test::MakeMainWindow();
        QString opened;
        const auto keep = TItemListPanel::FolderOpener;
        TItemListPanel::FolderOpener = [&opened](const QString& path) { opened = path; };
        // No current item, which no click on a row leaves: nothing.
        window->ItemList().OpenContainingFolder();
        QVERIFY(opened.isEmpty());
        window->AddFiles(MakeFilesListCommands(folder.path(), {"a.txt"}));
        ShowWindowListCommands(*window);
        QVERIFY(ChooseFromListPopup(*window, 0, {"mniOpenContainingFolder"}));
        TItemListPanel::FolderOpener = keep;
        QCOMPARE(opened, folder.path() + "/a.txt");
    }

    void pairRenamingToggles() {
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        ShowWindowListCommands(*window);
        const bool before = Config().PairRename;
        QVERIFY(test::ClickCommand(*window, window->Action("pair_renaming")));
        QCOMPARE(Config().PairRename, !before);
        QCOMPARE(window->Action("pair_renaming")->isChecked(), !before);
    }

    // F2 opens the override dialog from the grid only; "Remove by pattern" takes "*.*" as every name, those
    // without an extension too. Both ask through the text field value dialog, answered here.
    void patternCommandsAskThroughTheValueDialog() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        auto window = test::MakeMainWindow();
        window->AddFiles(MakeFilesListCommands(folder.path(), {"a.txt", "b.jpg", "README"}));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TItemGridView* grid = window->findChild<TItemGridView*>("lstItems");
        grid->setCurrentIndex(grid->model()->index(0, 1));
        grid->selectRow(0);

        int asked = 0;
        const auto answerWith = [&asked](const QString& value) {
            return test::WhenModal<QDialog>([&asked, value](QDialog& dialog) {
                ++asked;
                dialog.findChild<QLineEdit*>("edtPattern")->setText(value);
                QVERIFY(test::ClickChild(dialog, "btnOK"));
            });
        };
        // F2 in an edit of the window is the edit's own key.
        window->ItemList().SearchEdit()->show();
        window->ItemList().ToggleSearchBar();
        const auto noAnswer = answerWith("unasked");
        QTest::keyClick(window->ItemList().SearchEdit(), Qt::Key_F2);
        QCOMPARE(asked, 0);
        noAnswer->stop();
        const auto overrideAnswer = answerWith("x-<Name>");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        QCOMPARE(asked, 1);
        QCOMPARE(Q(window->CurrentList().GetItem(0).Details().NameOverride), QString("x-a"));

        const auto removeAnswer = answerWith("*.*");
        QVERIFY(ChooseFromListPopup(*window, 0, {"Remove special", "mniRemoveByPattern"}));
        QCOMPARE(asked, 2);
        QCOMPARE(window->CurrentList().Count(), 0);
    }
};

QORV_GUI_TEST_MAIN(ListCommandsTest)
#include "ListCommandsTest.moc"
