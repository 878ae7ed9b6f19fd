/*
 * Builds the folder panel from a toolbar, a path box, and a splitter holding a file-system tree
 * over a favourites list, plus two context menus, and connects their actions to its methods. The
 * favourites live in Config().FavouriteFolders: each favourite command edits that vector through
 * helper functions and then calls LoadFavourites, so list rows keep the vector's indices. Refresh
 * replaces the tree's model through MakeModel, which reconnects currentChanged so the path box
 * keeps following the current node. Enter in the path box and a click on a favourite both clear
 * the tree's selection and call GoTo.
 */
#include "gui/main/FolderPanel.h"

#include "core/Config.h"
#include "gui/core/FolderFavourites.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/core/WindowGeometry.h"
#include "gui/dialogs/EntryDropList.h"
#include "gui/dialogs/FolderTree.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/ThemeIcons.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace qorv {

namespace {

// The node "go to" shows is the whole selection, as a plain click leaves it.
constexpr QItemSelectionModel::SelectionFlags kShownNode =
    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;

// A bold label with the given object name, used for the panel's title and the favourites' title.
QLabel* TitleLabel(const QString& objectName, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TFolderPanel::TFolderPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlFolderPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(TitleLabel("lblFolderPanelTitle", Tr("lang.lblfolderpaneltitle", "Add items"), this));

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName("TBToolbar2");
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(16, 16));
    // The actions are children of the panel; the checkable ones keep the state read by
    // SetShowFiles, MakeModel and StoreSettings.
    const auto action = [&](const char* name, const QString& text, const char* icon, bool checkable) {
        auto* made = new QAction(TThemeIcons::ThemeIcon(icon), text, this);
        made->setObjectName(name);
        made->setCheckable(checkable);
        return made;
    };
    addSelected_ =
        action("mniFolderPanelAddSelected", Tr("lang.mnifolderpaneladdselected", "Add selected"), "list-add", false);
    showFiles_ =
        action("mniFolderPanelShowFiles", Tr("lang.mnifolderpanelshowfiles", "Show files"), "document-new", true);
    refresh_ = action("mniFolderPanelRefresh", Tr("lang.mnifolderpanelrefresh", "Refresh"), "view-refresh", false);
    // Without an icon theme the button would be blank: it carries the favourites' title as well.
    showFavourites_ = action("mniFolderPanelShowFav", Tr("lang.lblfolderpanelfavtitle", "Favorites"), "starred", true);
    showFavourites_->setToolTip(Tr("lang.mnifolderpanelshowfav", "Show favorites"));
    for (QAction* each : {addSelected_, showFiles_, refresh_, showFavourites_})
        toolbar->addAction(each);
    layout->addWidget(toolbar);

    auto* pathPanel = new QWidget(this);
    pathPanel->setObjectName("pnlFolderPanelPath");
    auto* pathLayout = new QVBoxLayout(pathPanel);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    pathEdit_ = new QLineEdit(pathPanel);
    pathEdit_->setObjectName("edtFolderPanelPath");
    // Lets the panel see the box's key presses, so that Enter navigates (see eventFilter).
    pathEdit_->installEventFilter(this);
    pathLayout->addWidget(pathEdit_);
    layout->addWidget(pathPanel);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName("splitterFolderPanelFav");
    splitter_->setChildrenCollapsible(false);
    tree_ = new QTreeView(splitter_);
    tree_->setObjectName("treeAddFolderTree");
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Needs tree_ and showFiles_ to exist already: it installs the model on tree_ and reads
    // showFiles_'s check state.
    MakeModel();

