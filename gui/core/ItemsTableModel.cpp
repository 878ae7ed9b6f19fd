/*
 * Presents the current item list as a Qt table model. Column 0 holds the check boxes, and columns
 * 1 to n show the values of the list's TColumns. Each cell also answers custom roles for its
 * colour class, icon key and column type. The model keeps its own counts in rows_ and dataColumns_
 * and moves them toward the list's counts only in RefreshRows and RefreshColumns, inside the
 * matching begin/end calls. ItemAt and ColumnAt check both the model's counts and the list's.
 * Check marks are the only editable data, and a change to them goes through the guard first.
 */
#include "gui/core/ItemsTableModel.h"

#include "core/BatchList.h"
#include "core/Columns.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/ListGuard.h"

namespace qorv {

namespace {

bool IsOkOrNone(int status) {
    // Status 0 marks an item no run has prepared yet, and it is coloured like an OK item.
    return status == kStatusOk || status == 0;
}

// NewFolder may lack the trailing "/" that Folder always has; both spellings name the same folder.
bool SameFolder(const std::string& newFolder, const std::string& folder) {
    // Example: a new folder "a/b" and a folder "a/b/" count as the same. The size test ensures
    // folder is not empty before back() is called.
    if (newFolder.size() + 1 == folder.size() && folder.back() == '/') return folder.starts_with(newFolder);
    return newFolder == folder;
}

QVariant AlignmentOf(const TColumn& column) {
    // Alignment 1 means right-aligned and any other value left-aligned, always centred vertically.
    return QVariant::fromValue(
        Qt::Alignment((column.Alignment() == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
}

} // namespace

TCellColor GetCellColor(const TRenInfo& item, std::uint8_t columnType) {
    const int status = item.Status;
    // A status other than OK or none colours every cell of the row by its status class, whatever
    // the column.
    if (!IsOkOrNone(status)) {
        if (IsQualifiedOkStatus(status)) return TCellColor::Notice;
        if (IsNonErrorStatus(status)) return TCellColor::Warning;
        return TCellColor::Error;
    }
    bool unchanged = false;
    // Only the four new-value columns can turn Unchanged, when the new value equals the old one.
    // All other columns stay Default.
    switch (columnType) {
    case kColumnNewFilename:
        unchanged = item.GetNewFullPath() == item.FullPath;
        break;
    case kColumnNewPath:
        unchanged = SameFolder(item.NewFolder, item.Folder);
        break;
    case kColumnNewModifiedDate:
        unchanged = item.NewModified == item.Modified;
        break;
    case kColumnNewCreatedDate:
        unchanged = item.NewCreated == item.Created;
        break;
    default:
        break;
    }
    return unchanged ? TCellColor::Unchanged : TCellColor::Default;
}

TItemsTableModel::TItemsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TItemsTableModel::SetItems(TBatchList* items) {
    items_ = items;
    RefreshRows();
}

void TItemsTableModel::SetColumns(TColumnList* columns) {
    columns_ = columns;
    RefreshColumns();
}

TRenInfo* TItemsTableModel::ItemAt(int row) const {
    // Checking rows_ as well keeps rows the view has not yet been told about from being returned.
    if (!items_ || row < 0 || row >= rows_ || row >= items_->Count()) return nullptr;
    return &items_->GetItem(row);
}

TColumn* TItemsTableModel::ColumnAt(int column) const {
    if (!columns_ || column < 1 || column > dataColumns_ || column > columns_->Count()) return nullptr;
    // Model column c shows list column c−1, because column 0 is the check-box column.
    return &columns_->GetItem(column - 1);
}

void TItemsTableModel::RefreshRows() {
    const int count = items_ ? items_->Count() : 0;
    // Example: if rows_ is 5 and the list now holds 3 items, rows 3–4 are removed. All rows are
    // then repainted, since the remaining rows may now show other items.
    if (count > rows_) {
        beginInsertRows({}, rows_, count - 1);
        rows_ = count;
        endInsertRows();
    } else if (count < rows_) {
        beginRemoveRows({}, count, rows_ - 1);
        rows_ = count;
        endRemoveRows();
    }
    RepaintAll();
}

void TItemsTableModel::RefreshColumns() {
    const int count = columns_ ? columns_->Count() : 0;
    if (count > dataColumns_) {
        // Data columns occupy model columns 1 to count. Going from 2 to 4 data columns inserts
        // columns 3–4.
        beginInsertColumns({}, dataColumns_ + 1, count);
        dataColumns_ = count;
        endInsertColumns();
    } else if (count < dataColumns_) {
        beginRemoveColumns({}, count + 1, dataColumns_);
        dataColumns_ = count;
        endRemoveColumns();
    }
    // Every header is refreshed, because captions can change even when the count stays the same.
    emit headerDataChanged(Qt::Horizontal, 0, dataColumns_);
    RepaintAll();
}

void TItemsTableModel::RepaintAll() {
    // dataColumns_ is the index of the last model column, because column 0 is the check-box
    // column.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, dataColumns_));
}

void TItemsTableModel::RepaintRow(int row) {
    if (row >= 0 && row < rows_) emit dataChanged(index(row, 0), index(row, dataColumns_));
}

int TItemsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TItemsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : dataColumns_ + 1;
}

QVariant TItemsTableModel::data(const QModelIndex& index, int role) const {
    TRenInfo* item = ItemAt(index.row());
    if (!item) return {};
    if (index.column() == kCheckColumn) {
        if (role == Qt::CheckStateRole) return item->Checked ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    const TColumn* column = ColumnAt(index.column());
    if (!column) return {};
    switch (role) {
    case Qt::DisplayRole:
        return Q(column->GetValue(*item));
    case Qt::TextAlignmentRole:
        return AlignmentOf(*column);
    case CellColorRole:
        return static_cast<int>(GetCellColor(*item, column->ColumnType()));
    case IconKeyRole:
        return item->IsFile ? Q(item->LowerExtension()) : QString(kFolderIconKey);
    case ColumnTypeRole:
        return static_cast<int>(column->ColumnType());
    default:
        return {};
    }
}

bool TItemsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TRenInfo* item = ItemAt(index.row());
    if (!item || index.column() != kCheckColumn || role != Qt::CheckStateRole) return false;
    const bool checked = value.toInt() == Qt::Checked;
    // An unchanged mark returns true without asking the guard or emitting anything.
    if (checked == item->Checked) return true;
    // A mark set while a run reads the list waits for it: by then the item is found again by its id.
    if (guard_ && !guard_->Admit([this, id = item->Id, checked] {
            // The waiting change looks the item up by id. It applies the mark only if the item is
            // still in the list, at whatever row it now sits.
            for (int row = 0; row < rowCount(); ++row)
                if (const TRenInfo* at = ItemAt(row); at && at->Id == id)
                    setData(this->index(row, kCheckColumn), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }))
        return false;
    // False returned above leaves the box as it was until the guard runs the deferred change.
    item->Checked = checked;
    RepaintRow(index.row());
    // The helper turns this signal into checkChanged and a refresh of the rows.
    emit checkToggled(index.row());
    return true;
}

Qt::ItemFlags TItemsTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every valid cell can be dragged, and only column 0 can be checked.
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == kCheckColumn) result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant TItemsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    const TColumn* column = ColumnAt(section);
    // The check-box column gets an empty caption. Any other section without a column gets no data.
    if (!column) return role == Qt::DisplayRole && section == kCheckColumn ? QVariant(QString()) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return Q(column->Caption());
    case Qt::TextAlignmentRole:
        return AlignmentOf(*column);
    case ColumnTypeRole:
        return static_cast<int>(column->ColumnType());
    default:
        return {};
    }
}

} // namespace qorv
