// The "Columns" dialog: the move buttons and their enabled states, the width typed for the selected entries,
// and the window's "More..." entry that opens it and rebuilds the grid on OK only.
#include "gui/dialogs/ColumnChooserDialog.h"
#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/main/ItemGridView.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/WidgetTexts.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace qorv;

namespace {

// Builds a column list in the given type order, each column with an empty field, so a test decides
// exactly which columns start as chosen.
TColumnList ColumnsColumnChooserDialog(std::initializer_list<std::uint8_t> types) {
    TColumnList list;
    for (const std::uint8_t type : types)
        list.Add(std::make_unique<TColumn>(type, ""));
    return list;
}

// Collects the indexes of the selected rows from top to bottom. The tests compare these to see
// which entries stay selected after a move, for example {4, 5} after Bottom on two of six entries.
QList<int> SelectedRows(const QListWidget* list) {
    QList<int> rows;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected()) rows << row;
    return rows;
}

// Replaces the selection with exactly the given rows. Clearing first matters because setSelected
// only adds to the selection, so rows selected earlier would stay and change which buttons are
// enabled.
void Select(QListWidget* list, const QList<int>& rows) {
    list->clearSelection();
    for (const int row : rows)
        list->item(row)->setSelected(true);
}

// Acts on the column chooser once it is up, as long as the returned timer lives.
std::unique_ptr<QTimer> WhenChooserShown(std::function<void(TColumnChooserDialog&)> act) {
    // The timer polls every 5 ms because the chooser is modal. The trigger that opens it blocks in
    // the dialog's own event loop, and only events that fire inside that loop, such as this timer,
    // can reach the dialog.
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), act] {
        // Ticks that come before the chooser is up, or while some other modal widget is active,
        // find no chooser and simply wait for the next tick.
        auto* dialog = qobject_cast<TColumnChooserDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopping before act runs keeps a later tick from acting a second time while the clicks
        // inside act process events.
        timer->stop();
        act(*dialog);
    });
    timer->start(5);
    // The caller must keep the returned timer alive across the trigger. When it goes out of scope
    // the timer is destroyed and the polling ends.
    return timer;
}

// Reduces a column list to its types in order, so that results compare as plain lists.
QList<std::uint8_t> Types(const TColumnList& columns) {
    QList<std::uint8_t> types;
    for (const auto& column : columns)
        types << column->ColumnType();
    return types;
}

} // namespace

class ColumnChooserDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from reset main-window settings, so columns saved by one test cannot carry
    // over into the next.
    void init() { test::ResetMainWindowSettings(); }

    void topAndBottomKeepTheSelectedInOrder() {
        const TColumnList columns = ColumnsColumnChooserDialog(
            {kColumnFilename, kColumnNewFilename, kColumnPath, kColumnError, kColumnSize, kColumnIndex});
        // The chooser is built with the files flag and no extra fields, so only built-in columns
        // are offered.
        TColumnChooserDialog dialog(nullptr, columns, true, {});
        QListWidget* shown = dialog.SelectedList();
        // start keeps the original captions, so each later order can be written as a rearrangement
        // of it.
        const QStringList start = test::ListTexts(*shown);
        // With nothing selected, every move button is disabled.
        for (const char* name : {"btnUp", "btnDown", "btnTop", "btnBottom"})
            QVERIFY(!dialog.Button(name)->isEnabled());

        // With rows 1 and 3 selected, Top and Bottom enable while Up and Down stay off. The
        // single-row case below shows Up enabled.
        Select(shown, {1, 3});
        QVERIFY(dialog.Button("btnTop")->isEnabled());
        QVERIFY(dialog.Button("btnBottom")->isEnabled());
        QVERIFY(!dialog.Button("btnUp")->isEnabled());
        QVERIFY(!dialog.Button("btnDown")->isEnabled());

        dialog.Button("btnTop")->click();
        // Top gathers the selection at row 0 and keeps its order. Start rows 1 and 3 lead, the
        // others follow in their old order, and the pair stays selected as rows 0 and 1.
        QCOMPARE(test::ListTexts(*shown), (QStringList{start[1], start[3], start[0], start[2], start[4], start[5]}));
        QCOMPARE(SelectedRows(shown), (QList<int>{0, 1}));

        dialog.Button("btnBottom")->click();
        // Bottom sends the same pair, now at rows 0 and 1, to rows 4 and 5 of six.
        QCOMPARE(test::ListTexts(*shown), (QStringList{start[0], start[2], start[4], start[5], start[1], start[3]}));
        QCOMPARE(SelectedRows(shown), (QList<int>{4, 5}));

        // One entry: Up and Down move it by one and it stays selected.
        Select(shown, {2});
        // After Bottom the list holds start rows 0, 2, 4, 5, 1, 3. Row 2 is therefore start[4],
        // and Up moves it to row 1 with the selection following it.
        QVERIFY(dialog.Button("btnUp")->isEnabled());
        dialog.Button("btnUp")->click();
        QCOMPARE(test::ListTexts(*shown)[1], start[4]);
        QCOMPARE(SelectedRows(shown), (QList<int>{1}));
        // Up on the first entry moves nothing.
        Select(shown, {0});
        const QStringList before = test::ListTexts(*shown);
        // Clicking Up with row 0 selected leaves the order exactly as it was, whatever the
        // button's enabled state.
        dialog.Button("btnUp")->click();
        QCOMPARE(test::ListTexts(*shown), before);

        // The order reaches the result.
        QCOMPARE(Q(dialog.Result().GetItem(1).Caption()), test::ListTexts(*shown)[1]);
    }

    void widthIsTakenOnlyOnceTheTextIsANumber() {
        TColumnList columns = ColumnsColumnChooserDialog({kColumnFilename, kColumnPath, kColumnError});
        // Columns 1 and 2 get distinct widths so each edit step can be told apart. Column 0 keeps
        // its starting width, which the checks below expect to be 150.
        columns.GetItem(1).SetWidth(240);
        columns.GetItem(2).SetWidth(260);
        TColumnChooserDialog dialog(nullptr, columns, true, {});
        QLineEdit* edit = dialog.WidthEdit();
        // Reads widths from the dialog's model directly, so each check sees what the last
        // keystroke stored.
        const auto width = [&dialog](int row) { return dialog.Model().Selected()[row]->Width(); };
        Select(dialog.SelectedList(), {1});
        // With a single row selected, the edit shows that row's width.
        QCOMPARE(edit->text(), QString("240"));

        // With two rows selected, every number typed from here on is applied to both columns.
        Select(dialog.SelectedList(), {1, 2});
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(width(1), 240); // empty: nothing changes, no error
        QCOMPARE(width(2), 260);
        QTest::keyClicks(edit, "1");
        // The text "1" stores 30, not 1, because the width is raised to the column's lower limit.
        // The model test shows the same effect with "5".
        QCOMPARE(width(1), 30); // a number: taken, kept within the column's limits
        QTest::keyClicks(edit, "2");
        // "12" is still below the limit, so the width stays 30. Only "120" fits, and it reaches
        // both selected columns.
        QCOMPARE(width(1), 30);
        QTest::keyClicks(edit, "0");
        QCOMPARE(width(1), 120);
        QCOMPARE(width(2), 120);
        QTest::keyClicks(edit, "0"); // a fourth digit does not fit
        // The edit refuses the fourth character, so both the text and the widths stay at 120.
        QCOMPARE(edit->text(), QString("120"));
        edit->clear();
        QTest::keyClicks(edit, "1x");
        QCOMPARE(width(1), 30); // "1" was taken, "1x" is no number
        // Two backspaces empty the "1x" text. Empty text stores nothing, so the widths keep 30
        // until "999" is typed.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, "999");
        QCOMPARE(width(2), 999);
        QCOMPARE(width(0), 150); // not selected

        // The widths reach the result; the first column is untouched.
        const TColumnList result = dialog.Result();
        // Result carries the widths edited through the dialog for each column.
        QCOMPARE(result.GetItem(2).Width(), 999);
        QCOMPARE(result.GetItem(0).Width(), 150);
    }

    void addRemoveAndDefaultFollowTheSelection() {
        const TColumnList columns = ColumnsColumnChooserDialog({kColumnFilename, kColumnPath});
        // The false flag with {"Artist"} gives the folders mode. The model test shows that this
        // mode offers neither Size nor the given field Artist.
        TColumnChooserDialog dialog(nullptr, columns, false, {"Artist"});
        QListWidget* offered = dialog.AvailableList();
        QVERIFY(!test::ListTexts(*offered).contains("Size"));
        QVERIFY(!test::ListTexts(*offered).contains("Artist"));
        const int count = offered->count();
        Select(offered, {0, 2});
        // The captions are read before Add, because Add takes these entries out of the offered
        // list.
        const QStringList moved{offered->item(0)->text(), offered->item(2)->text()};
        dialog.Button("btnAdd")->click();
        // Added entries are appended after the two columns already chosen, in their offered order.
        QCOMPARE(test::ListTexts(*dialog.SelectedList()).mid(2), moved);
        QCOMPARE(offered->count(), count - 2);
        // With offered rows 0 and 2 gone, the former row 3 shifts up to row 1, and that row is the
        // one selected.
        QCOMPARE(SelectedRows(offered), (QList<int>{1})); // the entry now where the last one was taken

        dialog.Button("btnRemoveAll")->click();
        QCOMPARE(dialog.SelectedList()->count(), 0);
        // Even with the chosen list emptied, Result still holds the file-name column on its own.
        QCOMPARE(Types(dialog.Result()), (QList<std::uint8_t>{kColumnFilename}));
        // Default restores Filename, New Filename, Path and Error, whatever was chosen before.
        dialog.Button("btnDefault")->click();
        QCOMPARE(Types(dialog.Result()),
                 (QList<std::uint8_t>{kColumnFilename, kColumnNewFilename, kColumnPath, kColumnError}));
    }

    void moreColumnsOpensTheChooserAndOkRebuildsTheGrid() {
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        // The More... action is looked up by name among the item list's actions.
        QAction* more = window->ItemList().ListAction("mniMoreColumns");
        QVERIFY(more && more->isVisible());
        window->ItemList().FillColumnPopup();
        // Refilling the header popup must leave More... as its last action.
        QCOMPARE(window->ItemList().ColumnPopup()->actions().last(), more);
        TItemGridView* grid = window->findChild<TItemGridView*>("lstItems");
        // The configured types are recorded before any dialog opens, so the effect of Cancel can
        // be checked against them.
        const QList<std::uint8_t> before = Types(Config().FileColumns);

        // Cancel keeps the list even after changes in the dialog.
        {
            // The timer is set up before the trigger because the trigger returns only after the
            // modal chooser closes. Leaving the block destroys the timer.
            const auto answer = WhenChooserShown([](TColumnChooserDialog& dialog) {
                dialog.Button("btnRemoveAll")->click();
                dialog.Button("btnCancel")->click();
            });
            more->trigger();
        }
        // Cancel discards the RemoveAll made in the dialog, so the configured list is unchanged.
        QCOMPARE(Types(Config().FileColumns), before);

        {
            const auto answer = WhenChooserShown([](TColumnChooserDialog& dialog) {
                dialog.Button("btnRemoveAll")->click();
                // Size is found by its caption in the offered list. indexOf returns qsizetype,
                // which is cast to int for Select.
                Select(dialog.AvailableList(),
                       {static_cast<int>(test::ListTexts(*dialog.AvailableList()).indexOf("Size"))});
                dialog.Button("btnAdd")->click();
                dialog.Button("btnOK")->click();
            });
            more->trigger();
        }
        // Filename still comes first even though RemoveAll emptied the list and only Size was
        // added.
        QCOMPARE(Types(Config().FileColumns), (QList<std::uint8_t>{kColumnFilename, kColumnSize}));
        QCOMPARE(grid->model()->columnCount(), 3); // the check-box column and the two chosen
        // The choice is on disk: the settings were saved.
        Config().SetDefaults();
        Config().Load();
        QCOMPARE(Types(Config().FileColumns), (QList<std::uint8_t>{kColumnFilename, kColumnSize}));
    }
};

QORV_GUI_TEST_MAIN(ColumnChooserDialogTest)
#include "ColumnChooserDialogTest.moc"
