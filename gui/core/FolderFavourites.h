// What the folder panel decides without widgets: where "go to" a typed or remembered path lands, how a tree
// selection splits into files and folders for adding, and the edits of the favourite folders.
#pragma once

#include "core/Config.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qorv {

// How many missing levels "go to" climbs before it gives up.
inline constexpr int kGoToClimbLevels = 9;

// `path` when it is an existing folder, else its nearest existing parent within kGoToClimbLevels levels;
// empty when none is found so near (or `path` is empty).
QString NearestExistingFolder(const QString& path);

// The folder a tree path stands for in the path box: the path itself unless it names no folder but a file,
// whose folder part (with the trailing "/") is taken.
QString FolderOfTreePath(const QString& path);

QString WithoutTrailingDelimiter(const QString& path);

struct TSelectedPaths {
    QStringList Files;
    QStringList Folders;
};

// Existing files and folders of `paths`, each once, both sorted without regard to case; empty and missing
// paths are dropped.
TSelectedPaths SplitSelectedPaths(const QStringList& paths);

using TFavouriteFolders = std::vector<TFavouriteFolder>;

// Index of the first favourite whose path is exactly `path`; -1 when none.
int FindFavourite(const TFavouriteFolders& favourites, const QString& path);
// The same folder may be a favourite more than once, under different names.
void AddFavourite(TFavouriteFolders& favourites, const QString& name, const QString& path);
// Removes the first favourite of `path`; false when there is none.
bool RemoveFavouriteOf(TFavouriteFolders& favourites, const QString& path);
bool RemoveFavouriteAt(TFavouriteFolders& favourites, int index);
// A drag of the favourite at `from` onto the one at `to` moves it there; a drop onto itself or outside the
// list is refused.
bool CanMoveFavourite(const TFavouriteFolders& favourites, int from, int to);
bool MoveFavourite(TFavouriteFolders& favourites, int from, int to);
// Renames in place; an empty name is allowed.
bool RenameFavourite(TFavouriteFolders& favourites, int index, const QString& name);

} // namespace qorv
