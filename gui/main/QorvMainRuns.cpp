// Runs from the main window: the automatic test after changes, the summary before a real run, the panels after
// a run, file and folder mode, the batch mode, the collision rule controls and the status bar.
#include "gui/main/QorvMain.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/CollisionRuleFields.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/ProgressWindows.h"
#include "gui/dialogs/TargetFileActionsDialog.h"
#include "gui/dialogs/UndoWindow.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/BatchResultPanel.h"
#include "gui/main/BatchRunnerGui.h"
#include "gui/main/ItemGridView.h"
#include "methods/BatchMethod.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorv {

namespace {

// Clears a flag when it goes out of scope, whatever way a run ends.
class TFlagGuard {
public:
    explicit TFlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagGuard() { flag_ = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& flag_;
};

} // namespace

void TQorvMain::RunBatch(bool testOnly) {
    if (running_) return;
    {
        TFlagGuard running(running_);
        TBatchRunnerGUI runner(*this);
        runner.Items = currentList_;
        runner.ItemsAreFiles = fileMode_;
        methodList_->UpdateHeaders();
        runner.Methods = Methods();
        runner.BatchMode = static_cast<TBatchMode>(batchMode_);
        runner.OutputFolderMethod = outputFolder_.get();
        collisionRule_->Separator = ruleManager_->Separator;
        collisionRule_->Pattern = ruleManager_->Pattern;
        collisionRule_->StartValue = ruleManager_->StartValue;
        runner.CollisionRule = collisionRule_.get();
        ++runCount_;
        runner.Run(testOnly);
    }
    // Some editors' hints depend on what the run found.
    for (int i = 0; i < methodList_->Count(); ++i)
        methodList_->At(i).EditorFrame()->UpdateHints();
    grid_->viewport()->update();
    TakePendingPaths();
}

std::vector<std::pair<QString, QString>> TQorvMain::PreRenamingRows() const {
    std::vector<std::pair<QString, QString>> rows;
    int active = 0;
    for (const TBatchMethod* method : Methods())
        if (method->Active) ++active;
    const QString items = Tr("lang.txtitems", "Items");
    rows.emplace_back(Tr("lang.txtmethods", "Methods") + ':', QString::number(active));
    rows.emplace_back(items + ':', QString::number(currentList_->CheckedCount()));
    rows.emplace_back(Tr("lang.lblbatchmode", "Batch mode:"), batchModeCombo_->currentText());
    if (batchMode_ != BatchModeRename) rows.emplace_back(outputFolderLabel_->text(), outputFolderEdit_->text());
    rows.emplace_back(QString(), QString());
    for (std::size_t i = 0; i < lastStatusCounts_.size(); ++i) {
        const int code = static_cast<int>(i) + kFirstStatusCode;
        if (code != kStatusOk && lastStatusCounts_[i] <= 0) continue;
        rows.emplace_back(QString::fromStdString(StatusText(code)),
                          QStringLiteral("%1 %2").arg(lastStatusCounts_[i]).arg(items.toLower()));
    }
    return rows;
}

void TQorvMain::StartBatch() {
    if (!Config().SkipPreRenaming) {
        TPreRenaming::TFacts facts;
        facts.ItemCount = currentList_->Count();
        facts.RenameWithoutMethods = Methods().empty() && batchMode_ == BatchModeRename;
        facts.CheckedErrors = errorCount_;
        TPreRenaming summary(this, PreRenamingRows(), facts);
        if (summary.exec() != QDialog::Accepted) return;
    }
    RunBatch(false);
    RefreshRows(false, false, -1, -1);
}

void TQorvMain::MarkChanged() {
    if (Action("auto_test")->isChecked()) startBatchTimer_.start();
}

void TQorvMain::StartBatchTimerTimer() {
    // While the window is not showing the timer keeps trying every 400 ms.
    if (!isVisible()) return;
    startBatchTimer_.stop();
    RunBatch(true);
}

void TQorvMain::RefreshRows(bool force, bool debounce, int firstRow, int lastRow) {
    const int rows = currentList_->Count() + 1;
    if (rows < 2) return;
    if (firstRow < 1 || firstRow >= rows) firstRow = 1;
    if (lastRow < 1 || lastRow >= rows) lastRow = rows - 1;
    grid_->ItemsModel().RepaintAll();
    if (!force && !Action("auto_test")->isChecked()) {
        UpdateStatusCounts();
        return;
    }
    if (debounce)
        startBatchTimer_.start();
    else
        RunBatch(true);
}

void TQorvMain::AutoTestToggled(bool on) {
    Action("test_names")->setVisible(!on);
    if (on) RunBatch(true);
}

void TQorvMain::SetFileMode(bool files) {
    if (files == fileMode_ && batchModeCombo_->count() > 0) return;
    if (!files && batchMode_ == BatchModeCopy && isVisible()) {
        ShowInformation(Tr("lang.msg_info_batchmodenotsupportedforfolders",
                           "The selected batch mode is not supported for use with folders."));
        Action("file_mode")->setChecked(true);
        return;
    }
    fileMode_ = files;
    currentList_ = files ? fileList_.get() : folderList_.get();
    Action("file_mode")->setChecked(files);
    Action("folder_mode")->setChecked(!files);
    TAppGuiHelper::FillBatchModeCombo(batchModeCombo_);
    grid_->Helper().SetColumns(files ? &Config().FileColumns : &Config().FolderColumns);
    grid_->Helper().SetItems(currentList_);
    if (Action("auto_test")->isChecked())
        startBatchTimer_.start();
    else
        UpdateStatusCounts();
}

void TQorvMain::BatchModeSelected(int index) {
    if (index < 0) return;
    const int mode = batchModeCombo_->itemData(index).toInt();
    if (mode == batchMode_) return;
    if (!fileMode_ && mode == BatchModeCopy) {
        ShowInformation(Tr("lang.msg_info_batchmodenotsupportedforfolders",
                           "The selected batch mode is not supported for use with folders."));
        const QSignalBlocker block(batchModeCombo_);
        for (int i = 0; i < batchModeCombo_->count(); ++i)
            if (batchModeCombo_->itemData(i).toInt() == batchMode_) batchModeCombo_->setCurrentIndex(i);
        return;
    }
    batchMode_ = mode;
    UpdateBatchModeControls();
    RefreshRows(false, false, -1, -1);
}

void TQorvMain::UpdateBatchModeControls() {
    const QString mode = batchModeCombo_->currentText();
    Action("file_mode")->setText(mode + ' ' + Tr("lang.txtfiles", "Files"));
    Action("folder_mode")->setText(mode + ' ' + Tr("lang.txtfolders", "Folders"));
    const bool movesOrCopies = batchMode_ != BatchModeRename;
    outputFolderLabel_->setVisible(movesOrCopies);
    outputFolderEdit_->setVisible(movesOrCopies);
    outputFolderSelect_->setVisible(movesOrCopies);
    outputFolderTags_->setVisible(movesOrCopies);
    if (isVisible()) {
        TColumnList& columns = fileMode_ ? Config().FileColumns : Config().FolderColumns;
        if (movesOrCopies)
            columns.AddNewPathColumn();
        else
            columns.RemoveNewPathColumn();
        grid_->Helper().UpdateColumns();
    }
}

void TQorvMain::CollisionRuleSelected(int index) {
    if (index < 0) return;
    const TNameCollisionRuleInfo info = ruleManager_->GetRuleInfo(index);
    collisionRule_ = ruleManager_->CreateRule(info);
    const TCollisionRuleFields fields = CollisionRuleFields(info.Keyword);
    for (QWidget* widget : collisionSeparatorRow_)
        widget->setVisible(fields.Separator);
    for (QWidget* widget : collisionPatternRow_)
        widget->setVisible(fields.Pattern);
    for (QWidget* widget : collisionStartRow_)
        widget->setVisible(fields.Start);
    MarkChanged();
}

void TQorvMain::UpdateStatusCounts() {
    const int total = currentList_->Count();
    int checked = 0, errors = 0;
    for (const auto& item : currentList_->Items()) {
        if (!item->Checked) continue;
        ++checked;
        if (item->Status != 0 && item->Status != kStatusOk && !IsNonErrorStatus(item->Status)) ++errors;
    }
    errorCount_ = errors;
    const QString items = Tr("lang.txtitems", "Items");
    statusItems_->setText(checked == total ? QStringLiteral("   %1 %2").arg(total).arg(items)
                                           : QStringLiteral("   %1 (%2) %3").arg(checked).arg(total).arg(items));
    statusErrors_->setText(QStringLiteral("%1 %2").arg(errors).arg(Tr("lang.txterrors", "Errors")));
    const QString status = Tr("lang.txtstatus", "Status") + ": ";
    QString style;
    if (errors > 0) {
        statusStatus_->setText(status + Tr("lang.txtgoterrors", "Got Errors"));
        style = TAppGuiHelper::TextColorStyle(ThemeColors().Error);
    } else {
        statusStatus_->setText(status + Tr("lang.txtok", "OK"));
    }
    statusStatus_->setStyleSheet(style);
    statusErrors_->setStyleSheet(style);
}

void TQorvMain::ScheduleStatusCounts() {
    if (statusCountsPending_) return;
    statusCountsPending_ = true;
    QTimer::singleShot(0, this, [this] {
        statusCountsPending_ = false;
        // A test run says "Testing names..." until it ends, and counts then.
        if (!running_) UpdateStatusCounts();
    });
}

void TQorvMain::SetStatusText(const QString& text) {
    statusStatus_->setText(text);
}

// Disabling the window itself would disable its own dialogs too (the progress window is its child), so only
// its contents are switched.
void TQorvMain::SetInputEnabled(bool enabled) {
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) child->setEnabled(enabled);
}

