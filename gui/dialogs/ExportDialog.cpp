/*
 * Builds the export dialog from the saved settings and, on OK, stores them back and runs one
 * writer over the borrowed list. format_ indexes kFormatKeys, the stacked option pages and the
 * switch in accept alike, so all three must keep the order txt, csv, json, html. The constructor
 * sets every control first and connects handlers afterwards, and FormatChanged and UpdateOkButton
 * keep the visible page, the field panel and the OK state in step. Custom column rows live in
 * customFields_ and, in the same order, in customColumns_.
 */
#include "gui/dialogs/ExportDialog.h"

#include "core/Config.h"
#include "gui/core/ExportList.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/main/AppGuiHelper.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace qorv {

namespace {

// Also serves as the suffix offered by the browse button and as the value stored in ExportFormat.
constexpr const char* kFormatKeys[] = {"txt", "csv", "json", "html"};

// Checks only indices 1 to 3, so "txt", an unknown key and an empty key all fall to 0, the text
// format. Example: "json" gives 2.
int FormatOfKey(const std::string& key) {
    for (int i = 1; i < 4; ++i)
        if (key == kFormatKeys[i]) return i;
    return 0;
}

// The JSON indentation typed, 2 when it is no number.
int IndentationOf(const QString& text) {
    // The validator still lets the field be empty. An empty field fails toInt, and the result
    // becomes 2.
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    return isNumber ? value : 2;
}

} // namespace

