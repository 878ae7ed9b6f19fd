// The disk's folders (and files on request) in a tree view, as the folder panel and the add-folder dialog
// show them: names only, folders first, read-only.
#pragma once

#include <QDir>

class QFileSystemModel;
class QTreeView;

namespace qorv {

QDir::Filters FolderTreeFilter(bool withFiles);

// Gives `tree` a new model of the whole disk (owned by `owner`) and returns it; the tree's former model is
// left to its owner.
QFileSystemModel* AttachFolderModel(QTreeView* tree, QObject* owner, bool withFiles);

} // namespace qorv
