#include "platform/ReplacementFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qorv {

namespace {

// A fresh name is tried this many times before the folder is taken to be unusable.
constexpr unsigned kMaxNameAttempts = 100;

std::string ResolveTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
        if (!ec) return target.string();
    }
    return path;
}

} // namespace

TReplacementFile::~TReplacementFile() {
    if (replaced_ || temporary_.empty()) return;
    const TErrnoKept kept;
    fd_ = TFileDescriptor();
    ::unlink(temporary_.c_str());
}

bool TReplacementFile::Open(const std::string& path) {
    target_ = ResolveTarget(path);
    // Beside the target, so that the rename stays within one file system.
    for (unsigned attempt = 0; !fd_.Valid(); ++attempt) {
        const std::string name = target_ + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd_ = TFileDescriptor(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd_.Valid())
            temporary_ = name;
        else if (errno != EEXIST || attempt >= kMaxNameAttempts)
            return false;
    }
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) ::fchmod(fd_.Get(), old.st_mode & 07777);
    return true;
}

bool TReplacementFile::Write(std::string_view bytes) {
    return WriteAllBytes(fd_.Get(), bytes);
}

bool TReplacementFile::Flush() {
    if (::fsync(fd_.Get()) != 0) return false;
    return fd_.Close();
}

bool TReplacementFile::Replace() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
    replaced_ = true;
    // The content is already safe either way; this makes the rename itself survive a power failure.
    SyncFolderOf(target_);
    return true;
}

} // namespace qorv
