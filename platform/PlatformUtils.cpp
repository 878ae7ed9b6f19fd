#include "platform/PlatformUtils.h"

#include "platform/PathParts.h"
#include "platform/SharedLibrary.h"

#include <gio/gio.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qorv {

namespace {

TDateTime ToLocal(const statx_timestamp& t) {
    return UnixToLocal(t.tv_sec, t.tv_nsec);
}

timespec ToTimespec(TDateTime local) {
    const UnixTime t = LocalToUnix(local);
    return timespec{static_cast<time_t>(t.Seconds), static_cast<long>(t.Nanoseconds)};
}

void TimesOf(const struct statx& sx, FileTimes& times) {
    times.Accessed = ToLocal(sx.stx_atime);
    times.Modified = ToLocal(sx.stx_mtime);
    times.Created = (sx.stx_mask & STATX_BTIME) ? ToLocal(sx.stx_btime) : times.Modified;
}

bool StatxTimes(int dirFd, const char* path, int flags, FileTimes& times) {
    struct statx sx {};
    if (statx(dirFd, path, flags, STATX_BTIME | STATX_ATIME | STATX_MTIME, &sx) != 0) return false;
    TimesOf(sx, times);
    return true;
}

// File systems keep finer times than the model's milliseconds: equal to the millisecond counts as unchanged.
bool SameMoment(TDateTime a, TDateTime b) {
    return std::llround((a - b) * 86400000.0) == 0;
}

void RequireCreationUnchanged(int fd, TDateTime created) {
    FileTimes current;
    if (!StatxTimes(fd, "", AT_EMPTY_PATH, current) || !SameMoment(current.Created, created))
        throw EPlatformError(kTimestampNotChanged);
}

// Sets the times of the open entry and reads them back: a file system that cannot hold a date (ext4 stops at
// 1901 and 2446, others at 1970 or 2038) clamps it without an error, and a run must not report a date it did
// not set. What differs by more than the coarsest resolution in use (FAT: two seconds for the modification
// time, a day for the access time) was not stored; the entry then gets its old times back.
void SetTimesAndCheck(int fd, const timespec (&times)[2]) {
    struct stat before {};
    const bool known = ::fstat(fd, &before) == 0;
    if (::futimens(fd, times) != 0) throw EPlatformError(kTimestampNotChanged);
    struct stat after {};
    if (::fstat(fd, &after) != 0) return;
    const auto stored = [](const timespec& asked, const timespec& found, std::int64_t toleranceSeconds) {
        if (asked.tv_nsec == UTIME_OMIT) return true;
        const std::int64_t difference = static_cast<std::int64_t>(found.tv_sec) - asked.tv_sec;
        return difference <= toleranceSeconds && difference >= -toleranceSeconds;
    };
    constexpr std::int64_t kModifiedTolerance = 2;
    constexpr std::int64_t kAccessedTolerance = 86400;
    if (stored(times[1], after.st_mtim, kModifiedTolerance) && stored(times[0], after.st_atim, kAccessedTolerance))
        return;
    if (known) {
        const timespec old[2] = {before.st_atim, before.st_mtim};
        ::futimens(fd, old);
    }
    throw EPlatformError(kDateNotStorable);
}

bool CopyContents(int in, int out) {
    for (;;) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
        break; // this pair of file systems cannot copy in the kernel: fall back to plain reads and writes
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!WriteAllBytes(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
    }
}

} // namespace

