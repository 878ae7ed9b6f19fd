// The disk's folders (and files on request) in a tree view, as the folder panel and the add-folder dialog
// show them: names only, folders first, read-only.
#pragma once

#include <QDir>
#include <QItemSelectionModel>

class QFileSystemModel;
class QString;
class QTreeView;

namespace qorv {

// Every entry is offered, hidden ones (a leading ".") too: a folder the user names or chose before must be there.
QDir::Filters FolderTreeFilter(bool withFiles);

// Gives `tree` a new model of the whole disk (owned by `owner`) and returns it; the tree's former model is
// left to its owner.
QFileSystemModel* AttachFolderModel(QTreeView* tree, QObject* owner, bool withFiles);

// Makes the node of `path` the tree's current one (selected by `selection`), expands it and brings it into view.
// The folders above it may still be loading in the background: until each of them has loaded, every sort of the
// rows that arrive under them brings the node back into view. Nothing moves the view after that, nor once the user
// has moved on, so a folder whose contents change later (the temporary folder) never undoes the user's scroll.
// False when the tree, whose model AttachFolderModel made, has no node for `path`.
bool ShowTreeNode(QTreeView* tree, const QString& path, QItemSelectionModel::SelectionFlags selection);

} // namespace qorv
