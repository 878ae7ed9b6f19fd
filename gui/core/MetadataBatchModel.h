// The rows of the metadata batch writer as a table: file name, original value, new value (the one editable
// cell), the insert-tag and row-action button columns, and the status with its tone.
#pragma once

#include <QAbstractTableModel>

namespace qorv {

class TMetadataBatch;

class TMetadataBatchModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { FileName, OldValue, NewValue, InsertTag, RowAction, Status, ColumnCount };
    // TMetaStatusTone as int, on status cells.
    static constexpr int StatusToneRole = Qt::UserRole + 1;

    // `batch` is borrowed.
    explicit TMetadataBatchModel(TMetadataBatch& batch, QObject* parent = nullptr);

    // After the batch's rows were made again.
    void Reset();
    // After values or statuses changed.
    void RepaintAll();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The user typed a new value into a row.
    void newValueEdited(int row);

private:
    TMetadataBatch& batch_;
};

} // namespace qorv