std::uint64_t TPlatformUtils::TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {

constexpr std::string_view kPartialMark = ".qorv-partial-";
constexpr std::size_t kRandomPartLength = 6; // what mkostemp fills in
// Of the target's name in its partial copy's name, so that the whole stays within the 255 bytes of a name.
constexpr std::size_t kNameRoomInPartial = 200;

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The partial copy of one file is hidden beside its target (listings leave out names beginning with ".").
std::string PartialCopyTemplate(const std::string& target) {
    const std::string folder = FolderPartOf(target);
    std::string name = target.substr(folder.size());
    if (name.size() > kNameRoomInPartial) name.resize(kNameRoomInPartial);
    return folder + "." + name + std::string(kPartialMark) + std::string(kRandomPartLength, 'X');
}

// PartialCopyTemplate(target).size(), without making it.
std::size_t PartialCopyPathSize(std::string_view target) {
    const std::size_t nameStart = FileNameStart(target);
    return nameStart + 1 + std::min(target.size() - nameStart, kNameRoomInPartial) + kPartialMark.size() +
           kRandomPartLength;
}

// A partial copy that no live copy holds locked: left by a killed run.
bool IsAbandonedPartialCopy(int folderFd, const char* name) {
    struct stat named {};
    if (fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != geteuid())
        return false;
    TFileDescriptor fd(openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!fd.Valid() || fstat(fd.Get(), &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return false;
    return flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
}

// Puts the finished copy under its final name without replacing anything there.
bool PlaceNoReplace(const std::string& temporary, const std::string& target) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    // A hard link is as exclusive; the temporary name left behind if the unlink fails is swept like any other.
    if (link(temporary.c_str(), target.c_str()) != 0) return false;
    unlink(temporary.c_str());
    return true;
}

// Folders this process has swept for abandoned partial copies: each is swept before the first copy into it.
std::mutex sweptFoldersLock;
std::set<std::string> sweptFolders;

void SweepOnce(const std::string& folder) {
    {
        const std::lock_guard lock(sweptFoldersLock);
        if (!sweptFolders.insert(folder).second) return;
    }
    TPlatformUtils::RemoveAbandonedPartialCopies(folder);
}

} // namespace

bool TPlatformUtils::IsPartialCopyName(std::string_view name) {
    const std::size_t least = 2 + kPartialMark.size() + kRandomPartLength;
    if (name.size() < least || name.front() != '.') return false;
    const std::string_view random = name.substr(name.size() - kRandomPartLength);
    return std::all_of(random.begin(), random.end(), IsAsciiAlnum) &&
           name.substr(name.size() - kRandomPartLength - kPartialMark.size(), kPartialMark.size()) == kPartialMark;
}

void TPlatformUtils::RemoveAbandonedPartialCopies(const std::string& folder) {
    const TErrnoKept kept;
    TFileDescriptor opened = OpenLongPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!opened.Valid()) return;
    DIR* dir = fdopendir(opened.Get());
    if (!dir) return;
    opened.Release();
    std::vector<std::string> partials;
    while (const dirent* entry = readdir(dir))
        if (IsPartialCopyName(entry->d_name)) partials.emplace_back(entry->d_name);
    for (const std::string& name : partials)
        if (IsAbandonedPartialCopy(dirfd(dir), name.c_str())) unlinkat(dirfd(dir), name.c_str(), 0);
    closedir(dir);
}

