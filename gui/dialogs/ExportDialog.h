// The "Export" dialog: the format, the file, the format's options and the columns to export; on OK the
// choices are stored in the settings and one writer of the export list runs.
#pragma once

#include "core/BatchList.h"
#include "core/Columns.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QStackedWidget;
class QWidget;

namespace qorv {

class TfrmExport final : public QDialog {
    Q_OBJECT

public:
    // `activeColumns`: the grid's columns; `items`: the list to export. Both borrowed.
    TfrmExport(QWidget* owner, const TColumnList& activeColumns, const TBatchList& items);
    ~TfrmExport() override;

    void accept() override;

    // For tests: the controls by their roles.
    QLineEdit* FileNameEdit() const { return fileName_; }
    QListWidget* CustomFields() const { return customFields_; }
    bool OkEnabled() const;

protected:
    // F1 opens the user's guide at the focused control's topic.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillCustomFields();
    void FillTxtFieldCombo();
    void FormatChanged();
    void UpdateOkButton();
    void StoreSettings() const;
    // False, after saying so, when the separator or the quotation character cannot be written.
    bool CsvCharactersFit() const;
    std::vector<const TColumn*> ExportColumns() const;

    const TColumnList& activeColumns_;
    const TBatchList& items_;
    std::vector<std::unique_ptr<TColumn>> customColumns_; // one per row of the custom field list
    int format_ = 1;

    QRadioButton* formats_[4] = {};
    QLineEdit* fileName_;
    QStackedWidget* panels_;
    QComboBox* txtEncoding_;
    QComboBox* txtField_;
    QLineEdit* csvSeparator_;
    QCheckBox* csvHeader_;
    QComboBox* csvEncoding_;
    QLineEdit* csvQuote_;
    QCheckBox* csvQuoteAll_;
    QLineEdit* jsonIndentation_;
    QCheckBox* jsonCompact_;
    QCheckBox* htmlImages_;
    QRadioButton* htmlTable_;
    QRadioButton* htmlDetails_;
    QWidget* fieldsPanel_;
    QRadioButton* columnsActive_;
    QRadioButton* columnsCustom_;
    QListWidget* customFields_;
    QDialogButtonBox* buttons_;
};

} // namespace qorv
