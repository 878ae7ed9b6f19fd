// The main window's list commands over the item grid: reordering, deleting, marking, copying, searching and
// sorting the current item list, and the rules for the grid's rows and column widths. It works on the table
// model and the view's selection only, so every command runs (and is tested) without widgets; the grid
// view turns its events into these calls and the window connects the signals.
#pragma once

#include "gui/core/ItemsTableModel.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QItemSelectionModel;

namespace qorv {

class TBatchList;
class TColumn;
class TListGuard;
class TColumnList;
class TRenInfo;
class TRunContext;

class TItemsListHelper final : public QObject {
    Q_OBJECT

public:
    // Sizes at 96 dpi unless said otherwise.
    static constexpr int kRowHeight = 21;
    static constexpr int kLargeRowHeight = 100;
    static constexpr int kHeaderHeight = 22;
    static constexpr int kCheckColumnWidth = 22; // never scaled
    static constexpr int kMinDataColumnWidth = 50;
    static constexpr int kThumbnailWidth = 150;
    static constexpr int kThumbnailHeight = 100;

    // Both borrowed and kept for the helper's life: the model of the grid and the grid's selection of it.
    TItemsListHelper(TItemsTableModel& model, QItemSelectionModel& selection, QObject* parent = nullptr);
    ~TItemsListHelper() override;

    // Sorting and tag evaluation use this context (borrowed; it must outlive the helper's use of it). Until it
    // is set the helper uses one of its own.
    void SetRunContext(TRunContext& context) { context_ = &context; }
    TRunContext& RunContext() const { return *context_; }

    TItemsTableModel& Model() const { return model_; }

    // The guard every change of the list asks first (borrowed, for the helper's life; the model's check boxes
    // ask it too). Without one every change is made at once.
    void SetGuard(TListGuard* guard);

    // Set-up: both borrowed, null shows nothing. SetColumns rebuilds the columns, SetItems refreshes the rows.
    void SetColumns(TColumnList* columns);
    void SetItems(TBatchList* items);
    TColumnList* Columns() const { return model_.Columns(); }
    TBatchList* Items() const { return model_.Items(); }

    // Takes over the list's item count and repaints; then `updated`.
    void UpdateRowCount();
    // Rebuilds the columns and the search-column entries; then `columnsChanged`.
    void UpdateColumns();
    // "All columns" and then the caption of every column: entry i searches grid column i (0: all of them).
    const QStringList& SearchColumnEntries() const { return searchEntries_; }
    // The chosen entry; after UpdateColumns the entry with the text chosen before, else the first.
    int SearchColumnIndex() const { return searchIndex_; }
    void SetSearchColumnIndex(int index);
    // The column for FindText: -1 for all columns.
    int SearchColumn() const { return searchIndex_ <= 0 ? -1 : searchIndex_; }

    // Thumbnail mode; `largeRowsChanged` tells the view to change its row height.
    void SetLargeRows(bool value);
    bool LargeRows() const { return largeRows_; }
    int RowHeight() const { return largeRows_ ? kLargeRowHeight : kRowHeight; }

    TRenInfo* CurrentItem() const;
    int CurrentRow() const;
    // Rows whose cell in column 1 is selected, top to bottom (the check-box column alone selects nothing).
    std::vector<int> SelectedRows() const;
    // -1 when nothing is selected.
    int FirstSelectedRow() const;
    int LastSelectedRow() const;

    // Sorts by the column: descending when it is the column of the last sort and that one was ascending,
    // else ascending. False, changing nothing, for a column that cannot be sorted.
    bool SortByColumn(const TColumn& column);
    // A click on a column header: sorts by its column (not for the check-box column), then refreshes.
    void HeaderClicked(int column);

    void SelectAll();
    // The selected rows (all that can) become one block n rows further up or down; the current row and the
    // selection follow the block. Rows that would leave the list stay where they are.
    void MoveSelectionUp(int n);
    void MoveSelectionDown(int n);
    void MoveSelectionToTop();
    void MoveSelectionToBottom();
    // Selected rows dragged onto a row: moved up when the selection starts below it, else down so that it ends
    // there. A drop outside the rows (-1) changes nothing.
    void DropOnRow(int row);

    void DeleteSelectedItems();
    // The four whole-list deletions do nothing at all on an empty list.
    void DeleteCheckedItems();
    void DeleteUncheckedItems();
    void DeleteUnchangedItems();
    // Items whose status is an error; items that no run has prepared yet (status 0) are not errors.
    void DeleteErrorItems();
    // Frees every item and the caches that hold file facts or file texts read for them.
    void ClearItems();

    void SetChecked(bool value, bool selectedOnly);
    void SetCheckedOfErrorItems(bool value);
    // Inverts the current row's check mark and repaints the row: no `checkChanged`, no refresh.
    void ToggleCurrentCheck();

    // The pattern's value (index 0 for every item) becomes the name override of each selected item. Raises
    // std::runtime_error with the text of status 116 when the pattern cannot be prepared, changing nothing.
    void OverrideNewNames(const std::string& pattern);

    // The text to copy: one line per row (all or the selected ones), the values of columns fromColumn to
    // toColumn separated by tabs. An empty value at the start of a line adds no tab.
    QString CopyToClipboard(int fromColumn, int toColumn, bool selectedOnly) const;
    QString CopySelectedRows() const;
    QString CopyCurrentColumn() const;

    // Searches the rows after startRow (-1: from the first row) in column `column` (-1: every data column, left to
    // right) for a non-empty value containing `text`, letter case ignored. The first match becomes the current
    // cell and its row the selection; without a match (no wrap-around) nothing changes and the result is false.
    bool FindText(const QString& text, int startRow, int column);

    // Pixel sizes for a resolution.
    static int Scale(int value, int dpi);
    static int Unscale(int value, int dpi);
    // The width a column is shown at.
    int ColumnWidth(int column, int dpi) const;
    // A column resized to `width` pixels: the width it must take (the check-box column snaps back, a data
    // column is at least 50 scaled pixels). A data column stores the width in 96-dpi units.
    int ColumnResized(int column, int width, int dpi);
    // Every column gets an equal share of the width beside the check-box column; then UpdateColumns.
    void FitColumns(int clientWidth, int dpi);

signals:
    // The user toggled a check box in the grid.
    void checkChanged();
    // After every refresh of the rows.
    void updated();
    // After the columns were rebuilt: widths and search-column entries are to be shown again.
    void columnsChanged();
    void largeRowsChanged(bool large);

private:
    // True when the list may change now; else `again` waits for the run or is dropped (TListGuard::Admit).
    bool Admitted(std::function<void()> again);
    void OnCheckToggled(int row);
    // Deletes the items the predicate picks, last to first, then refreshes.
    template <typename Pick> void DeleteItems(Pick pick);
    template <typename Pick> void DeleteWholeListItems(Pick pick);
    // Current row and a block of selected rows, both kept inside the rows.
    void SelectRowBlock(int current, int first, int last);
    int SelectionColumn() const;
    int LastColumn() const { return model_.columnCount() - 1; }

    TItemsTableModel& model_;
    QItemSelectionModel& selection_;
    std::unique_ptr<TRunContext> ownContext_;
    TRunContext* context_;
    QStringList searchEntries_;
    int searchIndex_ = 0;
    bool largeRows_ = false;
    TListGuard* guard_ = nullptr;
};

} // namespace qorv
