// Changes to single entries of the file system that never replace anything, and what they need to know first:
// whether a name is free, whether two paths lie on one file system. Failures come back as false, never as an
// exception. Paths longer than PATH_MAX are reached through the folder that holds the entry.
#pragma once

#include "platform/PlatformUtils.h"

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qorv {

// Renames the entry (file, folder or symbolic link) at from to to, never replacing anything at to; true on
// success. A file or link that has to cross to another file system is copied (times kept) and its source
// removed only once the copy is complete; a folder cannot cross (see IsSameDrive). Renaming an entry onto its
// own unchanged path succeeds without doing anything; from and to naming one entry (a change of letter case on
// a case-insensitive file system) goes through a free name.
bool RenameEntryNoReplace(const std::string& from, const std::string& to);
// One exclusive rename and nothing else: true only when it worked. Most renames do, into a folder that exists,
// and then need none of the checks of RenameEntryNoReplace.
bool TryRenameNoReplace(const std::string& from, const std::string& to);
// The same for a to in the folder of from, through folder (kept open from one call to the next): a long run of
// renames in one folder then skips walking that folder's path twice per entry. False also when to lies in
// another folder.
bool TryRenameInFolderNoReplace(TFolderHandle& folder, const std::string& from, const std::string& to);

// Creates the folder of path (up to its last "/") with every missing folder on its way, and returns the folders
// it made, outermost first. A failure is not reported: the operation that needs the folder fails instead, and
// failure (when given) says why the folder could not be made (0 when nothing failed).
std::vector<std::string> CreateFolderOf(const std::string& path, int* failure = nullptr);
// Creates folder with every missing folder on its way; true when a folder is there afterwards (one that was
// there already included). False, errno set, when one cannot be made.
bool CreateFolderPath(const std::string& folder);
// Removes the entry at path and, for a folder, everything in it; symbolic links are removed, never followed.
// True also when nothing was there; false, errno set, when something could not be removed.
bool RemoveEntryTree(const std::string& path);
// Removes the folders CreateFolderOf made for an operation that then failed, deepest first, as long as they are
// empty, so that a failed operation leaves no new folder behind. errno is kept.
void RemoveCreatedFolders(const std::vector<std::string>& created);

// Removes the file at copy only while a regular file that is not the same file exists at original: two names
// of one file (a hard link) would make the "copy" the original. True when it was removed.
bool RemoveCopyKeepingOriginal(const std::string& copy, const std::string& original);

// Whether an entry of any kind (a dangling symbolic link too) is at path.
bool EntryExists(const std::string& path);
// What is at a path, a symbolic link taken as itself (not as what it points to).
enum class TEntryKind { Nothing, Folder, Other };
// Nothing also when the path cannot be looked at (a folder on the way that may not be searched).
TEntryKind EntryKindAt(const std::string& path);
// The same through folder, which keeps the path's folder open for the next path asked about in it.
TEntryKind EntryKindAt(TFolderHandle& folder, const std::string& path);
// Whether copy looks like a finished copy of original: both exist, of one kind, a regular file with the
// original's size, and not one entry under two names.
bool IsCompleteCopy(const std::string& original, const std::string& copy);

// True when both paths name one existing entry (symbolic links not followed): two spellings of one name on a
// file system that folds letter case, or two hard links.
bool SameEntry(const std::string& a, const std::string& b);
// True when a folder is at path (a symbolic link counts by what it points to).
bool IsExistingFolder(const std::string& path);
// Removes the file or symbolic link at path; true also when nothing was there. False, errno set, when something
// is there that cannot be removed (a folder among them).
bool RemoveFileIfPresent(const std::string& path);
// True when something is at path (a symbolic link counts by what it points to).
bool PathExists(const std::string& path);
// True only when the system says there is no such entry (a dangling symbolic link included); any other failure
// to look, such as a folder on the way that may not be searched, gives false.
bool PathNotFound(const std::string& path);
// Why nothing can be learnt of the entry at path (a symbolic link counts by what it points to): 0 when it can,
// else the system's reason: ENOENT or ENOTDIR when nothing is there, EACCES when a folder on the way may not be
// searched.
int PathLookupError(const std::string& path);
// True when this process may create entries in folder.
bool FolderWritable(const std::string& folder);

// Why a change in folder (an entry made, removed or renamed there) would be refused to this process: 0 when it
// would not, else the reason the change would meet (EACCES, EROFS, EPERM for an immutable folder, ENOTDIR where a
// file stands in the folder's place or on its way, ENOENT and ELOOP where a link that leads nowhere or in a loop
// does). A folder that is not there yet is judged
// where it would be made, by its nearest existing ancestor. Nothing is changed to find out, so a test run may
// ask. When keepsOthersEntries is given, it is set when the folder is sticky (/tmp) and this process can take
// out of it only the entries it owns (see EntryRemovalRefusal).
int FolderChangeRefusal(const std::string& folder, bool* keepsOthersEntries = nullptr);
// Why the entry at path could not be renamed or removed out of a folder that keeps others' entries (see
// FolderChangeRefusal): EPERM unless the entry belongs to this process.
int EntryRemovalRefusal(const std::string& path);
// Why the folder at path could not be moved into another folder: renaming a folder to another parent rewrites
// its ".." entry, which takes leave to write in the folder itself. 0 when it could.
int FolderMoveRefusal(const std::string& path);
// Why the file at path could not be read (a copy reads it): 0 when it could, else the reason.
int FileReadRefusal(const std::string& path);
// The absolute path with every symbolic link on the way to its last part resolved, as far as those folders
// exist (the rest as written): the same place, by a way that still leads there once entries on the old way have
// moved. The last part is never resolved; path itself when the way cannot be followed.
std::string PathThroughResolvedFolders(const std::string& path);
// The attributes (set with chattr where the file system has them) that refuse changes to an entry whatever its
// permissions, root's included: an immutable entry is not renamed, removed or written, nor does it take chosen
// times; an append-only one is not renamed or removed and takes no chosen times either, and no entry leaves an
// append-only folder (new ones may come in). A symbolic link is taken as itself; nothing is found when nothing
// can be asked.
struct TEntryLocks {
    bool Immutable = false;
    bool AppendOnly = false;
};
TEntryLocks EntryLocksAt(const std::string& path);
// Why the folder at folder could not be renamed to target: EINVAL when target would lie inside the folder itself
// (or be below it), as the kernel refuses; 0 otherwise. Links on the target's way are followed, as the rename
// follows them.
int FolderIntoItselfRefusal(const std::string& folder, const std::string& target);
// Why the times of entries could not be set to chosen values, asked without changing anything. What holds for
// every entry of a folder (its mount) or of the process (its capabilities) is asked once, for a run of many.
class TTimesChangeJudge {
public:
    TTimesChangeJudge();
    // EACCES when the entry at path cannot be opened for reading, EROFS on a read-only mount, EPERM when it is
    // immutable or append-only, or another user's and this process may not override that; 0 when its times
    // could be set.
    int Refusal(const std::string& path);

private:
    TFolderHandle folder_;
    unsigned self_; // the effective user id
    std::string readOnlyFolder_;
    bool readOnlyKnown_ = false;
    bool readOnly_ = false;
    int mayOverrideOwner_ = -1; // not asked yet
};

// How long the names that an operation gives entries in a folder may be, asked without changing anything, so
// that a test run meets what the real run's operation would. A folder that is not there yet is made on the file
// system of its nearest existing ancestor, which then decides. Each folder is asked once, and a folder's missing
// ancestors answer for the folders below them, so a run that makes a new folder per item asks once per folder.
class TNameRoomJudge {
public:
    struct TRoom {
        // The file system's own limit on one name (NAME_MAX), never more than 255 bytes, the limit Linux file
        // systems share and a run has always held names to.
        std::size_t MaxNameBytes = kMaxNameBytes;
        // The longest name, in bytes, among the folders on the way that are not there yet and would be made.
        std::size_t LongestNewPart = 0;
    };
    static constexpr std::size_t kMaxNameBytes = 255;
    // folder: with or without its trailing "/". Where the way cannot be followed (a file or a folder that may not
    // be searched on it), the default room: the operation reports what it meets there.
    const TRoom& RoomIn(std::string_view folder);

private:
    struct TKnown {
        TRoom Room;
        bool WayFollowed = false; // false: the default room, for the folders below too
        bool Missing = false;     // the folder is not there: neither is any folder below it
    };
    struct TViewHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // By folder without its trailing "/".
    std::unordered_map<std::string, TKnown, TViewHash, std::equal_to<>> known_;
    std::string lastFolder_;
    const TRoom* last_ = nullptr;
};

// An entry's access and modification times as its file system keeps them, to the nanosecond, so that a change of
// them can be taken back exactly (the model's dates hold milliseconds). A symbolic link counts by what it points
// to, as the times a run sets do.
struct TExactTimes {
    timespec Accessed{};
    timespec Modified{};
};
std::optional<TExactTimes> ExactTimesAt(const std::string& path);
// Puts such times back; false, errno set, when they could not be.
bool SetExactTimes(const std::string& path, const TExactTimes& times);

// path itself when nothing exists there, else the first of folder + name + "2" + extension, "3", ... at which
// no entry of any kind (file, folder, symbolic link, even a dangling one) exists.
std::string MakeUniquePath(const std::string& path);

// True when an entry at sourcePath and a new entry at targetPath would live on one file system, so that a
// folder can be renamed there. The target need not exist yet: its nearest existing ancestor folder decides.
// True also when sourcePath cannot be read, so that the operation itself reports that failure.
bool IsSameDrive(const std::string& sourcePath, const std::string& targetPath);
// A move of the entry at source to target is made as a copy and a removal: the entry is a regular file and target
// lies on another file system (the copy goes through a hidden name in target's folder).
bool MovesByCopy(const std::string& source, const std::string& target);

// Tests only: the rename used where a file system has no exclusive rename (a hard link and an unlink for
// files, a check and a rename for folders), run on any file system.
bool RenameWithoutExclusiveFlagForTesting(const std::string& from, const std::string& to);

} // namespace qorv
