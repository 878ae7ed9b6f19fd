/*
 * Builds one dialog with three option panels (move to a folder, trash, rename), a checkable list
 * of the files in the way and OK/Cancel; SetAction shows only the panel of the chosen action.
 * Every change to an option or to a row's check box goes through RestartTest, which disables OK
 * and restarts a single-shot timer. When the timer fires, RunAction(true) copies the row check
 * states into the targets, runs the action as a test and refills the list with the new names,
 * paths and errors. OK runs the same RunAction for real and closes only when the run was not
 * cancelled. The choices are read from the program settings in the constructor and written back
 * and saved in the destructor.
 */
#include "gui/dialogs/TargetFileActionsDialog.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/dialogs/ActionRowColors.h"
#include "gui/dialogs/AddDirDialog.h"
#include "gui/dialogs/InsertTagWindow.h"
#include "gui/main/AppGuiHelper.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace qorv {

namespace {

constexpr const char* kTargetFileActionsDialogFormName = "frmTargetFilesAction";
// The pause between the last change and the test run: typing several characters within 400 ms
// leads to one test, not one per key.
constexpr int kTestDelayMs = 400;
constexpr int kFolderGlyph = 26;
constexpr int kTagsGlyph = 54;
// Column indices of the file list; FileColumnCount must stay last, as it is the number of columns
// (5) used for the header and the empty rows.
enum TFileColumn { Name, NewName, Path, NewPath, Error, FileColumnCount };

} // namespace

TfrmTargetFilesAction::TfrmTargetFilesAction(QWidget* owner, TBatchList& targets)
    : QDialog(owner), targets_(targets), moveToFolder_(new QWidget(this)), folder_(new QLineEdit(this)),
      folderSelect_(new QToolButton(this)), folderTags_(new QToolButton(this)), moveToTrash_(new QWidget(this)),
      rename_(new QWidget(this)), prefix_(new QRadioButton(Tr("lang.rbrenameaddprefix", "Add prefix"), this)),
      suffix_(new QRadioButton(Tr("lang.rbrenameaddsurfix", "Add surfix"), this)),
      newName_(new QRadioButton(Tr("lang.rbrenamenewname", "New name"), this)), renameLabel_(new QLabel(this)),
      renameText_(new QLineEdit(this)), files_(new QTreeWidget(this)),
      ok_(new QPushButton(Tr("lang.btnok", "OK"), this)),
      cancel_(new QPushButton(Tr("lang.btncancel", "Cancel"), this)) {
    setObjectName(kTargetFileActionsDialogFormName);
    setWindowTitle(Tr("lang.frmtargetfilesaction", "Target files action"));
    resize(760, 420);

    auto* folderLayout = new QVBoxLayout(moveToFolder_);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->addWidget(new QLabel(Tr("lang.lblmovetofolder", "Move files to this folder:"), moveToFolder_));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(folderSelect_);
    folderRow->addWidget(folderTags_);
    folderLayout->addLayout(folderRow);
    TAppGuiHelper::SetButtonGlyph(folderSelect_, kFolderGlyph);
    TAppGuiHelper::SetButtonGlyph(folderTags_, kTagsGlyph);

    auto* trashLayout = new QVBoxLayout(moveToTrash_);
    trashLayout->setContentsMargins(0, 0, 0, 0);
    trashLayout->addWidget(new QLabel(Tr("lang.lblmovetorecyclebin", "Move files to recycle bin"), moveToTrash_));

    auto* renameLayout = new QVBoxLayout(rename_);
    renameLayout->setContentsMargins(0, 0, 0, 0);
    renameLayout->addWidget(new QLabel(Tr("lang.lblrename", "Rename files"), rename_));
    auto* choices = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    // The three choices share one button group, so checking one unchecks the other two.
    for (QRadioButton* choice : {prefix_, suffix_, newName_}) {
        group->addButton(choice);
        choices->addWidget(choice);
    }
    choices->addStretch();
    renameLayout->addLayout(choices);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(renameLabel_);
    textRow->addWidget(renameText_, 1);
    renameLayout->addLayout(textRow);

    files_->setColumnCount(FileColumnCount);
    files_->setHeaderLabels({Tr("lang.colfilename", "Filename"), Tr("lang.colnewfilename", "New Filename"),
                             Tr("lang.colpath", "Path"), Tr("lang.colnewpath", "New Path"),
                             Tr("lang.colerror", "Error")});
    files_->setRootIsDecorated(false);
    files_->setSelectionBehavior(QAbstractItemView::SelectRows);
    files_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    files_->setUniformRowHeights(true);
    // Columns 2 and 3 (Path, NewPath) start 180 wide and the others 130; saved widths replace
    // these in showEvent.
    for (int column = 0; column < FileColumnCount; ++column)
        files_->header()->resizeSection(column, column == Path || column == NewPath ? 180 : 130);

    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    // Each panel starts hidden; SetAction makes at most one of them visible.
    for (QWidget* panel : {moveToFolder_, moveToTrash_, rename_}) {
        layout->addWidget(panel);
        panel->hide();
    }
    layout->addWidget(files_, 1);
    layout->addLayout(buttons);

    startBatchTimer_.setSingleShot(true);
    startBatchTimer_.setInterval(kTestDelayMs);
    connect(&startBatchTimer_, &QTimer::timeout, this, &TfrmTargetFilesAction::StartBatchTimerTimer);
    connect(ok_, &QPushButton::clicked, this, &TfrmTargetFilesAction::accept);
    connect(cancel_, &QPushButton::clicked, this, &TfrmTargetFilesAction::reject);
    connect(folderSelect_, &QToolButton::clicked, this, &TfrmTargetFilesAction::SelectFolder);
    connect(folderTags_, &QToolButton::clicked, this, &TfrmTargetFilesAction::EditFolderPattern);

    TAppGuiHelper::RestoreFormGeometry(this, kTargetFileActionsDialogFormName);
    const TConfig& config = Config();
    folder_->setText(Q(config.TargetFileActionsMoveFolder));
    switch (ParseTargetRename(config.TargetFileActionsRenameOption)) {
    case TTargetRename::AddPrefix:
        prefix_->setChecked(true);
        break;
    case TTargetRename::NewName:
        newName_->setChecked(true);
        break;
    case TTargetRename::AddSuffix:
        suffix_->setChecked(true);
        break;
    }
    renameText_->setText(Q(config.TargetFileActionsRenamePattern));
    // The controls are filled before the change signals below are connected, so loading the
    // settings starts no test.
    UpdateControls();

    connect(folder_, &QLineEdit::textChanged, this, &TfrmTargetFilesAction::ControlChange);
    connect(renameText_, &QLineEdit::textChanged, this, &TfrmTargetFilesAction::ControlChange);
    for (QRadioButton* choice : {prefix_, suffix_, newName_})
        connect(choice, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ControlChange();
        });
    connect(files_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        // Only column 0 holds the check box, so only check changes restart the test; RefreshList
        // blocks these signals while it writes the texts.
        if (column == 0) RestartTest();
    });
}

