// Runs from the main window: the automatic test after changes, file and folder mode, the batch mode, the
// collision rule controls and the status bar.
#include "gui/main/QorvMain.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/core/ThemeColors.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/ItemGridView.h"
#include "methods/BatchRunner.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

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
        TBatchRunner runner;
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
        if (!testOnly) grid_->Helper().DeleteCheckedItems();
    }
    // Some editors' hints depend on what the run found.
    for (int i = 0; i < methodList_->Count(); ++i)
        methodList_->At(i).EditorFrame()->UpdateHints();
    grid_->viewport()->update();
    UpdateStatusCounts();
    TakePendingPaths();
}

void TQorvMain::StartBatch() {
    // The summary before a real run is its own window; until then the user confirms here.
    if (!Config().SkipPreRenaming && !Confirm(Tr("lang.msg_confirm_startbatch", "Start the batch now?"))) return;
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
    const std::string& keyword = info.Keyword;
    const bool separator = keyword != "fail" && keyword != "ignore" && keyword != "newname";
    const bool pattern = keyword == "append_pattern" || keyword == "newname";
    const bool start = keyword == "append_number" || keyword == "append_character";
    for (QWidget* widget : collisionSeparatorRow_)
        widget->setVisible(separator);
    for (QWidget* widget : collisionPatternRow_)
        widget->setVisible(pattern);
    for (QWidget* widget : collisionStartRow_)
        widget->setVisible(start);
    MarkChanged();
}

void TQorvMain::UpdateStatusCounts() {
    const int total = currentList_->Count();
    int checked = 0, errors = 0;
    for (const auto& item : currentList_->Items()) {
        if (!item->Checked) continue;
        ++checked;
        if (item->Status != 0 && item->Status != 100 && !IsNonErrorStatus(item->Status)) ++errors;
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
        style = QStringLiteral("color: #%1;").arg(ThemeColors().Error, 6, 16, QLatin1Char('0'));
    } else {
        statusStatus_->setText(status + Tr("lang.txtok", "OK"));
    }
    statusStatus_->setStyleSheet(style);
    statusErrors_->setStyleSheet(style);
}

QStringList TQorvMain::StatusTexts() const {
    return {statusItems_->text(), statusErrors_->text(), statusStatus_->text()};
}

} // namespace qorv