bool TQorvMain::InputEnabled() const {
    return centralWidget()->isEnabled();
}

void TQorvMain::RemoveCheckedItems() {
    grid_->Helper().DeleteCheckedItems();
}

void TQorvMain::AutoSizeResultColumns() {
    grid_->AutoSizeColumnsOfTypes();
}

// The two panels stand under the grid; they are made when first needed.
void TQorvMain::EnsureRunPanels() {
    if (lastResultPanel_) return;
    errorsPanel_ = new QWidget(listArea_);
    errorsPanel_->setObjectName("pnlErrors");
    (new QVBoxLayout(errorsPanel_))->setContentsMargins(0, 0, 0, 0);
    errorsPanel_->hide();
    listTop_->addWidget(errorsPanel_);
    lastResultPanel_ = new QWidget(listArea_);
    lastResultPanel_->setObjectName("pnlLastResult");
    (new QVBoxLayout(lastResultPanel_))->setContentsMargins(0, 0, 0, 0);
    lastResultPanel_->hide();
    listTop_->addWidget(lastResultPanel_);
    statusLastResult_ = new QLabel(this);
    statusLastResult_->setObjectName("lblStatusLastResult");
    statusLastResult_->setText(QStringLiteral("<a href=\"last\">%1</a>").arg(Tr("lang.lbllastresult", "Last result")));
    statusLastResult_->setCursor(Qt::PointingHandCursor);
    statusLastResult_->hide();
    statusBar()->addPermanentWidget(statusLastResult_);
    connect(statusLastResult_, &QLabel::linkActivated, this,
            [this] { ShowLastResultPanel(lastResultPanel_->isHidden()); });
}