    favouritesPart_ = new QWidget(splitter_);
    favouritesPart_->setObjectName("pnlFolderPanelFav");
    auto* favouritesLayout = new QVBoxLayout(favouritesPart_);
    favouritesLayout->setContentsMargins(0, 0, 0, 0);
    auto* favouritesTitle = new QWidget(favouritesPart_);
    favouritesTitle->setObjectName("pnlFolderPanelFavTitle");
    auto* titleLayout = new QVBoxLayout(favouritesTitle);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(
        TitleLabel("lblFolderPanelFavTitle", Tr("lang.lblfolderpanelfavtitle", "Favorites"), favouritesTitle));
    favouritesLayout->addWidget(favouritesTitle);
    // The favourites take a drag only from themselves, onto another favourite; the panel does the move (in the
    // settings, then a reload), so the view moves or removes no row itself.
    auto* favourites = new TEntryDropList(favouritesPart_);
    favourites->setSelectionMode(QAbstractItemView::SingleSelection);
    // A drag within the list ends in DropFavourite, which moves the entry in the settings and
    // reloads the list.
    favourites->Drop = [this](int from, int to) { DropFavourite(from, to); };
    favourites_ = favourites;
    favourites_->setObjectName("lstFolderPanelFav");
    favourites_->setContextMenuPolicy(Qt::CustomContextMenu);
    favouritesLayout->addWidget(favourites_);
    splitter_->addWidget(tree_);
    splitter_->addWidget(favouritesPart_);
    // The tree takes any height the panel gains; the favourites keep theirs.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    const int favouritesHeight = TAppGuiHelper::ScaleForDpi(Config().FolderPanelFavHeight, 96);
    // The max keeps the tree's share above zero when the stored height is large: favourites 450
    // gives the tree 1, not -50. StoreSettings writes the height back through ScaleForDpi with the
    // same 96 base.
    splitter_->setSizes({std::max(1, 400 - favouritesHeight), favouritesHeight});
    layout->addWidget(splitter_, 1);

    treePopup_ = new QMenu(this);
    treePopup_->setObjectName("pmFolderPanel");
    // The popup's entry copies the toolbar action's icon and text; both trigger AddSelected.
    auto* addSelectedEntry = treePopup_->addAction(addSelected_->icon(), addSelected_->text());
    addSelectedEntry->setObjectName("mniAddSelected");
    treePopup_->addSeparator();
    addFavourite_ = treePopup_->addAction(Tr("lang.mnifolderpaneladdfav", "Add to favorites..."));
    addFavourite_->setObjectName("mniFolderPanelAddFav");
    removeFavourite_ = treePopup_->addAction(Tr("lang.mnifolderpanelremovefav", "Remove from favorites"));
    removeFavourite_->setObjectName("mniFolderPanelRemoveFav");

    favouritesPopup_ = new QMenu(this);
    favouritesPopup_->setObjectName("PopupFolderPanelFav");
    changeName_ = favouritesPopup_->addAction(Tr("lang.mnifolderpanelchangename", "Change name..."));
    changeName_->setObjectName("mniFolderPanelChangeName");
    favouritesPopup_->addSeparator();
    // Takes the text of the tree popup's removal entry, but it removes the favourites list's
    // current row, not the tree's selected node.
    removeFavourite2_ = favouritesPopup_->addAction(removeFavourite_->text());
    removeFavourite2_->setObjectName("mniFolderPanelRemoveFav2");

    connect(addSelected_, &QAction::triggered, this, &TFolderPanel::AddSelected);
    connect(addSelectedEntry, &QAction::triggered, this, &TFolderPanel::AddSelected);
    connect(showFiles_, &QAction::triggered, this, &TFolderPanel::SetShowFiles);
    connect(refresh_, &QAction::triggered, this, &TFolderPanel::Refresh);
    // Flips the stored setting rather than reading the action's checked state; SetShowFavourites
    // then sets the check to match.
    connect(showFavourites_, &QAction::triggered, this, [this] { SetShowFavourites(!Config().FolderPanelFavShow); });
    connect(addFavourite_, &QAction::triggered, this, &TFolderPanel::AddFavouriteCommand);
    connect(removeFavourite_, &QAction::triggered, this, &TFolderPanel::RemoveFavouriteCommand);
    connect(changeName_, &QAction::triggered, this, &TFolderPanel::ChangeFavouriteNameCommand);
    connect(removeFavourite2_, &QAction::triggered, this, &TFolderPanel::RemoveSelectedFavourite);
    connect(favourites_, &QListWidget::itemClicked, this, &TFolderPanel::FavouriteClicked);
    // The menus update their entries just before they show, so enabling and visibility follow the
    // selection of that moment.
    connect(treePopup_, &QMenu::aboutToShow, this, &TFolderPanel::UpdateTreePopup);
    connect(favouritesPopup_, &QMenu::aboutToShow, this, &TFolderPanel::UpdateFavouritesPopup);
    // The view reports the click in viewport coordinates; the popup needs screen coordinates.
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { treePopup_->popup(tree_->viewport()->mapToGlobal(at)); });
    connect(favourites_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { favouritesPopup_->popup(favourites_->viewport()->mapToGlobal(at)); });
    LoadFavourites();
}

