/*
 * A folder picker built on a file-system tree, used three ways. As the add-folder dialog, it has
 * mask, subfolder and regular-expression options loaded from the configuration; through
 * SelectFolder and SelectFolders those options are hidden. The constructor shows the remembered
 * folder and records it in shownFolder_, and CurrentChanged keeps that field up to date. When the
 * shown folder vanishes from disk, ReturnToShownFolder moves the tree to its nearest existing
 * parent once the model settles. UpdateButtons ties OK and New folder to a usable selection, and
 * done writes every choice back to the configuration, accepted or not.
 */
#include "gui/dialogs/AddDirDialog.h"

#include "core/Config.h"
#include "gui/core/FolderFavourites.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/dialogs/FolderTree.h"
#include "gui/main/AppGuiHelper.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace qorv {

namespace {

// The folder itself when it exists, else the nearest of its parents that does, else the home folder; never the
// file system's root, which one OK with "Include subfolders" would list whole.
QString FolderToShow(const QString& remembered) {
    // For example, a remembered "/home/u/a/b" with only "/home/u" left shows "/home/u"; when
    // nothing is left, or only the root, the home folder is shown.
    const QString folder = WithoutTrailingDelimiter(NearestExistingFolder(remembered));
    return folder.isEmpty() || folder == QDir::rootPath() ? QDir::homePath() : folder;
}

} // namespace

TAddDir::TAddDir(QWidget* owner)
    : QDialog(owner), tree_(new QTreeView(this)), bottom_(new QWidget(this)),
      maskLabel_(new QLabel(Tr("lang.lblmask2", "&Mask:"), bottom_)), mask_(new QLineEdit(bottom_)),
      includeSubfolders_(new QCheckBox(Tr("lang.chkincludesubfolders2", "Include &subfolders"), bottom_)),
      regexLabel_(new QLabel(Tr("lang.lblregexmatch", "Regular expression match:"), bottom_)),
      regex_(new QLineEdit(bottom_)), notMatching_(new QCheckBox(Tr("lang.chknotmatching", "Not matching"), bottom_)),
      newFolder_(new QPushButton(Tr("lang.btnnewfolder", "New folder..."), bottom_)),
      ok_(new QPushButton(Tr("lang.btnok", "OK"), bottom_)),
      cancel_(new QPushButton(Tr("lang.btncancel", "Cancel"), bottom_)) {
    setObjectName("AddDir");
    setWindowTitle(Tr("lang.frmadddir", "Add Folder"));
    // The keyword that help uses for this dialog.
    setProperty(TAppGuiHelper::kHelpKeywordProperty, "list");
    tree_->setObjectName("treeFolders");
    maskLabel_->setObjectName("lblMask");
    mask_->setObjectName("edtMask");
    maskLabel_->setBuddy(mask_);
    includeSubfolders_->setObjectName("chkIncludeSubFolders");
    regexLabel_->setObjectName("lblRegExMatch");
    regex_->setObjectName("edtRegExMatch");
    regexLabel_->setBuddy(regex_);
    notMatching_->setObjectName("chkNotMatching");
    newFolder_->setObjectName("btnNewFolder");
    newFolder_->hide();
    ok_->setObjectName("btnOK");
    ok_->setDefault(true);
    // OK stays off until UpdateButtons finds a usable folder.
    ok_->setEnabled(false);
    cancel_->setObjectName("btnCancel");
    bottom_->setObjectName("pnlBottom");
    model_ = AttachFolderModel(tree_, this, false);

    // Single selection by default; SelectFolders switches to extended selection.
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* rows = new QGridLayout(bottom_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(maskLabel_, 0, 0);
    rows->addWidget(mask_, 0, 1);
    rows->addWidget(includeSubfolders_, 1, 1);
    rows->addWidget(regexLabel_, 2, 0);
    rows->addWidget(regex_, 2, 1);
    rows->addWidget(notMatching_, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(newFolder_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    rows->addLayout(buttons, 4, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_, 1);
    layout->addWidget(bottom_);
    resize(440, 520);

    const TConfig& config = Config();
    includeSubfolders_->setChecked(config.AddDirSubfolders);
    mask_->setText(Q(config.AddDirMask));
    regex_->setText(Q(config.AddDirRegex));
    notMatching_->setChecked(config.AddDirNotMatching);
    // Sets the enabled state of "Not matching" for the loaded expression, since textChanged is not
    // connected yet.
    UpdateNotMatching();
    ShowFolder(FolderToShow(Q(config.AddDirPath)));
    // shownFolder_ is what the dialog falls back to when the current folder disappears; it stays
    // empty if the tree has no current item.
    shownFolder_ = CurrentFolder();

    // Connected only after the initial folder is shown, so that selection did not run these slots;
    // the UpdateButtons call below brings the buttons up to date.
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TAddDir::UpdateButtons);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TAddDir::CurrentChanged);
    // A removed ancestor of the current folder takes it away without a word from the selection.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!tree_->currentIndex().isValid() && !shownFolder_.isEmpty()) ReturnToShownFolder();
    });
    connect(regex_, &QLineEdit::textChanged, this, &TAddDir::UpdateNotMatching);
    connect(newFolder_, &QPushButton::clicked, this, &TAddDir::NewFolderCommand);
    connect(ok_, &QPushButton::clicked, this, &TAddDir::accept);
    connect(cancel_, &QPushButton::clicked, this, &TAddDir::reject);
    UpdateButtons();
    // Restored after the default resize, so a saved geometry wins over 440 by 520.
    TAppGuiHelper::RestoreFormGeometry(this, "AddDir");
}

