#include "gui/dialogs/FolderTree.h"

#include "gui/core/FolderFavourites.h"

#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>

namespace qorv {

namespace {

// Folders load in the background, and each one that arrives above the current node pushes it down: the tree
// scrolls it back into view, but only for its own ancestors so that browsing elsewhere is not disturbed.
void KeepCurrentInView(QTreeView* tree, const QString& loadedFolder) {
    const QModelIndex current = tree->currentIndex();
    const auto* model = qobject_cast<const QFileSystemModel*>(tree->model());
    if (!current.isValid() || !model) return;
    const QString path = model->filePath(current);
    // After the model's own deferred sort of the new rows, which moves the node again.
    if (path == loadedFolder || path.startsWith(WithoutTrailingDelimiter(loadedFolder) + '/'))
        QTimer::singleShot(0, tree,
                           [tree] { tree->scrollTo(tree->currentIndex(), QAbstractItemView::PositionAtCenter); });
}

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
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree,
                     [tree](const QString& folder) { KeepCurrentInView(tree, folder); });
    return model;
}

} // namespace qorv