// columnsActive_, columnsCustom_ and customFields_ are parented to fieldsPanel_ while it is still
// being initialised. This works only because fieldsPanel_ is declared, and therefore built, before
// them in the header.
TfrmExport::TfrmExport(QWidget* owner, const TColumnList& activeColumns, const TBatchList& items)
    : QDialog(owner), activeColumns_(activeColumns), items_(items), fileName_(new QLineEdit(this)),
      panels_(new QStackedWidget(this)), txtEncoding_(new QComboBox(this)), txtField_(new QComboBox(this)),
      csvSeparator_(new QLineEdit(this)), csvHeader_(new QCheckBox(Tr("lang.chkcsvheader", "Add header row"), this)),
      csvEncoding_(new QComboBox(this)), csvQuote_(new QLineEdit(this)),
      csvQuoteAll_(new QCheckBox(Tr("lang.chkcsvquoteall", "Quote all cells"), this)),
      jsonIndentation_(new QLineEdit(this)), jsonCompact_(new QCheckBox(Tr("lang.chkjsoncompact", "Compact"), this)),
      htmlImages_(new QCheckBox(Tr("lang.chkhtmlincludeimages", "Include image preview (if available)"), this)),
      htmlTable_(new QRadioButton(Tr("lang.rbhtmldatalayouttable", "Table"), this)),
      htmlDetails_(new QRadioButton(Tr("lang.rbhtmldatalayoutdetails", "Details"), this)),
      fieldsPanel_(new QWidget(this)),
      columnsActive_(new QRadioButton(Tr("lang.rbcolumnsactive", "Active columns"), fieldsPanel_)),
      columnsCustom_(new QRadioButton(Tr("lang.rbcolumnscustom", "Custom"), fieldsPanel_)),
      customFields_(new QListWidget(fieldsPanel_)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setObjectName("frmExport");
    setWindowTitle(Tr("lang.frmexport", "Export"));
    setProperty("helpKeyword", "export");
    auto* layout = new QVBoxLayout(this);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(Tr("lang.lblformat", "Format:"), this));
    auto* formatGroup = new QButtonGroup(this);
    const QString formatNames[] = {Tr("lang.rbformattxt", "Text"), Tr("lang.rbformatcsv", "CSV"),
                                   Tr("lang.rbformatjson", "JSON"), Tr("lang.rbformathtml", "HTML")};
    const char* formatObjectNames[] = {"rbFormatTxt", "rbFormatCsv", "rbFormatJson", "rbFormatHtml"};
    // The group makes the four radios exclusive. Their ids equal the array index, but the toggled
    // handler ignores the id, and FormatChanged rereads which button is checked.
    for (int i = 0; i < 4; ++i) {
        formats_[i] = new QRadioButton(formatNames[i], this);
        formats_[i]->setObjectName(formatObjectNames[i]);
        formatGroup->addButton(formats_[i], i);
        formatRow->addWidget(formats_[i]);
    }
    formatRow->addStretch();
    layout->addLayout(formatRow);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(Tr("lang.lblfilename", "Filename:"), this));
    fileRow->addWidget(fileName_, 1);
    fileName_->setObjectName("edtFilename");
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("btnFilename");
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);

    // Each call appends one page to panels_, and setCurrentIndex(format_) picks a page by
    // position. The four calls below must therefore stay in format order.
    const auto panel = [&](auto fill) {
        auto* page = new QWidget(panels_);
        auto* form = new QFormLayout(page);
        fill(form);
        panels_->addWidget(page);
    };
    panel([&](QFormLayout* form) {
        form->addRow(Tr("lang.lblencoding", "File encoding:"), txtEncoding_);
        form->addRow(Tr("lang.lbltxtfield", "Export field:"), txtField_);
    });
    panel([&](QFormLayout* form) {
        csvSeparator_->setObjectName("edtCsvColumnSeparator");
        // Each field holds one character. Whether that character can be written is checked only at
        // OK, by CsvCharactersFit.
        csvSeparator_->setMaxLength(1);
        csvQuote_->setObjectName("edtCsvQuote");
        csvQuote_->setMaxLength(1);
        form->addRow(Tr("lang.lblcsvcolumnseparator", "Column separator:"), csvSeparator_);
        form->addRow(csvHeader_);
        form->addRow(Tr("lang.lblencoding", "File encoding:"), csvEncoding_);
        form->addRow(Tr("lang.lblcsvquote", "Quotation character:"), csvQuote_);
        form->addRow(csvQuoteAll_);
    });
    panel([&](QFormLayout* form) {
        jsonIndentation_->setMaxLength(2);
        // Keeps the text to the digits of 0..99, so the stored indentation never exceeds 99 unless
        // the field is empty.
        jsonIndentation_->setValidator(new QIntValidator(0, 99, jsonIndentation_));
        form->addRow(Tr("lang.lbljsonindentation", "Indentation:"), jsonIndentation_);
        form->addRow(jsonCompact_);
    });
    panel([&](QFormLayout* form) {
        form->addRow(htmlImages_);
        auto* layouts = new QHBoxLayout;
        layouts->addWidget(htmlTable_);
        layouts->addWidget(htmlDetails_);
        form->addRow(Tr("lang.lblhtmldatalayout", "Data layout:"), layouts);
    });
    layout->addWidget(panels_);

    auto* fields = new QVBoxLayout(fieldsPanel_);
    fields->setContentsMargins(0, 0, 0, 0);
    auto* fieldChoice = new QHBoxLayout;
    fieldChoice->addWidget(new QLabel(Tr("lang.lblexportfields", "Export fields:"), fieldsPanel_));
    fieldChoice->addWidget(columnsActive_);
    fieldChoice->addWidget(columnsCustom_);
    fieldChoice->addStretch();
    fields->addLayout(fieldChoice);
    fields->addWidget(customFields_);
    // The two actions appear only in the list's context menu, and each ticks or unticks every row
    // at once.
    customFields_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* selectAll = new QAction(Tr("lang.micustomfieldsselectall", "Select all"), customFields_);
    auto* selectNone = new QAction(Tr("lang.micustomfieldsselectnone", "Select none"), customFields_);
    customFields_->addAction(selectAll);
    customFields_->addAction(selectNone);
    const auto checkAll = [this](Qt::CheckState state) {
        for (int i = 0; i < customFields_->count(); ++i)
            customFields_->item(i)->setCheckState(state);
    };
    connect(selectAll, &QAction::triggered, this, [checkAll] { checkAll(Qt::Checked); });
    connect(selectNone, &QAction::triggered, this, [checkAll] { checkAll(Qt::Unchecked); });
    layout->addWidget(fieldsPanel_, 1);
    layout->addWidget(buttons_);

    // Runs before the settings are applied so that the rows exist. The row checks come from the
    // saved names, independently of ExportFields.
    FillCustomFields();
    TAppGuiHelper::RestoreFormGeometry(this, "frmExport");
    const TConfig& config = Config();
    // Every control is given its saved value before the connections below exist, so these
    // assignments trigger none of the dialog's handlers.
    TAppGuiHelper::FillEncodingCombo(txtEncoding_, Q(config.ExportTxtEncoding));
    TAppGuiHelper::FillEncodingCombo(csvEncoding_, Q(config.ExportCsvEncoding));
    csvSeparator_->setText(Q(config.ExportCsvSeparator));
    csvHeader_->setChecked(config.ExportCsvHeader);
    csvQuote_->setText(Q(config.ExportCsvQuote));
    csvQuoteAll_->setChecked(config.ExportCsvQuoteAll);
    jsonIndentation_->setText(QString::number(config.ExportJsonIndentation));
    jsonCompact_->setChecked(config.ExportJsonCompact);
    htmlImages_->setChecked(config.ExportHtmlIncludeImages);
    (config.ExportHtmlDataLayout == "details" ? htmlDetails_ : htmlTable_)->setChecked(true);
    (config.ExportFields == "custom" ? columnsCustom_ : columnsActive_)->setChecked(true);
    // Checking the radio here happens before idToggled is connected. The FormatChanged call at the
    // end syncs the page, the fields panel and OK.
    format_ = FormatOfKey(config.ExportFormat);
    formats_[format_]->setChecked(true);
    // Must follow the settings because it selects the saved ExportTxtField by caption.
    FillTxtFieldCombo();

    // idToggled also fires for the button being turned off. Reacting only to the one turned on
    // runs FormatChanged once per switch.
    connect(formatGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) FormatChanged();
    });
    connect(fileName_, &QLineEdit::textChanged, this, &TfrmExport::UpdateOkButton);
    connect(columnsActive_, &QRadioButton::toggled, this, &TfrmExport::UpdateOkButton);
    // The suffix and filter follow the format current at the click, e.g. "*.csv (*.csv);;All files
    // (*)" for CSV. A cancelled prompt returns empty and leaves the name unchanged.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString extension = kFormatKeys[format_];
        TSaveFileOptions options;
        options.DefaultSuffix = extension;
        const QString chosen = Prompter().SaveFile(Tr("lang.txtexport", "Export"),
                                                   QStringLiteral("*.%1 (*.%1);;All files (*)").arg(extension),
                                                   fileName_->text(), options);
        if (!chosen.isEmpty()) fileName_->setText(chosen);
        UpdateOkButton();
    });
    connect(buttons_, &QDialogButtonBox::accepted, this, &TfrmExport::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &TfrmExport::reject);
    // Until this call the OK button keeps its default enabled state even with an empty file name.
    FormatChanged();
}

