// The file system's side of an undo entry: undoing it, and, for an operation a journal announced without its
// outcome, whether it was done and what it left when it was not.
#include "methods/Undo.h"
#include "methods/UndoInternal.h"

#include "core/FileOperations.h"
#include "platform/EntryOperations.h"
#include "platform/PathParts.h"
#include "platform/PlatformUtils.h"

#include <cerrno>
#include <cstring>

namespace qorv {

void undo::ClearUnfinishedOperation(const std::string& newFileName, const std::vector<std::string>& createdFolders) {
    if (!IsAbsolutePath(newFileName)) return;
    TPlatformUtils::RemoveAbandonedPartialCopies(FolderPartOf(newFileName));
    RemoveCreatedFolders(createdFolders);
}

bool TUndoList::RevertItem(int index, std::string& reason) const {
    const TUndoItem& item = GetItem(index);
    reason.clear();
    if (!item.NamesExact) {
        reason = "Not undone: the undo file kept this entry's names without their exact bytes";
        return false;
    }
    if (!undo::IsAbsolutePath(item.OldFileName) || !undo::IsAbsolutePath(item.NewFileName)) {
        reason = "Not undone: the undo file gives this entry a path that is not absolute";
        return false;
    }
    errno = 0;
    if (RevertFileOperation(BatchMode, item.NewFileName, item.OldFileName)) {
        // A folder that holds anything else (another entry not undone, a file put there since) stays.
        RemoveCreatedFolders(item.CreatedFolders);
        return true;
    }
    // The two usual causes in words a user reads in the undo window; the system's text for the rest.
    if (errno == EEXIST || errno == ENOTEMPTY)
        reason = "a newer file has that name";
    else if (errno == ENOENT)
        reason = "file not found";
    else
        reason = errno != 0 ? std::strerror(errno) : "Could not be undone";
    return false;
}

bool TUndoList::SettleAnnounced(std::uint8_t batchMode, const std::string& oldFileName,
                                const std::string& newFileName) {
    if (batchMode != BatchModeCopy) return EntryExists(newFileName) && !EntryExists(oldFileName);
    // A copy leaves its original; one of another kind or size is not the run's copy (or not a finished one).
    return IsCompleteCopy(oldFileName, newFileName);
}

} // namespace qorv
