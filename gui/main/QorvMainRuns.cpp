// What the main window gives its runs (the run controller does them): the list, methods and settings of a
// run, file and folder mode, the batch mode, the collision rule controls and the status bar.
#include "gui/main/QorvMain.h"
#include "gui/main/ToolStrip.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/CollisionRuleFields.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/core/ThemeColors.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/ItemGridView.h"
#include "methods/BatchMethod.h"
#include "methods/BatchRunner.h"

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

void TQorvMain::RunBatch(bool testOnly) {
    runs_->RunBatch(testOnly);
}

// The runner is given pointers to the window's current list, the output folder method and the
// collision rule; these must stay valid for the whole run. The rule first takes the separator,
// pattern and start value from the rule manager, so the run uses what the tool strip holds now.
void TQorvMain::PrepareRun(TBatchRunner& runner) {
    runner.Items = currentList_;
    runner.ItemsAreFiles = fileMode_;
    methodPanel_->List().UpdateHeaders();
    runner.Methods = methodPanel_->Methods();
    runner.BatchMode = static_cast<TBatchMode>(batchMode_);
    runner.OutputFolderMethod = outputFolder_.get();
    collisionRule_->Separator = ruleManager_->Separator;
    collisionRule_->Pattern = ruleManager_->Pattern;
    collisionRule_->StartValue = ruleManager_->StartValue;
    runner.CollisionRule = collisionRule_.get();
}

// Called by the run controller after the run's list guard is released, and before the changes that
// waited are applied.
void TQorvMain::RunEnded() {
    // Some editors' hints depend on what the run found.
    for (int i = 0; i < methodPanel_->List().Count(); ++i)
        methodPanel_->List().At(i).EditorFrame()->UpdateHints();
    // The grid repaints to show the statuses just set, after which any paths left pending are
    // taken in.
    grid_->viewport()->update();
    TakePendingPaths();
}

int TQorvMain::ActiveMethodCount() const {
    int active = 0;
    for (const TBatchMethod* method : methodPanel_->Methods())
        if (method->Active) ++active;
    return active;
}

// True only when no methods are present and the mode renames. Moving or copying without methods
// still counts as a run.
bool TQorvMain::RenamesWithoutMethods() const {
    return methodPanel_->Methods().empty() && batchMode_ == BatchModeRename;
}

// Rows for the summary shown before a real run. The output folder row appears only when the mode
// moves or copies.
std::vector<std::pair<QString, QString>> TQorvMain::RunSettingRows() const {
    std::vector<std::pair<QString, QString>> rows;
    rows.emplace_back(Tr("lang.lblbatchmode", "Batch mode:"), toolStrip_->BatchModeCombo()->currentText());
    if (batchMode_ != BatchModeRename)
        rows.emplace_back(toolStrip_->OutputFolderLabel()->text(), toolStrip_->OutputFolderEdit()->text());
    return rows;
}

bool TQorvMain::AutoTest() const {
    return Action("auto_test")->isChecked();
}

void TQorvMain::RepaintItems() {
    grid_->ItemsModel().RepaintAll();
}

void TQorvMain::StartBatch() {
    runs_->StartBatch();
}

void TQorvMain::MarkChanged() {
    runs_->MarkChanged();
}

void TQorvMain::RefreshRows(bool force, bool debounce, int firstRow, int lastRow) {
    runs_->RefreshRows(force, debounce, firstRow, lastRow);
}

// With automatic testing on, the manual test action is hidden and a test runs at once.
void TQorvMain::AutoTestToggled(bool on) {
    Action("test_names")->setVisible(!on);
    if (on) RunBatch(true);
}

void TQorvMain::SetFileMode(bool files) {
    // Nothing happens for an unchanged mode, unless the batch mode combo is still empty and so has
    // to be filled.
    if (files == fileMode_ && toolStrip_->BatchModeCombo()->count() > 0) return;
    // The run goes on with the list it started with, and a real run removes what it processed from the list shown.
    if (!ListGuard().Admit([this, files] { SetFileMode(files); })) {
        // When Admit refuses, the two actions are set back to the mode still in force; the lambda
        // given to Admit repeats this call.
        Action("file_mode")->setChecked(fileMode_);
        Action("folder_mode")->setChecked(!fileMode_);
        return;
    }
    // Copy mode is refused for folders only while the window is visible; while it is hidden, no
    // message is shown.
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
    TAppGuiHelper::FillBatchModeCombo(toolStrip_->BatchModeCombo());
    grid_->Helper().SetColumns(files ? &Config().FileColumns : &Config().FolderColumns);
    grid_->Helper().SetItems(currentList_);
    // With automatic testing on, a test is scheduled, which recounts the items; otherwise only the
    // counts are refreshed.
    if (Action("auto_test")->isChecked())
        runs_->ScheduleTestRun();
    else
        UpdateStatusCounts();
}

