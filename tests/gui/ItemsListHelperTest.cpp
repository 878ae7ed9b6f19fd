// The list commands of the item grid over a model and a selection, without widgets. Items are made from
// paths alone: nothing here reads a file.
#include "gui/core/ItemsListHelper.h"
#include "core/BatchList.h"
#include "core/Columns.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/core/ItemsTableModel.h"
#include "support/GuiTestEnvironment.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace qorv;

namespace {

// An item list of files named "1" to "n" in /data, shown with the given column types.
class TGrid {
public:
    // Columns are added before the items, and both lists are handed to the helper only once
    // filled. The model puts a check-box column at index 0 before the data columns, so the four
    // default types give five model columns and the two types at 355 give three.
    explicit TGrid(int count, std::initializer_list<std::uint8_t> types = {kColumnFilename, kColumnNewFilename,
                                                                           kColumnPath, kColumnError}) {
        for (const std::uint8_t type : types)
            columns.Add(std::make_unique<TColumn>(type, ""));
        // Each file's name is its row number counted from 1, so Order() reads back the list order
        // directly.
        for (int i = 1; i <= count; ++i)
            Add(QString::number(i));
        // The helper keeps pointers to the grid's own lists. Items added after this point reach
        // the model only through helper.UpdateRowCount(), as the tests at 146, 197 and 379 call
        // it.
        helper.SetColumns(&columns);
        helper.SetItems(&items);
    }

    // The item's path is /data/<name>, and the returned reference lets a test set its fields at
    // once. The second argument is true here; the model test passes false for "/data/album", which
    // then shows the folder icon key.
    TRenInfo& Add(const QString& name) {
        return items.Add(std::make_unique<TRenInfo>("/data/" + name.toStdString(), true));
    }
    // Rows here are counted from 0, unlike SelectRows and SelectedRows.
    TRenInfo& Item(int row) { return items.GetItem(row); }

    // The file names in list order, joined by commas.
    QString Order() const {
        QStringList names;
        // Name holds only the file name, so "/data/3" reads back as "3".
        for (const auto& item : items.Items())
            names << QString::fromStdString(item->Name);
        return names.join(',');
    }

