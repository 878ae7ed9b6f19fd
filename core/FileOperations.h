// File operations by batch mode: what a run does with one item (rename, move or copy it), the inverse used
// when a job is undone, and the stored names of the modes. Every operation here refuses to replace an existing
// entry; file-system failures come back as false, never as an exception. The operations on entries themselves,
// free names for new files and the same-file-system check included, are platform/EntryOperations, which comes
// with this header.
#pragma once

#include "platform/EntryOperations.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TFolderHandle;

// 0 rename, 1 move, 2 copy. Rename and move are the same operation; they differ only in the target folder
// the runner works out.
using TBatchMode = std::uint8_t;
inline constexpr TBatchMode BatchModeRename = 0;
inline constexpr TBatchMode BatchModeMove = 1;
inline constexpr TBatchMode BatchModeCopy = 2;

// "Unknown batch mode (%d)" and "Batch mode not recognized (%s)".
class EBatchModeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Told of the folders an operation made for its target, outermost first, before the operation starts: a record of
// them then outlives a process killed during the operation (a copy to another file system takes a while). When it
// raises, the folders are removed again and the operation is not done.
using TFoldersMadeHook = std::function<void(const std::vector<std::string>&)>;

// Carries out one item's change; true on success. The folder of newPath is created first (with every missing
// folder on its way), also when the operation then fails. Rename and move rename the entry (file or folder);
// copy copies a file without overwriting. Nothing existing at newPath is ever replaced. A file that has to
// cross to another file system is copied (times kept) and its source removed only once the copy is complete;
// a folder cannot cross (see IsSameDrive). Renaming an entry onto its own unchanged path succeeds without
// doing anything; a change of letter case only works on case-insensitive file systems too.
// Any mode other than 0 to 2 raises EBatchModeError "Unknown batch mode (%d)". On failure errno says why, and
// the folders made for newPath are removed again. When createdFolders is given, the folders made for a
// successful operation are appended to it, outermost first: its undo removes them again. foldersMade hears of
// them before the operation (see TFoldersMadeHook).
bool ApplyFileOperation(int mode, const std::string& oldPath, const std::string& newPath,
                        std::vector<std::string>* createdFolders = nullptr, const TFoldersMadeHook& foldersMade = {});
// The same, the common rename within one folder going through folder (kept open from one call to the next):
// a long run of renames in one folder then skips walking that folder's path twice per entry. The caller closes
// the handle whenever a folder that may lie on its path was renamed or moved.
bool ApplyFileOperation(int mode, const std::string& oldPath, const std::string& newPath, TFolderHandle& folder,
                        std::vector<std::string>* createdFolders = nullptr, const TFoldersMadeHook& foldersMade = {});

// Undoes one change: currentPath is where the item is now, oldPath where it was before the run. The folder of
// oldPath is created first. Rename and move rename the entry back, never over anything that has appeared at
// oldPath since. Copy deletes the copy at currentPath only while the original file still exists at oldPath;
// otherwise it keeps the copy (the only one left) and returns false. Other modes raise as above.
bool RevertFileOperation(int mode, const std::string& currentPath, const std::string& oldPath);

// "Rename", "Move", "Copy" (the form undo files hold); other modes raise as above.
std::string BatchModeName(int mode);

// The stored word of a mode, letter case (A to Z) ignored, not trimmed: "rename", "move", "copy".
// Anything else raises EBatchModeError "Batch mode not recognized (%s)" with the lower-cased text.
TBatchMode ParseBatchMode(std::string_view text);

} // namespace qorv
