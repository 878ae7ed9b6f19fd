#include "gui/main/BatchRunnerGui.h"

#include <QTimer>

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/dialogs/ProgressAddDialog.h"
#include "gui/dialogs/ProgressErrorWindow.h"
#include "gui/dialogs/ProgressWindow.h"
#include "gui/main/BatchResultFrame.h"

#include <QCoreApplication>
#include <QLabel>

namespace qorv {

namespace {

// Fewer items are analysed too quickly for a window to be worth showing.
constexpr int kAnalyzeWindowMinimum = 10;

QPointer<TProgress>& ProgressReference() {
    static QPointer<TProgress> progress;
    return progress;
}

} // namespace

TBatchRunnerGUI::TBatchRunnerGUI(TRunPanels& panels, TRunHost& window) : runs_(panels), window_(window) {
    StopRequested = &stop_;
}

TBatchRunnerGUI::~TBatchRunnerGUI() {
    delete analyzing_.data();
}

TProgress* TBatchRunnerGUI::ProgressWindow() {
    return ProgressReference().data();
}

void TBatchRunnerGUI::BatchStarted() {
    TBatchRunner::BatchStarted();
    stop_ = false;
    processed_ = 0;
    planned_ = Items ? Items->CheckedCount() : 0;
    processedItems_.clear();
    window_.UpdateStatusCounts();
    if (TestOnly) {
        window_.SetStatusText(Tr("lang.txtstatustesting", "Status: Testing names..."));
    } else {
        QPointer<TProgress>& progress = ProgressReference();
        delete progress.data();
        progress = new TProgress(&window_.RunOwner());
        progress->SetTotal(planned_);
        TRunHost* window = &window_;
        connect(progress, &TProgress::stopRequested, this, [this] { stop_ = true; });
        connect(progress, &TProgress::windowClosed, &window_.RunOwner(), [window] { window->SetInputEnabled(true); });
        connect(progress, &TProgress::addItemsRequested, &window_.RunOwner(),
                [window](const QStringList& paths) { window->AddItems(paths); });
        progress->show();
        window_.SetInputEnabled(false);
        progress->activateWindow();
    }
    emit started(TestOnly);
    QCoreApplication::processEvents();
}

void TBatchRunnerGUI::ItemProcessed(TRenInfo& item) {
    TBatchRunner::ItemProcessed(item);
    if (TestOnly) return;
    ++processed_;
    processedItems_.insert(&item);
    TProgress* progress = ProgressWindow();
    if (progress) {
        if (IsNonErrorStatus(item.Status)) {
            const QString newPath = Q(item.GetNewFullPath());
            progress->AllItems << newPath;
            progress->Successful << newPath;
            if (!item.HasChanged()) progress->Unchanged << Q(item.FullPath);
        } else {
            const QString oldPath = Q(item.FullPath);
            progress->AllItems << oldPath;
            progress->Failed << oldPath;
            progress->AddErrorRow(oldPath, item.Status, Q(item.GetStatusText()));
        }
        progress->Step();
    }
    emit itemProcessed(processed_);
    QCoreApplication::processEvents();
}

// Pairs whose members lie far apart in the list (sorted by size) keep their items from ItemProcessed for long: the
// window still answers meanwhile, and a Stop is heard between two members, after which no further pair begins.
void TBatchRunnerGUI::ItemHeldBack(TRenInfo& item) {
    TBatchRunner::ItemHeldBack(item);
    if (TestOnly) return;
    QCoreApplication::processEvents();
}

bool TBatchRunnerGUI::ConfirmExtensionChange() {
    if (!TBatchRunner::ConfirmExtensionChange()) return false;
    if (!Config().ExtensionChangeWarning) return true;
    const TAnswer answer = Prompter().Message(
        TMessageKind::Confirmation,
        Tr("lang.msg_confirm_extensionchange",
           "The extension will be changed on some files. This can in some cases make the files unusable.\n\n"
           "Do you want to continue to rename anyway?"),
        TMessageButtons::YesNo);
    if (answer == TAnswer::Yes) {
        FocusProgress();
        return true;
    }
    Abandon();
    return false;
}

bool TBatchRunnerGUI::ConfirmErrors() {
    if (!TBatchRunner::ConfirmErrors()) return false;
    TProgressError errors(&window_.RunOwner());
    TRunHost* window = &window_;
    connect(&errors, &TProgressError::stopped, &window_.RunOwner(), [window] { window->SetInputEnabled(true); });
    if (Items) {
        for (int i = 0; i < Items->Count(); ++i) {
            const TRenInfo& item = Items->GetItem(i);
            if (IsNonErrorStatus(item.Status)) continue;
            errors.AddRow(Q(item.FullPath), QStringLiteral("(%1) %2").arg(item.Status).arg(Q(StatusText(item.Status))));
        }
    }
    errors.SetCounts(Items ? Items->Count() : 0, ErrorCount);
    errors.exec();
    if (errors.Skip()) {
        FocusProgress();
        return true;
    }
    Abandon();
    return false;
}

// The keys of the run go to its progress window again once a question on top of it is answered: the window
// manager may hand the focus back to the main window, which takes no input until the run is over, and Escape
// would not be heard.
void TBatchRunnerGUI::FocusProgress() {
    if (TProgress* progress = ProgressWindow()) {
        progress->raise();
        progress->activateWindow();
    }
}

void TBatchRunnerGUI::Abandon() {
    delete ProgressReference().data();
    window_.SetInputEnabled(true);
}

// The methods run without a look at the window; a stop asked meanwhile is heard here, so that the runner finds
// it before the first file is touched rather than some hundred files into the run.
void TBatchRunnerGUI::MethodApplied() {
    TBatchRunner::MethodApplied();
    if (TestOnly) return;
    if (TProgress* progress = ProgressWindow()) progress->CatchUp();
}

void TBatchRunnerGUI::BatchFinished() {
    runs_.LastStatusCounts() = StatusCounts;
    if (!TestOnly) {
        TProgress* progress = ProgressWindow();
        if (progress && Stopped) progress->SetStopped(processed_, planned_);
        if (ShowResults) {
            RemoveProcessedItems();
            runs_.RefreshRows(true, false, -1, -1);
            // That test is refused while this run still holds the window; it runs once the run is over.
            QTimer::singleShot(0, &window_.RunOwner(), [runs = &runs_] { runs->RefreshRows(true, false, -1, -1); });
            runs_.ShowErrorsPanel(false);
            if (progress) {
                runs_.ShowBatchResult(progress->Successful, progress->Failed, progress->AllItems, progress->Unchanged);
                if (Stopped) runs_.ResultFrame()->SetStoppedText(StoppedRunText(processed_, planned_));
                // A run stopped before its first item wrote no job: "Undo last batch..." would open an earlier one.
                if (Stopped && processed_ == 0) runs_.ResultFrame()->Link("undo")->hide();
            }
        }
        if (progress) {
            progress->Finish();
            // A stop is never closed away unseen.
            if (ShowResults || Stopped)
                progress->ShowSummary();
            else
                progress->close();
        }
    } else if (ShowResults) {
        window_.AutoSizeResultColumns();
        const bool existing = StatusCounts.size() > kStatusAlreadyExists - kFirstStatusCode &&
                              StatusCounts[kStatusAlreadyExists - kFirstStatusCode] > 0;
        runs_.ShowErrorsPanel(window_.RunOnFiles() && existing);
    }
    window_.UpdateStatusCounts();
    emit finished(TestOnly);
    TBatchRunner::BatchFinished();
}

// Every checked item leaves the list after a real run; after a stop only those the run got to, as the others
// were not renamed and are still to do.
void TBatchRunnerGUI::RemoveProcessedItems() {
    if (!Stopped) {
        window_.RemoveCheckedItems();
        return;
    }
    std::vector<TRenInfo*> kept;
    for (int i = 0; Items && i < Items->Count(); ++i) {
        TRenInfo& item = Items->GetItem(i);
        if (item.Checked && !processedItems_.contains(&item)) {
            item.Checked = false;
            kept.push_back(&item);
        }
    }
    window_.RemoveCheckedItems();
    for (TRenInfo* item : kept)
        item->Checked = true;
}

void TBatchRunnerGUI::AnalyzeBegin(std::int32_t count) {
    TBatchRunner::AnalyzeBegin(count);
    analyzeCancel_ = false;
    if (count <= kAnalyzeWindowMinimum) return;
    if (!analyzing_) {
        analyzing_ = new TProgressAdd(&window_.RunOwner());
        connect(analyzing_, &TProgressAdd::cancelled, this, [this] { analyzeCancel_ = true; });
    }
    analyzing_->SetMaximum(count);
    analyzing_->SetPosition(0);
    analyzing_->SetCaption(Tr("lang.txtanalyzingfiles", "Analyzing files..."));
    analyzing_->show();
    analyzing_->activateWindow();
    window_.SetInputEnabled(false);
}

void TBatchRunnerGUI::AnalyzeEnd() {
    TBatchRunner::AnalyzeEnd();
    if (!analyzing_ || !analyzing_->isVisible()) return;
    analyzing_->Finish();
    analyzing_->deleteLater();
    analyzing_ = nullptr;
    window_.SetInputEnabled(true);
}

void TBatchRunnerGUI::AnalyzeProgress(std::int32_t index, bool& cancel) {
    TBatchRunner::AnalyzeProgress(index, cancel);
    if (!analyzing_ || !analyzing_->isVisible()) return;
    analyzing_->SetPosition(index);
    cancel = analyzeCancel_;
}

} // namespace qorv