    // Rows counted from 1, as the user sees them.
    void SelectRows(const QList<int>& rows) {
        // Clearing first makes each call replace the selection rather than add to it.
        selection.clearSelection();
        for (const int row : rows)
            selection.select(model.index(row - 1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QList<int> SelectedRows() const {
        QList<int> rows;
        // The helper's rows are counted from 0; adding 1 lets them be compared with the 1-based
        // table values.
        for (const int row : helper.SelectedRows())
            rows << row + 1;
        return rows;
    }

    // Declaration order matters: the selection is built on the model, and the helper takes both by
    // reference, so it is built last and destroyed first.
    TColumnList columns;
    TBatchList items;
    TItemsTableModel model;
    QItemSelectionModel selection{&model};
    TItemsListHelper helper{model, selection};
};

// Picks the helper command that movesSelectedRows calls; for Drop, n is the 1-based target row.
enum class TMove { Up, Down, ToTop, ToBottom, Drop };

} // namespace

// Lets QTest data columns and QFETCH carry these enum values.
Q_DECLARE_METATYPE(TMove)
Q_DECLARE_METATYPE(TCellColor)

class ItemsListHelperTest final : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the 1-based rows selected, the move, its step or drop row, the expected order
    // of all eight files, and the 1-based rows selected afterwards.
    void movesSelectedRows_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<TMove>("move");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<int>>("selectedAfter");

        // Each expected order matches each selected item trading places with the row at its target
        // slot. With 5,6,7 up 1: 5 trades with 4 (1,2,3,5,4,6,7,8), then 6 with 4, then 7 with 4,
        // giving 1,2,3,5,6,7,4,8.
        QTest::newRow("5-7 up 1") << QList{5, 6, 7} << TMove::Up << 1 << "1,2,3,5,6,7,4,8" << QList{4, 5, 6};
        QTest::newRow("5-7 up 2") << QList{5, 6, 7} << TMove::Up << 2 << "1,2,5,6,7,4,3,8" << QList{3, 4, 5};
        // Separate rows are gathered into one block: 3 trades with 2 (1,3,2,4,5,6,7,8), then 6
        // lands on row 3 and trades with 2, giving 1,3,6,4,5,2,7,8.
        QTest::newRow("3+6 up 1") << QList{3, 6} << TMove::Up << 1 << "1,3,6,4,5,2,7,8" << QList{2, 3};
        QTest::newRow("2-4 down 1") << QList{2, 3, 4} << TMove::Down << 1 << "1,5,2,3,4,6,7,8" << QList{3, 4, 5};
        QTest::newRow("2-4 down 2") << QList{2, 3, 4} << TMove::Down << 2 << "1,6,5,2,3,4,7,8" << QList{4, 5, 6};
        // Moving down works from the bottom: 6 trades with 7, then 3 lands on row 6 and trades
        // with 7, giving 1,2,7,4,5,3,6,8.
        QTest::newRow("3+6 down 1") << QList{3, 6} << TMove::Down << 1 << "1,2,7,4,5,3,6,8" << QList{6, 7};
        // Row 1 cannot go up and the last row cannot go down; the others still move.
        QTest::newRow("1+3 up 1") << QList{1, 3} << TMove::Up << 1 << "1,3,2,4,5,6,7,8" << QList{2};
        // Only the row that moved stays selected; row 8, which could not move, is dropped from the
        // selection.
        QTest::newRow("6+8 down 1") << QList{6, 8} << TMove::Down << 1 << "1,2,3,4,5,7,6,8" << QList{7};
        QTest::newRow("only row 1 up") << QList{1} << TMove::Up << 1 << "1,2,3,4,5,6,7,8" << QList{1};
        QTest::newRow("only last down") << QList{8} << TMove::Down << 1 << "1,2,3,4,5,6,7,8" << QList{8};
        QTest::newRow("nothing up") << QList<int>{} << TMove::Up << 1 << "1,2,3,4,5,6,7,8" << QList<int>{};
        QTest::newRow("nothing down") << QList<int>{} << TMove::Down << 3 << "1,2,3,4,5,6,7,8" << QList<int>{};
        // Targets above row 1 leave those rows where they are; the block lands outside the rows.
        QTest::newRow("past the top") << QList{3, 4} << TMove::Up << 5 << "1,2,3,4,5,6,7,8" << QList<int>{};
        // The block goes to rows 1 and 2: 4 trades with 1, then 6 trades with 2.
        QTest::newRow("to top") << QList{4, 6} << TMove::ToTop << 0 << "4,6,3,1,5,2,7,8" << QList{1, 2};
        // From the bottom: 5 trades with 8, then 2 lands on row 7 and trades with 7.
        QTest::newRow("to bottom") << QList{2, 5} << TMove::ToBottom << 0 << "1,7,3,4,8,6,2,5" << QList{7, 8};
        // The block starts at the drop row: 5 trades with 2, then 6 lands on row 3 and trades with
        // 3.
        QTest::newRow("drop above") << QList{5, 6} << TMove::Drop << 2 << "1,5,6,4,2,3,7,8" << QList{2, 3};
        QTest::newRow("drop below") << QList{2} << TMove::Drop << 5 << "1,5,3,4,2,6,7,8" << QList{5};
        // A drop row of 0 becomes DropOnRow(-1): nothing moves and the selection stays.
        QTest::newRow("drop outside") << QList{2} << TMove::Drop << 0 << "1,2,3,4,5,6,7,8" << QList{2};
    }
    void movesSelectedRows() {
        QFETCH(QList<int>, selected);
        QFETCH(TMove, move);
        QFETCH(int, n);
        QFETCH(QString, order);
        QFETCH(QList<int>, selectedAfter);

        TGrid grid(8);
        grid.SelectRows(selected);
        switch (move) {
        case TMove::Up:
            grid.helper.MoveSelectionUp(n);
            break;
        case TMove::Down:
            grid.helper.MoveSelectionDown(n);
            break;
        case TMove::ToTop:
            grid.helper.MoveSelectionToTop();
            break;
        case TMove::ToBottom:
            grid.helper.MoveSelectionToBottom();
            break;
        case TMove::Drop:
            // DropOnRow takes a 0-based row.
            grid.helper.DropOnRow(n - 1);
            break;
        }
        QCOMPARE(grid.Order(), order);
        QCOMPARE(grid.SelectedRows(), selectedAfter);
        // The current row is checked only when something moved and the move is not a drop. After
        // Down or ToBottom it is the last selected row; otherwise it is the first.
        if (!selectedAfter.isEmpty() && move != TMove::Drop && selected != selectedAfter)
            QCOMPARE(grid.helper.CurrentRow() + 1,
                     move == TMove::Down || move == TMove::ToBottom ? selectedAfter.back() : selectedAfter.front());
    }

