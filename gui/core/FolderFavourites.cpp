/*
 * Makes the folder panel's path decisions from strings and QFileInfo checks, and edits the
 * favourites vector by index. Every index-taking edit goes through ValidIndex and refuses an
 * out-of-range index with false without touching the vector, so FindFavourite's -1 passes straight
 * into RemoveFavouriteAt and is refused there. Favourite paths are compared as std::string after
 * conversion with S.
 */
#include "gui/core/FolderFavourites.h"

#include "gui/core/GuiText.h"

#include <QFileInfo>

#include <algorithm>

namespace qorv {

namespace {

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool ValidIndex(const TFavouriteFolders& favourites, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < favourites.size();
}

void SortIgnoringCase(QStringList& paths) {
    std::stable_sort(paths.begin(), paths.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

} // namespace

QString NearestExistingFolder(const QString& path) {
    QString p = path;
    // Each pass drops one path level: "/a/b/c/" becomes "/a/b/c" and then "/a/b/". A path without
    // '/' becomes empty, which ends the climb.
    for (int level = 0; level < kGoToClimbLevels && !p.isEmpty() && !IsFolder(p); ++level) {
        const QString previous = p;
        if (p.endsWith('/')) p.chop(1);
        p = p.left(p.lastIndexOf('/') + 1);
        // A pass that leaves the text unchanged ends the climb with nothing rather than repeating.
        if (p == previous) p.clear();
    }
    // The candidate left after the last pass is checked once more: for "/home/u/x/y/" with only
    // "/home/u/" existing, two passes reach it.
    return IsFolder(p) ? p : QString();
}

QString FolderOfTreePath(const QString& path) {
    // A folder, or an empty path, is returned unchanged.
    if (path.isEmpty() || QFileInfo(path).isDir()) return path;
    const QFileInfo info(path);
    // A path that names nothing is kept as typed rather than cut to its folder part.
    if (!info.exists()) return path;
    QString folder = info.absolutePath();
    // absolutePath gives "/" for a file at the root, so testing for the slash avoids "//".
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

QString WithoutTrailingDelimiter(const QString& path) {
    QString result = path;
    // Stops at one character so that "/" stays the root; "/a//" becomes "/a".
    while (result.size() > 1 && result.endsWith('/'))
        result.chop(1);
    return result;
}

TSelectedPaths SplitSelectedPaths(const QStringList& paths) {
    TSelectedPaths result;
    for (const QString& path : paths) {
        if (path.isEmpty()) continue;
        const QFileInfo info(path);
        // Folders are tested first; anything existing that is not a folder counts as a file, and a
        // missing path goes to neither list.
        QStringList* list = info.isDir() ? &result.Folders : info.exists() ? &result.Files : nullptr;
        // Duplicates are found by exact text; the stable sort then keeps names that differ only in
        // case in their first-seen order.
        if (list && !list->contains(path)) list->append(path);
    }
    SortIgnoringCase(result.Files);
    SortIgnoringCase(result.Folders);
    return result;
}

int FindFavourite(const TFavouriteFolders& favourites, const QString& path) {
    const std::string wanted = S(path);
    for (std::size_t i = 0; i < favourites.size(); ++i)
        if (favourites[i].Value == wanted) return static_cast<int>(i);
    return -1;
}

void AddFavourite(TFavouriteFolders& favourites, const QString& name, const QString& path) {
    favourites.push_back({S(name), S(path)});
}

bool RemoveFavouriteOf(TFavouriteFolders& favourites, const QString& path) {
    return RemoveFavouriteAt(favourites, FindFavourite(favourites, path));
}

bool RemoveFavouriteAt(TFavouriteFolders& favourites, int index) {
    if (!ValidIndex(favourites, index)) return false;
    favourites.erase(favourites.begin() + index);
    return true;
}

bool CanMoveFavourite(const TFavouriteFolders& favourites, int from, int to) {
    return ValidIndex(favourites, from) && ValidIndex(favourites, to) && from != to;
}

bool MoveFavourite(TFavouriteFolders& favourites, int from, int to) {
    if (!CanMoveFavourite(favourites, from, to)) return false;
    TFavouriteFolder moved = std::move(favourites[static_cast<std::size_t>(from)]);
    favourites.erase(favourites.begin() + from);
    // Inserting at `to` after the erase leaves the item at index `to` of the final list either
    // way: in [A,B,C], 0 to 2 gives [B,C,A] and 2 to 0 gives [C,A,B]. A `to` of the last index is
    // then the end, which insert accepts.
    favourites.insert(favourites.begin() + to, std::move(moved));
    return true;
}

bool RenameFavourite(TFavouriteFolders& favourites, int index, const QString& name) {
    if (!ValidIndex(favourites, index)) return false;
    favourites[static_cast<std::size_t>(index)].Name = S(name);
    return true;
}

} // namespace qorv