void TFolderPanel::MakeModel() {
    // A fresh model reads the disk again; the old one goes with its cached nodes.
    // The view makes a selection model for each model it is given but does not free the old one.
    QFileSystemModel* old = model_;
    // Taken before AttachFolderModel, which leaves the view with a new selection model.
    QItemSelectionModel* oldSelection = tree_->selectionModel();
    model_ = AttachFolderModel(tree_, this, showFiles_->isChecked());
    // The earlier connection went with the old selection model, so the new one is connected here.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFolderPanel::TreeCurrentChanged);
    // The selection model goes before the model it refers to, so it never points at a freed model.
    delete oldSelection;
    delete old;
}

bool TFolderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pathEdit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Consumes Enter only when the box holds text; an empty box and every other key pass on to
        // the edit.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !pathEdit_->text().isEmpty()) {
            tree_->clearSelection();
            GoTo(pathEdit_->text());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFolderPanel::GoTo(const QString& path) {
    const QString folder = NearestExistingFolder(path);
    // No existing folder near the path: the tree stays as it is.
    if (folder.isEmpty()) return;
    ShowTreeNode(tree_, WithoutTrailingDelimiter(folder), kShownNode);
}

QString TFolderPanel::CurrentPath() const {
    const QModelIndex index = tree_->currentIndex();
    return index.isValid() ? model_->filePath(index) : QString();
}

QStringList TFolderPanel::SelectedPaths() const {
    QStringList paths;
    for (const QModelIndex& index : tree_->selectionModel()->selectedIndexes())
        if (index.column() == 0) paths << model_->filePath(index);
    return paths;
}

QString TFolderPanel::SelectedNodePath() const {
    const QStringList selected = SelectedPaths();
    // The first selected path; empty when nothing is selected.
    return selected.isEmpty() ? QString() : selected.front();
}

void TFolderPanel::TreeCurrentChanged() {
    const QString path = CurrentPath();
    if (path.isEmpty()) {
        pathEdit_->clear();
        return;
    }
    // The box shows the folder of the node, as FolderOfTreePath gives it; the comparison avoids
    // resetting the edit's text, and its cursor, to the same value.
    const QString shown = FolderOfTreePath(path);
    if (pathEdit_->text() != shown) pathEdit_->setText(shown);
}

void TFolderPanel::AddSelected() {
    const TSelectedPaths selected = SplitSelectedPaths(SelectedPaths());
    // The signal goes out only when the selection holds at least one file or folder.
    if (!selected.Files.isEmpty() || !selected.Folders.isEmpty()) emit addPaths(selected.Files, selected.Folders);
}

void TFolderPanel::SetShowFiles(bool show) {
    // Sets the check itself so that a call from ApplyStartSettings keeps the button in step with
    // the filter.
    showFiles_->setChecked(show);
    const QDir::Filters filter = FolderTreeFilter(show);
    // The filter is set only when it differs, so an unchanged state does not make the model filter
    // its nodes again.
    if (model_->filter() != filter) model_->setFilter(filter);
}

void TFolderPanel::SetShowFavourites(bool show) {
    // Written to the settings at once, whereas show-files and the path wait for StoreSettings.
    Config().FolderPanelFavShow = show;
    showFavourites_->setChecked(show);
    favouritesPart_->setVisible(show);
}

void TFolderPanel::Refresh() {
    // Read before MakeModel, since the new model's view has no current node yet.
    const QString path = CurrentPath();
    MakeModel();
    // The node itself when it is still there (a file as well), else its nearest folder.
    if (!ShowTreeNode(tree_, path, kShownNode)) GoTo(path);
}

void TFolderPanel::LoadFavourites() {
    // Painting is held off while every row is removed and added again.
    favourites_->setUpdatesEnabled(false);
    favourites_->clear();
    for (const TFavouriteFolder& favourite : Config().FavouriteFolders)
        favourites_->addItem(Q(favourite.Name));
    favourites_->setUpdatesEnabled(true);
}

