/*
 * Shows a CSV file as a table, with one column per caption and one row per data row, and on Import
 * writes those rows onto the borrowed item list. The base class reads the file and calls Parse
 * after each debounce. Parse rebuilds table_ from the lines, the separator and the header box, and
 * enables Import only as table_.CanImport() allows. accept then hands the rows of the last Parse
 * to ApplyCsvData before the dialog closes.
 */
#include "gui/dialogs/CsvImportDataDialog.h"

#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/main/AppGuiHelper.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace qorv {

namespace {

// Width of each column at 96 DPI; ScaleForDpi turns it into pixels for the screen in use.
constexpr int kColumnWidth = 170;

} // namespace

TfrmCSVImportData::TfrmCSVImportData(QWidget* owner, const TRenInfoList& items)
    : TCsvImportDialogBase(owner, "frmCSVImportData", "csvdataimport",
                           Tr("lang.lblcsvcolumnseparator", "Column separator:")),
      items_(items), list_(new QTreeWidget(this)) {
    setWindowTitle(Tr("lang.frmcsvimportdata", "CSV Import Data"));
    list_->setObjectName("lstCSV");
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list has no columns until Parse takes them from the table's captions.
    list_->setColumnCount(0);
    auto* note = new QLabel(
        Tr("lang.lblcsvimportdatadesc", "After import the values will be available through the <Csv:X> tag"), this);
    note->setObjectName("lblDesc");
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    // Puts the note above the list; the encoding and header rows and the buttons come with it.
    FinishLayout(list_, note);
}

void TfrmCSVImportData::Parse() {
    // Painting stays off while the list is cleared and refilled, so it is redrawn once.
    list_->setUpdatesEnabled(false);
    list_->clear();
    table_ = BuildCsvDataTable(Lines(), Separator(), HeaderBox()->isChecked());
    list_->setColumnCount(static_cast<int>(table_.ColumnCaptions.size()));
    list_->setHeaderLabels(table_.ColumnCaptions);
    for (int column = 0; column < list_->columnCount(); ++column)
        list_->setColumnWidth(column, TAppGuiHelper::ScaleForDpi(kColumnWidth, 96));
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(table_.Rows.size()));
    for (const QStringList& cells : table_.Rows)
        rows << new QTreeWidgetItem(cells);
    list_->addTopLevelItems(rows);
    list_->setUpdatesEnabled(true);
    // An error is shown after the list is filled, so the user sees what did parse.
    SetImportEnabled(table_.CanImport());
    if (table_.Error) ShowError(*table_.Error);
}

void TfrmCSVImportData::accept() {
    // Uses table_ as the last Parse left it.
    ApplyCsvData(table_.Rows, items_);
    TCsvImportDialogBase::accept();
}

} // namespace qorv