TfrmExport::~TfrmExport() = default;

// Row i of customFields_ matches customColumns_[i], which ExportColumns relies on. A row starts
// checked when no names were saved, or when its caption is among the saved names, compared without
// case. Example: with saved names Name and Size, only those two start checked.
void TfrmExport::FillCustomFields() {
    const QStringList saved = SplitFieldNames(Q(Config().ExportFieldsNames));
    const auto add = [&](std::unique_ptr<TColumn> column, const QString& caption) {
        auto* row = new QListWidgetItem(caption, customFields_);
        const bool checked = saved.isEmpty() || saved.contains(caption, Qt::CaseInsensitive);
        row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        customColumns_.push_back(std::move(column));
    };
    // Every column offered for files, whatever the mode of the exported list, except Index.
    for (const auto& column : TColumnList::CreateAvailable(false))
        if (column->ColumnType() != kColumnIndex) add(TColumn::CreateCopy(*column), Q(column->Caption()));
    // The Metadata row is always appended last and carries a custom column with an empty name.
    add(std::make_unique<TColumn>(kColumnCustom, ""), Tr("lang.txtmetadata", "Metadata"));
}

// Item data is the index into activeColumns_, not the combo position, because skipped columns
// shift the positions. accept reads that index back through currentData.
void TfrmExport::FillTxtFieldCombo() {
    txtField_->clear();
    for (int i = 0; i < activeColumns_.Count(); ++i) {
        const TColumn& column = activeColumns_.GetItem(i);
        const std::uint8_t type = column.ColumnType();
        if (type == 1 || type == 2 || type == kColumnIndex) continue;
        txtField_->addItem(Q(column.Caption()), i);
    }
    // findText gives -1 when the saved caption is no longer listed, and max turns that into the
    // first entry.
    txtField_->setCurrentIndex(std::max(0, txtField_->findText(Q(Config().ExportTxtField), Qt::MatchExactly)));
}

