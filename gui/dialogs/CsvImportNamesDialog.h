// The "CSV Import" dialog: a CSV file pairing original file names with new names, listed with a check box and
// whether each file exists; Import hands the checked rows back to the main window.
#pragma once

#include "gui/core/CsvImport.h"
#include "gui/dialogs/CsvImportDialogBase.h"

class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace qorv {

class TfrmCSVImport final : public TCsvImportDialogBase {
    Q_OBJECT

public:
    // `folderMode`: the main window lists folders, so the rows must name existing folders.
    TfrmCSVImport(QWidget* owner, bool folderMode);
    // Stores the settings of the names import.
    ~TfrmCSVImport() override;

    // The checked rows' paths (in the base folder) and new names, in list order.
    TCsvNamePairs CheckedNames() const;

    // For tests: the controls by their roles.
    QSpinBox* NewColumnBox() const { return newColumn_; }
    QLineEdit* BaseFolderEdit() const { return baseFolder_; }
    QTreeWidget* List() const { return list_; }

protected:
    void Parse() override;

private:
    TCsvNameOptions Options() const;
    void ColorRow(QTreeWidgetItem* row) const;

    bool folderMode_;
    QString statusOk_;
    QString statusMissing_;
    std::vector<TCsvNameRow> rows_; // one per list row
    QSpinBox* originalColumn_;
    QSpinBox* newColumn_;
    QLineEdit* baseFolder_;
    QTreeWidget* list_;
};

} // namespace qorv