void TAddDir::SetMultiSelect(bool on) {
    tree_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TAddDir::SetMaskVisible(bool visible) {
    maskLabel_->setVisible(visible);
    mask_->setVisible(visible);
}

void TAddDir::SetFilterVisible(bool visible) {
    regexLabel_->setVisible(visible);
    regex_->setVisible(visible);
    notMatching_->setVisible(visible);
}

void TAddDir::SetSubfoldersVisible(bool visible) {
    includeSubfolders_->setVisible(visible);
}

void TAddDir::SetNewFolderVisible(bool visible) {
    newFolder_->setVisible(visible);
}

void TAddDir::GetSelectedFolders(QStringList& list) const {
    // selectedIndexes holds one index per column of each selected row, so only column 0 is used
    // and each folder counts once. The list is appended to, not cleared, and paths already in it
    // are skipped.
    for (const QModelIndex& index : tree_->selectionModel()->selectedIndexes()) {
        if (index.column() != 0) continue;
        const QString path = model_->filePath(index);
        if (QFileInfo(path).isDir() && !list.contains(path)) list << path;
    }
}

QString TAddDir::CurrentFolder() const {
    const QModelIndex index = tree_->currentIndex();
    return index.isValid() ? model_->filePath(index) : QString();
}

void TAddDir::ShowFolder(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isDir()) return;
    // ClearAndSelect drops any earlier selection, leaving the shown folder as the only selected
    // one.
    ShowTreeNode(tree_, WithoutTrailingDelimiter(path), QItemSelectionModel::ClearAndSelect);
}

void TAddDir::SelectAlso(const QString& path) {
    const QModelIndex index = model_->index(WithoutTrailingDelimiter(path));
    // Select adds the folder to the selection and makes it current without clearing the rest; a
    // path the model does not know is ignored.
    if (index.isValid()) tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select);
}

bool TAddDir::IncludeSubfolders() const {
    return includeSubfolders_->isChecked();
}

QString TAddDir::Mask() const {
    return mask_->text();
}

QString TAddDir::Regex() const {
    return regex_->text();
}

bool TAddDir::NotMatching() const {
    return notMatching_->isChecked();
}

void TAddDir::UpdateButtons() {
    const QString current = CurrentFolder();
    int selected = 0;
    for (const QModelIndex& index : tree_->selectionModel()->selectedIndexes())
        if (index.column() == 0) ++selected;
    // For example, two rows selected in multi-select enable OK even when the current folder is
    // gone; with a single row, the current folder must exist as a folder.
    const bool enabled = selected >= 2 || (!current.isEmpty() && QFileInfo(current).isDir());
    ok_->setEnabled(enabled);
    newFolder_->setEnabled(enabled);
}

void TAddDir::CurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    UpdateButtons();
    // When the folder shown is removed from the disk the tree moves on to a neighbour, or to nothing: the
    // dialog goes to what is left of that folder's path instead.
    if (previous.isValid() && !QFileInfo(model_->filePath(previous)).isDir()) {
        ReturnToShownFolder();
        return;
    }
    // Updated only while the previous folder still exists, so shownFolder_ keeps a vanished
    // folder's path for ReturnToShownFolder.
    if (current.isValid()) shownFolder_ = model_->filePath(current);
}

