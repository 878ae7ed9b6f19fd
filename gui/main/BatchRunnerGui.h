// The desktop program's batch runner: its hooks drive the progress, error-list and summary windows, ask the
// two confirmations of a real run through the prompter and hand the result to the main window. Every run of
// the desktop program goes through it, started by the main window's run controller; the hooks run on the GUI thread inside Run and let events through, so
// the progress window repaints and its "Stop batch" is heard while files are processed.
#pragma once

#include "gui/main/RunHost.h"
#include "methods/BatchRunner.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <unordered_set>

namespace qorv {

class TProgress;
class TProgressAdd;

class TBatchRunnerGUI final : public QObject, public TBatchRunner {
    Q_OBJECT

public:
    // Reports to `panels` and works for `window`.
    TBatchRunnerGUI(TRunPanels& panels, TRunHost& window);
    ~TBatchRunnerGUI() override;

    // The progress window of the last real run: it outlives its run as the summary and stays until the next
    // real run replaces it, or until a declined confirmation frees it. nullptr when there is none.
    static TProgress* ProgressWindow();

    void BatchStarted() override;
    void BatchFinished() override;
    void ItemProcessed(TRenInfo& item) override;
    void ItemHeldBack(TRenInfo& item) override;
    bool ConfirmExtensionChange() override;
    bool ConfirmErrors() override;
    void MethodApplied() override;
    void AnalyzeBegin(std::int32_t count) override;
    void AnalyzeEnd() override;
    void AnalyzeProgress(std::int32_t index, bool& cancel) override;

signals:
    void started(bool testOnly);
    // A checked item of a real run was processed; `done` counts them.
    void itemProcessed(int done);
    void finished(bool testOnly);

private:
    // A declined confirmation: the run ends before any file is touched.
    void Abandon();
    void FocusProgress();
    void RemoveProcessedItems();

    TRunPanels& runs_;
    TRunHost& window_;
    std::atomic<bool> stop_{false};
    int processed_ = 0;
    // The checked items the run set out to process.
    int planned_ = 0;
    // The items a stopped run got to; the others stay in the list.
    std::unordered_set<const TRenInfo*> processedItems_;
    QPointer<TProgressAdd> analyzing_;
    bool analyzeCancel_ = false;
};

} // namespace qorv
