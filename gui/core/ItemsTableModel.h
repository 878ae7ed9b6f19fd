// The item list as a table for the main window's grid: row i is item i of the current list, column 0 the
// check box, column c >= 1 the list column c - 1. Every cell is asked of the items and columns when it is
// shown, so the model holds nothing per item and a list of any length costs the same to keep.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>

namespace qorv {

class TBatchList;
class TColumn;
class TColumnList;
class TListGuard;
class TRenInfo;

// The colour class of a cell; the widget layer maps it to the theme's colours.
enum class TCellColor { Default, Notice, Warning, Error, Unchanged };

// A status colours the whole row; "unchanged" marks only the four "new" columns whose value equals the old one.
TCellColor GetCellColor(const TRenInfo& item, std::uint8_t columnType);

class TItemsTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TRole {
        CellColorRole = Qt::UserRole + 1, // TCellColor as int
        IconKeyRole,                      // QString: the lower-case extension with its dot, or kFolderIconKey
        ColumnTypeRole,                   // int: the TColumn type, on data cells and horizontal header sections
    };
    // Extensions start with "." or are empty, so a slash cannot be taken for one.
    static constexpr const char* kFolderIconKey = "/";
    static constexpr int kCheckColumn = 0;

    explicit TItemsTableModel(QObject* parent = nullptr);

    // Both borrowed; null shows nothing. Setting one refreshes the rows or columns.
    void SetItems(TBatchList* items);
    void SetColumns(TColumnList* columns);
    TBatchList* Items() const { return items_; }
    TColumnList* Columns() const { return columns_; }
    // The guard a check mark set through the check-box column asks first (borrowed); none: set at once.
    void SetGuard(TListGuard* guard) { guard_ = guard; }

    // Null outside the rows the view knows, and for rows the list no longer has (stale indexes while painting).
    TRenInfo* ItemAt(int row) const;
    // Null for the check-box column and outside the columns.
    TColumn* ColumnAt(int column) const;

    // Takes over the list's current item count in one insert or remove bracket at the end of the rows, then
    // repaints every row. Rows keep their selection, as a grid that only changes its row count does.
    void RefreshRows();
    // The same for the column list: surplus columns go from the end, missing ones are appended, the headers
    // are read again.
    void RefreshColumns();
    // Repaints without a change of counts (after a sort, or one row after its check mark flipped).
    void RepaintAll();
    void RepaintRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The user changed the check mark of a row through the check-box column.
    void checkToggled(int row);

private:
    TBatchList* items_ = nullptr;
    TListGuard* guard_ = nullptr;
    TColumnList* columns_ = nullptr;
    // The counts the views were last told of; the list may change between refreshes.
    int rows_ = 0;
    int dataColumns_ = 0;
};

} // namespace qorv
