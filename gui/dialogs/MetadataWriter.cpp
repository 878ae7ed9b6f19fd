/*
 * Shows a dialog for batch-writing one metadata field: every list item is loaded into a batch
 * through a metadata tool (ExifTool unless one is given), and a model shows one row per item in a
 * table. The user picks a field and edits new values directly, with the tag picker, by copying
 * between rows or by changing case; each edit restarts a 400 ms single-shot timer whose timeout
 * asks the batch for a preview. START BATCH prepares the jobs, asks for confirmation and hands
 * them to StartMetadataWrites with a shared cancel flag; each file's report refreshes its status
 * cell and the final report lets the dialog close. From the first write, batchStarted_ locks all
 * editing for good, while running_ blocks closing only until the final report.
 */
#include "gui/dialogs/MetadataWriter.h"

#include "core/BatchList.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/MetadataBatchModel.h"
#include "gui/core/Prompter.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/GridRightClick.h"
#include "gui/dialogs/InsertTagWindow.h"
#include "gui/main/AppGuiHelper.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace qorv {

namespace {

// Used both as the dialog's object name and as the key its geometry is saved under.
constexpr const char* kMetadataWriterFormName = "MetaDataBatchForm";
constexpr int kPreviewDelayMs = 400;
constexpr int kTagGlyph = 54;
// The items the writer takes at most: each costs an ExifTool read when the dialog opens.
constexpr int kMaximumItems = 10000;

using TBatchColumn = TMetadataBatchModel::TColumn;

// Draws the two button columns as buttons and the status in its tone's colour.
class TMetaGridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the InsertTag and RowAction cells itself and recolours the Status text; all other
    // columns take the default painting.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QWidget* view = option.widget;
        switch (index.column()) {
        case TBatchColumn::InsertTag: {
            painter->fillRect(option.rect, option.palette.window());
            const QIcon icon = TAppGuiHelper::Glyph(kTagGlyph, view);
            const QRect box(QPoint(0, 0), QSize(16, 16));
            // Centres a 16×16 glyph: for a cell at x 100, y 0, 24×20, the centre is (111, 9), and
            // subtracting the box centre (7, 7) puts the icon at (104, 2).
            icon.paint(painter, QRect(option.rect.center() - box.center(), box.size()));
            return;
        }
        case TBatchColumn::RowAction: {
            painter->fillRect(option.rect, option.palette.window());
            // Only a drawing of a raised button inset by 1 px, with the cell's text as caption;
            // the click itself reaches GridClicked.
            QStyleOptionButton button;
            button.rect = option.rect.adjusted(1, 1, -1, -1);
            button.text = index.data().toString();
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            QStyle* style = view ? view->style() : QApplication::style();
            style->drawControl(QStyle::CE_PushButton, &button, painter, view);
            return;
        }
        case TBatchColumn::Status: {
            QStyleOptionViewItem toned(option);
            const auto tone = static_cast<TMetaStatusTone>(index.data(TMetadataBatchModel::StatusToneRole).toInt());
            // Default keeps the palette's text colour; Warning, Unchanged and Error take their
            // theme colours, and any other tone takes Good.
            if (tone != TMetaStatusTone::Default) {
                const TThemeColors& colors = ThemeColors();
                const std::uint32_t rgb = tone == TMetaStatusTone::Warning     ? colors.Warning
                                          : tone == TMetaStatusTone::Unchanged ? colors.Unchanged
                                          : tone == TMetaStatusTone::Error     ? colors.Error
                                                                               : colors.Good;
                toned.palette.setColor(QPalette::Text, TAppGuiHelper::Color(rgb));
            }
            QStyledItemDelegate::paint(painter, toned, index);
            return;
        }
        default:
            QStyledItemDelegate::paint(painter, option, index);
        }
    }
};

} // namespace

