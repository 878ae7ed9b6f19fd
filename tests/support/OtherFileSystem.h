// A folder on /dev/shm, a tmpfs, while the tests' own folders lie on the disk: moves and copies between the two
// cross file systems. The folder goes with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace qorv::test {

class OtherFileSystemFolder {
public:
    // Makes /dev/shm/<prefix>-XXXXXX; Path() stays empty when that cannot be made.
    explicit OtherFileSystemFolder(const std::string& prefix) {
        std::string pattern = "/dev/shm/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~OtherFileSystemFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    OtherFileSystemFolder(const OtherFileSystemFolder&) = delete;
    OtherFileSystemFolder& operator=(const OtherFileSystemFolder&) = delete;

    // The folder's full path, without a trailing "/".
    const std::string& Path() const { return path_; }
    // Path() + "/" + relative.
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Why a move between this folder and `folder` would not cross file systems, for the test to skip with;
    // empty when it would.
    std::string WhyNotAcross(const std::string& folder) const {
        if (path_.empty()) return "no /dev/shm";
        struct stat here {};
        struct stat there {};
        if (::stat(path_.c_str(), &here) != 0 || ::stat(folder.c_str(), &there) != 0 || here.st_dev == there.st_dev)
            return "/dev/shm and the test folder share one file system";
        return {};
    }

private:
    std::string path_;
};

} // namespace qorv::test