// Takes the checked radio as format_. Only one can be checked because the group is exclusive.
void TfrmExport::FormatChanged() {
    for (int i = 0; i < 4; ++i)
        if (formats_[i]->isChecked()) format_ = i;
    panels_->setCurrentIndex(format_);
    // The text format writes the single field chosen on its own page, so the column choice is
    // hidden for it.
    fieldsPanel_->setVisible(format_ != 0);
    UpdateOkButton();
}

// Reads the button itself, so tests see exactly what UpdateOkButton last set.
bool TfrmExport::OkEnabled() const {
    return buttons_->button(QDialogButtonBox::Ok)->isEnabled();
}

// Connected to columnsActive_'s toggled signal, which fires when either column radio changes, so
// the custom list's enabled state follows the choice.
void TfrmExport::UpdateOkButton() {
    customFields_->setEnabled(columnsCustom_->isChecked());
    // Only emptiness is tested. Any non-empty name enables OK, and whether the file can be written
    // shows only when the writer runs.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!fileName_->text().isEmpty());
}

// Stores every format's options, not only the current one's, so each page reopens with its last
// values. Custom checks are saved by caption even while Active columns is chosen.
void TfrmExport::StoreSettings() const {
    TConfig& config = Config();
    config.ExportFormat = kFormatKeys[format_];
    config.ExportTxtEncoding = S(txtEncoding_->currentText());
    config.ExportTxtField = S(txtField_->currentText());
    config.ExportCsvEncoding = S(csvEncoding_->currentText());
    config.ExportCsvSeparator = S(csvSeparator_->text());
    config.ExportCsvHeader = csvHeader_->isChecked();
    config.ExportCsvQuote = S(csvQuote_->text());
    config.ExportCsvQuoteAll = csvQuoteAll_->isChecked();
    config.ExportJsonIndentation = IndentationOf(jsonIndentation_->text());
    config.ExportJsonCompact = jsonCompact_->isChecked();
    config.ExportHtmlDataLayout = htmlDetails_->isChecked() ? "details" : "table";
    config.ExportHtmlIncludeImages = htmlImages_->isChecked();
    config.ExportFields = columnsCustom_->isChecked() ? "custom" : "active";
    QStringList checked;
    for (int i = 0; i < customFields_->count(); ++i)
        if (customFields_->item(i)->checkState() == Qt::Checked) checked << customFields_->item(i)->text();
    config.ExportFieldsNames = S(JoinFieldNames(checked));
}

// For Active columns, returns every grid column in grid order. For Custom, returns the checked
// rows mapped through customColumns_, which is empty when nothing is checked.
std::vector<const TColumn*> TfrmExport::ExportColumns() const {
    std::vector<const TColumn*> columns;
    if (columnsActive_->isChecked()) {
        for (const auto& column : activeColumns_)
            columns.push_back(column.get());
        return columns;
    }
    for (int i = 0; i < customFields_->count(); ++i)
        if (customFields_->item(i)->checkState() == Qt::Checked)
            columns.push_back(customColumns_[static_cast<std::size_t>(i)].get());
    return columns;
}