    void headerClicksSortAscendingDescendingAscending() {
        TGrid grid(0);
        // A plain character comparison would put "b10" before "b9". The ascending result a,b9,b10
        // shows the sort compares the numbers within names.
        for (const char* name : {"b10", "a", "b9"})
            grid.Add(name);
        // The items came after construction, so the model must be told the new count.
        grid.helper.UpdateRowCount();
        QSignalSpy updated(&grid.helper, &TItemsListHelper::updated);

        // Model column 1 is the first data column, because column 0 holds the check boxes.
        grid.helper.HeaderClicked(1); // Filename
        QCOMPARE(grid.Order(), "a,b9,b10");
        // A second click on the same column turns the sort to descending, and a third turns it
        // back to ascending.
        grid.helper.HeaderClicked(1);
        QCOMPARE(grid.Order(), "b10,b9,a");
        grid.helper.HeaderClicked(1);
        QCOMPARE(grid.Order(), "a,b9,b10");

        // New Filename cannot be sorted: the order stays and so does the memory of the last sort.
        grid.Item(0).NewName = "z";
        // Column 2 is New Filename; NewName was set so a sort on it would have had a value to
        // order by.
        grid.helper.HeaderClicked(2);
        QCOMPARE(grid.Order(), "a,b9,b10");
        QVERIFY(grid.helper.RunContext().SortColumn);
        QCOMPARE(grid.helper.RunContext().SortColumn->ColumnType(), kColumnFilename);
        QVERIFY(!grid.helper.RunContext().SortDescending);
        grid.helper.HeaderClicked(1);
        QCOMPARE(grid.Order(), "b10,b9,a");

        // The check-box column sorts nothing; every click refreshes.
        grid.helper.HeaderClicked(0);
        QCOMPARE(grid.Order(), "b10,b9,a");
        // Six header clicks so far (149, 151, 153, 158, 163, 167), one update each, including the
        // two that sorted nothing.
        QCOMPARE(updated.count(), 6);

        // Another column starts ascending, whatever the direction of the last sort.
        grid.helper.HeaderClicked(3); // Path: all equal, the stable sort keeps the order
        QVERIFY(!grid.helper.RunContext().SortDescending);
    }

    void copiesTabSeparatedLines() {
        // Model columns are 0 check box, 1 New Filename, 2 Filename, 3 New Filename, 4 Path.
        TGrid grid(3, {kColumnNewFilename, kColumnFilename, kColumnNewFilename, kColumnPath});
        grid.Item(1).NewName = "new2";
        // Only item 1 gets a new name. Path shows "/data/" with its slash for every row.
        grid.Item(1).NewFolder = "/data";
        // An empty first value adds no tab; an empty value later on keeps its place.
        QCOMPARE(grid.helper.CopyToClipboard(0, 4, false), "1\t\t/data/\nnew2\t2\tnew2\t/data/\n3\t\t/data/");
        // Columns past the last one and the check-box column contribute nothing.
        QCOMPARE(grid.helper.CopyToClipboard(0, 9, false), grid.helper.CopyToClipboard(1, 4, false));
        // Both bounds are inclusive: columns 1 and 2 give New Filename and Filename. Rows are
        // joined by "\n" with no newline after the last.
        QCOMPARE(grid.helper.CopyToClipboard(1, 2, false), "1\nnew2\t2\n3");

        grid.SelectRows({3, 2});
        // Rows are copied in list order, not in the order they were selected.
        QCOMPARE(grid.helper.CopySelectedRows(), "new2\t2\tnew2\t/data/\n3\t\t/data/");
        grid.selection.setCurrentIndex(grid.model.index(0, 2), QItemSelectionModel::NoUpdate);
        // The current cell is in column 2 (Filename), and NoUpdate leaves the selection as it was.
        // CopyCurrentColumn copies that column for every row, the unselected row 1 included.
        QCOMPARE(grid.helper.CopyCurrentColumn(), "1\n2\n3");
        // An empty list copies to an empty string.
        QCOMPARE(TGrid(0).helper.CopyToClipboard(0, 4, false), "");
    }

