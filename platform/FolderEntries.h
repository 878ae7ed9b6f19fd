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
// caller names may itself be a link. A folder that cannot be opened has no entries.
void ForEachFolderEntry(const std::string& folder, bool followLink,
                        const std::function<void(std::string_view name, TFolderEntryKind kind)>& visit);

} // namespace qorv
