// The main window's runs: the automatic test run after every change (debounced), the summary before a real
// run, the run itself through the desktop runner, and the two panels under the item grid after a run (the last
// real run's result, the actions on existing target files). It knows the window only through TRunHost.
#pragma once

#include "gui/core/ListGuard.h"
#include "gui/main/RunHost.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <utility>
#include <vector>

class QBoxLayout;
class QLabel;
class QStatusBar;
class QWidget;

namespace qorv {

class TErrorsFrame;

class TRunController final : public QObject, public TRunPanels {
    Q_OBJECT

public:
    explicit TRunController(TRunHost& host);
    ~TRunController() override;

    // Where the panels after a run go: below the grid in `listArea` (inside `panelParent`), their link in the
    // status bar; set before the first run.
    void SetPanelPlaces(QWidget* panelParent, QBoxLayout* listArea, QStatusBar* statusBar);

    void RunBatch(bool testOnly);
    // The summary first (unless the settings skip it), then the real run.
    void StartBatch();
    // A change that the automatic test run follows, after a moment.
    void MarkChanged();
    // Repaints the rows and tests the names: at once, after a moment (`debounce`), or only when `force` or the
    // automatic test asks for it (else the status counts are brought up to date).
    void RefreshRows(bool force, bool debounce, int firstRow, int lastRow) override;
    // The debounced test run, as a change would start it.
    void ScheduleTestRun() { startBatchTimer_.start(); }
    // A debounced test run is waiting for its moment.
    bool TestRunScheduled() const { return startBatchTimer_.isActive(); }
    bool Running() const { return running_; }
    // What every change of the item list asks first: it waits for a run, or is refused during a real one.
    TListGuard& ListGuard() { return listGuard_; }
    // How many test and real runs ran since the controller was made.
    int RunCount() const { return runCount_; }
    // The last finished run's count per status code (index = code minus 100); empty before the first.
    std::vector<std::int32_t>& LastStatusCounts() override { return lastStatusCounts_; }
    // The rows of the summary before a real run.
    std::vector<std::pair<QString, QString>> PreRenamingRows() const;

    void ShowLastResultPanel(bool show);
    void ShowErrorsPanel(bool show) override;
    // A new result panel for the lists of the last real run, in this order.
    void ShowBatchResult(const QStringList& successful, const QStringList& failed, const QStringList& allItems,
                         const QStringList& unchanged) override;
    TBatchResultFrame* ResultFrame() const override { return resultFrame_; }
    TErrorsFrame* ErrorsFrame() const { return errorsFrame_; }
    bool LastResultPanelShown() const;
    bool ErrorsPanelShown() const;

signals:
    // The errors panel's link to the collision rule.
    void collisionRuleRequested();

private:
    // Shows the summary before a real run; true when its Start was chosen.
    bool Confirmed();
    void StartBatchTimerTimer();
    void EnsureRunPanels();

    TRunHost& host_;
    bool running_ = false;
    // The summary before a real run is open.
    bool confirming_ = false;
    TListGuard listGuard_;
    int runCount_ = 0;
    std::vector<std::int32_t> lastStatusCounts_;
    QTimer startBatchTimer_;
    QWidget* panelParent_ = nullptr;
    QBoxLayout* listArea_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QWidget* lastResultPanel_ = nullptr; // pnlLastResult
    QWidget* errorsPanel_ = nullptr;     // pnlErrors
    QLabel* statusLastResult_ = nullptr;
    TBatchResultFrame* resultFrame_ = nullptr;
    TErrorsFrame* errorsFrame_ = nullptr;
};

} // namespace qorv
