// The main window's item grid: one table view over the current item list, painted cell by cell from the
// items (no widget and no text kept per row, so a list of 100 000 items scrolls without reading a file),
// with the keys, header clicks, column sizing, context menus and row dragging of the list. The list commands
// themselves are the helper's; the window reaches them through Helper().
#pragma once

#include "gui/core/ItemsListHelper.h"
#include "gui/core/ItemsTableModel.h"

#include <QPoint>
#include <QTableView>

#include <functional>
#include <memory>

namespace qorv {

class TBatchList;
class TColumnList;

class TItemGridView final : public QTableView {
    Q_OBJECT

public:
    explicit TItemGridView(QWidget* parent = nullptr);
    ~TItemGridView() override;

    TItemsListHelper& Helper() const { return *helper_; }
    TItemsTableModel& ItemsModel() const { return *model_; }

    // The resolution sizes are scaled to.
    int Dpi() const;
    // Alternating row backgrounds.
    void SetStripes(bool on) { setAlternatingRowColors(on); }

    // Opens the current item's file with the program the desktop associates with it.
    void OpenCurrentItem();
    // Replaces how OpenCurrentItem hands a path to the desktop (tests record it instead).
    void SetFileOpener(std::function<void(const QString& path)> opener) { opener_ = std::move(opener); }

    // The helper's texts put on the clipboard.
    void CopySelectedRows();
    void CopyCurrentColumn();
    void CopyTable();

    // Equal widths over the visible width.
    void FitColumns();
    // The columns whose values a batch fills (Error, Filename, New Filename, New Path and the new dates) fitted
    // to their contents.
    void AutoSizeColumnsOfTypes();

signals:
    void checkChanged();
    // After every refresh of the rows.
    void itemsChanged();
    // Right click on the header, and on a data cell.
    void columnMenuRequested(QPoint globalPosition);
    void itemMenuRequested(QPoint globalPosition);
    void currentItemChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ApplyColumnWidths();
    void ApplyRowHeight();
    void OnSectionResized(int column, int oldWidth, int newWidth);
    void OnHeaderMenu(const QPoint& position);

    TItemsTableModel* model_; // a child of the view
    std::unique_ptr<TItemsListHelper> helper_;
    std::function<void(const QString&)> opener_;
    // Set while the view itself sizes columns, so that only the user's resizing runs the width rules.
    bool applyingWidths_ = false;
};

} // namespace qorv
