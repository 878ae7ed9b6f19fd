#include "fuzz/FuzzInput.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

namespace qorv::fuzz {

TMemoryFile::TMemoryFile(const char* name) : fd_(memfd_create(name, MFD_CLOEXEC)) {
    if (fd_ < 0) {
        std::perror("memfd_create");
        std::exit(2);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

void TMemoryFile::Write(const std::uint8_t* data, std::size_t size) const {
    if (ftruncate(fd_, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
        if (written <= 0) std::abort();
        done += static_cast<std::size_t>(written);
    }
}

const std::string& ScratchFolder(const char* name) {
    static std::string folder;
    if (!folder.empty()) return folder;
    std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    folder = pattern;
    std::atexit([] { std::filesystem::remove_all(folder); });
    return folder;
}

} // namespace qorv::fuzz
