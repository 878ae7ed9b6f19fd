#include "platform/FileSystemKinds.h"

#include <sys/vfs.h>

namespace qorv {

namespace {

struct TFileSystemKind {
    unsigned long Magic; // statfs's f_type
    bool NamesAsBytes;
    bool KeepsReservations;
};

constexpr TFileSystemKind kFileSystemKinds[] = {
    {0xEF53, true, true},      // ext2, ext3, ext4
    {0x58465342, true, true},  // XFS
    {0x9123683E, true, false}, // Btrfs
    {0x01021994, true, true},  // tmpfs
    {0xF2F52010, true, false}, // F2FS
    {0x794C7630, true, false}, // overlay
};

// The entry for the file system of fd; null when it is not known or cannot be asked.
const TFileSystemKind* FileSystemKindOf(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return nullptr;
    for (const TFileSystemKind& kind : kFileSystemKinds)
        if (kind.Magic == static_cast<unsigned long>(info.f_type)) return &kind;
    return nullptr;
}

} // namespace

bool FileSystemComparesNamesAsBytes(int fd) {
    const TFileSystemKind* kind = FileSystemKindOf(fd);
    return kind != nullptr && kind->NamesAsBytes;
}

bool FileSystemKeepsReservations(int fd) {
    const TFileSystemKind* kind = FileSystemKindOf(fd);
    return kind != nullptr && kind->KeepsReservations;
}

} // namespace qorv
