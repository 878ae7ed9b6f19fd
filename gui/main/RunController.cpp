#include "gui/main/RunController.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "gui/dialogs/PreRenamingWindow.h"
#include "gui/dialogs/ProgressWindow.h"
#include "gui/dialogs/TargetFileActionsDialog.h"
#include "gui/dialogs/UndoWindow.h"
#include "gui/main/BatchResultFrame.h"
#include "gui/main/BatchRunnerGui.h"
#include "gui/main/ErrorsFrame.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qorv {

namespace {

// A change waits this long for the next before the names are tested.
constexpr int kTestRunDelayMs = 400;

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

TRunController::TRunController(TRunHost& host) : host_(host) {
    startBatchTimer_.setInterval(kTestRunDelayMs);
    connect(&startBatchTimer_, &QTimer::timeout, this, &TRunController::StartBatchTimerTimer);
}

TRunController::~TRunController() = default;

void TRunController::SetPanelPlaces(QWidget* panelParent, QBoxLayout* listArea, QStatusBar* statusBar) {
    panelParent_ = panelParent;
    listArea_ = listArea;
    statusBar_ = statusBar;
}

void TRunController::RunBatch(bool testOnly) {
    if (running_) return;
    {
        TFlagGuard running(running_);
        const TListGuard::TRun listInUse(listGuard_, testOnly);
        TBatchRunnerGUI runner(*this, host_);
        host_.PrepareRun(runner);
        ++runCount_;
        runner.Run(testOnly);
    }
    host_.RunEnded();
    // What was asked while the run read the list: a click on Clear list, a drop, the summary's add.
    listGuard_.MakeWaitingChanges();
}

std::vector<std::pair<QString, QString>> TRunController::PreRenamingRows() const {
    std::vector<std::pair<QString, QString>> rows;
    const QString items = Tr("lang.txtitems", "Items");
    rows.emplace_back(Tr("lang.txtmethods", "Methods") + ':', QString::number(host_.ActiveMethodCount()));
    rows.emplace_back(items + ':', QString::number(host_.RunItems().CheckedCount()));
    for (auto& row : host_.RunSettingRows())
        rows.push_back(std::move(row));
    rows.emplace_back(QString(), QString());
    if (lastStatusCounts_.empty()) return rows;
    // The statuses the last run left on the items the real run takes: the checked ones, as they are checked now.
    // The run's own counts take in the unchecked items too (as OK), which the real run leaves alone.
    std::vector<int> counts(kStatusCodeCount, 0);
    for (const auto& item : host_.RunItems().Items()) {
        const int slot = item->Status - kFirstStatusCode;
        if (item->Checked && slot >= 0 && slot < kStatusCodeCount) ++counts[static_cast<std::size_t>(slot)];
    }
    for (int slot = 0; slot < kStatusCodeCount; ++slot) {
        const int code = slot + kFirstStatusCode;
        const int count = counts[static_cast<std::size_t>(slot)];
        if (code != kStatusOk && count <= 0) continue;
        rows.emplace_back(QString::fromStdString(StatusText(code)),
                          QStringLiteral("%1 %2").arg(count).arg(items.toLower()));
    }
    return rows;
}

void TRunController::StartBatch() {
    // Asked during a test run (its events come through while it works), the start waits for that run, whose
    // counts the summary then shows: shown at once, the summary would show the counts of the run before, and its
    // Start would find a run under way. During a real run the window takes no input.
    if (!listGuard_.AdmitStart([this] { StartBatch(); })) return;
    if (!Config().SkipPreRenaming && !Confirmed()) return;
    RunBatch(false);
    RefreshRows(false, false, -1, -1);
}

bool TRunController::Confirmed() {
    // A change the automatic test has not tested yet is tested now, so that the counts are the list's.
    if (startBatchTimer_.isActive()) {
        startBatchTimer_.stop();
        RunBatch(true);
    }
    // The list stays as the summary shows it: items handed over meanwhile wait for the run's end.
    const TListGuard::TRun confirming(listGuard_, false);
    const TFlagGuard summaryShown(confirming_);
    TPreRenaming::TFacts facts;
    facts.ItemCount = host_.RunItems().Count();
    facts.RenameWithoutMethods = host_.RenamesWithoutMethods();
    facts.CheckedErrors = host_.CheckedErrorCount();
    TPreRenaming summary(&host_.RunOwner(), PreRenamingRows(), facts);
    return summary.exec() == QDialog::Accepted;
}

void TRunController::MarkChanged() {
    if (host_.AutoTest()) startBatchTimer_.start();
}

void TRunController::StartBatchTimerTimer() {
    // While the window is not showing, or the summary before a real run is, the timer keeps trying every 400 ms:
    // the summary's counts stay those of the list it will rename.
    if (!host_.RunOwner().isVisible() || confirming_) return;
    startBatchTimer_.stop();
    RunBatch(true);
}

void TRunController::RefreshRows(bool force, bool debounce, int /*firstRow*/, int /*lastRow*/) {
    // The grid repaints all rows whichever changed.
    if (host_.RunItems().Count() < 1) return;
    host_.RepaintItems();
    if (!force && !host_.AutoTest()) {
        host_.UpdateStatusCounts();
        return;
    }
    if (debounce)
        startBatchTimer_.start();
    else
        RunBatch(true);
}

// The two panels stand under the grid; they are made when first needed.
void TRunController::EnsureRunPanels() {
    if (lastResultPanel_) return;
    errorsPanel_ = new QWidget(panelParent_);
    errorsPanel_->setObjectName("pnlErrors");
    (new QVBoxLayout(errorsPanel_))->setContentsMargins(0, 0, 0, 0);
    errorsPanel_->hide();
    listArea_->addWidget(errorsPanel_);
    lastResultPanel_ = new QWidget(panelParent_);
    lastResultPanel_->setObjectName("pnlLastResult");
    (new QVBoxLayout(lastResultPanel_))->setContentsMargins(0, 0, 0, 0);
    lastResultPanel_->hide();
    listArea_->addWidget(lastResultPanel_);
    statusLastResult_ = new QLabel(&host_.RunOwner());
    statusLastResult_->setObjectName("lblStatusLastResult");
    statusLastResult_->setText(QStringLiteral("<a href=\"last\">%1</a>").arg(Tr("lang.lbllastresult", "Last result")));
    statusLastResult_->setCursor(Qt::PointingHandCursor);
    statusLastResult_->hide();
    statusBar_->addPermanentWidget(statusLastResult_);
    connect(statusLastResult_, &QLabel::linkActivated, this,
            [this] { ShowLastResultPanel(lastResultPanel_->isHidden()); });
}

void TRunController::ShowLastResultPanel(bool show) {
    EnsureRunPanels();
    lastResultPanel_->setVisible(show);
    if (show) statusLastResult_->show();
}

void TRunController::ShowErrorsPanel(bool show) {
    EnsureRunPanels();
    if (show && !errorsFrame_) {
        errorsFrame_ = new TErrorsFrame(errorsPanel_);
        errorsPanel_->layout()->addWidget(errorsFrame_);
        connect(errorsFrame_, &TErrorsFrame::targetActionRequested, this, [this](int action) {
            std::unique_ptr<TBatchList> targets = TErrorsFrame::CollectExistingTargets(host_.RunItems());
            if (targets->Count() == 0) return;
            // The files out of the way, the names are tested again.
            if (TfrmTargetFilesAction::Show(&host_.RunOwner(), *targets, action, &running_)) startBatchTimer_.start();
        });
        connect(errorsFrame_, &TErrorsFrame::refreshRequested, this, [this] { startBatchTimer_.start(); });
        connect(errorsFrame_, &TErrorsFrame::collisionRuleRequested, this, &TRunController::collisionRuleRequested);
    } else if (!show && errorsFrame_) {
        // The bar may be hidden from one of its own links.
        errorsFrame_->deleteLater();
        errorsFrame_ = nullptr;
    }
    errorsPanel_->setVisible(show);
}

void TRunController::ShowBatchResult(const QStringList& successful, const QStringList& failed,
                                     const QStringList& allItems, const QStringList& unchanged) {
    EnsureRunPanels();
    delete resultFrame_;
    resultFrame_ = new TBatchResultFrame(lastResultPanel_, successful, failed, allItems, unchanged);
    lastResultPanel_->layout()->addWidget(resultFrame_);
    connect(resultFrame_, &TBatchResultFrame::undoRequested, this,
            [this] { TUndoBatchForm::Show(&host_.RunOwner(), true); });
    connect(resultFrame_, &TBatchResultFrame::addItemsRequested, this,
            [this](const QStringList& paths) { host_.AddItems(paths); });
    connect(resultFrame_, &TBatchResultFrame::closeRequested, this, [this] { ShowLastResultPanel(false); });
    connect(resultFrame_, &TBatchResultFrame::showErrorsRequested, this, [] {
        if (TProgress* progress = TBatchRunnerGUI::ProgressWindow()) {
            progress->ShowErrors();
            progress->exec();
        }
    });
    ShowLastResultPanel(true);
}

bool TRunController::LastResultPanelShown() const {
    return lastResultPanel_ && !lastResultPanel_->isHidden();
}

bool TRunController::ErrorsPanelShown() const {
    return errorsPanel_ && !errorsPanel_->isHidden();
}

} // namespace qorv
