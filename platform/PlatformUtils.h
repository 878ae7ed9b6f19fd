// The few file-system services the engine needs beyond a plain rename: a steady millisecond tick count, a
// copy that never overwrites, reading and writing file times, and moving to the freedesktop trash.
// Stateless; failures raise EPlatformError with the system's English message texts.
#pragma once

#include "platform/DateTime.h"
#include "platform/FileDescriptor.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qorv {

class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message of a time stamp the system would not set (on Linux every creation time but the entry's own).
inline constexpr const char* kTimestampNotChanged = "Could not change timestamp";
// The message of a time the file system would clamp to another date.
inline constexpr const char* kDateNotStorable = "the file system cannot store this date";
// The messages of an entry whose times cannot be set because it cannot be opened: a file, and a folder.
inline constexpr const char* kFileNotOpenedForTimes = "Could not open file";
inline constexpr const char* kPathNotOpenedForTimes = "Could not open path";

// Local times of an entry; Created is the birth time where the file system reports one, else the
// modification time.
struct FileTimes {
    TDateTime Created = 0;
    TDateTime Accessed = 0;
    TDateTime Modified = 0;
};

// What an item reads of its entry in one call: whether it is a regular file or a folder, its size and its times.
struct TFileFacts {
    bool IsRegular = false;
    bool IsFolder = false;
    // Immutable or append-only (see EntryLocksAt): no rename, removal or new times, whatever the permissions.
    bool Locked = false;
    std::int64_t Size = 0;
    FileTimes Times;
};

// The kernel's answer about an entry before its times are made local. Many entries are read on several
// threads and converted on one: local times go through the C library's time-zone lock, which the threads
// would otherwise queue for.
struct TFileStat {
    struct TTime {
        std::int64_t Seconds = 0;
        std::int64_t Nanoseconds = 0;
    };
    bool IsRegular = false;
    bool IsFolder = false;
    bool Locked = false;
    std::int64_t Size = 0;
    TTime Accessed, Modified, Created;
    bool HasCreated = false; // the file system reports a birth time
};

// The open folder of the last path asked about. Calls that name an entry relative to its open folder skip
// walking the folder's path again, which for a long list of names in one folder is a good part of each call.
// Not shared between threads; the folder is opened again whenever the asked path lies in another one.
class TFolderHandle {
public:
    TFolderHandle() = default;
    ~TFolderHandle();
    TFolderHandle(const TFolderHandle&) = delete;
    TFolderHandle& operator=(const TFolderHandle&) = delete;

    struct TEntry {
        int FolderFd;     // AT_FDCWD when the folder could not be opened
        const char* Name; // relative to FolderFd; the whole path when FolderFd is AT_FDCWD
    };
    // Path must be absolute; the returned name points into it.
    TEntry Resolve(const std::string& path);
    // Forgets the open folder, for instance after that folder itself was renamed.
    void Close();

private:
    std::string folder_;
    TFileDescriptor fd_;
};

class TPlatformUtils {
public:
    // Milliseconds on a steady clock; only differences mean anything.
    static std::uint64_t TickCount();

    // Copies the regular file Source to Target, never replacing anything at Target (false when it exists, when
    // Source is not a regular file, or on any failure). The copy is written to a hidden partial copy in
    // Target's folder (".<name>.qorv-partial-XXXXXX", locked while written), synced, and only then given
    // Target's name, so a killed copy never leaves part of a file under that name. Permission bits and the
    // access and modification times are carried over. The first copy into a folder in a process removes the
    // partial copies killed runs left there.
    static bool CopyFileNoOverwrite(const std::string& source, const std::string& target);
    // Whether CopyFileNoOverwrite can name the source, the target and the partial copy beside it in one system
    // call each: false when one of them is PATH_MAX bytes or longer, where the copy would fail with "File name
    // too long" (a rename reaches such paths through their folders; a copy does not).
    static bool CopyPathsFit(const std::string& source, const std::string& target);
    // Removes from folder every partial copy that is ours (a regular file of this user with a partial copy's
    // name) and that no copy under way holds locked; nothing else is touched.
    static void RemoveAbandonedPartialCopies(const std::string& folder);
    static bool IsPartialCopyName(std::string_view name);

    // Reads the times of an entry (following symbolic links); false when it cannot be read.
    static bool GetFileTimes(const std::string& path, FileTimes& times);
    // Reads the kind, size and times of an entry (following symbolic links) in one call; false, and the facts
    // left as they were, when it cannot be read.
    static bool GetFileFacts(const std::string& path, TFileFacts& facts);
    // The kernel's answer for GetFileFacts, read through an open folder (fewer steps for many names in one
    // folder), and its conversion to the facts; the converter is the caller's, for one task.
    static bool GetFileStat(TFolderHandle& folder, const std::string& path, TFileStat& stat);
    static void StatToFacts(const TFileStat& stat, TUnixToLocalConverter& converter, TFileFacts& facts);

    // Sets the access and modification times of a file. A creation time cannot be set on Linux: when Created
    // differs from the file's current one, nothing is changed and "Could not change timestamp" is raised.
    // A missing or unopenable file raises "Could not open file". A time the file system cannot hold (it would
    // store another date) raises "the file system cannot store this date", and the file keeps its old times.
    static void SetFileTimes(const std::string& path, TDateTime created, TDateTime accessed, TDateTime modified);
    // Whether SetFileTimes can meet a request for `asked` as the creation time of an entry whose creation time
    // is `current`: only when it keeps that time (to the millisecond), as Linux sets none.
    static bool KeepsCreationTime(TDateTime current, TDateTime asked);

    // Sets the modification time of a file or folder; a time not greater than 0 is left alone, the access
    // time is never touched. Created follows the rule of SetFileTimes. A missing path raises
    // "Could not open path".
    static void SetPathTimes(const std::string& path, TDateTime created, TDateTime modified);
    // Sets the modification time of a folder (or a file) to any date, one before 1900 too, as SetFileTimes
    // sets a file's, where SetPathTimes would take such a date as "leave unchanged"; the access time is never
    // touched. Created follows the rule of SetFileTimes. A missing path raises "Could not open path".
    static void SetFolderTimes(const std::string& path, TDateTime created, TDateTime modified);

    // Moves a file or folder (with its contents) to the user's trash.
    static void MoveToRecycleBin(const std::string& path);
};

} // namespace qorv
