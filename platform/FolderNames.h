// The names in one folder, read once, so that "is this name taken?" can be answered for many names without a
// lookup in the file system each: for a hundred thousand targets in one folder those lookups cost more than
// reading the folder. The answer is only trusted where the file system compares names byte for byte; elsewhere
// (case-insensitive folders, file systems that may fold or normalise names) Usable() is false and callers ask
// the file system about every name, as they would without this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TFolderNames {
public:
    // Folder is an absolute path ending in "/". Reads it at once; a folder that cannot be read is not usable.
    explicit TFolderNames(const std::string& folder);

    bool Usable() const { return usable_; }
    // False when no entry of exactly this name was in the folder when it was read. True means only that one
    // may have been (names are kept as hashes): the caller asks the file system.
    bool MayHold(std::string_view name) const;
    // Asks the processor to fetch what MayHold(name) will read, a few names ahead.
    void Prefetch(std::string_view name) const;

private:
    bool Read(int folderFd);
    bool ComparesBytes(int folderFd) const;
    void Insert(std::uint64_t hash);

    std::vector<std::uint64_t> slots_; // hashes of the names, 0 for a free slot; the size is a power of two
    std::string probeName_;            // a name with letters, for finding out whether letter case counts
    bool usable_ = false;
};

} // namespace qorv
