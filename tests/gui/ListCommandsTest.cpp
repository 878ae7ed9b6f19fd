// The main window's commands on the item list: searching, marking, sorting, removing by pattern, the column
// popup, overriding a new name (F2 only in the grid) and opening an item's folder.
#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/main/ItemGridView.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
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
        TItemGridView* grid = window->findChild<TItemGridView*>("lstItems");
        window->ItemList().ToggleSearchBar();
        QVERIFY(!window->ItemList().SearchBar()->isHidden());
        window->ItemList().SearchEdit()->setText("CAT");
        QVERIFY(window->ItemList().SearchNext());
        const int first = grid->Helper().CurrentRow();
        QVERIFY(window->ItemList().SearchNext());
        const int second = grid->Helper().CurrentRow();
        QVERIFY(second > first);
        QVERIFY(!window->ItemList().SearchNext());
        QVERIFY(window->findChild<QLabel*>("lblSearchNoResults")->isVisibleTo(window.get()));
        // A letter typed in the search edit starts over from the top.
        QTest::keyClick(window->ItemList().SearchEdit(), Qt::Key_S);
        QTest::keyClick(window->ItemList().SearchEdit(), Qt::Key_Backspace);
        QVERIFY(!window->findChild<QLabel*>("lblSearchNoResults")->isVisibleTo(window.get()));
        QVERIFY(window->ItemList().SearchNext());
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
        TBatchList& list = window->CurrentList();
        list.GetItem(0).Checked = false;
        window->ItemList().InverseMarks();
        QVERIFY(list.GetItem(0).Checked);
        QVERIFY(!list.GetItem(1).Checked);
        window->ItemList().ListAction("mniMarkAll")->trigger();
        QCOMPARE(list.CheckedCount(), 50);

        window->ItemList().RandomizeSorting();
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
            dialog.findChild<QPushButton*>("btnOK")->click();
        });
        window->ItemList().ListAction(entry)->trigger();
        QVERIFY(prompter.Shown.isEmpty());

        clickFilename();
        QCOMPARE(Names(window->CurrentList()), names);
        clickFilename();
        QCOMPARE(Names(window->CurrentList()), reversed);
    }

    void columnFromTheHeaderPopupIsKept() {
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        QMenu* popup = window->ItemList().ColumnPopup();
        window->ItemList().FillColumnPopup();
        QAction* size = nullptr;
        for (QAction* action : popup->actions())
            if (action->text() == "Size") size = action;
        QVERIFY(size);
        const bool had = size->isChecked();
        const int before = Config().FileColumns.Count();
        size->trigger();
        QCOMPARE(Config().FileColumns.Count(), before + (had ? -1 : 1));
        window->ItemList().FillColumnPopup();
        int sizeEntries = 0;
        for (QAction* action : popup->actions())
            if (action->text() == "Size") {
                ++sizeEntries;
                QCOMPARE(action->isChecked(), !had);
            }
        QCOMPARE(sizeEntries, 1);
    }

    void openContainingFolderNamesTheCurrentItem() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        auto window = test::MakeMainWindow();
        QString opened;
        const auto keep = TItemListPanel::FolderOpener;
        TItemListPanel::FolderOpener = [&opened](const QString& path) { opened = path; };
        window->ItemList().OpenContainingFolder(); // no current item: nothing
        QVERIFY(opened.isEmpty());
        window->AddFiles(MakeFilesListCommands(folder.path(), {"a.txt"}));
        TItemGridView* grid = window->findChild<TItemGridView*>("lstItems");
        grid->setCurrentIndex(grid->model()->index(0, 1));
        window->ItemList().OpenContainingFolder();
        TItemListPanel::FolderOpener = keep;
        QCOMPARE(opened, folder.path() + "/a.txt");
    }

    void pairRenamingToggles() {
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        const bool before = Config().PairRename;
        window->ItemList().TogglePairRenaming();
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
            QTimer::singleShot(100, [&asked, value] {
                QWidget* dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                ++asked;
                dialog->findChild<QLineEdit*>("edtPattern")->setText(value);
                dialog->findChild<QPushButton*>("btnOK")->click();
            });
        };
        // F2 in an edit of the window is the edit's own key.
        window->ItemList().SearchEdit()->show();
        window->ItemList().ToggleSearchBar();
        QTest::keyClick(window->ItemList().SearchEdit(), Qt::Key_F2);
        QCOMPARE(asked, 0);
        answerWith("x-<Name>");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        QCOMPARE(asked, 1);
        QCOMPARE(Q(window->CurrentList().GetItem(0).Details().NameOverride), QString("x-a"));

        answerWith("*.*");
        window->ItemList().RemoveByPatternCommand();
        QCOMPARE(asked, 2);
        QCOMPARE(window->CurrentList().Count(), 0);
    }
};

QORV_GUI_TEST_MAIN(ListCommandsTest)
#include "ListCommandsTest.moc"
