#include "core/FileOperations.h"

#include "platform/EntryOperations.h"
#include "platform/PlatformUtils.h"

#include <cerrno>

namespace qorv {

namespace {

[[noreturn]] void ThrowUnknownMode(int mode) {
    throw EBatchModeError("Unknown batch mode (" + std::to_string(mode) + ")");
}

bool RenamesEntry(int mode) {
    return mode == BatchModeRename || mode == BatchModeMove;
}

// The kernel would end such a path at its NUL byte and act on another entry than the one named.
bool HoldsNul(const std::string& path) {
    if (path.find('\0') == std::string::npos) return false;
    errno = EINVAL;
    return true;
}

} // namespace

bool ApplyFileOperation(int mode, const std::string& oldPath, const std::string& newPath, TFolderHandle& folder,
                        std::vector<std::string>* createdFolders, const TFoldersMadeHook& foldersMade) {
    if (HoldsNul(oldPath) || HoldsNul(newPath)) return false;
    if (RenamesEntry(mode) && oldPath != newPath && TryRenameInFolderNoReplace(folder, oldPath, newPath)) return true;
    return ApplyFileOperation(mode, oldPath, newPath, createdFolders, foldersMade);
}

bool ApplyFileOperation(int mode, const std::string& oldPath, const std::string& newPath,
                        std::vector<std::string>* createdFolders, const TFoldersMadeHook& foldersMade) {
    // Most renames succeed at once, into a folder that exists: one call. Whatever the steps below add (the
    // target folder made, a taken name checked for being the entry itself, other file systems) matters only
    // when that call fails, and then they all run as always.
    if (HoldsNul(oldPath) || HoldsNul(newPath)) return false;
    if (RenamesEntry(mode) && oldPath != newPath && TryRenameNoReplace(oldPath, newPath)) return true;
    if (!RenamesEntry(mode) && mode != BatchModeCopy) {
        CreateFolderOf(newPath);
        ThrowUnknownMode(mode);
    }
    int folderFailure = 0;
    const std::vector<std::string> created = CreateFolderOf(newPath, &folderFailure);
    if (foldersMade && !created.empty()) {
        try {
            foldersMade(created);
        } catch (...) {
            RemoveCreatedFolders(created);
            throw;
        }
    }
    const bool done = RenamesEntry(mode) ? RenameEntryNoReplace(oldPath, newPath)
                                         : TPlatformUtils::CopyFileNoOverwrite(oldPath, newPath);
    // A new empty folder left by a failed operation could stand in the way later, of an undo among others.
    if (!done) {
        RemoveCreatedFolders(created);
        // The operation found no folder to go into: why it could not be made ("Permission denied") says more.
        if (folderFailure != 0 && errno == ENOENT) errno = folderFailure;
    } else if (createdFolders)
        createdFolders->insert(createdFolders->end(), created.begin(), created.end());
    return done;
}

bool RevertFileOperation(int mode, const std::string& currentPath, const std::string& oldPath) {
    if (HoldsNul(currentPath) || HoldsNul(oldPath)) return false;
    if (!RenamesEntry(mode) && mode != BatchModeCopy) {
        CreateFolderOf(oldPath);
        ThrowUnknownMode(mode);
    }
    const std::vector<std::string> created = CreateFolderOf(oldPath);
    // The copy is the only one left once the original is gone: it stays.
    const bool done = RenamesEntry(mode) ? RenameEntryNoReplace(currentPath, oldPath)
                                         : RemoveCopyKeepingOriginal(currentPath, oldPath);
    if (!done) RemoveCreatedFolders(created);
    return done;
}

std::string BatchModeName(int mode) {
    switch (mode) {
    case BatchModeRename:
        return "Rename";
    case BatchModeMove:
        return "Move";
    case BatchModeCopy:
        return "Copy";
    default:
        ThrowUnknownMode(mode);
    }
}

TBatchMode ParseBatchMode(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "rename") return BatchModeRename;
    if (lower == "copy") return BatchModeCopy;
    if (lower == "move") return BatchModeMove;
    throw EBatchModeError("Batch mode not recognized (" + lower + ")");
}

} // namespace qorv
