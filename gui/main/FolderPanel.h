// The main window's folder panel: a tree of the disk's folders (and files on request), a path box, and the
// favourite folders below a splitter. "Add selected" hands the chosen files and folders to the window.
#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class QAction;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QTreeView;

namespace qorv {

class TFolderPanel final : public QWidget {
    Q_OBJECT

public:
    explicit TFolderPanel(QWidget* parent);

    // Shows `path` in the tree, or its nearest existing parent a few levels up; nothing when there is none.
    void GoTo(const QString& path);
    // The tree's current path; empty when no node is current.
    QString CurrentPath() const;
    // The full paths of the selected nodes, in selection order.
    QStringList SelectedPaths() const;
    void AddSelected();
    void SetShowFiles(bool show);
    void SetShowFavourites(bool show);
    void Refresh();
    // Refills the favourites list from the settings; its selection is not kept.
    void LoadFavourites();
    // Drops the favourite at `from` onto the one at `to`, as a drag within the list does.
    bool DropFavourite(int from, int to);
    void AddFavouriteCommand();
    void RemoveFavouriteCommand();
    void ChangeFavouriteNameCommand();
    void RemoveSelectedFavourite();
    void FavouriteClicked();
    // The settings the window applies when it is first shown, and those it keeps when it closes.
    void ApplyStartSettings();
    void StoreSettings() const;

    QTreeView* Tree() const { return tree_; }
    QFileSystemModel* Model() const { return model_; }
    QLineEdit* PathEdit() const { return pathEdit_; }
    QListWidget* Favourites() const { return favourites_; }
    QMenu* TreePopup() const { return treePopup_; }
    QMenu* FavouritesPopup() const { return favouritesPopup_; }

signals:
    void addPaths(const QStringList& files, const QStringList& folders);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeModel();
    void TreeCurrentChanged();
    void UpdateTreePopup();
    void UpdateFavouritesPopup();
    QString SelectedNodePath() const;
    std::optional<QString> AskFavouriteName(const QString& value);

    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLineEdit* pathEdit_ = nullptr;
    QListWidget* favourites_ = nullptr;
    QWidget* favouritesPart_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QAction* addSelected_ = nullptr;
    QAction* showFiles_ = nullptr;
    QAction* refresh_ = nullptr;
    QAction* showFavourites_ = nullptr;
    QAction* addFavourite_ = nullptr;
    QAction* removeFavourite_ = nullptr;
    QAction* changeName_ = nullptr;
    QAction* removeFavourite2_ = nullptr;
    QMenu* treePopup_ = nullptr;
    QMenu* favouritesPopup_ = nullptr;
};

} // namespace qorv