bool TPlatformUtils::CopyFileNoOverwrite(const std::string& source, const std::string& target) {
    // O_NONBLOCK: a pipe or a device in the source's place must not stall the run; it is refused below.
    TFileDescriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.Valid()) return false;
    struct stat st {};
    if (fstat(in.Get(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // Spares copying a file only to find its name taken; the exclusive placing below still decides.
    struct stat existing {};
    if (lstat(target.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    // The copy is written under a temporary name and put in place only once complete and synced, so that a
    // killed copy never leaves part of a file under the final name. Its lock tells a later run's sweep that
    // the copy is still being written.
    // An append-only folder takes the hidden copy but neither its rename nor its removal: it would stay there.
    const std::string targetFolder = FolderPartOf(target);
    struct statx folderFacts {};
    if (statx(AT_FDCWD, targetFolder.empty() ? "." : targetFolder.c_str(), 0, 0, &folderFacts) == 0 &&
        (folderFacts.stx_attributes & STATX_ATTR_APPEND) != 0) {
        errno = EPERM;
        return false;
    }
    SweepOnce(targetFolder);
    std::string temporary = PartialCopyTemplate(target);
    TFileDescriptor out(mkostemp(temporary.data(), O_CLOEXEC));
    if (!out.Valid()) return false;
    flock(out.Get(), LOCK_EX);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (!CopyContents(in.Get(), out.Get()) || fchmod(out.Get(), st.st_mode & 07777) != 0 ||
        futimens(out.Get(), times) != 0 || fsync(out.Get()) != 0 || !PlaceNoReplace(temporary, target)) {
        const TErrnoKept kept;
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool TPlatformUtils::CopyPathsFit(const std::string& source, const std::string& target) {
    if (source.size() >= PATH_MAX || target.size() >= PATH_MAX) return false;
    // The partial copy's path is at most this much longer than the target's (its name may be shorter).
    constexpr std::size_t kMostAdded = 1 + kPartialMark.size() + kRandomPartLength;
    return target.size() + kMostAdded < PATH_MAX || PartialCopyPathSize(target) < PATH_MAX;
}

bool TPlatformUtils::GetFileTimes(const std::string& path, FileTimes& times) {
    return StatxTimes(AT_FDCWD, path.c_str(), 0, times);
}

namespace {

constexpr unsigned kFactsMask = STATX_TYPE | STATX_SIZE | STATX_BTIME | STATX_ATIME | STATX_MTIME;
// The kernel reports the attributes with every answer, whatever was asked for.
constexpr std::uint64_t kLockAttributes = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;

TFileStat::TTime RawTime(const statx_timestamp& t) {
    return {t.tv_sec, t.tv_nsec};
}

} // namespace

bool TPlatformUtils::GetFileFacts(const std::string& path, TFileFacts& facts) {
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), 0, kFactsMask, &sx) != 0) return false;
    facts.IsRegular = S_ISREG(sx.stx_mode);
    facts.IsFolder = S_ISDIR(sx.stx_mode);
    facts.Locked = (sx.stx_attributes & kLockAttributes) != 0;
    facts.Size = static_cast<std::int64_t>(sx.stx_size);
    TimesOf(sx, facts.Times);
    return true;
}

bool TPlatformUtils::GetFileStat(TFolderHandle& folder, const std::string& path, TFileStat& stat) {
    const TFolderHandle::TEntry entry = folder.Resolve(path);
    struct statx sx {};
    if (statx(entry.FolderFd, entry.Name, 0, kFactsMask, &sx) != 0) return false;
    stat.IsRegular = S_ISREG(sx.stx_mode);
    stat.IsFolder = S_ISDIR(sx.stx_mode);
    stat.Locked = (sx.stx_attributes & kLockAttributes) != 0;
    stat.Size = static_cast<std::int64_t>(sx.stx_size);
    stat.Accessed = RawTime(sx.stx_atime);
    stat.Modified = RawTime(sx.stx_mtime);
    stat.HasCreated = (sx.stx_mask & STATX_BTIME) != 0;
    if (stat.HasCreated) stat.Created = RawTime(sx.stx_btime);
    return true;
}

void TPlatformUtils::StatToFacts(const TFileStat& stat, TUnixToLocalConverter& converter, TFileFacts& facts) {
    facts.IsRegular = stat.IsRegular;
    facts.IsFolder = stat.IsFolder;
    facts.Locked = stat.Locked;
    facts.Size = stat.Size;
    facts.Times.Accessed = converter.Convert(stat.Accessed.Seconds, stat.Accessed.Nanoseconds);
    facts.Times.Modified = converter.Convert(stat.Modified.Seconds, stat.Modified.Nanoseconds);
    facts.Times.Created =
        stat.HasCreated ? converter.Convert(stat.Created.Seconds, stat.Created.Nanoseconds) : facts.Times.Modified;
}

// ---- TFolderHandle

TFolderHandle::~TFolderHandle() {
    Close();
}

void TFolderHandle::Close() {
    fd_.Close();
    folder_.clear();
}

TFolderHandle::TEntry TFolderHandle::Resolve(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A name is needed after the last "/": "/" itself and relative paths go by the whole path.
    if (slash == std::string::npos || slash + 1 == path.size() || path.front() != '/') return {AT_FDCWD, path.c_str()};
    const std::string_view folder(path.data(), slash + 1);
    if (!fd_.Valid() || folder != folder_) {
        Close();
        // O_PATH: the folder is only a starting point of lookups; it need not be readable.
        fd_ = OpenLongPath(std::string(folder), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (!fd_.Valid()) return {AT_FDCWD, path.c_str()};
        folder_ = folder;
    }
    return {fd_.Get(), path.c_str() + slash + 1};
}

void TPlatformUtils::SetFileTimes(const std::string& path, TDateTime created, TDateTime accessed, TDateTime modified) {
    TFileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) throw EPlatformError(kFileNotOpenedForTimes);
    RequireCreationUnchanged(fd.Get(), created);
    const timespec times[2] = {ToTimespec(accessed), ToTimespec(modified)};
    SetTimesAndCheck(fd.Get(), times);
}

bool TPlatformUtils::KeepsCreationTime(TDateTime current, TDateTime asked) {
    return SameMoment(current, asked);
}

void TPlatformUtils::SetPathTimes(const std::string& path, TDateTime created, TDateTime modified) {
    TFileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) throw EPlatformError(kPathNotOpenedForTimes);
    if (created > 0) RequireCreationUnchanged(fd.Get(), created);
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    if (modified > 0) {
        times[1] = ToTimespec(modified);
    } else {
        times[1].tv_sec = 0;
        times[1].tv_nsec = UTIME_OMIT;
    }
    SetTimesAndCheck(fd.Get(), times);
}

void TPlatformUtils::SetFolderTimes(const std::string& path, TDateTime created, TDateTime modified) {
    TFileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) throw EPlatformError(kPathNotOpenedForTimes);
    RequireCreationUnchanged(fd.Get(), created);
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = ToTimespec(modified);
    SetTimesAndCheck(fd.Get(), times);
}

namespace {

struct TTrashFunctions {
    decltype(&g_file_new_for_path) NewFileForPath;
    decltype(&g_file_trash) Trash;
    decltype(&g_object_unref) Unref;
    decltype(&g_io_error_quark) IoErrorQuark;
    decltype(&g_error_matches) ErrorMatches;
    decltype(&g_error_free) FreeError;
};

// GIO's trash functions, looked up once; null when GIO or any of them is missing.
const TTrashFunctions* TrashFunctions() {
    static const TTrashFunctions functions{
        QORV_LIBRARY_FUNCTION(GioLibrary(), g_file_new_for_path), QORV_LIBRARY_FUNCTION(GioLibrary(), g_file_trash),
        QORV_LIBRARY_FUNCTION(GioLibrary(), g_object_unref),      QORV_LIBRARY_FUNCTION(GioLibrary(), g_io_error_quark),
        QORV_LIBRARY_FUNCTION(GioLibrary(), g_error_matches),     QORV_LIBRARY_FUNCTION(GioLibrary(), g_error_free)};
    static const bool complete = functions.NewFileForPath && functions.Trash && functions.Unref &&
                                 functions.IoErrorQuark && functions.ErrorMatches && functions.FreeError;
    return complete ? &functions : nullptr;
}

} // namespace

void TPlatformUtils::MoveToRecycleBin(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) throw EPlatformError("File or directory does not exist: " + path);
    bool ok = false;
    bool cancelled = false;
    int code = 0;
    // Without GIO there is no trash to move to: the item fails as on any other trash error, never deleted.
    if (const TTrashFunctions* gio = TrashFunctions()) {
        GFile* file = gio->NewFileForPath(path.c_str());
        GError* error = nullptr;
        ok = gio->Trash(file, nullptr, &error);
        gio->Unref(file);
        cancelled = error && gio->ErrorMatches(error, gio->IoErrorQuark(), G_IO_ERROR_CANCELLED);
        code = error ? error->code : 0;
        if (error) gio->FreeError(error);
    }
    if (ok) return;
    if (cancelled) throw EPlatformError("Operation was aborted by user or system");
    char text[96];
    std::snprintf(text, sizeof text, "Failed to move file to recycle bin. Error code: %d", code);
    throw EPlatformError(text);
}

} // namespace qorv
