#include "platform/PlatformUtils.h"

#include "platform/SharedLibrary.h"

#include <gio/gio.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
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
        throw EPlatformError("Could not change timestamp");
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

bool TPlatformUtils::CopyFileNoOverwrite(const std::string& source, const std::string& target) {
    TFileDescriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.Valid()) return false;
    struct stat st {};
    if (fstat(in.Get(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // O_EXCL makes "exists" and "create" one step, so nothing that appears meanwhile is ever replaced.
    TFileDescriptor out(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
    if (!out.Valid()) return false;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (!CopyContents(in.Get(), out.Get()) || fchmod(out.Get(), st.st_mode & 07777) != 0 ||
        futimens(out.Get(), times) != 0 || fsync(out.Get()) != 0) {
        const TErrnoKept kept;
        unlink(target.c_str());
        return false;
    }
    return true;
}

bool TPlatformUtils::GetFileTimes(const std::string& path, FileTimes& times) {
    return StatxTimes(AT_FDCWD, path.c_str(), 0, times);
}

namespace {

constexpr unsigned kFactsMask = STATX_TYPE | STATX_SIZE | STATX_BTIME | STATX_ATIME | STATX_MTIME;

TFileStat::TTime RawTime(const statx_timestamp& t) {
    return {t.tv_sec, t.tv_nsec};
}

} // namespace

bool TPlatformUtils::GetFileFacts(const std::string& path, TFileFacts& facts) {
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), 0, kFactsMask, &sx) != 0) return false;
    facts.IsRegular = S_ISREG(sx.stx_mode);
    facts.Size = static_cast<std::int64_t>(sx.stx_size);
    TimesOf(sx, facts.Times);
    return true;
}

bool TPlatformUtils::GetFileStat(TFolderHandle& folder, const std::string& path, TFileStat& stat) {
    const TFolderHandle::TEntry entry = folder.Resolve(path);
    struct statx sx {};
    if (statx(entry.FolderFd, entry.Name, 0, kFactsMask, &sx) != 0) return false;
    stat.IsRegular = S_ISREG(sx.stx_mode);
    stat.Size = static_cast<std::int64_t>(sx.stx_size);
    stat.Accessed = RawTime(sx.stx_atime);
    stat.Modified = RawTime(sx.stx_mtime);
    stat.HasCreated = (sx.stx_mask & STATX_BTIME) != 0;
    if (stat.HasCreated) stat.Created = RawTime(sx.stx_btime);
    return true;
}

void TPlatformUtils::StatToFacts(const TFileStat& stat, TUnixToLocalConverter& converter, TFileFacts& facts) {
    facts.IsRegular = stat.IsRegular;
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
        fd_ = TFileDescriptor(open(std::string(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!fd_.Valid()) return {AT_FDCWD, path.c_str()};
        folder_ = folder;
    }
    return {fd_.Get(), path.c_str() + slash + 1};
}

void TPlatformUtils::SetFileTimes(const std::string& path, TDateTime created, TDateTime accessed, TDateTime modified) {
    TFileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) throw EPlatformError("Could not open file");
    RequireCreationUnchanged(fd.Get(), created);
    const timespec times[2] = {ToTimespec(accessed), ToTimespec(modified)};
    if (futimens(fd.Get(), times) != 0) throw EPlatformError("Could not change timestamp");
}

void TPlatformUtils::SetPathTimes(const std::string& path, TDateTime created, TDateTime modified) {
    TFileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) throw EPlatformError("Could not open path");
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
    if (futimens(fd.Get(), times) != 0) throw EPlatformError("Could not change timestamp");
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