// A null `tool` means the ExifTool one. batch_ is built on *tool_, so tool_ must be declared
// before batch_ for it to be set when batch_ is constructed.
TMetaDataBatchForm::TMetaDataBatchForm(QWidget* owner, TBatchList& items, TRunContext& context,
                                       std::shared_ptr<TMetadataTool> tool)
    : QDialog(owner), items_(items), context_(context), tool_(tool ? std::move(tool) : MakeExifToolMetadataTool()),
      batch_(*tool_, context_), model_(new TMetadataBatchModel(batch_, this)),
      fieldLabel_(new QLabel(Tr("lang.lblmetadatafield", "Metadata field:"), this)), fieldCombo_(new QComboBox(this)),
      action_(new QPushButton(Tr("lang.btnaction", "Action"), this)),
      close_(new QPushButton(Tr("lang.btnclose", "Close"), this)),
      cancelBatch_(new QPushButton(Tr("lang.btncancel", "Cancel"), this)),
      start_(new QPushButton(Tr("lang.btnstartbatchwrite", "START BATCH"), this)), grid_(new QTableView(this)),
      rowActions_(new QMenu(this)) {
    setObjectName(kMetadataWriterFormName);
    setWindowTitle(Tr("lang.frmmetadatabatch", "Batch write metadata"));
    setProperty(TAppGuiHelper::kHelpKeywordProperty, QStringLiteral("write_metadata"));
    setMinimumSize(800, 300);
    resize(1020, 460);

    auto* description = new QLabel(
        Tr("lang.lblmetadatabatchdesc",
           "Changing metadata of files can potentially corrupt files. Please make sure to backup any files before "
           "attempting to change any metadata. Also only use this functionality on files located on local hard "
           "drive. Will work with most JPEGs and many other file types."),
        this);
    description->setWordWrap(true);

    fieldCombo_->setMaxVisibleItems(20);
    fieldCombo_->setMinimumContentsLength(24);
    fieldLabel_->setBuddy(fieldCombo_);
    QMenu* actionMenu = new QMenu(this);
    QMenu* caseMenu = actionMenu->addMenu(Tr("lang.mnichangecase", "Change case"));
    const std::pair<QString, TNewCaseType> cases[] = {{Tr("lang.txtlowercase", "Lower case"), TNewCaseType::Lower},
                                                      {Tr("lang.txtuppercase", "Upper case"), TNewCaseType::Upper},
                                                      {Tr("lang.txttitlecase", "Title case"), TNewCaseType::Title}};
    for (const auto& [caption, caseType] : cases)
        connect(caseMenu->addAction(caption), &QAction::triggered, this,
                [this, caseType = caseType] { ChangeCaseOfNewValues(caseType); });
    action_->setMenu(actionMenu);
    // The action menu and START BATCH stay disabled until ChooseField gets a non-empty field.
    action_->setEnabled(false);
    QFont bold = start_->font();
    bold.setBold(true);
    start_->setFont(bold);
    start_->setEnabled(false);
    // Cancel shows while a batch writes and Close once it has finished.
    close_->hide();
    cancelBatch_->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(fieldLabel_);
    top->addWidget(fieldCombo_);
    top->addWidget(action_);
    top->addStretch();
    top->addWidget(close_);
    top->addWidget(cancelBatch_);
    top->addWidget(start_);

    grid_->setModel(model_);
    grid_->setItemDelegate(new TMetaGridDelegate(grid_));
    grid_->verticalHeader()->hide();
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any trigger, a single click included, opens an editor in a cell.
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    KeepRightClickFromEditing(*grid_);
    grid_->setWordWrap(false);
    // One width per column, six in all; the array needs at least ColumnCount entries.
    const int widths[] = {220, 220, 220, 24, 60, 220};
    for (int column = 0; column < TBatchColumn::ColumnCount; ++column)
        grid_->horizontalHeader()->resizeSection(column, widths[column]);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Hidden until a field is chosen; ChooseField shows it.
    grid_->hide();

    connect(rowActions_->addAction(Tr("lang.mnicopytoall", "Copy value to all")), &QAction::triggered, this,
            &TMetaDataBatchForm::CopyValueToAll);
    connect(rowActions_->addAction(Tr("lang.mnicopytoallabove", "Copy value to all above")), &QAction::triggered, this,
            &TMetaDataBatchForm::CopyValueToAllAbove);
    connect(rowActions_->addAction(Tr("lang.mnicopytoallbelow", "Copy value to all below")), &QAction::triggered, this,
            &TMetaDataBatchForm::CopyValueToAllBelow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);

    previewTimer_.setSingleShot(true);
    previewTimer_.setInterval(kPreviewDelayMs);
    connect(&previewTimer_, &QTimer::timeout, this, &TMetaDataBatchForm::UpdatePreview);
    // activated fires only on the user's choice, not on setCurrentIndex, so ChooseField's own
    // resync of the combo does not call it again.
    connect(fieldCombo_, &QComboBox::activated, this, [this](int index) { ChooseField(fieldCombo_->itemText(index)); });
    connect(model_, &TMetadataBatchModel::newValueEdited, this, &TMetaDataBatchForm::NewValueChanged);
    connect(grid_, &QTableView::clicked, this, &TMetaDataBatchForm::GridClicked);
    connect(start_, &QPushButton::clicked, this, &TMetaDataBatchForm::StartBatch);
    connect(cancelBatch_, &QPushButton::clicked, this, &TMetaDataBatchForm::CancelBatch);
    connect(close_, &QPushButton::clicked, this, &TMetaDataBatchForm::accept);
    TAppGuiHelper::RestoreFormGeometry(this, kMetadataWriterFormName);
}

