// The item grid widget: sizes, column resizing, header clicks, keys, context menus, clipboard and the
// painting rules of its cells.
#include "gui/main/ItemGridView.h"
#include "core/BatchList.h"
#include "core/Columns.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "gui/core/ThemeColors.h"
#include "support/GuiTestEnvironment.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace qorv;

namespace {

// A shown grid over files named "1" to "n" in /data, with the default columns (Filename, New Filename, Path,
// Error).
class TShownGrid {
public:
    // The members are declared as columns, items, view, so the view is destroyed before the column
    // list and batch list whose addresses its helper is given.
    explicit TShownGrid(int count) : columns(TColumnList::CreateDefault()) {
        // Counting from 1 to count means a count of 0 leaves the list empty; headerClicksSort
        // relies on that to add its own names.
        for (int i = 1; i <= count; ++i)
            items.Add(std::make_unique<TRenInfo>("/data/" + std::to_string(i), true));
        view.Helper().SetColumns(&columns);
        view.Helper().SetItems(&items);
        // A fixed size gives the viewport a known width, which the column-fitting check divides
        // among the columns.
        view.resize(900, 400);
        view.show();
    }

    // Reads the names from the batch list itself, not from the view, joined with commas; after
    // deleting the third of four files it gives "1,2,4".
    QString Order() const {
        QStringList names;
        for (const auto& item : items.Items())
            names << QString::fromStdString(item->Name);
        return names.join(',');
    }
    // Uses column 1 rather than the check box column 0; ClearAndSelect with Rows leaves this whole
    // row as the only selection, which also drops an earlier select-all.
    void MakeCurrent(int row) {
        view.selectionModel()->setCurrentIndex(view.model()->index(row, 1),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The centre is in viewport coordinates, which is what the mouse and context menu helpers
    // expect.
    QPoint CellCentre(int row, int column) const { return view.visualRect(view.model()->index(row, column)).center(); }

    TColumnList columns;
    TBatchList items;
    TItemGridView view;
};

// The left edge of the first pixel in the cell painted in about the given colour; none when there is none.
std::optional<int> FirstPixelOfColour(const QImage& image, const QRect& cell, QColor colour) {
    // Scans whole columns from left to right, so the result is the leftmost x holding a matching
    // pixel, measured from the cell's left edge; a hit at cell.left() + 21 gives 21. The tolerance
    // of 40 per channel lets anti-aliased text edges count.
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
                std::abs(pixel.blue() - colour.blue()) < 40)
                return x - cell.left();
        }
    // An empty result is what shows that a selected row paints no text in the status colour.
    return std::nullopt;
}

void SendContextMenu(QWidget* target, QPoint position) {
    // The event is marked as coming from the mouse and carries both the local point and its global
    // mapping; sendEvent delivers it at once, so the spies can be checked straight after the call.
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, target->mapToGlobal(position));
    QApplication::sendEvent(target, &event);
}

} // namespace

class ItemGridViewTest final : public QObject {
    Q_OBJECT

private slots:
    void rowAndColumnSizes() {
        TShownGrid grid(3);
        // Rows are 21 pixels and the header is 22, one pixel taller; contextMenus relies on that
        // difference.
        QCOMPARE(grid.view.rowHeight(0), 21);
        QCOMPARE(grid.view.horizontalHeader()->height(), 22);
        QCOMPARE(grid.view.columnWidth(0), 22);
        QCOMPARE(grid.view.columnWidth(1), 150);
        // Five view columns: the 22-pixel check box column followed by the four default columns.
        QCOMPARE(grid.view.model()->columnCount(), 5);

        // Thumbnails widen the Filename column for the name beside them, without storing the width.
        grid.view.Helper().SetLargeRows(true);
        QCOMPARE(grid.view.rowHeight(2), 100);
        QCOMPARE(grid.view.horizontalHeader()->height(), 22);
        // With thumbnails Filename grows from 150 to 273 pixels, yet the stored width of column
        // item 0 stays 150. View column n maps to column item n - 1.
        QCOMPARE(grid.view.columnWidth(1), 273);
        QCOMPARE(grid.columns.GetItem(0).Width(), 150);
        grid.view.Helper().SetLargeRows(false);
        QCOMPARE(grid.view.rowHeight(2), 21);
        QCOMPARE(grid.view.columnWidth(1), 150);
    }

