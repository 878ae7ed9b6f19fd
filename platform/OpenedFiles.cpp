/*
 * Thin POSIX wrappers for reading files by path and by open descriptor, plus exclusive creation of
 * a new file. A path is resolved with realpath or opened without blocking. The open descriptor is
 * then checked with fstat for kind and size, named back through /proc/self/fd, and read either at
 * an offset with pread or from its current position with read.
 */
#include "platform/OpenedFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qorv {

std::string RealPathOf(const std::string& path) {
    // realpath with a null buffer allocates its result with malloc, so std::free releases it; a
    // failed call yields an empty string.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

bool IsRegularFile(const std::string& path) {
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

TFileDescriptor OpenForReadingWithoutWaiting(const std::string& path) {
    return OpenLongPath(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

bool OpenedEntryFacts(const TFileDescriptor& fd, TOpenedKind& kind, std::int64_t& size) {
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return false;
    kind = S_ISREG(st.st_mode)   ? TOpenedKind::RegularFile
           : S_ISDIR(st.st_mode) ? TOpenedKind::Folder
                                 : TOpenedKind::Other;
    size = static_cast<std::int64_t>(st.st_size);
    return true;
}

bool ReadOpenedFileAt(const TFileDescriptor& fd, std::int64_t position, char* out, std::size_t count,
                      std::size_t& done) {
    done = 0;
    while (done < count) {
        // Each pass asks only for what is still missing, at position plus done: for count 100 and
        // a first read of 60, the next asks 40 bytes at position + 60.
        const ssize_t got =
            ::pread(fd.Get(), out + done, count - done, static_cast<off_t>(position + static_cast<std::int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Zero means end of file, which is still success, with done below count.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::string OpenedPathOf(const TFileDescriptor& fd) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd.Get());
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    // readlink does not end its text with a NUL, and a result that fills the whole buffer may be
    // cut short, so both count as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return {};
    return std::string(target, static_cast<std::size_t>(length));
}

std::optional<std::int64_t> OpenedFileSize(const TFileDescriptor& fd) {
    struct stat facts {};
    if (::fstat(fd.Get(), &facts) != 0) return std::nullopt;
    return facts.st_size;
}

bool ReadOpenedFile(const TFileDescriptor& fd, std::int64_t maxBytes, std::string& out) {
    char buffer[65536];
    for (std::int64_t left = maxBytes; left > 0;) {
        // For maxBytes 100000, the reads ask for 65536 bytes and then 34464.
        const auto wanted = static_cast<std::size_t>(std::min(static_cast<std::int64_t>(sizeof buffer), left));
        const ssize_t got = ::read(fd.Get(), buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
        left -= got;
    }
    return true;
}

bool WriteNewPrivateFile(const std::string& path, std::string_view bytes) {
    // O_EXCL makes open fail when anything already exists at path; mode 0600 is still narrowed by
    // the umask.
    TFileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    return file.Valid() && WriteAllBytes(file.Get(), bytes) && file.Close();
}

} // namespace qorv