TMetaDataBatchForm::~TMetaDataBatchForm() {
    // A batch still writing stops after its current file; what it reports then finds no dialog.
    if (cancelled_) cancelled_->store(true);
    // The model reads the rows, which go before the dialog's children do.
    grid_->setModel(nullptr);
    delete model_;
}

// Refuses an empty list and more than 10000 items: 10000 items open the dialog, 10001 do not.
void TMetaDataBatchForm::Show(QWidget* owner, TBatchList& items, TRunContext& context) {
    if (items.Count() == 0) {
        ShowError(Tr("lang.msg_error_listisempty", "List is empty"));
        return;
    }
    if (items.Count() > kMaximumItems) {
        ShowError(Tr("lang.msg_error_maximumitemcapacity", "This functionality has a maximum capacity of %d items")
                      .replace(QLatin1String("%d"), QString::number(kMaximumItems)));
        return;
    }
    TMetaDataBatchForm dialog(owner, items, context);
    dialog.exec();
}

// Rows are loaded only on the first show, and after the base show so the dialog is on screen
// during the slow reads.
void TMetaDataBatchForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    TAppGuiHelper::AdjustFormButtons(this);
    LoadRows();
}

// The batch gets pointers into items_, which keeps owning the items.
void TMetaDataBatchForm::LoadRows() {
    std::vector<TRenInfo*> items;
    items.reserve(static_cast<std::size_t>(items_.Count()));
    for (const auto& item : items_.Items())
        items.push_back(item.get());
    try {
        batch_.Load(items);
    } catch (const std::exception& error) {
        // The model is reset on failure too, so the table matches whatever rows the batch holds
        // after the attempt; the field list stays empty.
        model_->Reset();
        ShowError(Q(error.what()));
        return;
    }
    model_->Reset();
    fieldCombo_->clear();
    for (const std::string& field : batch_.Fields())
        fieldCombo_->addItem(Q(field));
    // No field appears chosen, so the user must pick one, which fires activated.
    fieldCombo_->setCurrentIndex(-1);
    if (batch_.UnsupportedExtensions().empty()) return;
    QStringList extensions;
    for (const std::string& extension : batch_.UnsupportedExtensions())
        extensions << Q(extension);
    ShowInformation(Tr("lang.msg_info_unsupportedextensions", "These file extensions are not supported") + ":\n" +
                    extensions.join(", "));
}

