#include "platform/FolderNames.h"

#include "platform/AsciiLower.h"
#include "platform/FileDescriptor.h"
#include "platform/FileSystemKinds.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace qorv {

namespace {

std::uint64_t NameHash(std::string_view name) {
    const std::uint64_t hash = std::hash<std::string_view>{}(name);
    return hash == 0 ? 1 : hash;
}

} // namespace

TFolderNames::TFolderNames(const std::string& folder) {
    const TFileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) return;
    usable_ = Read(fd.Get()) && ComparesBytes(fd.Get());
    if (!usable_) slots_.clear();
}

bool TFolderNames::Read(int folderFd) {
    // Case folding, where the file system offers it, is a property of a folder, which the probe in
    // ComparesBytes finds; a file system not known to compare bytes is always asked name by name.
    if (!FileSystemComparesNamesAsBytes(folderFd)) return false;

    TFileDescriptor listingFd(::dup(folderFd));
    if (!listingFd.Valid()) return false;
    DIR* dir = ::fdopendir(listingFd.Get());
    if (!dir) return false;
    listingFd.Release(); // the listing owns it now
    std::vector<std::uint64_t> hashes;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        hashes.push_back(NameHash(name));
        if (probeName_.empty() && HasAsciiLetter(name)) probeName_ = name;
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    if (!complete) return false;

    std::size_t size = 16;
    while (size < hashes.size() * 2)
        size *= 2;
    slots_.assign(size, 0);
    for (const std::uint64_t hash : hashes)
        Insert(hash);
    return true;
}

// Whether the folder tells names apart by letter case: the probe name with its case swapped must name another
// entry or none. A folder without a name to probe with is not trusted.
bool TFolderNames::ComparesBytes(int folderFd) const {
    if (probeName_.empty()) return false;
    const std::string swapped = SwapAsciiCase(probeName_);
    struct stat other {};
    if (::fstatat(folderFd, swapped.c_str(), &other, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    struct stat own {};
    if (::fstatat(folderFd, probeName_.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return own.st_dev != other.st_dev || own.st_ino != other.st_ino;
}

void TFolderNames::Insert(std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        if (slots_[index] == hash) return;
        if (slots_[index] == 0) {
            slots_[index] = hash;
            return;
        }
    }
}

void TFolderNames::Prefetch(std::string_view name) const {
    if (usable_) __builtin_prefetch(&slots_[NameHash(name) & (slots_.size() - 1)]);
}

bool TFolderNames::MayHold(std::string_view name) const {
    if (!usable_) return true;
    const std::uint64_t hash = NameHash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        if (slots_[index] == hash) return true;
        if (slots_[index] == 0) return false;
    }
}

} // namespace qorv
