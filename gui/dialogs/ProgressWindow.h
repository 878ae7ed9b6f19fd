// The progress window of a real run, which turns into the end-of-batch summary.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace qorv {

class THeldKeyGuard;

// The text of a stopped run, for the progress window and the result panel; a run stopped before its first item
// says that nothing was changed.
QString StoppedRunText(int done, int total);

// The progress window of one real run. It keeps the run's four lists of item paths; once the run ends it
// shows the summary, from which one of the lists can be added back to the main window's list. While the run
// works it takes no key but Escape and has no default button; once the summary shows, OK is the default.
class TProgress final : public QDialog {
    Q_OBJECT

public:
    // Choices of the add-files list, by index; each of 1 to 4 stands for one of the lists.
    enum TAddChoice { AddNone, AddAll, AddFailed, AddSuccessful, AddUnchanged };

    explicit TProgress(QWidget* owner);

    QStringList Successful; // new full paths
    QStringList Failed;     // old full paths
    QStringList AllItems;   // new full path of a success, old full path of a failure
    QStringList Unchanged;  // old full paths

    // Bar maximum and the total shown.
    void SetTotal(int count);
    void Step();
    // The bar at its maximum and the buffered error rows shown; from here on closing the window closes it.
    void Finish();
    // The run ended at a stop after `done` of `total` items: the window says so and stays open at its end.
    void SetStopped(int done, int total);
    bool Stopped() const { return stopped_; }
    // "Please wait while performing batch...", or the stop's text once stopped.
    QString StateText() const;
    // Handles what the user did while the run could not listen (a click on Stop, an Escape typed), a key let go
    // included: it is waited for until it is known to be a deliberate press, so that a stop asked then is
    // heard now.
    void CatchUp();
    void AddErrorRow(const QString& path, int code, const QString& text);
    // The end-of-batch view; closes at once when nothing failed and the summary is not asked for always.
    void ShowSummary();
    // The view of the error rows.
    void ShowErrors();

    int Position() const;
    int Maximum() const;
    bool SummaryShown() const { return summary_; }
    bool ErrorsShown() const;
    QComboBox* AddFilesCombo() const { return addFiles_; }
    QCheckBox* NeverAskAgain() const { return neverAsk_; }
    QPushButton* StopButton() const { return stop_; }
    // "See Errors": in the summary, when there are errors to list.
    QPushButton* SeeErrorsButton() const { return seeErrors_; }
    QPushButton* OkButton() const { return ok_; }
    // The texts of the error rows, one list per row (path, code, text), and of the status line.
    QList<QStringList> ErrorRows() const;
    QStringList CountTexts() const;

    void done(int result) override;
    // During the run Escape and the close box ask for a stop, as "Stop batch" does; the window stays.
    void reject() override;

signals:
    // "Stop batch" (or Escape) during the run.
    void stopRequested();
    // The bar moved to this position.
    void stepped(int position);
    // The window was closed in any way; the main window takes input again.
    void windowClosed();
    // The paths of the list chosen for adding, at closing.
    void addItemsRequested(const QStringList& paths);

private:
    const QStringList* ChosenList() const;
    void OkClicked();

    QStackedWidget* views_;
    QLabel* pleaseWait_;
    QLabel* totalValue_;
    QLabel* errorsLabel_;
    QLabel* errorsValue_;
    QProgressBar* bar_;
    QPushButton* seeErrors_;
    QPushButton* stop_;
    QTreeWidget* errorList_;
    QLabel* countTexts_[3];
    QWidget* bottom_;
    QComboBox* addFiles_;
    QCheckBox* neverAsk_;
    QPushButton* ok_;
    THeldKeyGuard* keys_;
    bool summary_ = false;
    bool closing_ = false;
    bool finished_ = false;
    bool stopped_ = false;
};

} // namespace qorv