// Ignored once a batch has started. An open cell editor is committed first, so its text lands
// under the field that was current when it was typed.
void TMetaDataBatchForm::ChooseField(const QString& field) {
    if (batchStarted_) return;
    EndEditing();
    batch_.ChooseField(S(field));
    // Resyncs the combo when the field did not come from it.
    if (fieldCombo_->currentText() != field) fieldCombo_->setCurrentIndex(fieldCombo_->findText(field));
    const bool chosen = !field.isEmpty();
    // An empty field disables START BATCH and the action menu and hides the table.
    start_->setEnabled(chosen);
    action_->setEnabled(chosen);
    grid_->setVisible(chosen);
    model_->RepaintAll();
    // The preview for the new field follows after the usual delay.
    NewValueChanged();
}

void TMetaDataBatchForm::NewValueChanged() {
    previewTimer_.start();
}

void TMetaDataBatchForm::UpdatePreview() {
    previewTimer_.stop();
    try {
        batch_.UpdatePreview();
    } catch (const std::exception& error) {
        // A failed preview is reported, yet the table is still repainted.
        ShowError(Q(error.what()));
    }
    model_->RepaintAll();
}

void TMetaDataBatchForm::EndEditing() {
    // An open editor hands its text to the model and closes, as when the user leaves the cell.
    QWidget* editor = grid_->indexWidget(grid_->currentIndex());
    // Nothing to do when no cell editor is open.
    if (!editor) return;
    emit grid_->itemDelegate()->commitData(editor);
    emit grid_->itemDelegate()->closeEditor(editor);
}

int TMetaDataBatchForm::CurrentRow() const {
    // -1 when there is no current cell.
    return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
}

void TMetaDataBatchForm::GridClicked(const QModelIndex& index) {
    // Clicks are ignored before a field is chosen and after a batch has started; clicks on the
    // other columns go to normal editing.
    if (!index.isValid() || batch_.FieldName().empty() || batchStarted_) return;
    if (index.column() == TBatchColumn::InsertTag) {
        EndEditing();
        grid_->setCurrentIndex(index);
        EditWithTagPicker(index.row());
    } else if (index.column() == TBatchColumn::RowAction) {
        EndEditing();
        grid_->setCurrentIndex(index);
        const QRect cell = grid_->visualRect(index);
        // The menu opens under the cell's bottom-left corner, mapped from viewport to screen
        // coordinates.
        rowActions_->popup(grid_->viewport()->mapToGlobal(cell.bottomLeft()));
    }
}

void TMetaDataBatchForm::EditWithTagPicker(int row) {
    // at() throws for a row outside the batch rather than reading past it.
    TMetaDataItem& entry = batch_.Rows().at(static_cast<std::size_t>(row));
    // A throwaway line edit carries the value, because the tag dialog writes into a line edit;
    // numeric values and a regular-expression box are not offered.
    QLineEdit edit(Q(entry.NewValue));
    // Cancelling leaves the row's value as it was.
    if (!TInsertTagWnd::Execute(&edit, false, nullptr, this)) return;
    entry.NewValue = S(edit.text());
    model_->RepaintAll();
    NewValueChanged();
}

// Copies the current row's value into rows first..last, the last one included. With row 3 current
// in 10 rows: all gives 0..9, above 0..2, below 4..9.
void TMetaDataBatchForm::CopyCurrentValue(int first, int last) {
    if (batchStarted_) return;
    EndEditing();
    const int row = CurrentRow();
    // Without a current row nothing is copied, whatever range the caller computed.
    if (row < 0) return;
    batch_.CopyValueToRows(row, first, last);
    model_->RepaintAll();
    NewValueChanged();
}

void TMetaDataBatchForm::CopyValueToAll() {
    CopyCurrentValue(0, batch_.RowCount() - 1);
}

void TMetaDataBatchForm::CopyValueToAllAbove() {
    CopyCurrentValue(0, CurrentRow() - 1);
}

