#include "gui/dialogs/FolderTree.h"

#include <QFileSystemModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTreeView>

namespace qorv {

namespace {

// Folders load in the background: their rows are appended, then the model's deferred sort puts them in order,
// which pushes a node down by every row that sorts above it under one of its ancestors (the root's too). While
// the node just shown is loading, the tree brings it back into view at each such sort, before anything is drawn,
// rather than once a folder has loaded whole, which takes seconds for a large one on a busy machine. Once every
// ancestor has loaded it lets go: rows that arrive later (a file made in the temporary folder) leave the view
// where the user put it. Rows under other folders never move the view.
class TTreeNodeFollower final : public QObject {
public:
    TTreeNodeFollower(QTreeView* tree, QFileSystemModel* model) : QObject(model), tree_(tree), model_(model) {
        // Connected after the tree's own handlers (made by setModel), so that the tree has taken the change.
        connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
            loaded_.insert(path);
            LetGoWhenLoaded();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
            if (Following() && IsAncestorOfNode(parent)) sortDue_ = true;
        });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
            if (!sortDue_) return;
            sortDue_ = false;
            if (Following()) tree_->scrollTo(node_, QAbstractItemView::PositionAtCenter);
            LetGoWhenLoaded();
        });
        // The user's own scroll (wheel, scroll bar, not the tree's scrollTo) wins over the node.
        connect(tree->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { LetGo(); });
    }

    void Follow(const QModelIndex& node) {
        node_ = node;
        sortDue_ = false;
        LetGoWhenLoaded();
    }

private:
    // The user has not gone to another node since.
    bool Following() const { return node_.isValid() && tree_ && tree_->currentIndex() == node_; }

    bool IsAncestorOfNode(const QModelIndex& parent) const {
        for (QModelIndex above = node_.parent(); above.isValid(); above = above.parent())
            if (above == parent) return true;
        return false;
    }

    void LetGoWhenLoaded() {
        if (!Following()) {
            LetGo();
            return;
        }
        if (sortDue_) return;
        for (QModelIndex above = node_.parent(); above.isValid(); above = above.parent())
            if (!loaded_.contains(model_->filePath(above))) return;
        LetGo();
    }

    void LetGo() {
        node_ = QPersistentModelIndex();
        sortDue_ = false;
    }

    QPointer<QTreeView> tree_;
    QFileSystemModel* model_;
    // Every folder the model has read whole; a folder changed on the disk later is read again, and stays here.
    QSet<QString> loaded_;
    QPersistentModelIndex node_;
    bool sortDue_ = false;
};

TTreeNodeFollower* FollowerOf(const QAbstractItemModel* model) {
    if (!model) return nullptr;
    for (QObject* child : model->children())
        if (auto* follower = dynamic_cast<TTreeNodeFollower*>(child)) return follower;
    return nullptr;
}

} // namespace

QDir::Filters FolderTreeFilter(bool withFiles) {
    return QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | (withFiles ? QDir::Files : QDir::Filter{});
}

QFileSystemModel* AttachFolderModel(QTreeView* tree, QObject* owner, bool withFiles) {
    auto* model = new QFileSystemModel(owner);
    model->setReadOnly(true);
    model->setFilter(FolderTreeFilter(withFiles));
    model->setRootPath(QDir::rootPath());
    tree->setModel(model);
    for (int column = 1; column < model->columnCount(); ++column)
        tree->hideColumn(column);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSortingEnabled(true);
    tree->sortByColumn(0, Qt::AscendingOrder);
    new TTreeNodeFollower(tree, model);
    return model;
}

bool ShowTreeNode(QTreeView* tree, const QString& path, QItemSelectionModel::SelectionFlags selection) {
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    if (!model || path.isEmpty()) return false;
    const QModelIndex index = model->index(path);
    if (!index.isValid()) return false;
    tree->selectionModel()->setCurrentIndex(index, selection);
    tree->expand(index);
    tree->scrollTo(index);
    if (TTreeNodeFollower* follower = FollowerOf(model)) follower->Follow(index);
    return true;
}

} // namespace qorv
