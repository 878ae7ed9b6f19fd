/*
 * Shows the rows of a borrowed TMetadataBatch as a flat six-column table for Qt views, reading
 * each cell from the batch on demand rather than keeping a copy. Whoever rebuilds or changes the
 * rows must tell the model: Reset after the rows are rebuilt, RepaintAll after values or statuses
 * change. Only the NewValue cell accepts edits. setData writes the text into the row, asks views
 * to redraw through the Status column, then emits newValueEdited with the row number.
 */
#include "gui/core/MetadataBatchModel.h"

#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/MetadataBatch.h"

namespace qorv {

TMetadataBatchModel::TMetadataBatchModel(TMetadataBatch& batch, QObject* parent)
    : QAbstractTableModel(parent), batch_(batch) {}

void TMetadataBatchModel::Reset() {
    // The batch already holds its new rows, so the reset opens and closes at once; this makes
    // views drop their old indexes and ask rowCount again.
    beginResetModel();
    endResetModel();
}

void TMetadataBatchModel::RepaintAll() {
    // With no rows, index(-1, …) would be invalid, so nothing is emitted.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int TMetadataBatchModel::rowCount(const QModelIndex& parent) const {
    // A table has no children: any valid parent reports zero rows.
    return parent.isValid() ? 0 : batch_.RowCount();
}

int TMetadataBatchModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TMetadataBatchModel::data(const QModelIndex& index, int role) const {
    // A row past the batch's count gets an empty answer, for example when a view asks after the
    // batch shrank but before Reset.
    if (!index.isValid() || index.row() >= batch_.RowCount()) return {};
    const TMetaDataItem& row = batch_.Rows()[static_cast<std::size_t>(index.row())];
    // The tone is given only on Status cells; every other column answers this role with a null
    // variant.
    if (role == StatusToneRole)
        return index.column() == Status ? QVariant(static_cast<int>(row.StatusTone)) : QVariant();
    // InsertTag has no case below and so shows no text.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
    case FileName:
        return Q(row.Item->Name + row.Item->Extension);
    case OldValue:
        return Q(row.OldValue);
    case NewValue:
        // The raw text: tags stay as typed, the status shows what they give.
        return Q(row.NewValue);
    case RowAction:
        // The button caption is display-only; editing it yields nothing.
        return role == Qt::DisplayRole ? Tr("lang.btnaction", "Action") : QVariant();
    case Status:
        return Q(row.StatusText);
    default:
        return {};
    }
}

bool TMetadataBatchModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Anything but an edit of a NewValue cell within the batch's rows is refused.
    if (role != Qt::EditRole || index.column() != NewValue || index.row() >= batch_.RowCount()) return false;
    batch_.Rows()[static_cast<std::size_t>(index.row())].NewValue = S(value.toString());
    // The range runs from the edited cell to the Status column, so the status is redrawn with the
    // new text.
    emit dataChanged(index, index.siblingAtColumn(Status));
    emit newValueEdited(index.row());
    return true;
}

Qt::ItemFlags TMetadataBatchModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Other cells are enabled but neither selectable nor editable.
    if (index.column() == NewValue) return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

QVariant TMetadataBatchModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case FileName:
        return Tr("lang.txtfilename", "Filename");
    case OldValue:
        return Tr("lang.txtoriginalvalue", "Original value");
    case NewValue:
        return Tr("lang.txtnewvalue", "New value");
    case Status:
        return Tr("lang.txtstatus", "Status");
    default:
        // InsertTag and RowAction have no header caption.
        return QString();
    }
}

} // namespace qorv
