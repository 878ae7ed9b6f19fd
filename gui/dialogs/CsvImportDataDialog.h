// The "CSV Import Data" dialog: a CSV file shown as a table; Import stores row 1's cells on the first item of
// the list, row 2's on the second and so on, where the <Csv:X> tag reads them.
#pragma once

#include "core/RenInfo.h"
#include "gui/core/CsvImport.h"
#include "gui/dialogs/CsvImportDialogBase.h"

class QTreeWidget;

namespace qorv {

class TfrmCSVImportData final : public TCsvImportDialogBase {
    Q_OBJECT

public:
    // `items`: the current list's items in order, borrowed; Import writes their CSV values.
    TfrmCSVImportData(QWidget* owner, const TRenInfoList& items);

    void accept() override;

    // For tests.
    QTreeWidget* List() const { return list_; }

protected:
    void Parse() override;

private:
    const TRenInfoList& items_;
    TCsvDataTable table_;
    QTreeWidget* list_;
};

} // namespace qorv
