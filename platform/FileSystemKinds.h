// What the engine relies on that only some file systems promise, by the kind of file system an open file or
// folder lives on. A kind not known here promises nothing, and callers take the way that needs no promise.
#pragma once

namespace qorv {

// The file system compares names as plain bytes (case folding, where it offers it, is a property of a folder
// that callers still have to find out). False for network file systems, FAT, NTFS, ZFS with normalisation, ...
bool FileSystemComparesNamesAsBytes(int fd);

// Blocks reserved with fallocate stay reserved for later writes into them, through a mapping too. Not so on a
// copy-on-write file system (Btrfs with a snapshot, say), which may still need new blocks for them.
bool FileSystemKeepsReservations(int fd);

} // namespace qorv