    void searchesForwardWithoutWrapping() {
        TGrid grid(0);
        for (const char* name : {"alpha", "Beta", "gamma", "beta2"})
            grid.Add(name);
        grid.helper.UpdateRowCount();
        // Only row 2 has a new name, so a later match there can come only from column 2.
        grid.Item(2).NewName = "BETA.new";

        // The match ignores letter case. The second and third arguments are the row the search
        // starts after and the one column searched, with -1 meaning the start of the list and all
        // columns. The found cell becomes current and its row selected.
        QVERIFY(grid.helper.FindText("bEtA", -1, -1));
        QCOMPARE(grid.selection.currentIndex(), grid.model.index(1, 1));
        QCOMPARE(grid.SelectedRows(), QList{2});
        // In a row the columns are searched left to right; New Filename is column 2.
        QVERIFY(grid.helper.FindText("beta", 1, -1));
        QCOMPARE(grid.selection.currentIndex(), grid.model.index(2, 2));
        // Searching only column 1 from row 3 skips "BETA.new" in row 2 and finds "beta2".
        QVERIFY(grid.helper.FindText("beta", 2, 1));
        QCOMPARE(grid.selection.currentIndex(), grid.model.index(3, 1));

        // No further match: false, and the current cell stays.
        QVERIFY(!grid.helper.FindText("beta", 3, -1));
        // "alpha" is only in row 0, which a search starting after row 0 never reaches again.
        QVERIFY(!grid.helper.FindText("alpha", 0, -1));
        QCOMPARE(grid.selection.currentIndex(), grid.model.index(3, 1));
        // Empty values never match, not even an empty text.
        QVERIFY(!grid.helper.FindText("", -1, 4));
        // Column 9 does not exist, so nothing is found.
        QVERIFY(!grid.helper.FindText("x", -1, 9));
    }

    void wholeListDeletionsOnAnEmptyListDoNothing() {
        TGrid grid(0);
        QSignalSpy updated(&grid.helper, &TItemsListHelper::updated);
        grid.helper.DeleteCheckedItems();
        grid.helper.DeleteUncheckedItems();
        grid.helper.DeleteUnchangedItems();
        grid.helper.DeleteErrorItems();
        // The four deletions by kind emit nothing when there is nothing to delete.
        QCOMPARE(updated.count(), 0);
        grid.helper.DeleteSelectedItems();
        grid.helper.ClearItems();
        // DeleteSelectedItems and ClearItems emit once each, even on an empty list.
        QCOMPARE(updated.count(), 2);
        QCOMPARE(grid.model.rowCount(), 0);
    }

