#include "platform/FileSystemKinds.h"

#include "platform/AsciiLower.h"
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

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

// An entry of the folder with a letter in its name, looked up under the name with its letters' case swapped:
// nothing there, or another entry, shows that case counts. Unknown without such an entry.
enum class TCaseProbe { TellsApart, Folds, Unknown };

TCaseProbe ProbeCase(int folderFd) {
    TFileDescriptor listingFd(::dup(folderFd));
    if (!listingFd.Valid()) return TCaseProbe::Unknown;
    DIR* dir = ::fdopendir(listingFd.Get());
    if (!dir) return TCaseProbe::Unknown;
    listingFd.Release(); // the listing owns it now
    std::string probe;
    while (const dirent* entry = ::readdir(dir)) {
        if (HasAsciiLetter(entry->d_name)) {
            probe = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    if (probe.empty()) return TCaseProbe::Unknown;
    struct stat other {};
    if (::fstatat(folderFd, SwapAsciiCase(probe).c_str(), &other, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? TCaseProbe::TellsApart : TCaseProbe::Unknown;
    struct stat own {};
    if (::fstatat(folderFd, probe.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) return TCaseProbe::Unknown;
    return own.st_dev == other.st_dev && own.st_ino == other.st_ino ? TCaseProbe::Folds : TCaseProbe::TellsApart;
}

bool FolderFdTellsCaseApart(int folderFd) {
    // The kinds known to compare bytes fold case only in folders marked for it (ext4, F2FS and tmpfs offer that).
    if (FileSystemComparesNamesAsBytes(folderFd)) {
        int flags = 0;
        return ::ioctl(folderFd, FS_IOC_GETFLAGS, &flags) != 0 || (flags & FS_CASEFOLD_FL) == 0;
    }
    return ProbeCase(folderFd) == TCaseProbe::TellsApart;
}

} // namespace

bool FolderTellsCaseApart(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    for (;;) {
        const TFileDescriptor fd = OpenLongPath(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd.Valid()) return FolderFdTellsCaseApart(fd.Get());
        // Only a folder yet to be made is answered by its parent; one that cannot be read is not known.
        if (errno != ENOENT || folder == "/") return false;
        const std::size_t slash = folder.rfind('/');
        if (slash == std::string::npos) return false;
        folder.resize(slash == 0 ? 1 : slash);
    }
}

bool FileSystemComparesNamesAsBytes(int fd) {
    const TFileSystemKind* kind = FileSystemKindOf(fd);
    return kind != nullptr && kind->NamesAsBytes;
}

bool FileSystemKeepsReservations(int fd) {
    const TFileSystemKind* kind = FileSystemKindOf(fd);
    return kind != nullptr && kind->KeepsReservations;
}

} // namespace qorv