TfrmTargetFilesAction::~TfrmTargetFilesAction() {
    TAppGuiHelper::SaveFormGeometry(this, kTargetFileActionsDialogFormName);
    TConfig& config = Config();
    config.TargetFileActionsColumnsWidth = S(TAppGuiHelper::SaveColumnWidths(files_->header()));
    config.TargetFileActionsMoveFolder = S(folder_->text());
    // The same rule as Settings(): when no button is checked the option is stored as AddSuffix.
    config.TargetFileActionsRenameOption = TargetRenameWord(prefix_->isChecked()    ? TTargetRename::AddPrefix
                                                            : newName_->isChecked() ? TTargetRename::NewName
                                                                                    : TTargetRename::AddSuffix);
    config.TargetFileActionsRenamePattern = S(renameText_->text());
    try {
        config.Save();
    } catch (const std::exception&) {
        // The choices only serve the next time the dialog opens.
    }
}

bool TfrmTargetFilesAction::Show(QWidget* owner, TBatchList& targets, int action, bool* runGuard) {
    // The dialog lives on the stack, so it is freed as soon as exec returns; RunGuard must be set
    // before exec, as the first test runs from the show.
    TfrmTargetFilesAction dialog(owner, targets);
    dialog.RunGuard = runGuard;
    dialog.SetAction(action);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmTargetFilesAction::SetAction(int action) {
    // Example: action 2 becomes MoveToTrash and shows only the trash panel; 0 or 4 become None,
    // hide every panel and leave OK disabled.
    action_ = action >= 1 && action <= 3 ? static_cast<TTargetAction>(action) : TTargetAction::None;
    moveToFolder_->setVisible(action_ == TTargetAction::MoveToFolder);
    moveToTrash_->setVisible(action_ == TTargetAction::MoveToTrash);
    rename_->setVisible(action_ == TTargetAction::Rename);
    UpdateControls();
}

void TfrmTargetFilesAction::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Saved widths wider than the list are refused, so they wait until the list has its real size.
    if (!columnsLoaded_) {
        columnsLoaded_ = true;
        TAppGuiHelper::LoadColumnWidths(files_->header(), Q(Config().TargetFileActionsColumnsWidth));
    }
    TAppGuiHelper::AdjustFormButtons(this);
    // The first show starts the timer, so the list stays empty until the first test has run.
    RestartTest();
}