    void deletesItemsByKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("left");
        QTest::newRow("checked") << 0 << "2,5";
        QTest::newRow("unchecked") << 1 << "1,3,4";
        QTest::newRow("unchanged") << 2 << "4";
        // Items no run has prepared (status 0) are not errors.
        QTest::newRow("errors") << 3 << "1,2,4,5";
        QTest::newRow("selected") << 4 << "1,2,4";
    }
    void deletesItemsByKind() {
        QFETCH(int, kind);
        QFETCH(QString, left);
        TGrid grid(5);
        for (int row = 0; row < 5; ++row) {
            TRenInfo& item = grid.Item(row);
            // With the new folder and name equal to the old ones, every item starts out unchanged.
            item.NewFolder = item.Folder;
            item.NewName = item.Name;
        }
        grid.Item(1).Checked = false;
        grid.Item(4).Checked = false;
        grid.Item(0).Status = kStatusOk;
        grid.Item(2).Status = kStatusAlreadyExists;
        grid.Item(3).Status = kStatusFilePair;
        // Items at rows 0 to 4, files 1 to 5: 1 checked, ok; 2 unchecked; 3 checked, already
        // exists; 4 checked, file pair, renamed; 5 unchecked. Only 4 is changed.
        grid.Item(3).NewName = "renamed";
        // The 1-based rows 3 and 5 select files 3 and 5, so "selected" leaves 1,2,4.
        grid.SelectRows({3, 5});
        grid.helper.RunContext().FolderCounts["/data"] = {};
        QSignalSpy updated(&grid.helper, &TItemsListHelper::updated);

        switch (kind) {
        case 0:
            grid.helper.DeleteCheckedItems();
            break;
        case 1:
            grid.helper.DeleteUncheckedItems();
            break;
        case 2:
            grid.helper.DeleteUnchangedItems();
            break;
        case 3:
            grid.helper.DeleteErrorItems();
            break;
        default:
            grid.helper.DeleteSelectedItems();
        }
        QCOMPARE(grid.Order(), left);
        // The helper keeps the model's row count in step, unlike the direct items.Delete at 387.
        QCOMPARE(grid.model.rowCount(), grid.items.Count());
        QCOMPARE(updated.count(), 1);
        QVERIFY(grid.helper.RunContext().FolderCounts.empty());
    }

    void cellColors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("newFolder");
        QTest::addColumn<double>("newModified");
        QTest::addColumn<TCellColor>("color");