void TMetaDataBatchForm::CopyValueToAllBelow() {
    CopyCurrentValue(CurrentRow() + 1, batch_.RowCount() - 1);
}

void TMetaDataBatchForm::ChangeCaseOfNewValues(TNewCaseType caseType) {
    if (batchStarted_) return;
    EndEditing();
    batch_.ChangeCaseOfNewValues(caseType);
    model_->RepaintAll();
    NewValueChanged();
}

// Starts at most once, and only with a field chosen.
void TMetaDataBatchForm::StartBatch() {
    if (batchStarted_ || batch_.FieldName().empty()) return;
    EndEditing();
    std::vector<TMetaWriteJob> jobs;
    try {
        // The jobs are prepared before the question, so a bad value is reported without asking
        // first.
        jobs = batch_.PrepareBatch();
    } catch (const std::exception& error) {
        // Nothing is written: a value with a line break, or a pattern that cannot be read.
        ShowError(Q(error.what()));
        return;
    }
    if (Prompter().Message(
            TMessageKind::Confirmation,
            Tr("lang.msg_confirm_startbatchwrite", "Start changing metadata?\n\nThis action cannot be reverted"),
            TMessageButtons::YesNo) == TAnswer::No)
        return;
    // A pending preview must not run while the files are being written.
    previewTimer_.stop();
    WriteJobs(std::move(jobs));
}

void TMetaDataBatchForm::WriteJobs(std::vector<TMetaWriteJob> jobs) {
    // batchStarted_ stays set after the finish, so a second batch cannot start in the same dialog;
    // running_ only covers the write itself.
    batchStarted_ = true;
    running_ = true;
    // A new flag for each batch, shared with the writer so CancelBatch and the destructor can stop
    // it.
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    for (QWidget* control : {static_cast<QWidget*>(fieldLabel_), static_cast<QWidget*>(fieldCombo_),
                             static_cast<QWidget*>(start_), static_cast<QWidget*>(action_)})
        control->setEnabled(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cancelBatch_->show();
    TMetaWriteReports reports;
    // Each written file updates its row in the batch, then only that row's status cell is
    // repainted.
    reports.Written = [this](const TMetaWriteJob& job, const TFieldWrite& write) {
        batch_.ApplyOutcome(job, write);
        const QModelIndex status = model_->index(job.Row, TBatchColumn::Status);
        emit model_->dataChanged(status, status);
    };
    reports.Finished = [this](const std::string& error) { BatchFinished(error); };
    StartMetadataWrites(std::move(jobs), batch_.FieldName(), tool_, cancelled_, this, std::move(reports));
}

void TMetaDataBatchForm::CancelBatch() {
    // Only raises the flag; the controls change when the writer's final report reaches
    // BatchFinished.
    if (cancelled_) cancelled_->store(true);
}

void TMetaDataBatchForm::BatchFinished(const std::string& error) {
    // Clearing running_ lets the dialog close again; editing stays locked through batchStarted_.
    running_ = false;
    // Rows for the written files are read again, so the table shows what the files now hold.
    batch_.ReloadWrittenItems();
    cancelBatch_->hide();
    close_->show();
    model_->RepaintAll();
    // An error is shown in place of the summary.
    if (!error.empty()) {
        ShowError(Q(error));
        return;
    }
    ShowInformation(Q(batch_.SummaryText()));
}

void TMetaDataBatchForm::keyPressEvent(QKeyEvent* event) {
    // Only F1 with no modifier at all opens help.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowHelpForControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMetaDataBatchForm::closeEvent(QCloseEvent* event) {
    // The files being written need the rows until the batch has stopped.
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TMetaDataBatchForm::reject() {
    // Escape and other rejects do nothing while files are being written.
    if (!running_) QDialog::reject();
}

void TMetaDataBatchForm::done(int result) {
    // Runs on every close, so the geometry is saved however the dialog ends.
    TAppGuiHelper::SaveFormGeometry(this, kMetadataWriterFormName);
    QDialog::done(result);
}

} // namespace qorv