void TfrmTargetFilesAction::UpdateControls() {
    bool enabled = false;
    switch (action_) {
    case TTargetAction::MoveToFolder:
        enabled = !folder_->text().isEmpty();
        break;
    case TTargetAction::MoveToTrash:
        enabled = true;
        break;
    case TTargetAction::Rename:
        // Example: Rename with "New name" checked but an empty text leaves OK disabled.
        enabled =
            (prefix_->isChecked() || suffix_->isChecked() || newName_->isChecked()) && !renameText_->text().isEmpty();
        break;
    case TTargetAction::None:
        break;
    }
    ok_->setEnabled(enabled);
    QRadioButton* checked = prefix_->isChecked()    ? prefix_
                            : suffix_->isChecked()  ? suffix_
                            : newName_->isChecked() ? newName_
                                                    : nullptr;
    // The label follows the checked button, e.g. "New name:", and is empty when none is checked.
    renameLabel_->setText(checked ? WithoutAmpersands(checked->text()) + ":" : QString());
}

void TfrmTargetFilesAction::ControlChange() {
    UpdateControls();
    RestartTest();
}

void TfrmTargetFilesAction::RestartTest() {
    // OK stays disabled while a test is pending, so it is not pressed before the list shows the
    // current options; RunAction turns it back on through UpdateControls.
    ok_->setEnabled(false);
    startBatchTimer_.start();
}

void TfrmTargetFilesAction::StartBatchTimerTimer() {
    RunAction(true);
}

TTargetActionSettings TfrmTargetFilesAction::Settings() const {
    TTargetActionSettings settings;
    settings.Action = action_;
    settings.Folder = S(folder_->text());
    settings.Rename = prefix_->isChecked()    ? TTargetRename::AddPrefix
                      : newName_->isChecked() ? TTargetRename::NewName
                                              : TTargetRename::AddSuffix;
    settings.RenameText = S(renameText_->text());
    return settings;
}

bool TfrmTargetFilesAction::RunAction(bool test) {
    // Stopping the timer keeps a pending test from running after this run, e.g. after a real run
    // started by OK.
    startBatchTimer_.stop();
    UpdateControls();
    // Bounded by both counts: before the first RefreshList the list has no rows, so the items keep
    // their own check state.
    for (int i = 0; i < targets_.Count() && i < files_->topLevelItemCount(); ++i)
        targets_.GetItem(i).Checked = files_->topLevelItem(i)->checkState(0) == Qt::Checked;
    // A thrown error is shown and leaves the result Cancelled, so accept does not close the
    // dialog.
    TTargetActionResult result = TTargetActionResult::Cancelled;
    try {
        result = RunTargetAction(targets_, Settings(), test, RunGuard);
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
    }
    // Only a test refills the list; a real run is followed by closing the dialog.
    if (test) RefreshList();
    return result != TTargetActionResult::Cancelled;
}

void TfrmTargetFilesAction::accept() {
    // With no action nothing runs and the dialog stays open.
    if (action_ == TTargetAction::None) return;
    if (RunAction(false)) QDialog::accept();
}

void TfrmTargetFilesAction::RefreshList() {
    // Blocking the list's signals keeps setCheckState and setText from firing itemChanged and
    // starting another test; updates are turned off so the list repaints once.
    const QSignalBlocker blocker(files_);
    files_->setUpdatesEnabled(false);
    // Rows are rebuilt, all checked, only when the count differs; otherwise the existing rows keep
    // the user's check states.
    if (files_->topLevelItemCount() != targets_.Count()) {
        files_->clear();
        QList<QTreeWidgetItem*> rows;
        for (int i = 0; i < targets_.Count(); ++i) {
            auto* row = new QTreeWidgetItem(QStringList(FileColumnCount, QString()));
            row->setCheckState(0, Qt::Checked);
            rows << row;
        }
        files_->addTopLevelItems(rows);
    }
    for (int i = 0; i < targets_.Count(); ++i) {
        const TRenInfo& item = targets_.GetItem(i);
        const TTargetRowTexts texts = TargetRowTexts(item);
        QTreeWidgetItem* row = files_->topLevelItem(i);
        row->setText(Name, texts.Name);
        row->setText(NewName, texts.NewName);
        row->setText(Path, texts.Path);
        row->setText(NewPath, texts.NewPath);
        row->setText(Error, texts.Error);
        // The row is colored by whether the item's status is a good one, with the Error column
        // passed as the one holding the message.
        ColorActionRow(row, IsGoodTargetStatus(item.Status), Error);
    }
    files_->setUpdatesEnabled(true);
}

void TfrmTargetFilesAction::SelectFolder() {
    const QString folder = TAddDir::SelectFolder(folder_->text(), this);
    // An empty result means the selection was cancelled, so the folder and the preview stay as
    // they are.
    if (folder.isEmpty()) return;
    folder_->setText(folder);
    RestartTest();
}

void TfrmTargetFilesAction::EditFolderPattern() {
    // Setting the text also fires textChanged and ControlChange; the second RestartTest only
    // restarts the same single timer.
    if (TInsertTagWnd::Execute(folder_, false, nullptr, this)) RestartTest();
}

} // namespace qorv
