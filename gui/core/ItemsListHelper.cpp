/*
 * Carries out the item grid's list commands using only the table model and the view's selection
 * model, so no widget is needed. Commands that reorder, sort, delete or mark items first ask the
 * guard through Admitted, passing a lambda that repeats the same call, and then refresh through
 * UpdateRowCount or a repaint. The selection is read as a sorted list of row numbers whose cell in
 * the selection column is selected, and moving, deleting, marking and copying all work on that
 * list. Sorting and name overrides evaluate with the run context, which is the helper's own until
 * SetRunContext replaces it. Column widths are stored in 96-dpi units and scaled to the given dpi
 * on the way in and out.
 */
#include "gui/core/ItemsListHelper.h"

#include "gui/core/WindowGeometry.h"

#include "base/TextEdits.h"
#include "core/BatchList.h"
#include "core/Columns.h"
#include "core/ItemSort.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/core/GuiText.h"
#include "gui/core/ListGuard.h"
#include "methods/BatchFileStore.h"
#include "tags/PreparedTags.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qorv {

namespace {

// Items no run has prepared carry no status; only a set code can be an error.
bool HasErrorStatus(const TRenInfo& item) {
    return item.Status != 0 && !IsNonErrorStatus(item.Status);
}

} // namespace

// The helper creates its own context here, so context_ is never null before SetRunContext is
// called. Check-box toggles from the model are forwarded through OnCheckToggled.
TItemsListHelper::TItemsListHelper(TItemsTableModel& model, QItemSelectionModel& selection, QObject* parent)
    : QObject(parent), model_(model), selection_(selection), ownContext_(std::make_unique<TRunContext>()),
      context_(ownContext_.get()) {
    connect(&model_, &TItemsTableModel::checkToggled, this, &TItemsListHelper::OnCheckToggled);
}

TItemsListHelper::~TItemsListHelper() = default;

// The model gets the same guard, so clicks on grid check boxes wait or are dropped just like the
// helper's own commands.
void TItemsListHelper::SetGuard(TListGuard* guard) {
    guard_ = guard;
    model_.SetGuard(guard);
}

// Without a guard every change goes ahead at once. With a guard, Admit decides, and on false the
// caller returns without changing anything, leaving `again` to the guard.
bool TItemsListHelper::Admitted(std::function<void()> again) {
    return !guard_ || guard_->Admit(std::move(again));
}

void TItemsListHelper::SetColumns(TColumnList* columns) {
    model_.SetColumns(columns);
    UpdateColumns();
}

void TItemsListHelper::SetItems(TBatchList* items) {
    model_.SetItems(items);
    UpdateRowCount();
}

void TItemsListHelper::UpdateRowCount() {
    model_.RefreshRows();
    emit updated();
}

void TItemsListHelper::UpdateColumns() {
    // The chosen entry is remembered by its text, because rebuilding the list can shift its index.
    // If entries were "All columns", "Name", "Size" with index 2 and Name is removed, Size is
    // found again at index 1. A caption that is gone gives -1 from indexOf, which max turns into
    // 0.
    const QString remembered = searchEntries_.value(searchIndex_);
    model_.RefreshColumns();
    searchEntries_ = {Tr("lang.txtallcolumns", "All columns")};
    if (const TColumnList* columns = Columns())
        for (const auto& column : *columns)
            searchEntries_ << Q(column->Caption());
    searchIndex_ = std::max<int>(0, static_cast<int>(searchEntries_.indexOf(remembered)));
    emit columnsChanged();
}

void TItemsListHelper::SetSearchColumnIndex(int index) {
    // Any out-of-range index falls back to 0, "All columns", so SearchColumn never names a column
    // past the entries.
    searchIndex_ = index >= 0 && index < searchEntries_.size() ? index : 0;
}

void TItemsListHelper::SetLargeRows(bool value) {
    largeRows_ = value;
    emit largeRowsChanged(value);
}

// ---- Rows and selection

int TItemsListHelper::CurrentRow() const {
    const QModelIndex current = selection_.currentIndex();
    // With no current index the result is -1, for which ItemAt returns null, so CurrentItem is
    // null too.
    return current.isValid() ? current.row() : -1;
}

