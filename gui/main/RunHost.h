// What the main window's run controller and the desktop runner ask of those they work for: the window gives
// the controller a TRunHost, the controller gives the runner its TRunPanels. Interfaces only, so that neither
// includes the other's class.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class QWidget;

namespace qorv {

class TBatchList;
class TBatchResultFrame;
class TBatchRunner;

// What the run controller asks of the window it runs for.
class TRunHost {
public:
    virtual ~TRunHost() = default;
    // The widget that owns the run's windows (summary, progress, error list).
    virtual QWidget& RunOwner() = 0;
    // The list a run works on, and whether it holds files (else folders).
    virtual TBatchList& RunItems() = 0;
    virtual bool RunOnFiles() const = 0;
    // Gives the runner everything else it works with: methods, batch mode, output folder, collision rule.
    virtual void PrepareRun(TBatchRunner& runner) = 0;
    // After every run, whatever way it ended.
    virtual void RunEnded() = 0;
    // The summary's facts that the window holds: its active methods, whether a rename would run without any
    // method, the checked items with errors, and the rows of its run settings (batch mode, output folder).
    virtual int ActiveMethodCount() const = 0;
    virtual bool RenamesWithoutMethods() const = 0;
    virtual int CheckedErrorCount() const = 0;
    virtual std::vector<std::pair<QString, QString>> RunSettingRows() const = 0;
    // True while every change is to be tested at once ("auto_test").
    virtual bool AutoTest() const = 0;
    virtual void RepaintItems() = 0;
    virtual void UpdateStatusCounts() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // Everything of the window but its own dialogs takes input or not.
    virtual void SetInputEnabled(bool enabled) = 0;
    virtual void AddItems(const QStringList& paths) = 0;
    virtual void RemoveCheckedItems() = 0;
    virtual void AutoSizeResultColumns() = 0;
};

// What the runner's hooks show after a run, beside the grid: the run controller's panels.
class TRunPanels {
public:
    virtual ~TRunPanels() = default;
    // The last finished run's count per status code (index = code minus 100); empty before the first.
    virtual std::vector<std::int32_t>& LastStatusCounts() = 0;
    virtual void RefreshRows(bool force, bool debounce, int firstRow, int lastRow) = 0;
    virtual void ShowErrorsPanel(bool show) = 0;
    // A new result panel for the lists of the last real run, in this order.
    virtual void ShowBatchResult(const QStringList& successful, const QStringList& failed, const QStringList& allItems,
                                 const QStringList& unchanged) = 0;
    virtual TBatchResultFrame* ResultFrame() const = 0;
};

} // namespace qorv
