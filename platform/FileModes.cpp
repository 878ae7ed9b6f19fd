#include "platform/FileModes.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qorv {

bool SetReadableByAll(const std::string& path, bool runnable) {
    return ::chmod(path.c_str(), runnable ? 0755 : 0644) == 0;
}

bool MakePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // Looked at without following a link: a link planted there would hand the folder's use to its owner.
    struct stat facts {};
    if (::lstat(path.c_str(), &facts) != 0) return false;
    if (!S_ISDIR(facts.st_mode) || facts.st_uid != ::geteuid()) {
        errno = EPERM;
        return false;
    }
    return (facts.st_mode & 07777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
}

} // namespace qorv