        // The item is /data/a.jpg, modified and created at 45000.5.
        const double same = 45000.5;
        // Status colours apply to any column and whatever the new values; "collision rule" has a
        // new name, folder and time and is still Notice.
        QTest::newRow("pair") << kStatusFilePair << int{kColumnFilename} << "a.jpg"
                              << "/data/" << same << TCellColor::Notice;
        QTest::newRow("override") << kStatusNameOverride << int{kColumnNewFilename} << "a.jpg"
                                  << "/data/" << same << TCellColor::Notice;
        QTest::newRow("collision rule") << kStatusCollisionRuleApplied << int{kColumnPath} << "b"
                                        << "/x" << 1.0 << TCellColor::Notice;
        QTest::newRow("extension changed") << kStatusExtensionChanged << int{kColumnNewFilename} << "a.jpg"
                                           << "/data/" << same << TCellColor::Warning;
        QTest::newRow("ignored duplicate") << kStatusIgnoredDuplicate << int{kColumnError} << ""
                                           << "" << 0.0 << TCellColor::Warning;
        QTest::newRow("no GPS information") << kStatusNoGpsInformation << int{kColumnSize} << ""
                                            << "" << 0.0 << TCellColor::Warning;
        QTest::newRow("ExifTool error") << kStatusExifToolError << int{kColumnNewModifiedDate} << ""
                                        << "" << same << TCellColor::Warning;
        QTest::newRow("exists") << kStatusAlreadyExists << int{kColumnNewFilename} << "a.jpg"
                                << "/data/" << same << TCellColor::Error;
        QTest::newRow("unknown error") << kStatusUnknownError << int{kColumnFilename} << ""
                                       << "" << 0.0 << TCellColor::Error;
        QTest::newRow("name kept") << kStatusOk << int{kColumnNewFilename} << "a.jpg"
                                   << "/data/" << 0.0 << TCellColor::Unchanged;
        // The folder compares equal with or without a trailing slash.
        QTest::newRow("name kept, folder without slash") << 0 << int{kColumnNewFilename} << "a.jpg"
                                                         << "/data" << 0.0 << TCellColor::Unchanged;
        QTest::newRow("new name") << kStatusOk << int{kColumnNewFilename} << "b.jpg"
                                  << "/data/" << 0.0 << TCellColor::Default;
        // "A.jpg" against "a.jpg" counts as a new name, so names are compared with letter case.
        QTest::newRow("name letter case") << kStatusOk << int{kColumnNewFilename} << "A.jpg"
                                          << "/data/" << 0.0 << TCellColor::Default;
        // New Path looks only at the folder; the new name b.jpg does not change its colour.
        QTest::newRow("folder kept") << 0 << int{kColumnNewPath} << "b.jpg"
                                     << "/data/" << 0.0 << TCellColor::Unchanged;
        QTest::newRow("folder kept without slash") << kStatusOk << int{kColumnNewPath} << "b.jpg"
                                                   << "/data" << 0.0 << TCellColor::Unchanged;
        QTest::newRow("new folder") << kStatusOk << int{kColumnNewPath} << "a.jpg"
                                    << "/other/" << 0.0 << TCellColor::Default;
        QTest::newRow("time kept") << kStatusOk << int{kColumnNewModifiedDate} << "b"
                                   << "/x" << same << TCellColor::Unchanged;
        // 1.0 / 86400000 of a day is one millisecond, and a new date that far off is already shown
        // as changed.
        QTest::newRow("time off by a millisecond") << kStatusOk << int{kColumnNewModifiedDate} << ""
                                                   << "" << same + 1.0 / 86400000 << TCellColor::Default;
        QTest::newRow("created kept") << kStatusOk << int{kColumnNewCreatedDate} << ""
                                      << "" << same << TCellColor::Unchanged;
        // Only the four "new" columns show the unchanged colour.
        QTest::newRow("old column") << kStatusOk << int{kColumnFilename} << "a.jpg"
                                    << "/data/" << same << TCellColor::Default;
        QTest::newRow("old date") << 100 << int{kColumnModifiedDate} << "a.jpg"
                                  << "/data/" << same << TCellColor::Default;
    }
    void cellColors() {
        QFETCH(int, status);
        QFETCH(int, type);
        QFETCH(QString, newName);
        QFETCH(QString, newFolder);
        QFETCH(double, newModified);
        QFETCH(TCellColor, color);

        // A lone item is coloured with the free GetCellColor; no list or model is involved.
        TRenInfo item("/data/a.jpg", true);
        item.Status = status;
        item.Modified = item.Created = 45000.5;
        item.NewName = newName.toStdString();
        item.NewFolder = newFolder.toStdString();
        // Both new dates share one value, so the New Modified and New Created rows use the same
        // newModified column.
        item.NewModified = item.NewCreated = newModified;
        QCOMPARE(GetCellColor(item, static_cast<std::uint8_t>(type)), color);
    }

    void modelShowsItemsAndColumns() {
        TGrid grid(2, {kColumnFilename, kColumnSize});
        // SetAlignment(1) on Size shows as right and vertically centred, and only after
        // UpdateColumns passes it to the model.
        grid.columns.GetItem(1).SetAlignment(1);
        grid.helper.UpdateColumns();
        grid.Item(1).Status = kStatusAlreadyExists;
        grid.Item(1).Checked = false;
        TItemsTableModel& model = grid.model;

        QCOMPARE(model.columnCount(), 3);
        // The check-box column has an empty header, and column 1 takes the first column's caption.
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), "");
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(),
                 QString::fromStdString(grid.columns.GetItem(0).Caption()));
        QCOMPARE(model.data(model.index(0, 1)).toString(), "1");
        QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int{Qt::Checked});
        QCOMPARE(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), int{Qt::Unchecked});
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
        QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        // An error status colours every cell of the row, the Size cell included.
        QCOMPARE(model.data(model.index(1, 2), TItemsTableModel::CellColorRole).toInt(), int(TCellColor::Error));
        QCOMPARE(model.data(model.index(0, 1), TItemsTableModel::ColumnTypeRole).toInt(), int{kColumnFilename});

        // Icons are picked by the lower-case extension; folders by a marker no extension can spell.
        grid.items.Add(std::make_unique<TRenInfo>("/data/Photo.JPG", true));
        grid.items.Add(std::make_unique<TRenInfo>("/data/album", false));
        grid.items.Add(std::make_unique<TRenInfo>("/data/README", true));
        grid.helper.UpdateRowCount();
        QCOMPARE(model.rowCount(), 5);
        // ".JPG" becomes ".jpg", with its dot.
        QCOMPARE(model.data(model.index(2, 1), TItemsTableModel::IconKeyRole).toString(), ".jpg");
        QCOMPARE(model.data(model.index(3, 1), TItemsTableModel::IconKeyRole).toString(),
                 TItemsTableModel::kFolderIconKey);
        // A name without an extension gives an empty icon key.
        QCOMPARE(model.data(model.index(4, 1), TItemsTableModel::IconKeyRole).toString(), "");

        // Rows the list no longer has show nothing until the next refresh.
        grid.items.Delete(grid.Item(4));
        // The model still reports 5 rows, but the row the list no longer has returns an invalid
        // value.
        QVERIFY(!model.data(model.index(4, 1)).isValid());
        // ItemAt(-1) finds no item, ColumnAt(0) is the check box, which has no column object, and
        // ColumnAt(3) lies past the two data columns.
        QVERIFY(!model.ItemAt(-1) && !model.ColumnAt(0) && !model.ColumnAt(3));
    }

    void checkBoxToggleNotifiesOnce() {
        TGrid grid(2);
        QSignalSpy checkChanged(&grid.helper, &TItemsListHelper::checkChanged);
        QSignalSpy updated(&grid.helper, &TItemsListHelper::updated);
        // setData returns true when the state changes, and a change emits both checkChanged and
        // updated once.
        QVERIFY(grid.model.setData(grid.model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!grid.Item(1).Checked);
        QCOMPARE(checkChanged.count(), 1);
        QCOMPARE(updated.count(), 1);
        // The same state again changes nothing and tells no one.
        grid.model.setData(grid.model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        QCOMPARE(checkChanged.count(), 1);
        // A check state can be set only in column 0.
        QVERIFY(!grid.model.setData(grid.model.index(1, 1), Qt::Unchecked, Qt::CheckStateRole));

        // The list commands and the space key never report a toggle.
        grid.selection.setCurrentIndex(grid.model.index(0, 1), QItemSelectionModel::NoUpdate);
        // Toggling uses the current row 0, which unchecks item 0.
        grid.helper.ToggleCurrentCheck();
        QVERIFY(!grid.Item(0).Checked);
        // The results show the second argument limits the change to the selected rows: false sets
        // every item, true only the selected row 2.
        grid.helper.SetChecked(true, false);
        QVERIFY(grid.Item(0).Checked && grid.Item(1).Checked);
        grid.SelectRows({2});
        grid.helper.SetChecked(false, true);
        QVERIFY(grid.Item(0).Checked && !grid.Item(1).Checked);
        grid.Item(0).Status = kStatusAlreadyExists;
        // Items with an error status, here already exists, take the given state.
        grid.helper.SetCheckedOfErrorItems(false);
        QVERIFY(!grid.Item(0).Checked);
        QCOMPARE(checkChanged.count(), 1);
    }

    void overridesNewNamesOfSelectedItems() {
        TGrid grid(3);
        // EditDetails creates the details that HasDetails reports; item 1 never gets any.
        grid.Item(0).EditDetails().NameOverride = "kept";
        grid.SelectRows({1, 3});
        QSignalSpy updated(&grid.helper, &TItemsListHelper::updated);

        try {
            // A "<" without its closing ">" raises std::runtime_error carrying the language text
            // err_116, before any item changes.
            grid.helper.OverrideNewNames("new <Name");
            QFAIL("an unbalanced pattern must raise");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString(error.what()), QString::fromStdString(LangText("lang.err_116")));
            QCOMPARE(QString(error.what()), "Invalid tag");
        }
        QCOMPARE(grid.Item(0).Details().NameOverride, "kept");
        QCOMPARE(updated.count(), 0);

        // Spaces, tabs and newlines are trimmed from both ends, and only the selected items 0 and
        // 2 get the override.
        grid.helper.OverrideNewNames(" \tnew name\n ");
        QCOMPARE(grid.Item(0).Details().NameOverride, "new name");
        QCOMPARE(grid.Item(2).Details().NameOverride, "new name");
        QVERIFY(!grid.Item(1).HasDetails());
        QCOMPARE(updated.count(), 1);
    }

    void searchColumnEntriesFollowTheColumns() {
        TGrid grid(1);
        QSignalSpy columnsChanged(&grid.helper, &TItemsListHelper::columnsChanged);
        const QStringList entries = grid.helper.SearchColumnEntries();
        // "All columns" and the four data columns; the check-box column has no entry.
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries.front(), "All columns");
        QCOMPARE(entries[3], QString::fromStdString(grid.columns.GetItem(2).Caption()));
        // -1 stands for all columns.
        QCOMPARE(grid.helper.SearchColumn(), -1);

        // The chosen entry is found again by its text after a column before it went.
        grid.helper.SetSearchColumnIndex(3);
        // Entry index and model column coincide, since entry 0 and model column 0 are both
        // non-data slots.
        QCOMPARE(grid.helper.SearchColumn(), 3);
        // Extracting index 1 removes New Filename, so Path moves from entry 3 to entry 2.
        grid.columns.Extract(1);
        grid.helper.UpdateColumns();
        QCOMPARE(grid.model.columnCount(), 4);
        QCOMPARE(grid.helper.SearchColumnIndex(), 2);
        QCOMPARE(grid.helper.SearchColumnEntries()[2], entries[3]);
        // Once it is gone, "All columns" is chosen.
        grid.columns.Extract(1);
        grid.helper.UpdateColumns();
        QCOMPARE(grid.helper.SearchColumnIndex(), 0);
        // Each UpdateColumns emits columnsChanged once.
        QCOMPARE(columnsChanged.count(), 2);
    }

    void columnWidthRules_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("stored");
        // The check-box column is always 22 px, whatever the width asked and the dpi. Filename's
        // stored 150 stays untouched.
        QTest::newRow("check box wider") << 0 << 40 << 96 << 22 << 150;
        QTest::newRow("check box at 192 dpi") << 0 << 10 << 192 << 22 << 150;
        // Widths are stored at 96 dpi and shown scaled by dpi / 96. A data column shrinks to no
        // less than 50 stored, which is 100 px at 192 dpi.
        QTest::newRow("data column to 10") << 1 << 10 << 96 << 50 << 50;
        QTest::newRow("data column to 10 at 192 dpi") << 1 << 10 << 192 << 100 << 50;
        // 300 px at 144 dpi is stored as 300 * 96 / 144 = 200.
        QTest::newRow("data column to 300 at 144 dpi") << 1 << 300 << 144 << 300 << 200;
        // The stored width stops at 1000, while the shown width stays as dragged.
        QTest::newRow("data column past the maximum") << 1 << 1500 << 96 << 1500 << 1000;
    }
    void columnWidthRules() {
        QFETCH(int, column);
        QFETCH(int, width);
        QFETCH(int, dpi);
        QFETCH(int, shown);
        QFETCH(int, stored);
        TGrid grid(1);
        QCOMPARE(grid.helper.ColumnResized(column, width, dpi), shown);
        // Model column 1 is the first data column, GetItem(0).
        QCOMPARE(grid.columns.GetItem(0).Width(), stored);
    }

    void fitsColumnsToEqualWidths() {
        TGrid grid(1);
        QSignalSpy columnsChanged(&grid.helper, &TItemsListHelper::columnsChanged);
        // 622 px less 22 for the check boxes leaves 600, shared out as 150 per data column.
        grid.helper.FitColumns(622, 96);
        for (const auto& column : grid.columns)
            QCOMPARE(column->Width(), 150);
        grid.helper.FitColumns(622, 192);
        // At 192 dpi the same 150 px per column is stored as 150 * 96 / 192 = 75.
        QCOMPARE(grid.columns.GetItem(3).Width(), 75);
        // ColumnWidth takes the model column, hence the + 1, and scales the stored 75 back to 150
        // px at 192 dpi.
        QCOMPARE(grid.helper.ColumnWidth(3 + 1, 192), 150);
        QCOMPARE(columnsChanged.count(), 2);
    }
};

QORV_GUI_TEST_MAIN(ItemsListHelperTest)
#include "ItemsListHelperTest.moc"
