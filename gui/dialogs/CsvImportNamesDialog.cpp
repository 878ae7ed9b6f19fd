/*
 * Lists original and new file names read from a CSV file, with a check box in the first column and
 * an existence status per row. Parse rebuilds rows_ with BuildCsvNameRows from the lines and
 * Options and makes one item per row in order, so top-level item i always matches rows_[i].
 * CheckedNames relies on this to copy the check states back before calling CheckedCsvNames. The
 * column boxes and the base folder restart the base's parse debounce, and ColorRow greys unchecked
 * rows and colours missing files. The destructor stores this dialog's settings, and the base
 * destructor then saves them.
 */
#include "gui/dialogs/CsvImportNamesDialog.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/AddDirDialog.h"
#include "gui/main/AppGuiHelper.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace qorv {

namespace {

// Upper limit of both column spin boxes.
constexpr int kMaxColumn = 2048;
const QColor kGrey(128, 128, 128);

// Column indexes of the list, in header order.
enum TListColumn { kOriginalColumn, kNewColumn, kStatusColumn };

} // namespace

TfrmCSVImport::TfrmCSVImport(QWidget* owner, bool folderMode)
    : TCsvImportDialogBase(owner, "frmCSVImport", "csvimport", Tr("lang.lbldelimiter", "Delimiter:")),
      folderMode_(folderMode), statusOk_(Q(StatusText(kStatusOk))),
      statusMissing_(Q(StatusText(kStatusSourceNotFound))), originalColumn_(new QSpinBox(this)),
      newColumn_(new QSpinBox(this)), baseFolder_(new QLineEdit(this)), list_(new QTreeWidget(this)) {
    setWindowTitle(Tr("lang.frmcsvimport", "CSV Import"));
    originalColumn_->setRange(1, kMaxColumn);
    newColumn_->setRange(0, kMaxColumn);
    Form()->addRow(Tr("lang.lbloriginalfilenamecolumn", "Column for original filename:"), originalColumn_);
    Form()->addRow(Tr("lang.lblnewfilenamecolumn", "Column for new filename: (optional)"), newColumn_);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(baseFolder_, 1);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("btnBaseFolder");
    folderRow->addWidget(browse);
    Form()->addRow(Tr("lang.lblbasefolder", "Base folder for original files:"), folderRow);

    list_->setObjectName("lstCSV");
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHeaderLabels({Tr("lang.txtoriginalfilename", "Original filename"),
                            Tr("lang.txtnewfilename", "New filename"), Tr("lang.txtstatus", "Status")});
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    for (int column : {kOriginalColumn, kNewColumn})
        list_->setColumnWidth(column, TAppGuiHelper::ScaleForDpi(220, 96));
    // The longer status whole, with the cell's padding on both sides.
    list_->setColumnWidth(kStatusColumn,
                          list_->fontMetrics().horizontalAdvance(statusMissing_) + TAppGuiHelper::ScaleForDpi(24, 96));
    // Called after this dialog's rows, so they sit between the separator and the encoding rows.
    FinishLayout(list_);

    // The settings are applied before the connections below, so restoring them starts no parse
    // debounce.
    const TConfig& config = Config();
    baseFolder_->setText(Q(config.CsvImportBaseFolder));
    originalColumn_->setValue(config.CsvImportColumnOriginal);
    newColumn_->setValue(config.CsvImportColumnNew);

    connect(originalColumn_, &QSpinBox::valueChanged, this, &TfrmCSVImport::RestartParse);
    connect(newColumn_, &QSpinBox::valueChanged, this, &TfrmCSVImport::RestartParse);
    connect(baseFolder_, &QLineEdit::textChanged, this, &TfrmCSVImport::RestartParse);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = TAddDir::SelectFolder(baseFolder_->text(), this, false);
        if (!chosen.isEmpty()) baseFolder_->setText(chosen);
    });
    // Fires when the user toggles a check box, so the row is recoloured at once.
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row) { ColorRow(row); });
}

// Runs before the base destructor, so these values are included when the base saves the settings.
TfrmCSVImport::~TfrmCSVImport() {
    TConfig& config = Config();
    config.CsvImportBaseFolder = S(baseFolder_->text());
    config.CsvImportColumnOriginal = originalColumn_->value();
    config.CsvImportColumnNew = newColumn_->value();
}

TCsvNameOptions TfrmCSVImport::Options() const {
    TCsvNameOptions options;
    options.Separator = Separator();
    options.FirstLineHeader = HeaderBox()->isChecked();
    options.OriginalColumn = originalColumn_->value();
    options.NewColumn = newColumn_->value();
    options.BaseFolder = baseFolder_->text();
    options.FolderMode = folderMode_;
    return options;
}

void TfrmCSVImport::Parse() {
    list_->setUpdatesEnabled(false);
    // Blocks itemChanged while the list is cleared and refilled; each item is coloured directly
    // below.
    const QSignalBlocker blocker(list_);
    list_->clear();
    rows_ = BuildCsvNameRows(Lines(), Options());
    bool anyChecked = false;
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows_.size()));
    for (const TCsvNameRow& row : rows_) {
        auto* item = new QTreeWidgetItem(QStringList{row.Original, row.NewName});
        // A row with no original name gets no check box and no status, so ColorRow keeps it grey.
        if (row.Original.isEmpty()) {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        } else {
            item->setCheckState(kOriginalColumn, Qt::Checked);
            item->setText(kStatusColumn, row.Exists ? statusOk_ : statusMissing_);
            anyChecked = true;
        }
        ColorRow(item);
        items << item;
    }
    list_->addTopLevelItems(items);
    list_->setUpdatesEnabled(true);
    // Import is enabled only when at least one row has an original name and is therefore checked.
    SetImportEnabled(anyChecked);
}

void TfrmCSVImport::ColorRow(QTreeWidgetItem* row) const {
    // setForeground emits itemChanged, which is connected to ColorRow, so without the blocker each
    // call would trigger itself again.
    const QSignalBlocker blocker(list_);
    // A row is grey when it has no original name or its box is not checked; its status is then
    // grey too, even when the file is missing.
    const bool grey = row->text(kOriginalColumn).isEmpty() || row->checkState(kOriginalColumn) != Qt::Checked;
    const QBrush normal = list_->palette().brush(QPalette::Text);
    for (int column : {kOriginalColumn, kNewColumn})
        row->setForeground(column, grey ? QBrush(kGrey) : normal);
    // A missing file is recognised by comparing the status text with statusMissing_.
    const bool missing = row->text(kStatusColumn) == statusMissing_;
    row->setForeground(kStatusColumn, grey      ? QBrush(kGrey)
                                      : missing ? QBrush(TAppGuiHelper::Color(ThemeColors().Error))
                                                : normal);
}

TCsvNamePairs TfrmCSVImport::CheckedNames() const {
    // rows_ is copied so this const method can set Checked from the list without changing the
    // stored rows.
    std::vector<TCsvNameRow> rows = rows_;
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].Checked = list_->topLevelItem(static_cast<int>(i))->checkState(kOriginalColumn) == Qt::Checked;
    return CheckedCsvNames(rows, baseFolder_->text());
}

} // namespace qorv
