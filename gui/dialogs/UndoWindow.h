// The undo window: the undo jobs of the last 30 days on the left, the entries of the chosen job on the right
// with what is still on disk, and reverting the checked entries. The rows' logic is gui/core/UndoJobRows.
#pragma once

#include "gui/core/UndoJobRows.h"
#include "methods/Undo.h"
#include "platform/Parallel.h"

#include <QDialog>

#include <map>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace qorv {

class TUndoBatchForm final : public QDialog {
    Q_OBJECT

public:
    // Lists the jobs of the undo folder at once; jobs older than 30 days are deleted on the way.
    explicit TUndoBatchForm(QWidget* owner);
    ~TUndoBatchForm() override;

    // Creates the window, shows it modally and frees it: the entry point of the menu and, with `selectNewest`
    // (the job the last run wrote), of the result panel.
    static void Show(QWidget* owner, bool selectNewest = false);

    // ---- what the buttons and menus do, callable from code
    // Reloads the job list and empties the entry view.
    void RefreshJobs();
    // Shows the entries of job `index` of the list; an index outside the list empties the view. The job is read and
    // its entries checked off the window's thread, so that a job of many entries keeps the window answering; its
    // rows appear when that is done, a part at a time.
    void SelectJob(int index);
    // Returns once every row of the selected job is in the list and no job is being read any more (at once when
    // none is).
    // The undo waits so.
    void WaitForEntries();
    void UndoSelectedJob();
    void CheckAll();
    void UncheckAll();
    void UncheckErroneous();
    // Deletes the file of the selected job without asking; the list is reloaded when that worked.
    void DeleteSelectedJob();

    // ---- for tests and the screenshots
    QTreeWidget* JobsList() const { return jobs_; }
    QTreeWidget* EntriesList() const { return entries_; }
    QPushButton* UndoButton() const { return undoButton_; }
    bool EntriesShown() const;
    const TUndoJobList& Jobs() const { return jobList_; }
    const TUndoJobRows& Rows() const { return rows_; }
    // Why jobs of the last load could not be listed as usual, one per line; hidden when there is nothing to say.
    QLabel* ProblemsLabel() const { return problems_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TJobRead;

    void ResetEntryView();
    void ReadJob(const std::string& fileName);
    void ShowJobRead(int generation, const std::shared_ptr<TJobRead>& read);
    void JobSelectionChanged();
    // Shows the rows just read: the first part at once, the rest a part at a time from the event loop, so that a
    // job of many entries never holds the window still for long.
    void FillEntries();
    void FillMoreEntries();
    void FinishFilling();
    void ClearEntries();
    // The widgets' check boxes into the rows, and the rows' texts, check boxes and colours into the widgets.
    void ReadChecks();
    void ShowRows();
    // Sets what differs between the item and the row: on a long job, a change to a few rows tells the view of
    // those rows alone.
    static void ShowRow(QTreeWidgetItem* item, const TUndoRow& row, bool good);
    void ShowJobsMenu(const QPoint& at);
    void ShowEntriesMenu(const QPoint& at);
    // Widens the columns to their texts, the window once to its columns as far as the screen allows unless its
    // size is the user's, and narrows the columns to fit the list where they are still wider.
    void FitToColumns();

    TUndoJobList jobList_;
    TUndoJobRows rows_;
    bool columnsLoaded_ = false;
    bool fitPending_ = false;
    // The window keeps its width: it was given a size the user left at the last close, or it has widened once.
    bool keepsWidth_ = false;
    // The read whose rows the window waits for, by its number; a read of a job chosen before is dropped when it ends.
    int readGeneration_ = 0;
    std::map<int, TBackgroundTask> readers_;
    std::size_t filled_ = 0; // the rows that have their item in the list

    QLabel* problems_;
    QTreeWidget* jobs_;
    QStackedWidget* entryPages_;
    QLabel* selectLabel_;
    QTreeWidget* entries_;
    QSplitter* splitter_; // the job list beside the entries
    QTimer* filling_;     // fires when the event loop is free while rows still wait for their items
    QPushButton* undoButton_;
    QPushButton* closeButton_;
    QMenu* jobsMenu_;
    QAction* deleteJob_;
    QMenu* entriesMenu_;
    QAction* checkAll_;
    QAction* uncheckAll_;
    QAction* uncheckErroneous_;
};

} // namespace qorv