void TQorvMain::BatchModeSelected(int index) {
    // The index is -1 when the combo is emptied, and an unchanged mode is ignored.
    if (index < 0) return;
    const int mode = toolStrip_->BatchModeCombo()->itemData(index).toInt();
    if (mode == batchMode_) return;
    if (!fileMode_ && mode == BatchModeCopy) {
        ShowInformation(Tr("lang.msg_info_batchmodenotsupportedforfolders",
                           "The selected batch mode is not supported for use with folders."));
        // Signals are blocked so that putting the combo back to the old mode does not enter this
        // method again.
        const QSignalBlocker block(toolStrip_->BatchModeCombo());
        for (int i = 0; i < toolStrip_->BatchModeCombo()->count(); ++i)
            if (toolStrip_->BatchModeCombo()->itemData(i).toInt() == batchMode_)
                toolStrip_->BatchModeCombo()->setCurrentIndex(i);
        return;
    }
    batchMode_ = mode;
    UpdateBatchModeControls();
    RefreshRows(false, false, -1, -1);
}

void TQorvMain::UpdateBatchModeControls() {
    const QString mode = toolStrip_->BatchModeCombo()->currentText();
    Action("file_mode")->setText(mode + ' ' + Tr("lang.txtfiles", "Files"));
    Action("folder_mode")->setText(mode + ' ' + Tr("lang.txtfolders", "Folders"));
    // The output folder controls show only for move or copy.
    const bool movesOrCopies = batchMode_ != BatchModeRename;
    toolStrip_->OutputFolderLabel()->setVisible(movesOrCopies);
    toolStrip_->OutputFolderEdit()->setVisible(movesOrCopies);
    toolStrip_->OutputFolderSelect()->setVisible(movesOrCopies);
    toolStrip_->OutputFolderTags()->setVisible(movesOrCopies);
    // The new path column is added to or removed from the current mode's column list only while
    // the window is visible.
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
    // The run validates with the rule it was given, which a new one would free: the choice is taken once it is over.
    if (!ListGuard().Admit([this, index] { CollisionRuleSelected(index); }, TListGuard::TDuringRealRun::Waits)) return;
    const TNameCollisionRuleInfo info = ruleManager_->GetRuleInfo(index);
    // The new rule replaces collisionRule_, and its keyword decides which of the separator,
    // pattern and start rows are shown.
    collisionRule_ = ruleManager_->CreateRule(info);
    const TCollisionRuleFields fields = CollisionRuleFields(info.Keyword);
    for (QWidget* widget : toolStrip_->CollisionSeparatorRow())
        widget->setVisible(fields.Separator);
    for (QWidget* widget : toolStrip_->CollisionPatternRow())
        widget->setVisible(fields.Pattern);
    for (QWidget* widget : toolStrip_->CollisionStartRow())
        widget->setVisible(fields.Start);
    // Schedules a test run when automatic testing is on.
    MarkChanged();
}

// Only checked items are counted as errors. An error is a status that is neither 0, nor OK, nor
// one IsNonErrorStatus accepts. For example, 3 of 5 items checked gives "   3 (5) Items", and all
// 5 checked gives "   5 Items".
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
    // The empty style used when there are no errors clears the error colour from both labels.
    statusStatus_->setStyleSheet(style);
    statusErrors_->setStyleSheet(style);
}

void TQorvMain::ScheduleStatusCounts() {
    // Calls made within one pass of the event loop result in a single recount.
    if (statusCountsPending_) return;
    statusCountsPending_ = true;
    QTimer::singleShot(0, this, [this] {
        statusCountsPending_ = false;
        // A test run says "Testing names..." until it ends, and counts then.
        if (!runs_->Running()) UpdateStatusCounts();
    });
}

void TQorvMain::SetStatusText(const QString& text) {
    statusStatus_->setText(text);
}

// Disabling the window itself would disable its own dialogs too (the progress window is its child), so only
// its contents are switched.
void TQorvMain::SetInputEnabled(bool enabled) {
    // Only direct children that are not windows are switched, so child windows keep working.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) child->setEnabled(enabled);
}

// The central widget is one of the children switched by SetInputEnabled, so its state reflects
// that setting.
bool TQorvMain::InputEnabled() const {
    return centralWidget()->isEnabled();
}

void TQorvMain::RemoveCheckedItems() {
    // TRunsOwnChange marks this deletion as the run's own change to the list, so ListGuard does
    // not hold it back as it would a change made from outside.
    const TListGuard::TRunsOwnChange own(ListGuard());
    grid_->Helper().DeleteCheckedItems();
}

void TQorvMain::AutoSizeResultColumns() {
    grid_->AutoSizeColumnsOfTypes();
}

void TQorvMain::ShowLastResultPanel(bool show) {
    runs_->ShowLastResultPanel(show);
}

void TQorvMain::ShowErrorsPanel(bool show) {
    runs_->ShowErrorsPanel(show);
}

void TQorvMain::ShowBatchResult(const QStringList& successful, const QStringList& failed, const QStringList& allItems,
                                const QStringList& unchanged) {
    runs_->ShowBatchResult(successful, failed, allItems, unchanged);
}

bool TQorvMain::LastResultPanelShown() const {
    return runs_->LastResultPanelShown();
}

bool TQorvMain::ErrorsPanelShown() const {
    return runs_->ErrorsPanelShown();
}

// The order is items, errors and then status.
QStringList TQorvMain::StatusTexts() const {
    return {statusItems_->text(), statusErrors_->text(), statusStatus_->text()};
}

} // namespace qorv
