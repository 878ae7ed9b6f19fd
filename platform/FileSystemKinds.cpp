#include "platform/FileSystemKinds.h"

#include "platform/AsciiLower.h"
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <climits>
#include <cstddef>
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

constexpr unsigned long kExt4Magic = 0xEF53;
constexpr unsigned long kXfsMagic = 0x58465342;

struct TFileSystemKind {
    unsigned long Magic; // statfs's f_type
    bool NamesAsBytes;
    bool KeepsReservations;
};

constexpr TFileSystemKind kFileSystemKinds[] = {
    {kExt4Magic, true, true},  // ext2, ext3, ext4
    {kXfsMagic, true, true},   // XFS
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

// Seconds as the kernel clamps them: a signed 32-bit count below, and above it what the inode keeps (ext4: two
// more bits in a large inode; XFS with big timestamps: nanoseconds since 1901 in 64 bits).
constexpr std::int64_t kFirst32BitSecond = INT32_MIN;                                  // 1901-12-13 20:45:52
constexpr std::int64_t kLast32BitSecond = INT32_MAX;                                   // 2038-01-19 03:14:07
constexpr std::int64_t kLastExt4ExtraSecond = (std::int64_t{1} << 34) - 1 + INT32_MIN; // 2446-05-10 22:38:55
constexpr std::int64_t kLastXfsBigSecond = 18446744073 + std::int64_t{INT32_MIN};      // 2486-07-02 20:20:25

// The part of XFS's geometry (XFS_IOC_FSGEOMETRY, struct xfs_fsop_geom, 256 bytes) that tells big timestamps:
// eight 32-bit sizes, four 64-bit counts, a 16-byte UUID, then sunit, swidth, version and flags, all in the
// machine's byte order; the rest is not read.
struct TXfsGeometry {
    std::uint32_t Sizes[8];
    std::uint64_t Counts[4];
    unsigned char Uuid[16];
    std::uint32_t StripeUnit, StripeWidth;
    std::int32_t Version;
    std::uint32_t Flags;
    unsigned char Rest[256 - 96];
};
static_assert(sizeof(TXfsGeometry) == 256 && offsetof(TXfsGeometry, Flags) == 92);
constexpr unsigned long kXfsGetGeometry = _IOR('X', 126, TXfsGeometry);
constexpr std::uint32_t kXfsBigTimestamps = 1u << 21;

// The last second an XFS stores: the geometry's flag where the kernel gives the geometry (any user may ask,
// through a folder opened for reading); nothing when it cannot be asked.
std::optional<std::int64_t> LastXfsSecond(const std::string& folder) {
    const TFileDescriptor fd = OpenLongPath(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (!fd.Valid()) return std::nullopt;
    TXfsGeometry geometry{};
    if (::ioctl(fd.Get(), kXfsGetGeometry, &geometry) != 0) return std::nullopt;
    return (geometry.Flags & kXfsBigTimestamps) != 0 ? kLastXfsBigSecond : kLast32BitSecond;
}

// The nearest entry at or above path that exists, opened only to be asked about; the path of that entry.
TFileDescriptor OpenNearestEntry(std::string& path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    for (;;) {
        TFileDescriptor fd = OpenLongPath(path, O_PATH | O_CLOEXEC);
        if (fd.Valid() || errno != ENOENT || path == "/") return fd;
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) return fd;
        path.resize(slash == 0 ? 1 : slash);
    }
}

} // namespace

std::optional<TStorableTimes> StorableTimesAt(const std::string& path) {
    std::string entry = path;
    const TFileDescriptor fd = OpenNearestEntry(entry);
    if (!fd.Valid()) return std::nullopt;
    struct statfs kind {};
    if (::fstatfs(fd.Get(), &kind) != 0) return std::nullopt;
    const auto magic = static_cast<unsigned long>(kind.f_type);
    if (magic == kExt4Magic) {
        // The inode size is in the superblock, which only the device's owner reads; a large inode is the one
        // that has room for a birth time, and the kernel reports one exactly then.
        struct statx facts {};
        if (::statx(fd.Get(), "", AT_EMPTY_PATH, STATX_BTIME, &facts) != 0) return std::nullopt;
        const bool largeInode = (facts.stx_mask & STATX_BTIME) != 0;
        return TStorableTimes{kFirst32BitSecond, largeInode ? kLastExt4ExtraSecond : kLast32BitSecond};
    }
    if (magic == kXfsMagic) {
        struct stat facts {};
        if (::fstat(fd.Get(), &facts) != 0) return std::nullopt;
        const std::size_t slash = entry.rfind('/');
        const std::string folder = S_ISDIR(facts.st_mode)       ? entry
                                   : slash == std::string::npos ? std::string(".")
                                                                : entry.substr(0, slash == 0 ? 1 : slash);
        const std::optional<std::int64_t> last = LastXfsSecond(folder);
        if (!last) return std::nullopt;
        return TStorableTimes{kFirst32BitSecond, *last};
    }
    return std::nullopt;
}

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