bool TFolderPanel::DropFavourite(int from, int to) {
    // When MoveFavourite reports no move, the list is left as it is.
    if (!MoveFavourite(Config().FavouriteFolders, from, to)) return false;
    LoadFavourites();
    return true;
}

std::optional<QString> TFolderPanel::AskFavouriteName(const QString& value) {
    // The prompt's title is the add-favourite entry's text without its ampersands; no value
    // returned means the prompt was cancelled.
    return Prompter().InputText(WithoutAmpersands(addFavourite_->text()), Tr("lang.txtname", "Name") + ":", value);
}

void TFolderPanel::UpdateTreePopup() {
    const QString path = SelectedNodePath();
    const bool isFolder = !path.isEmpty() && QFileInfo(path).isDir();
    // The favourite lookup uses the selected path as the tree gives it.
    const bool isFavourite = FindFavourite(Config().FavouriteFolders, path) >= 0;
    addFavourite_->setEnabled(isFolder);
    // Adding is shown unless the folder is already a favourite, and enabled only for a folder; a
    // selected file shows it disabled and hides removal.
    addFavourite_->setVisible(!(isFolder && isFavourite));
    removeFavourite_->setVisible(isFavourite);
}

void TFolderPanel::UpdateFavouritesPopup() {
    // Removal needs a current row in the favourites list.
    removeFavourite2_->setEnabled(favourites_->currentRow() >= 0);
}

void TFolderPanel::AddFavouriteCommand() {
    const QString path = WithoutTrailingDelimiter(SelectedNodePath());
    if (path.isEmpty() || !QFileInfo(path).isDir()) return;
    // The folder's own name is offered as the default; no value or an empty name adds nothing.
    const std::optional<QString> name = AskFavouriteName(QFileInfo(path).fileName());
    if (!name || name->isEmpty()) return;
    AddFavourite(Config().FavouriteFolders, *name, path);
    LoadFavourites();
}

void TFolderPanel::RemoveFavouriteCommand() {
    RemoveFavouriteOf(Config().FavouriteFolders, WithoutTrailingDelimiter(SelectedNodePath()));
    LoadFavourites();
}

void TFolderPanel::ChangeFavouriteNameCommand() {
    const int index = favourites_->currentRow();
    auto& favourites = Config().FavouriteFolders;
    // A row outside the stored favourites ends the command before any prompt.
    if (index < 0 || static_cast<std::size_t>(index) >= favourites.size()) return;
    const std::optional<QString> name = AskFavouriteName(Q(favourites[static_cast<std::size_t>(index)].Name));
    if (!name) return;
    RenameFavourite(favourites, index, *name);
    LoadFavourites();
}

void TFolderPanel::RemoveSelectedFavourite() {
    // The list is reloaded only when RemoveFavouriteAt reports a removal, so a missing row changes
    // nothing.
    if (RemoveFavouriteAt(Config().FavouriteFolders, favourites_->currentRow())) LoadFavourites();
}

void TFolderPanel::FavouriteClicked() {
    const int index = favourites_->currentRow();
    const auto& favourites = Config().FavouriteFolders;
    if (index < 0 || static_cast<std::size_t>(index) >= favourites.size()) return;
    tree_->clearSelection();
    // Goes to the favourite's stored path (Value), not to its displayed name.
    GoTo(Q(favourites[static_cast<std::size_t>(index)].Value));
}

void TFolderPanel::ApplyStartSettings() {
    // Applies the stored show-files and favourites states, then shows the stored path.
    SetShowFiles(Config().FolderPanelShowFiles);
    SetShowFavourites(Config().FolderPanelFavShow);
    GoTo(Q(Config().FolderPanelPath));
}

void TFolderPanel::StoreSettings() const {
    TConfig& config = Config();
    // A hidden favourites part has no height of its own to keep.
    if (!favouritesPart_->isHidden() && favouritesPart_->height() > 0)
        config.FolderPanelFavHeight = ScaleForDpi(favouritesPart_->height(), 96, logicalDpiY());
    config.FolderPanelShowFiles = showFiles_->isChecked();
    QString path = CurrentPath();
    // Without a current node the first selected node is used; FolderOfTreePath turns either into
    // the folder that is stored.
    if (path.isEmpty()) path = SelectedNodePath();
    config.FolderPanelPath = S(FolderOfTreePath(path));
}

} // namespace qorv