TRenInfo* TItemsListHelper::CurrentItem() const {
    return model_.ItemAt(CurrentRow());
}

int TItemsListHelper::SelectionColumn() const {
    // Column 1 is the first data column. With no data columns, only the check-box column 0 is left
    // to test.
    return model_.columnCount() > 1 ? 1 : 0;
}

std::vector<int> TItemsListHelper::SelectedRows() const {
    const int column = SelectionColumn();
    const int rows = model_.rowCount();
    std::vector<int> result;
    for (const QItemSelectionRange& range : selection_.selection()) {
        // A range counts only if it spans the selection column, so a range lying only in the
        // check-box column adds no rows. Rows at or past the model's row count are skipped.
        if (range.left() > column || range.right() < column) continue;
        for (int row = range.top(); row <= range.bottom() && row < rows; ++row)
            result.push_back(row);
    }
    // Ranges may overlap after ctrl-clicks on selected rows.
    std::sort(result.begin(), result.end());
    // Example: ranges 2–4 and 3–5 give 2,3,4,3,4,5, which become 2,3,4,5.
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

int TItemsListHelper::FirstSelectedRow() const {
    const auto rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

int TItemsListHelper::LastSelectedRow() const {
    const auto rows = SelectedRows();
    return rows.empty() ? -1 : rows.back();
}

void TItemsListHelper::SelectAll() {
    // An empty list has nothing to select, and index(-1, …) would be invalid.
    if (model_.rowCount() == 0) return;
    // Whole rows are selected, from column 0 to the last column.
    selection_.select(QItemSelection(model_.index(0, 0), model_.index(model_.rowCount() - 1, LastColumn())),
                      QItemSelectionModel::ClearAndSelect);
}

void TItemsListHelper::SelectRowBlock(int current, int first, int last) {
    const int rows = model_.rowCount();
    const QModelIndex currentIndex = selection_.currentIndex();
    // The current cell keeps its column when it has one. It is moved with NoUpdate, so only the
    // calls below decide the selection.
    const int column = currentIndex.isValid() ? currentIndex.column() : SelectionColumn();
    if (current >= 0 && current < rows)
        selection_.setCurrentIndex(model_.index(current, column), QItemSelectionModel::NoUpdate);
    // The block is clamped to the rows. When clamping leaves first above last, the selection is
    // cleared instead.
    first = std::max(first, 0);
    last = std::min(last, rows - 1);
    if (first > last)
        selection_.clearSelection();
    else
        selection_.select(QItemSelection(model_.index(first, 0), model_.index(last, LastColumn())),
                          QItemSelectionModel::ClearAndSelect);
}

// Each selected row trades places with the row at its target, so the rows passed over fill the gaps the
// block leaves behind, in their old order.
void TItemsListHelper::MoveSelectionUp(int n) {
    if (!Admitted([this, n] { MoveSelectionUp(n); })) return;
    TBatchList* items = Items();
    std::vector<int> rows = SelectedRows();
    // Row 0 cannot move up, so it is dropped from the block.
    std::erase_if(rows, [](int row) { return row < 1; });
    // With no list or nothing left to move, the rows are still refreshed.
    if (!items || rows.empty()) return UpdateRowCount();
    const int first = rows.front();
    int target = first - n;
    for (const int row : rows) {
        // Example: rows A B C D E with D,E selected and n=2. Exchange(3,1) gives A D C B E, and
        // Exchange(4,2) gives A D E B C. The block then sits at rows 1–2. A target above row 0 is
        // skipped, but it still advances.
        if (target >= 0) items->Exchange(row, target);
        ++target;
    }
    const int count = static_cast<int>(rows.size());
    // The new block starts n rows above the old first row and has as many rows as were moved.
    SelectRowBlock(first - n, first - n, first - n + count - 1);
    UpdateRowCount();
}

void TItemsListHelper::MoveSelectionDown(int n) {
    if (!Admitted([this, n] { MoveSelectionDown(n); })) return;
    TBatchList* items = Items();
    std::vector<int> rows = SelectedRows();
    const int rowCount = model_.rowCount();
    // The last row cannot move down, so it is dropped from the block.
    std::erase_if(rows, [rowCount](int row) { return row >= rowCount - 1; });
    if (!items || rows.empty()) return UpdateRowCount();
    // Rows are handled bottom first, mirroring MoveSelectionUp. Example: A B C D with A,B selected
    // and n=2. Exchange(1,3) gives A D C B, and Exchange(0,2) gives C D A B, so the block ends up
    // at rows 2–3.
    std::reverse(rows.begin(), rows.end());
    const int last = rows.front();
    int target = last + n;
    for (const int row : rows) {
        if (target < rowCount) items->Exchange(row, target);
        --target;
    }
    const int count = static_cast<int>(rows.size());
    SelectRowBlock(last + n, last + n - count + 1, last + n);
    UpdateRowCount();
}

void TItemsListHelper::MoveSelectionToTop() {
    const int first = FirstSelectedRow();
    // The first selected row's number is the distance to the top, so the block starts at row 0.
    if (first >= 0) MoveSelectionUp(first);
}

void TItemsListHelper::MoveSelectionToBottom() {
    const int last = LastSelectedRow();
    // The distance from the last selected row to the last row makes the block end at the bottom.
    if (last >= 0) MoveSelectionDown(model_.rowCount() - 1 - last);
}

void TItemsListHelper::DropOnRow(int row) {
    const auto selected = SelectedRows();
    if (row < 0 || row >= model_.rowCount() || selected.empty()) return;
    // Example: with rows 5–6 selected, a drop on row 2 moves them up by 3, to rows 2–3. With rows
    // 1–2 selected, a drop on row 6 moves them down by 4, to rows 5–6.
    if (selected.front() > row)
        MoveSelectionUp(selected.front() - row);
    else
        MoveSelectionDown(row - selected.back());
}

// ---- Sorting

bool TItemsListHelper::SortByColumn(const TColumn& column) {
    // The column is copied: the popup that named it is gone by the time a change that waited is made.
    if (!Admitted([this, copy = column] { SortByColumn(copy); })) return false;
    TBatchList* items = Items();
    if (!items) return false;
    const auto& last = context_->SortColumn;
    // The last sort is compared with the context's SortColumn by type and field rather than by
    // address, so an equal copy counts as the same column.
    const bool sameColumn = last && last->ColumnType() == column.ColumnType() && last->Field() == column.Field();
    const bool descending = sameColumn && !context_->SortDescending;
    // When sorting fails nothing is repainted and false is returned.
    if (!SortItemsByColumn(items->Items(), column, descending, *context_)) return false;
    model_.RepaintAll();
    return true;
}

void TItemsListHelper::HeaderClicked(int column) {
    if (!Admitted([this, column] { HeaderClicked(column); })) return;
    // ColumnAt gives null for the check-box column 0, so no sort runs, but the rows are refreshed
    // either way.
    if (const TColumn* sorted = model_.ColumnAt(column)) SortByColumn(*sorted);
    UpdateRowCount();
}

// ---- Deleting

template <typename Pick> void TItemsListHelper::DeleteItems(Pick pick) {
    if (TBatchList* items = Items()) items->DeleteWhere(pick);
    // The context's FolderCounts is emptied after every deletion, whether or not any item was
    // removed.
    context_->FolderCounts.clear();
    UpdateRowCount();
}

template <typename Pick> void TItemsListHelper::DeleteWholeListItems(Pick pick) {
    // An empty or missing list returns here, before any refresh or clearing of folder counts.
    if (!Items() || Items()->Count() == 0) return;
    // Adapts a one-argument item test to the (index, item) form that DeleteWhere calls.
    DeleteItems([&pick](int, const TRenInfo& item) { return pick(item); });
}

void TItemsListHelper::DeleteSelectedItems() {
    if (!Admitted([this] { DeleteSelectedItems(); })) return;
    // One flag per model row is set for the selected rows. The predicate looks up the index it is
    // given, and the bounds test guards against indexes past the model's rows.
    std::vector<char> selected(static_cast<std::size_t>(model_.rowCount()), 0);
    for (const int row : SelectedRows())
        selected[static_cast<std::size_t>(row)] = 1;
    DeleteItems([&selected](int index, const TRenInfo&) {
        return static_cast<std::size_t>(index) < selected.size() && selected[static_cast<std::size_t>(index)];
    });
}

void TItemsListHelper::DeleteCheckedItems() {
    if (!Admitted([this] { DeleteCheckedItems(); })) return;
    DeleteWholeListItems([](const TRenInfo& item) { return item.Checked; });
}

void TItemsListHelper::DeleteUncheckedItems() {
    if (!Admitted([this] { DeleteUncheckedItems(); })) return;
    DeleteWholeListItems([](const TRenInfo& item) { return !item.Checked; });
}

void TItemsListHelper::DeleteUnchangedItems() {
    if (!Admitted([this] { DeleteUnchangedItems(); })) return;
    DeleteWholeListItems([](const TRenInfo& item) { return !item.HasChanged(); });
}

void TItemsListHelper::DeleteErrorItems() {
    if (!Admitted([this] { DeleteErrorItems(); })) return;
    DeleteWholeListItems(HasErrorStatus);
}

void TItemsListHelper::ClearItems() {
    if (!Admitted([this] { ClearItems(); })) return;
    if (TBatchList* items = Items()) items->Clear();
    context_->FolderCounts.clear();
    // The file store's cache is emptied together with the items.
    TBatchFileStore::ClearCache();
    UpdateRowCount();
}

// ---- Check marks and name overrides

void TItemsListHelper::OnCheckToggled(int) {
    // The row number is not used: a toggle from the grid is reported and then every row is
    // refreshed.
    emit checkChanged();
    UpdateRowCount();
}

void TItemsListHelper::SetChecked(bool value, bool selectedOnly) {
    if (!Admitted([this, value, selectedOnly] { SetChecked(value, selectedOnly); })) return;
    if (selectedOnly) {
        for (const int row : SelectedRows())
            if (TRenInfo* item = model_.ItemAt(row)) item->Checked = value;
    } else if (TBatchList* items = Items()) {
        // Every item in the list is marked, not only the rows the model currently shows.
        for (auto& item : items->Items())
            item->Checked = value;
    }
    UpdateRowCount();
}

void TItemsListHelper::SetCheckedOfErrorItems(bool value) {
    if (!Admitted([this, value] { SetCheckedOfErrorItems(value); })) return;
    if (TBatchList* items = Items())
        for (auto& item : items->Items())
            if (HasErrorStatus(*item)) item->Checked = value;
    UpdateRowCount();
}

void TItemsListHelper::ToggleCurrentCheck() {
    if (!Admitted([this] { ToggleCurrentCheck(); })) return;
    const int row = CurrentRow();
    if (TRenInfo* item = model_.ItemAt(row)) {
        // The mark is changed directly rather than through setData, so checkToggled is not
        // emitted.
        item->Checked = !item->Checked;
        model_.RepaintRow(row);
    }
}

void TItemsListHelper::OverrideNewNames(const std::string& pattern) {
    const TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(pattern);
    // A pattern that cannot be prepared throws before any item is touched.
    if (!prepared) throw std::runtime_error(LangText("lang.err_116"));
    for (const int row : SelectedRows()) {
        TRenInfo* item = model_.ItemAt(row);
        if (!item) continue;
        // The value is evaluated with index 0 and trimmed of blanks and control characters.
        const std::string value(TrimBlanksAndControls(prepared->Evaluate(*item, 0, *context_)));
        // Most items never get an override; an empty one needs no record of its own.
        if (!value.empty() || item->HasDetails()) item->EditDetails().NameOverride = value;
    }
    UpdateRowCount();
}

// ---- Copying and searching

QString TItemsListHelper::CopyToClipboard(int fromColumn, int toColumn, bool selectedOnly) const {
    std::vector<int> rows;
    if (selectedOnly)
        rows = SelectedRows();
    else
        for (int row = 0; row < model_.rowCount(); ++row)
            rows.push_back(row);

    std::string text;
    bool firstLine = true;
    for (const int row : rows) {
        const TRenInfo* item = model_.ItemAt(row);
        if (!item) continue;
        std::string line;
        for (int c = fromColumn; c <= toColumn; ++c) {
            const TColumn* column = model_.ColumnAt(c);
            // Columns the model does not have, such as the check-box column 0, add neither text
            // nor a tab.
            if (!column) continue;
            if (!line.empty()) line += '\t';
            line += column->GetValue(*item);
        }
        // Lines are joined by '\n' with no trailing line break. Rows without an item add no line.
        if (!firstLine) text += '\n';
        text += line;
        firstLine = false;
    }
    return Q(text);
}

QString TItemsListHelper::CopySelectedRows() const {
    // columnCount() is one past the last column index, and ColumnAt gives null both there and at
    // 0. The result is every data column, without the check-box column.
    return CopyToClipboard(0, model_.columnCount(), true);
}

QString TItemsListHelper::CopyCurrentColumn() const {
    const QModelIndex current = selection_.currentIndex();
    if (!current.isValid()) return {};
    // The current cell's column is copied for every row, not only the selected ones.
    return CopyToClipboard(current.column(), current.column(), false);
}

bool TItemsListHelper::FindText(const QString& text, int startRow, int column) {
    // With -1 the search covers columns 1 to the last, which skips the check-box column.
    const int firstColumn = column < 0 ? 1 : column;
    const int lastColumn = column < 0 ? LastColumn() : column;
    // The search starts after startRow, and max makes -1 or less start at row 0.
    for (int row = std::max(startRow + 1, 0); row < model_.rowCount(); ++row) {
        const TRenInfo* item = model_.ItemAt(row);
        if (!item) continue;
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const TColumn* searched = model_.ColumnAt(c);
            if (!searched) continue;
            const QString value = Q(searched->GetValue(*item));
            if (value.isEmpty() || !value.contains(text, Qt::CaseInsensitive)) continue;
            // The match becomes the current cell, and its whole row replaces the selection.
            selection_.setCurrentIndex(model_.index(row, c),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return true;
        }
    }
    return false;
}

// ---- Column widths

int TItemsListHelper::Scale(int value, int dpi) {
    return ScaleForDpi(value, dpi, 96);
}

int TItemsListHelper::Unscale(int value, int dpi) {
    // A dpi of 0 or less leaves the value unscaled.
    return dpi <= 0 ? value : ScaleForDpi(value, 96, dpi);
}

int TItemsListHelper::ColumnWidth(int column, int dpi) const {
    // The check-box column has a fixed width at every dpi.
    if (column == TItemsTableModel::kCheckColumn) return kCheckColumnWidth;
    const TColumn* shown = model_.ColumnAt(column);
    // A column index with no TColumn behind it gets the minimum data width.
    return shown ? Scale(shown->Width(), dpi) : Scale(kMinDataColumnWidth, dpi);
}

int TItemsListHelper::ColumnResized(int column, int width, int dpi) {
    if (column == TItemsTableModel::kCheckColumn) return kCheckColumnWidth;
    TColumn* resized = model_.ColumnAt(column);
    if (!resized) return width;
    // A drag narrower than the scaled minimum is widened. The returned width is the one the view
    // must apply, and the stored width is converted back to 96-dpi units.
    width = std::max(width, Scale(kMinDataColumnWidth, dpi));
    resized->SetWidth(Unscale(width, dpi));
    return width;
}

void TItemsListHelper::FitColumns(int clientWidth, int dpi) {
    TColumnList* columns = Columns();
    if (!columns || columns->Count() == 0) return;
    // Example: a client width of 422 with 4 columns gives (422−22)/4 = 100 pixels each. The share
    // is rounded, then unscaled for storage.
    const double share = static_cast<double>(clientWidth - kCheckColumnWidth) / columns->Count();
    for (const auto& column : *columns)
        column->SetWidth(Unscale(static_cast<int>(std::lround(share)), dpi));
    // UpdateColumns emits columnsChanged, so the view shows the new widths.
    UpdateColumns();
}

} // namespace qorv
