// Folder trees whose paths are longer than PATH_MAX, made and removed through folder handles: calls that take a
// whole path refuse such paths.
#pragma once

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qorv::test {

// Makes `levels` folders named `folder`, each inside the one before, below root, with a file named
// `file` + level number (holding "x") in each; returns the path of the deepest file.
inline std::string MakeDeepTree(const std::string& root, const std::string& folder, int levels,
                                const std::string& file) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string path = root;
    for (int level = 1; level <= levels && fd >= 0; ++level) {
        ::mkdirat(fd, folder.c_str(), 0755);
        const int inner = ::openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = inner;
        path += "/" + folder;
        const std::string name = file + std::to_string(level);
        const int out = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (out >= 0) {
            if (::write(out, "x", 1) != 1) path.clear();
            ::close(out);
        }
        if (level == levels) path += "/" + name;
    }
    if (fd >= 0) ::close(fd);
    return path;
}

// Removes the entry `name` in the folder open as parentFd, with everything in it.
inline void RemoveTreeAt(int parentFd, const char* name) {
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* dir = ::fdopendir(fd)) {
            std::vector<std::string> entries;
            while (const dirent* entry = ::readdir(dir))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    entries.emplace_back(entry->d_name);
            for (const std::string& entry : entries)
                RemoveTreeAt(::dirfd(dir), entry.c_str());
            ::closedir(dir);
        } else {
            ::close(fd);
        }
        ::unlinkat(parentFd, name, AT_REMOVEDIR);
    } else {
        ::unlinkat(parentFd, name, 0);
    }
}

} // namespace qorv::test
