// One reading of a folder's entries, each with what it is, for the folder listings: hidden names left out,
// links told apart from what they point to, and paths of any length.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qorv {

enum class TFolderEntryKind {
    File,       // a regular file, or a symbolic link to one
    Folder,     // a real folder
    FolderLink, // a symbolic link to a folder: never walked into
    Other,      // a dangling link, a pipe, a socket or a device: nothing a rename batch should open
};

// Reads `folder` (which ends in "/") once and calls visit(name, kind) for every entry whose name does not
// begin with "."; that also leaves out "." and "..". Subfolders met during a walk are opened without
// following a link (followLink false), so a folder swapped for a link meanwhile is not entered; the folder the
// caller names may itself be a link. Returns 0 when the folder was read to its end, else the system's reason
// (errno) it could not be opened or read on: a folder that cannot be opened has no entries, one whose reading
// fails part way has those visited before.
int ForEachFolderEntry(const std::string& folder, bool followLink,
                       const std::function<void(std::string_view name, TFolderEntryKind kind)>& visit);

// Why ForEachFolderEntry could not read `folder` (a link to a folder followed): 0 when it can be opened, else the
// system's reason (ENOENT when nothing is there, ENOTDIR when it is no folder, EACCES when the user may not read
// it or search a folder on its way). Nothing of it is read.
int FolderReadRefusal(const std::string& folder);

} // namespace qorv
