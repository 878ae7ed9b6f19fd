// What the engine relies on that only some file systems promise, by the kind of file system an open file or
// folder lives on. A kind not known here promises nothing, and callers take the way that needs no promise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qorv {

// The file system compares names as plain bytes (case folding, where it offers it, is a property of a folder
// that callers still have to find out). False for network file systems, FAT, NTFS, ZFS with normalisation, ...
bool FileSystemComparesNamesAsBytes(int fd);

// Whether the folder at path tells apart names that differ only in letter case (photo.jpg and Photo.JPG are two
// entries there). A folder that does not exist yet is answered for the nearest one above it that does, whose
// kind a new folder takes on. False where that cannot be found out: taking names as one may refuse two names the
// folder could hold, but never promises a name the folder already holds under another case.
bool FolderTellsCaseApart(const std::string& path);

// Blocks reserved with fallocate stay reserved for later writes into them, through a mapping too. Not so on a
// copy-on-write file system (Btrfs with a snapshot, say), which may still need new blocks for them.
bool FileSystemKeepsReservations(int fd);

// Modification and access times a file system stores, in seconds since 1970-01-01 universal time, both ends
// included. A time outside is not refused by the kernel but clamped to the nearest end.
struct TStorableTimes {
    std::int64_t First = 0;
    std::int64_t Last = 0;
};

// The times the file system at path stores, where its kind tells them: ext4 (large inodes, which also keep a
// birth time, 1901 to 2446; 128-byte inodes 1901 to 2038) and XFS (1901 to 2038, with big timestamps to 2486).
// A path not made yet is answered for the nearest folder above it that exists. Nothing for the kinds that keep
// 64-bit seconds (tmpfs, Btrfs) and for every kind or entry that cannot be asked: those are left to the
// read-back after the times are set.
std::optional<TStorableTimes> StorableTimesAt(const std::string& path);

} // namespace qorv