// Checks the separator, then the quote, and stops at the first failure, so only one error shows
// per OK. The message's %s is replaced with the typed text.
bool TfrmExport::CsvCharactersFit() const {
    const std::pair<const QLineEdit*, QString> edits[] = {
        {csvSeparator_, Tr("lang.msg_error_csvseparator", "The column separator \"%s\" cannot be written in a CSV "
                                                          "file: choose a character of the Latin-1 set.")},
        {csvQuote_, Tr("lang.msg_error_csvquote", "The quotation character \"%s\" cannot be written in a CSV file: "
                                                  "choose a character of the Latin-1 set.")}};
    for (const auto& [edit, message] : edits) {
        if (CsvCharacterOf(edit->text(), '\0')) continue;
        ShowError(QString(message).replace(QLatin1String("%s"), edit->text()));
        return false;
    }
    return true;
}

// Order matters here. A CSV character failure keeps the dialog open with nothing saved; otherwise
// geometry and settings are stored and written before the export runs.
void TfrmExport::accept() {
    // The writer holds one byte per character: a character outside Latin-1 would be written as a zero byte.
    if (format_ == 1 && !CsvCharactersFit()) return;
    TAppGuiHelper::SaveFormGeometry(this, "frmExport");
    StoreSettings();
    try {
        // A failed save is only reported; the export still proceeds.
        Config().Save();
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
    }
    const TExportList list(items_);
    const QString fileName = fileName_->text();
    try {
        switch (format_) {
        case 0: {
            TExportListTxtOptions options;
            // The data is the activeColumns_ index set in FillTxtFieldCombo. An empty combo or an
            // out-of-range index leaves Column null.
            const int column = txtField_->currentData().isValid() ? txtField_->currentData().toInt() : -1;
            options.Column = column >= 0 && column < activeColumns_.Count() ? &activeColumns_.GetItem(column) : nullptr;
            options.Encoding = ExportEncodingNamed(txtEncoding_->currentText());
            list.ExportTxt(fileName, options);
            break;
        }
        case 1: {
            TExportListCsvOptions options;
            options.Columns = ExportColumns();
            // When CsvCharacterOf yields no value, the separator falls back to ';' and the quote
            // to '\0'.
            options.Separator = CsvCharacterOf(csvSeparator_->text(), ';').value_or(';');
            options.Quote = CsvCharacterOf(csvQuote_->text(), '\0').value_or('\0');
            options.QuoteAll = csvQuoteAll_->isChecked();
            options.Header = csvHeader_->isChecked();
            options.Encoding = ExportEncodingNamed(csvEncoding_->currentText());
            list.ExportCsv(fileName, options);
            break;
        }
        case 2: {
            TExportListJsonOptions options;
            options.Columns = ExportColumns();
            options.Compact = jsonCompact_->isChecked();
            options.Indentation = IndentationOf(jsonIndentation_->text());
            list.ExportJson(fileName, options);
            break;
        }
        default: {
            TExportListHtmlOptions options;
            options.Columns = ExportColumns();
            // 1 selects the details layout and 0 the table layout.
            options.DataLayout = htmlDetails_->isChecked() ? 1 : 0;
            options.IncludeImages = htmlImages_->isChecked();
            list.ExportHtml(fileName, options);
            break;
        }
        }
    } catch (const std::exception& error) {
        // The dialog stays open; the settings are already kept.
        ShowError(Q(error.what()));
        return;
    }
    // Reached only after the writer returned without throwing, so the dialog closes as accepted
    // only on success.
    QDialog::accept();
}

// Only a bare F1 is taken here. Shift+F1 and every other key go to QDialog, which still handles
// Escape and Return.
void TfrmExport::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowHelpForControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qorv
