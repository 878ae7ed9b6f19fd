// The dialog that clears files out of the way of a run: the files that already sit at the targets are moved
// to a folder, renamed or put in the trash. Every change runs a test after a short pause so that the list
// shows what would happen; OK does it. The work itself is gui/core/TargetFileActions.
#pragma once

#include "gui/core/TargetFileActions.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;

namespace qorv {

class TBatchList;

class TfrmTargetFilesAction final : public QDialog {
    Q_OBJECT

public:
    // `targets` (one item per file in the way) stays the caller's; the dialog reads it and updates the items'
    // check state, targets and status.
    TfrmTargetFilesAction(QWidget* owner, TBatchList& targets);
    ~TfrmTargetFilesAction() override;

    // Creates the dialog for `action` (1 move to a folder, 2 trash, 3 rename), shows it modally and frees it;
    // true when the action ran. `runGuard` is held true while a batch of the dialog runs (the main window's
    // flag that keeps it from starting a run meanwhile); null when there is none.
    static bool Show(QWidget* owner, TBatchList& targets, int action, bool* runGuard = nullptr);

    // Shows only the options of the action; any number but 1 to 3 leaves OK disabled.
    void SetAction(int action);
    bool* RunGuard = nullptr;

    // Runs the action now, as a test or for real; false when it did not run to its end (a real run the user
    // cancelled, or no action).
    bool RunAction(bool test);
    // Runs the action for real and closes with OK once it is done.
    void accept() override;

    // ---- for tests and the screenshots
    QTreeWidget* FilesList() const { return files_; }
    QLineEdit* FolderEdit() const { return folder_; }
    QLineEdit* RenameEdit() const { return renameText_; }
    QRadioButton* PrefixButton() const { return prefix_; }
    QRadioButton* SuffixButton() const { return suffix_; }
    QPushButton* OkButton() const { return ok_; }
    bool TestPending() const { return startBatchTimer_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateControls();
    void ControlChange();
    void RestartTest();
    void StartBatchTimerTimer();
    void RefreshList();
    void SelectFolder();
    void EditFolderPattern();
    TTargetActionSettings Settings() const;

    TBatchList& targets_;
    TTargetAction action_ = TTargetAction::None;
    bool columnsLoaded_ = false;
    QTimer startBatchTimer_;

    QWidget* moveToFolder_;
    QLineEdit* folder_;
    QToolButton* folderSelect_;
    QToolButton* folderTags_;
    QWidget* moveToTrash_;
    QWidget* rename_;
    QRadioButton* prefix_;
    QRadioButton* suffix_;
    QRadioButton* newName_;
    QLabel* renameLabel_;
    QLineEdit* renameText_;
    QTreeWidget* files_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace qorv
