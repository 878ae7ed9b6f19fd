#include "platform/EntryOperations.h"

#include "platform/FileDescriptor.h"
#include "platform/PathParts.h"

#include "platform/PlatformUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <linux/capability.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qorv {

namespace {

namespace fs = std::filesystem;

// An entry named through the folder that holds it when its path is too long for one system call (a run renames
// inside trees deeper than PATH_MAX, and its undo must reach them too); a shorter path goes as it is. When the
// folder cannot be opened the whole path goes, and the call reports why.
class TEntryAt {
public:
    explicit TEntryAt(const std::string& path) : name_(path.c_str()) {
        if (path.size() < PATH_MAX) return;
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash + 1 == path.size()) return;
        folder_ = OpenLongPath(path.substr(0, slash + 1), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_.Valid()) name_ = path.c_str() + slash + 1;
    }
    int Fd() const { return folder_.Valid() ? folder_.Get() : AT_FDCWD; }
    const char* Name() const { return name_; }

private:
    TFileDescriptor folder_;
    const char* name_;
};

bool LstatAt(const std::string& path, struct stat& info) {
    const TEntryAt entry(path);
    return ::fstatat(entry.Fd(), entry.Name(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool StatAt(const std::string& path, struct stat& info) {
    const TEntryAt entry(path);
    return ::fstatat(entry.Fd(), entry.Name(), &info, 0) == 0;
}

bool UnlinkAt(const std::string& path, int flags = 0) {
    const TEntryAt entry(path);
    return ::unlinkat(entry.Fd(), entry.Name(), flags) == 0;
}

bool SameEntryStat(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file system without an exclusive rename: a hard link is just as exclusive (it fails when the name is
// taken), so a file gets a second name and then loses its first. A folder cannot be linked; checking first and
// then renaming leaves a gap, but the only thing a rename of a folder can replace is an empty folder, so no
// data can be lost in it. A file on a file system without hard links is refused rather than risk that gap.
bool RenameWithoutNoReplaceFlag(const std::string& from, const std::string& to, const struct stat& source) {
    const TEntryAt fromEntry(from), toEntry(to);
    if (!S_ISDIR(source.st_mode)) {
        if (::linkat(fromEntry.Fd(), fromEntry.Name(), toEntry.Fd(), toEntry.Name(), 0) != 0) return false;
        if (::unlinkat(fromEntry.Fd(), fromEntry.Name(), 0) == 0) return true;
        const TErrnoKept kept;
        ::unlinkat(toEntry.Fd(), toEntry.Name(), 0);
        return false;
    }
    struct stat existing {};
    if (::fstatat(toEntry.Fd(), toEntry.Name(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT) return false;
    return ::renameat(fromEntry.Fd(), fromEntry.Name(), toEntry.Fd(), toEntry.Name()) == 0;
}

// The kernel cannot rename across file systems: a file is copied (never overwriting, times kept, under a
// temporary name until complete) and the source removed only once the copy has its name; a symbolic link is
// made anew. Should the source refuse to go,
// the copy is removed again so that the operation fails as a whole. Folders are refused.
bool MoveToOtherFileSystem(const std::string& from, const std::string& to, const struct stat& source) {
    if (S_ISREG(source.st_mode)) {
        if (!TPlatformUtils::CopyFileNoOverwrite(from, to)) return false;
    } else if (S_ISLNK(source.st_mode)) {
        std::vector<char> target(PATH_MAX);
        const TEntryAt link(from);
        const ssize_t length = ::readlinkat(link.Fd(), link.Name(), target.data(), target.size());
        if (length < 0) return false;
        if (static_cast<std::size_t>(length) >= target.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        target[static_cast<std::size_t>(length)] = '\0';
        const TEntryAt made(to);
        if (::symlinkat(target.data(), made.Fd(), made.Name()) != 0) return false;
    } else {
        errno = EXDEV;
        return false;
    }
    if (UnlinkAt(from)) return true;
    const TErrnoKept kept;
    UnlinkAt(to);
    return false;
}

bool RenameNoReplace(const std::string& from, const std::string& to, const struct stat& source) {
    const TEntryAt fromEntry(from), toEntry(to);
    if (::renameat2(fromEntry.Fd(), fromEntry.Name(), toEntry.Fd(), toEntry.Name(), RENAME_NOREPLACE) == 0) return true;
    switch (errno) {
    case EXDEV:
        return MoveToOtherFileSystem(from, to, source);
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
        return RenameWithoutNoReplaceFlag(from, to, source);
    default:
        return false;
    }
}

// from and to name one entry: a change of letter case on a case-insensitive file system (or two hard links).
// An exclusive rename would refuse, and a plain one might do nothing and report success, so the entry goes
// through a free name first. When the second step fails (two hard links: to is really taken) it goes back.
bool RenameThroughFreeName(const std::string& from, const std::string& to, const struct stat& source) {
    const std::string temporary = MakeUniquePath(FolderPartOf(from) + ".qorv-rename.tmp");
    if (!RenameNoReplace(from, temporary, source)) return false;
    if (RenameNoReplace(temporary, to, source)) return true;
    const TErrnoKept kept;
    RenameNoReplace(temporary, from, source);
    return false;
}

} // namespace

bool PathExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

bool PathNotFound(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

int PathLookupError(const std::string& path) {
    struct stat info {};
    return StatAt(path, info) ? 0 : errno;
}

bool FolderWritable(const std::string& folder) {
    return ::access(folder.c_str(), W_OK) == 0;
}

namespace {

// Asked with the effective ids, as the system call that changes the entry will be.
int AccessRefusal(const std::string& path, int mode) {
    const TEntryAt entry(path);
    return ::faccessat(entry.Fd(), entry.Name(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// Entries a sticky folder keeps: those of other owners, unless the folder is this process's own. A privileged
// process may take any of them.
bool KeepsOthersEntries(const struct stat& folder) {
    const uid_t self = ::geteuid();
    return (folder.st_mode & S_ISVTX) != 0 && self != 0 && folder.st_uid != self;
}

} // namespace

int FolderChangeRefusal(const std::string& folder, bool* keepsOthersEntries) {
    if (keepsOthersEntries) *keepsOthersEntries = false;
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    for (;;) {
        // A file where the folder would be ends the path before any leave is asked: nothing can be made in it,
        // nor can a folder be made in its place.
        struct stat kind {};
        if (StatAt(path, kind)) {
            if (!S_ISDIR(kind.st_mode)) return ENOTDIR;
        } else {
            const int missing = errno;
            if (missing == ENOTDIR) return ENOTDIR;
            // A link in the folder's place that leads nowhere or round in a loop: no folder is made in its place
            // (the name is taken), and whatever goes through it meets what the link meets.
            if (missing == ELOOP) return ELOOP;
            struct stat link {};
            if (missing == ENOENT && LstatAt(path, link)) return ENOENT;
        }
        // Writing makes or removes the entry; searching reaches it.
        const int refusal = AccessRefusal(path, W_OK | X_OK);
        if (refusal == 0) {
            struct stat info {};
            if (keepsOthersEntries && StatAt(path, info)) *keepsOthersEntries = KeepsOthersEntries(info);
            return 0;
        }
        // Only a missing folder is made on the way; any other reason is the one the change meets. A folder that
        // cannot be reached at all is left for the operation to report.
        if (refusal != ENOENT) return refusal == EACCES || refusal == EROFS || refusal == EPERM ? refusal : 0;
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || path == "/") return 0;
        path.erase(slash == 0 ? 1 : slash);
    }
}

int EntryRemovalRefusal(const std::string& path) {
    struct stat entry {};
    if (!LstatAt(path, entry)) return 0;
    return entry.st_uid == ::geteuid() ? 0 : EPERM;
}

int FolderMoveRefusal(const std::string& path) {
    const int refusal = AccessRefusal(path, W_OK);
    return refusal == EACCES || refusal == EROFS ? refusal : 0;
}

int FileReadRefusal(const std::string& path) {
    const int refusal = AccessRefusal(path, R_OK);
    return refusal == EACCES ? refusal : 0;
}

std::string PathThroughResolvedFolders(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (path.empty() || path.front() != '/' || slash + 1 == path.size()) return path;
    std::error_code error;
    const std::string folder = fs::weakly_canonical(fs::path(path.substr(0, slash + 1)), error).string();
    if (error || folder.empty()) return path;
    return folder.back() == '/' ? folder + path.substr(slash + 1) : folder + path.substr(slash);
}

TEntryLocks EntryLocksAt(const std::string& path) {
    const TEntryAt entry(path);
    struct statx facts {};
    if (::statx(entry.Fd(), entry.Name(), AT_SYMLINK_NOFOLLOW, 0, &facts) != 0) return {};
    return {(facts.stx_attributes & STATX_ATTR_IMMUTABLE) != 0, (facts.stx_attributes & STATX_ATTR_APPEND) != 0};
}

int FolderIntoItselfRefusal(const std::string& folder, const std::string& target) {
    struct stat moved {};
    if (!LstatAt(folder, moved) || !S_ISDIR(moved.st_mode)) return 0;
    // The target's folder, or the nearest of its ancestors that exists (the rest is made inside it), and from
    // there up to the root: the folders passed on the way are the ones the target would lie in, whatever links
    // the target's path went through.
    std::string path = FolderPartOf(target);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    TFileDescriptor here = OpenLongPath(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (!here.Valid()) {
        if (errno != ENOENT) return 0;
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || path == "/") return 0;
        path.erase(slash == 0 ? 1 : slash);
        here = OpenLongPath(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    struct stat info {};
    if (::fstat(here.Get(), &info) != 0) return 0;
    for (;;) {
        if (SameEntryStat(info, moved)) return EINVAL;
        TFileDescriptor up(::openat(here.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat parent {};
        if (!up.Valid() || ::fstat(up.Get(), &parent) != 0 || SameEntryStat(parent, info)) return 0;
        here = std::move(up);
        info = parent;
    }
}

namespace {

// Whether this process holds the capability in its effective set. Without an answer, root is taken to hold it.
bool HoldsCapability(int capability) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    const auto word = static_cast<std::size_t>(capability / 32);
    return word < _LINUX_CAPABILITY_U32S_3 && (data[word].effective & (1u << (capability % 32))) != 0;
}

} // namespace

TTimesChangeJudge::TTimesChangeJudge() : self_(::geteuid()) {}

int TTimesChangeJudge::Refusal(const std::string& path) {
    // Through the folder kept open: a run asks for every item of a folder in turn.
    const TFolderHandle::TEntry at = folder_.Resolve(path);
    struct statx entry {};
    if (::statx(at.FolderFd, at.Name, 0, STATX_TYPE | STATX_MODE | STATX_UID, &entry) != 0)
        return 0; // the operation itself reports what is missing
    const bool own = entry.stx_uid == self_;
    // The times are written through the entry opened for reading; an owner who may read needs no asking.
    if (!(own && (entry.stx_mode & S_IRUSR) != 0) && AccessRefusal(path, R_OK) == EACCES) return EACCES;
    // A file lies on the mount of its folder; a folder may be a mount of its own.
    const bool isFolder = S_ISDIR(entry.stx_mode);
    const std::string_view folder =
        isFolder ? std::string_view(path) : std::string_view(path).substr(0, FileNameStart(path));
    if (!readOnlyKnown_ || folder != readOnlyFolder_) {
        struct statvfs mount {};
        readOnly_ = ::statvfs(path.c_str(), &mount) == 0 && (mount.f_flag & ST_RDONLY) != 0;
        readOnlyFolder_.assign(folder);
        readOnlyKnown_ = !isFolder;
    }
    if (readOnly_) return EROFS;
    // An immutable or append-only entry takes no chosen times, not even from root.
    if ((entry.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0) return EPERM;
    // Times of one's own choosing (not "now") are the owner's to set.
    if (!own) {
        if (mayOverrideOwner_ < 0) mayOverrideOwner_ = HoldsCapability(CAP_FOWNER) ? 1 : 0;
        if (mayOverrideOwner_ == 0) return EPERM;
    }
    return 0;
}

namespace {

// The file system's limit on one name in the folder at path (statfs's f_namelen, which pathconf's NAME_MAX
// reports); nothing when the folder cannot be asked, errno saying why.
std::optional<std::size_t> NameLimitAt(const std::string& path) {
    struct statfs facts {};
    if (path.size() < PATH_MAX) {
        if (::statfs(path.c_str(), &facts) != 0) return std::nullopt;
    } else {
        const TFileDescriptor folder = OpenLongPath(path, O_PATH | O_CLOEXEC);
        if (!folder.Valid() || ::fstatfs(folder.Get(), &facts) != 0) return std::nullopt;
    }
    return facts.f_namelen > 0 ? static_cast<std::size_t>(facts.f_namelen) : TNameRoomJudge::kMaxNameBytes;
}

} // namespace

const TNameRoomJudge::TRoom& TNameRoomJudge::RoomIn(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    if (last_ && folder == lastFolder_) return *last_;
    // Up the way to the first folder known or there; the folders passed are the ones the operation would make
    // (those CreateFolderOf finds missing), deepest first.
    std::vector<std::string_view> missing;
    std::string_view at = folder;
    const TKnown* base = nullptr;
    const auto parentOf = [](std::string_view path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash == 0 ? 1 : slash);
    };
    for (;;) {
        if (const auto hit = known_.find(at); hit != known_.end()) {
            base = &hit->second;
            break;
        }
        // Below a folder known to be missing (most often the one made for the item before), nothing is there.
        if (at != "/" && !at.empty()) {
            if (const auto parent = known_.find(parentOf(at)); parent != known_.end() && parent->second.Missing) {
                missing.push_back(at);
                base = &parent->second;
                break;
            }
        }
        const std::string path(at.empty() ? std::string_view(".") : at);
        if (const std::optional<std::size_t> limit = NameLimitAt(path)) {
            TKnown there{{std::min(*limit, kMaxNameBytes), 0}, true};
            base = &known_.emplace(std::string(at), there).first->second;
            break;
        }
        // Anything but a folder that is not there (a file, a link that leads nowhere, a folder that may not be
        // searched on the way) stops the operation before a name's length matters.
        if ((errno != ENOENT && errno != ENAMETOOLONG) || EntryExists(path) || at.empty() || at == "/") {
            base = &known_.emplace(std::string(at), TKnown{}).first->second;
            break;
        }
        missing.push_back(at);
        at = parentOf(at);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        TKnown made = *base;
        made.Missing = true;
        if (made.WayFollowed) {
            const std::size_t slash = it->rfind('/');
            const std::size_t part = slash == std::string_view::npos ? it->size() : it->size() - slash - 1;
            made.Room.LongestNewPart = std::max(made.Room.LongestNewPart, part);
        }
        base = &known_.emplace(std::string(*it), made).first->second;
    }
    lastFolder_.assign(folder);
    last_ = &base->Room;
    return *last_;
}

bool RenameEntryNoReplace(const std::string& from, const std::string& to) {
    struct stat source {};
    if (!LstatAt(from, source)) return false;
    if (from == to) return true;
    struct stat target {};
    if (LstatAt(to, target)) {
        if (SameEntryStat(source, target)) return RenameThroughFreeName(from, to, source);
        errno = EEXIST;
        return false;
    }
    return RenameNoReplace(from, to, source);
}

bool TryRenameNoReplace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool TryRenameInFolderNoReplace(TFolderHandle& folder, const std::string& from, const std::string& to) {
    const std::size_t slash = from.rfind('/');
    if (slash == std::string::npos || to.size() <= slash + 1 ||
        std::string_view(to).substr(0, slash + 1) != std::string_view(from).substr(0, slash + 1) ||
        to.find('/', slash + 1) != std::string::npos)
        return false;
    const TFolderHandle::TEntry entry = folder.Resolve(from);
    return entry.FolderFd != AT_FDCWD &&
           ::renameat2(entry.FolderFd, entry.Name, entry.FolderFd, to.c_str() + slash + 1, RENAME_NOREPLACE) == 0;
}

std::vector<std::string> CreateFolderOf(const std::string& path, int* failure) {
    if (failure) *failure = 0;
    const auto withoutTrailingSlashes = [](std::string folder) {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    };
    // The missing folders, deepest first.
    std::vector<std::string> missing;
    for (std::string folder = withoutTrailingSlashes(FolderPartOf(path)); !folder.empty() && !EntryExists(folder);
         folder = withoutTrailingSlashes(FolderPartOf(folder)))
        missing.push_back(folder);
    std::vector<std::string> created;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const TEntryAt folder(*it);
        if (::mkdirat(folder.Fd(), folder.Name(), 0777) == 0)
            created.push_back(*it);
        else if (errno != EEXIST) { // made meanwhile by someone else: theirs, not ours to remove
            if (failure) *failure = errno;
            break;
        }
    }
    return created;
}

void RemoveCreatedFolders(const std::vector<std::string>& created) {
    const TErrnoKept kept;
    // Deepest first; a folder something else has been put into meanwhile stays.
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        if (!UnlinkAt(*it, AT_REMOVEDIR)) break;
}

bool RemoveCopyKeepingOriginal(const std::string& copy, const std::string& original) {
    struct stat originalInfo {};
    struct stat copyInfo {};
    if (!StatAt(original, originalInfo) || !S_ISREG(originalInfo.st_mode)) return false;
    if (StatAt(copy, copyInfo) && SameEntryStat(originalInfo, copyInfo)) return false;
    return UnlinkAt(copy);
}

bool SameEntry(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return LstatAt(a, first) && LstatAt(b, second) && SameEntryStat(first, second);
}

bool EntryExists(const std::string& path) {
    struct stat info {};
    return LstatAt(path, info);
}

std::optional<TExactTimes> ExactTimesAt(const std::string& path) {
    struct stat info {};
    if (!StatAt(path, info)) return std::nullopt;
    return TExactTimes{info.st_atim, info.st_mtim};
}

bool SetExactTimes(const std::string& path, const TExactTimes& times) {
    const TEntryAt entry(path);
    const timespec both[2] = {times.Accessed, times.Modified};
    return ::utimensat(entry.Fd(), entry.Name(), both, 0) == 0;
}

namespace {

TEntryKind KindOf(int folderFd, const char* name) {
    struct stat info {};
    if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return TEntryKind::Nothing;
    return S_ISDIR(info.st_mode) ? TEntryKind::Folder : TEntryKind::Other;
}

} // namespace

TEntryKind EntryKindAt(const std::string& path) {
    const TEntryAt entry(path);
    return KindOf(entry.Fd(), entry.Name());
}

TEntryKind EntryKindAt(TFolderHandle& folder, const std::string& path) {
    const TFolderHandle::TEntry entry = folder.Resolve(path);
    return KindOf(entry.FolderFd, entry.Name);
}

bool CreateFolderPath(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) errno = error.value();
    return !error;
}

bool RemoveEntryTree(const std::string& path) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error) errno = error.value();
    return !error;
}

bool IsExistingFolder(const std::string& path) {
    struct stat info {};
    return StatAt(path, info) && S_ISDIR(info.st_mode);
}

bool RemoveFileIfPresent(const std::string& path) {
    return UnlinkAt(path) || errno == ENOENT;
}

bool IsCompleteCopy(const std::string& original, const std::string& copy) {
    struct stat originalInfo {};
    struct stat copyInfo {};
    if (!LstatAt(original, originalInfo) || !LstatAt(copy, copyInfo)) return false;
    return (originalInfo.st_mode & S_IFMT) == (copyInfo.st_mode & S_IFMT) &&
           (!S_ISREG(originalInfo.st_mode) || originalInfo.st_size == copyInfo.st_size) &&
           !SameEntryStat(originalInfo, copyInfo);
}

std::string MakeUniquePath(const std::string& path) {
    if (!EntryExists(path)) return path;
    const std::string_view extension = ExtensionView(path);
    const std::string stem = path.substr(0, path.size() - extension.size());
    for (std::uint64_t n = 2;; ++n) {
        std::string candidate = stem + std::to_string(n) + std::string(extension);
        if (!EntryExists(candidate)) return candidate;
    }
}

bool IsSameDrive(const std::string& sourcePath, const std::string& targetPath) {
    struct stat source {};
    if (!LstatAt(sourcePath, source)) return true;
    // The new entry is made in the target's folder; a folder reached through a link lives where the link leads.
    std::string target = targetPath;
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    fs::path ancestor = fs::path(target).lexically_normal().parent_path();
    for (;;) {
        struct stat info {};
        const std::string candidate = ancestor.empty() ? std::string(".") : ancestor.string();
        if (StatAt(candidate, info)) return info.st_dev == source.st_dev;
        if (ancestor.empty() || ancestor == ancestor.root_path()) return true;
        ancestor = ancestor.parent_path();
    }
}

bool MovesByCopy(const std::string& source, const std::string& target) {
    struct stat info {};
    return LstatAt(source, info) && S_ISREG(info.st_mode) && !IsSameDrive(source, target);
}

bool RenameWithoutExclusiveFlagForTesting(const std::string& from, const std::string& to) {
    struct stat source {};
    if (::lstat(from.c_str(), &source) != 0) return false;
    return RenameWithoutNoReplaceFlag(from, to, source);
}

} // namespace qorv
