#include "gui/dialogs/FolderTree.h"

#include <QFileSystemModel>
#include <QTreeView>

namespace qorv {

namespace {

// Folders load in the background: their rows are appended, then the model's deferred sort puts them in order,
// which pushes the current node down by every row that sorts above it under one of its ancestors (the root's
// too). The tree brings it back into view at that sort, before anything is drawn, rather than once a folder
// has loaded whole, which takes seconds for a large one on a busy machine. Rows under other folders leave the
// view alone, so that browsing elsewhere is not disturbed.
class TCurrentInView final : public QObject {
public:
    TCurrentInView(QTreeView* tree, const QAbstractItemModel* model) : QObject(tree), tree_(tree) {
        // Connected after the tree's own handlers (made by setModel), so that the tree has taken the change.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
            if (IsAncestorOfCurrent(parent)) sortDue_ = true;
        });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
            if (!sortDue_) return;
            sortDue_ = false;
            if (tree_->currentIndex().isValid())
                tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
        });
    }

private:
    bool IsAncestorOfCurrent(const QModelIndex& parent) const {
        for (QModelIndex above = tree_->currentIndex().parent(); above.isValid(); above = above.parent())
            if (above == parent) return true;
        return false;
    }

    QTreeView* tree_;
    bool sortDue_ = false;
};

} // namespace

QDir::Filters FolderTreeFilter(bool withFiles) {
    return QDir::AllDirs | QDir::NoDotAndDotDot | (withFiles ? QDir::Files : QDir::Filter{});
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
    new TCurrentInView(tree, model);
    return model;
}

} // namespace qorv
