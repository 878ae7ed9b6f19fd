// Folder listing for everybody who needs names from the disk: the files of a folder (optionally its whole
// tree) filtered by wildcard masks and a regular expression, its subfolders, its first file and its entry
// counts. Results are full paths appended to a list the caller owns; each folder's names come in natural
// order. Entries whose name begins with "." are hidden and never visited; symbolic links to folders are
// never walked into, so link cycles cannot trap a listing.
#pragma once

#include "core/ItemFacts.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// A folder a listing could not read, and the system's reason (an errno value).
struct TUnreadableFolder {
    std::string Path; // without a trailing "/"
    int Reason = 0;
};

// What a listing tells besides its names: the folders it could not read (no access, a failing disk), in the order
// met, so that a caller can say which files it could not list. A folder that is not there, or is no folder, is not
// among them: it holds nothing to miss.
struct TListingReport {
    std::vector<TUnreadableFolder> UnreadableFolders;
    // Tests only: asked before each folder is read, with its path as reported, to stand in for a folder that the
    // user may not read, which root always may. An answer other than 0 fails that reading with it as the reason.
    // Empty: never.
    std::function<int(const std::string& folder)> ReadFault;
};

// Appends the files of `folder` (and, when `recursive`, of its whole tree: a folder's own files first, then
// each subfolder's depth first) that pass the masks and the filter. The first mask that matches a file
// decides alone; a file matching no mask is not taken. A non-empty `expression` must then find a match in
// the file name (or, with `invert`, find none). A folder that cannot be read adds nothing (what a reading that
// failed part way found stays) and is told to the report when one is given. A bad expression raises
// ERegExprError from the first file that passes a mask. With a cache (a run context), the entry counts of every
// folder read are kept in its FolderCounts, so that items loaded from them need not read them again.
void ListFolderFiles(std::string_view folder, bool recursive, std::vector<std::string>& output,
                     const std::vector<std::string>& masks, std::string_view expression = {}, bool invert = false,
                     TFolderCountCache* countCache = nullptr, TListingReport* report = nullptr);
void ListFolderFilesWithMask(std::string_view folder, bool recursive, std::vector<std::string>& output,
                             std::string_view mask, std::string_view expression = {}, bool invert = false);

// Appends the subfolders of `folder` in natural order; when `recursive`, each is followed by its own subtree.
// A symbolic link to a folder is listed as a subfolder but never walked into. A folder that cannot be read is
// told to the report as ListFolderFiles tells it.
void ListSubfolders(std::string_view folder, std::vector<std::string>& output, bool recursive,
                    TListingReport* report = nullptr);

// The full path of the first file of `folder` in natural order; empty when it has none or cannot be read.
std::string FirstFileInFolder(std::string_view folder);

struct FolderEntryCounts {
    int FileCount = 0;
    int SubfolderCount = 0;
};
// The numbers of files and of subfolders directly in `folder`; 0 and 0 when it cannot be read. Every
// visible entry that is not a folder (or a link to one) counts as a file, shortcuts included.
FolderEntryCounts CountFolderEntries(std::string_view folder);

// True when `name` ends in ".lnk", letter case ignored.
bool IsShortcutFile(std::string_view name);

} // namespace qorv