void TAddDir::ReturnToShownFolder() {
    // After the model has finished the removal under way.
    QTimer::singleShot(0, this, [this] {
        const QString folder = FolderToShow(shownFolder_);
        // ShowFolder is skipped when the tree already sits on that folder; afterwards shownFolder_
        // takes whatever is current, which may be empty.
        if (CurrentFolder() != folder) ShowFolder(folder);
        shownFolder_ = CurrentFolder();
    });
}

void TAddDir::UpdateNotMatching() {
    // "Not matching" has meaning only with an expression, so an empty one disables it.
    notMatching_->setEnabled(!regex_->text().isEmpty());
}

void TAddDir::NewFolderCommand() {
    QString location = CurrentFolder();
    // Ensures exactly one separator between the location and the typed name.
    if (!location.endsWith('/')) location += '/';
    const std::optional<QString> name = Prompter().InputText(
        Tr("lang.txtnewfolder", "New folder"), Tr("lang.txtfolderlocation", "Folder location") + ": " + location, {});
    // nullopt means the prompt was cancelled; an empty name creates nothing.
    if (!name || name->isEmpty()) return;
    const QString path = location + *name;
    // mkpath also creates missing intermediate folders, so a name such as "a/b" creates both.
    if (!QDir().mkpath(path)) {
        ShowError(Tr("lang.msg_error_couldnotcreatefolder", "Could not create folder"));
        return;
    }
    // The new folder becomes the current, selected one, so OK would return it.
    ShowFolder(path);
}

void TAddDir::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The folder chosen before the dialog had a size could not be scrolled to then; now, before the first frame,
    // it can. Once more after a window manager has had its say on the size.
    const auto scroll = [this] { tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter); };
    scroll();
    QTimer::singleShot(0, this, scroll);
}

void TAddDir::done(int result) {
    // done runs for OK and Cancel alike, so the geometry and every option are saved either way.
    TAppGuiHelper::SaveFormGeometry(this, "AddDir");
    TConfig& config = Config();
    config.AddDirSubfolders = includeSubfolders_->isChecked();
    // A folder removed while the dialog was open leaves nothing current for a moment: the path stays as it was.
    if (const QString current = CurrentFolder(); !current.isEmpty()) config.AddDirPath = S(current);
    config.AddDirMask = S(mask_->text());
    config.AddDirRegex = S(regex_->text());
    config.AddDirNotMatching = notMatching_->isChecked();
    try {
        config.Save();
    } catch (const std::exception&) {
        // The choices still apply to this add; only their memory for the next one is lost.
    }
    QDialog::done(result);
}

// The options are hidden, but done still writes them back as the constructor loaded them, together
// with the current folder as the remembered path.
QString TAddDir::SelectFolder(const QString& initialFolder, QWidget* owner, bool withNewFolder) {
    TAddDir dialog(owner);
    dialog.SetSubfoldersVisible(false);
    dialog.SetMaskVisible(false);
    dialog.SetFilterVisible(false);
    dialog.setWindowTitle(Tr("lang.txtselectfolder", "Select folder"));
    dialog.SetNewFolderVisible(withNewFolder);
    dialog.ShowFolder(initialFolder);
    // The answer is the current folder, not the selection; an empty text means the dialog was
    // cancelled.
    return dialog.exec() == QDialog::Accepted ? dialog.CurrentFolder() : QString();
}

// Gives nullopt on cancel. An accepted dialog can still give an empty list when no selected row is
// an existing folder.
std::optional<QStringList> TAddDir::SelectFolders(const QString& title, const QString& initialFolder, QWidget* owner) {
    TAddDir dialog(owner);
    dialog.SetMultiSelect(true);
    dialog.SetSubfoldersVisible(false);
    dialog.SetMaskVisible(false);
    dialog.SetFilterVisible(false);
    dialog.setWindowTitle(title);
    dialog.ShowFolder(initialFolder);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QStringList folders;
    dialog.GetSelectedFolders(folders);
    return folders;
}

void TAddDir::keyPressEvent(QKeyEvent* event) {
    // F1 without modifiers opens help for the focused control; every other key, Escape and Enter
    // included, goes to QDialog.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowHelpForControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qorv
