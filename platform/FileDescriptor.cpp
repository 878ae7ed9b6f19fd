/*
 * Owns a descriptor and closes it, with helpers that open, write and flush through raw system
 * calls. Release is the one way a descriptor leaves its owner: moves and Close pass through it and
 * leave -1, which the destructor then skips.
 */
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorv {

TFileDescriptor::~TFileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
    if (this != &other) {
        // Closes the held descriptor before taking the other's; the self-check keeps a self-move
        // from closing the very descriptor it would keep.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

int TFileDescriptor::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool TFileDescriptor::Close() {
    if (fd_ < 0) return true;
    return ::close(Release()) == 0;
}

TFileDescriptor OpenRegularFileForReading(const std::string& path) {
    // O_NONBLOCK: opening a pipe put in the file's place must not stall the program; it is refused below.
    TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) return fd;
    struct stat st {};
    // The opened descriptor closes as fd goes out of scope, and the caller gets an empty handle.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return TFileDescriptor();
    return fd;
}

TFileDescriptor OpenLongPath(const std::string& path, int flags) {
    if (path.size() < PATH_MAX) return TFileDescriptor(::open(path.c_str(), flags));
    TFileDescriptor folder;
    std::size_t start = 0;
    while (path.size() - start >= PATH_MAX) {
        // The longest piece below the limit that ends at a "/" (the "/" counts: a piece of PATH_MAX bytes is
        // refused); a single name longer than that cannot exist.
        const std::size_t cut = path.rfind('/', start + PATH_MAX - 2);
        // No '/' in reach after start: the next name alone is too long for any piece.
        if (cut == std::string::npos || cut <= start) {
            errno = ENAMETOOLONG;
            return TFileDescriptor();
        }
        // With PATH_MAX 4096, a 5000-byte path and its last '/' in reach at 4000, the piece is
        // bytes 0 to 4000; start becomes 4001, and 999 bytes remain for the final openat.
        const std::string piece = path.substr(start, cut - start + 1);
        folder = TFileDescriptor(
            ::openat(folder.Valid() ? folder.Get() : AT_FDCWD, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder.Valid()) return folder;
        start = cut + 1;
    }
    // folder is open here because the loop ran at least once; a path ending in '/' opens that last
    // folder as ".".
    return TFileDescriptor(::openat(folder.Get(), start < path.size() ? path.c_str() + start : ".", flags));
}

bool WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write took only part of the bytes; the rest goes on the next pass.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool WriteAllBytesAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/a/b" gives "/a/", and a bare name gives ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const TFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid()) ::fsync(dir.Get());
}

} // namespace qorv