void TQorvMain::ShowLastResultPanel(bool show) {
    EnsureRunPanels();
    lastResultPanel_->setVisible(show);
    if (show) statusLastResult_->show();
}

void TQorvMain::ShowErrorsPanel(bool show) {
    EnsureRunPanels();
    if (show && !errorsFrame_) {
        errorsFrame_ = new TErrorsFrame(errorsPanel_);
        errorsPanel_->layout()->addWidget(errorsFrame_);
        connect(errorsFrame_, &TErrorsFrame::targetActionRequested, this, [this](int action) {
            std::unique_ptr<TBatchList> targets = TErrorsFrame::CollectExistingTargets(*currentList_);
            if (targets->Count() == 0) return;
            // The files out of the way, the names are tested again.
            if (TfrmTargetFilesAction::Show(this, *targets, action, &running_)) startBatchTimer_.start();
        });
        connect(errorsFrame_, &TErrorsFrame::refreshRequested, this, [this] { startBatchTimer_.start(); });
        connect(errorsFrame_, &TErrorsFrame::collisionRuleRequested, this, &TQorvMain::NameCollisionRuleCommand);
    } else if (!show && errorsFrame_) {
        // The bar may be hidden from one of its own links.
        errorsFrame_->deleteLater();
        errorsFrame_ = nullptr;
    }
    errorsPanel_->setVisible(show);
}

void TQorvMain::ShowBatchResult(const QStringList& successful, const QStringList& failed, const QStringList& allItems,
                                const QStringList& unchanged) {
    EnsureRunPanels();
    delete resultFrame_;
    resultFrame_ = new TBatchResultFrame(lastResultPanel_, successful, failed, allItems, unchanged);
    lastResultPanel_->layout()->addWidget(resultFrame_);
    connect(resultFrame_, &TBatchResultFrame::undoRequested, this, [this] { TUndoBatchForm::Show(this); });
    connect(resultFrame_, &TBatchResultFrame::addItemsRequested, this, &TQorvMain::AddFiles);
    connect(resultFrame_, &TBatchResultFrame::closeRequested, this, [this] { ShowLastResultPanel(false); });
    connect(resultFrame_, &TBatchResultFrame::showErrorsRequested, this, [] {
        if (TProgress* progress = TBatchRunnerGUI::ProgressWindow()) {
            progress->ShowErrors();
            progress->exec();
        }
    });
    ShowLastResultPanel(true);
}

bool TQorvMain::LastResultPanelShown() const {
    return lastResultPanel_ && !lastResultPanel_->isHidden();
}

bool TQorvMain::ErrorsPanelShown() const {
    return errorsPanel_ && !errorsPanel_->isHidden();
}

QStringList TQorvMain::StatusTexts() const {
    return {statusItems_->text(), statusErrors_->text(), statusStatus_->text()};
}

} // namespace qorv