    void resizingColumnsKeepsTheirLimits() {
        TShownGrid grid(1);
        QHeaderView* header = grid.view.horizontalHeader();
        header->resizeSection(0, 40);
        // The check box column stays at 22 pixels whatever width is requested.
        QCOMPARE(grid.view.columnWidth(0), 22);
        header->resizeSection(2, 10);
        // Data columns have a minimum of 50 pixels, and the clamped width is also written back to
        // the column item (view column 2 is item 1).
        QCOMPARE(grid.view.columnWidth(2), 50);
        QCOMPARE(grid.columns.GetItem(1).Width(), 50);
        header->resizeSection(2, 240);
        QCOMPARE(grid.columns.GetItem(1).Width(), 240);

        // Fitting shares the width beside the check box; the widths come back from the columns.
        grid.view.FitColumns();
        // The four data columns share what is left once the check box takes its 22 pixels; with an
        // 880-pixel viewport that is (880 - 22) / 4 = 214. Integer division explains the one-pixel
        // tolerance.
        const int share = (grid.view.viewport()->width() - 22) / 4;
        QVERIFY(std::abs(grid.view.columnWidth(3) - share) <= 1);
        QCOMPARE(grid.columns.GetItem(2).Width(), grid.view.columnWidth(3));
    }

    void headerClicksSort() {
        // Items are added straight to the list after construction, so UpdateRowCount is needed
        // before the model shows the three rows.
        TShownGrid grid(0);
        for (const char* name : {"b", "c", "a"})
            grid.items.Add(std::make_unique<TRenInfo>(std::string("/data/") + name, true));
        grid.view.Helper().UpdateRowCount();
        QSignalSpy itemsChanged(&grid.view, &TItemGridView::itemsChanged);
        QHeaderView* header = grid.view.horizontalHeader();
        // Twenty pixels into the Filename section and halfway down the header, well away from the
        // section edges.
        const QPoint filename(header->sectionViewportPosition(1) + 20, header->height() / 2);

        // The first click sorts ascending, the second descending and the third ascending again;
        // each one emits itemsChanged once, which gives the count of 3.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, filename);
        QCOMPARE(grid.Order(), "a,b,c");
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, filename);
        QCOMPARE(grid.Order(), "c,b,a");
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, filename);
        QCOMPARE(grid.Order(), "a,b,c");
        QCOMPARE(itemsChanged.count(), 3);
    }

    void keys() {
        TShownGrid grid(4);
        QStringList opened;
        // The lambda only records each path it receives.
        grid.view.SetFileOpener([&opened](const QString& path) { opened << path; });
        QSignalSpy checkChanged(&grid.view, &TItemGridView::checkChanged);
        grid.view.setFocus();

        grid.MakeCurrent(1);
        // Space unchecks row 1, which started checked, and the next press checks it again. Unlike
        // a mouse click on the check box, neither press emits checkChanged.
        QTest::keyClick(&grid.view, Qt::Key_Space);
        QVERIFY(!grid.items.GetItem(1).Checked);
        QTest::keyClick(&grid.view, Qt::Key_Space);
        QVERIFY(grid.items.GetItem(1).Checked);
        QCOMPARE(checkChanged.count(), 0);

        // Plain Return and keypad Enter both open the current item's full path, /data/2.
        QTest::keyClick(&grid.view, Qt::Key_Return);
        QTest::keyClick(&grid.view, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(opened, QStringList({"/data/2", "/data/2"}));
        // Other combinations keep the table's own meaning.
        QTest::keyClick(&grid.view, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(opened.size(), 2);

        QTest::keyClick(&grid.view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid.view.Helper().SelectedRows().size(), std::size_t{4});
        grid.MakeCurrent(2);
        // Row 2 holds the file "3", so removing it leaves three rows.
        QTest::keyClick(&grid.view, Qt::Key_Delete);
        QCOMPARE(grid.Order(), "1,2,4");
        QCOMPARE(grid.view.model()->rowCount(), 3);
    }

    void clickingTheCheckBoxReportsTheToggle() {
        TShownGrid grid(2);
        QSignalSpy checkChanged(&grid.view, &TItemGridView::checkChanged);
        // The click on row 1's check box cell unchecks the item, which was created checked, and
        // emits checkChanged once.
        QTest::mouseClick(grid.view.viewport(), Qt::LeftButton, {}, grid.CellCentre(1, 0));
        QVERIFY(!grid.items.GetItem(1).Checked);
        QCOMPARE(checkChanged.count(), 1);
        // A click on a data cell selects; it does not toggle.
        QTest::mouseClick(grid.view.viewport(), Qt::LeftButton, {}, grid.CellCentre(0, 1));
        QVERIFY(grid.items.GetItem(0).Checked);
        QCOMPARE(checkChanged.count(), 1);
    }

    void contextMenus() {
        TShownGrid grid(2);
        QSignalSpy columnMenu(&grid.view, &TItemGridView::columnMenuRequested);
        QSignalSpy itemMenu(&grid.view, &TItemGridView::itemMenuRequested);
        QWidget* header = grid.view.horizontalHeader()->viewport();

        SendContextMenu(header, {60, 5});
        QCOMPARE(columnMenu.count(), 1);
        // The signal's first argument is the global position of the request.
        QCOMPARE(columnMenu.front().front().toPoint(), header->mapToGlobal(QPoint(60, 5)));
        // The lowest pixel of the header lies below a row's height.
        SendContextMenu(header, {60, 21});
        QCOMPARE(columnMenu.count(), 1);

        SendContextMenu(grid.view.viewport(), grid.CellCentre(1, 2));
        QCOMPARE(itemMenu.count(), 1);
        SendContextMenu(grid.view.viewport(), grid.CellCentre(1, 0));
        // Neither the check box column nor the empty area below the two rows raises a menu.
        SendContextMenu(grid.view.viewport(), {60, 300});
        QCOMPARE(itemMenu.count(), 1);
        QCOMPARE(columnMenu.count(), 1);
    }

    void copiesToTheClipboard() {
        TShownGrid grid(3);
        grid.items.GetItem(2).NewName = "new3";
        // Only row 2 is selected; index column 0 is enough because the Rows flag extends the
        // selection to the whole row.
        grid.view.selectionModel()->select(grid.view.model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid.view.CopySelectedRows();
        // The empty Error values keep their place at the end of each line.
        QCOMPARE(QGuiApplication::clipboard()->text(), "3\tnew3\t/data/\t");
        grid.view.CopyTable();
        // CopyTable takes every row whatever the selection, joining lines with \n and adding no
        // final newline.
        QCOMPARE(QGuiApplication::clipboard()->text(), "1\t\t/data/\t\n2\t\t/data/\t\n3\tnew3\t/data/\t");
    }

    void paintsStatusColoursIconsAndThumbnails() {
        TShownGrid grid(3);
        for (int row = 0; row < 3; ++row)
            grid.items.GetItem(row).Status = kStatusAlreadyExists;
        grid.view.Helper().UpdateRowCount();
        // ORing in 0xFF000000 sets the alpha byte to full, so the theme's error colour is compared
        // as an opaque colour.
        const QColor error = QColor::fromRgb(0xFF000000u | ThemeColors().Error);
        const auto textStart = [&](int row) {
            // The viewport is grabbed again on each call, so the image reflects the current
            // selection and row mode.
            const QImage image = grid.view.viewport()->grab().toImage();
            return FirstPixelOfColour(image, grid.view.visualRect(grid.view.model()->index(row, 1)), error);
        };

        // The Filename cell keeps an icon slot of 18 pixels before the text.
        const auto withIcon = textStart(0);
        QVERIFY(withIcon);
        // An offset from 19 to 25 leaves room for the 18-pixel icon slot plus a small margin
        // before the first error-coloured pixel.
        QVERIFY2(*withIcon >= 19 && *withIcon < 26, qPrintable(QString::number(*withIcon)));
        // A selected row is drawn in the selection's colours, not the status colour.
        grid.MakeCurrent(1);
        QVERIFY(!textStart(1));

        // In thumbnail mode the text starts right of the thumbnail box, and no icon is drawn.
        grid.view.Helper().SetLargeRows(true);
        const auto besideThumbnail = textStart(0);
        QVERIFY(besideThumbnail);
        // The text starts only after the thumbnail box, between pixels 154 and 159 of the cell.
        QVERIFY2(*besideThumbnail >= 154 && *besideThumbnail < 160, qPrintable(QString::number(*besideThumbnail)));
    }

    void reportsCurrentItemChanges() {
        TShownGrid grid(3);
        QSignalSpy currentChanged(&grid.view, &TItemGridView::currentItemChanged);
        grid.MakeCurrent(2);
        // Making row 2 current emits once, and CurrentItem points at the list's third item.
        QCOMPARE(currentChanged.count(), 1);
        QCOMPARE(grid.view.Helper().CurrentItem(), &grid.items.GetItem(2));
        QHeaderView* header = grid.view.horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 20, header->height() / 2));
        // A header click sorts and reports the current item again, even though the names 1 to 3
        // are already in ascending order.
        QCOMPARE(currentChanged.count(), 2);
    }
};

QORV_GUI_TEST_MAIN(ItemGridViewTest)
#include "ItemGridViewTest.moc"
