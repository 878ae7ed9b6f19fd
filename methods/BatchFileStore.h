// The guarded file store behind the script function that reads text files: the texts of the files scripts
// have read, kept in memory across runs so that the automatic test runs of the desktop program do not read
// the same files again and again. File names come from user scripts, so a first read passes guards: no system
// folders (after links are resolved), only the extensions allowed in the settings, size limits, no binary. The batch
// runner marks every entry unused when a run starts, drops the entries no script read by the time it ends, and empties
// the store after a real run.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qorv {

// A refusal of TBatchFileStore::ReadFileText; the message says which guard refused.
class EBatchFileStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One cached file.
struct TBatchStoreEntry {
    bool Used = false;      // read or added since the last MarkAllUnused
    std::string CachedText; // the file's whole content, byte for byte
};

// Operations of the class only: the store is process state. Keys are the expanded file paths exactly as
// expanded (letter case counts), so one file read under two spellings is cached twice.
class TBatchFileStore {
public:
    TBatchFileStore() = delete;

    static constexpr std::int64_t kMaxFileBytes = 100 * 1024 * 1024;
    static constexpr std::int64_t kMaxCacheBytes = 1024 * 1024 * 1024;
    // Refused by a plain prefix test without regard to letter case, so "/etc2" and "/lib64" are refused too.
    static constexpr std::array<std::string_view, 12> kProtectedFolders = {
        "/etc", "/proc", "/sys", "/dev", "/boot", "/root", "/run", "/var", "/usr", "/bin", "/sbin", "/lib"};

    // The whole text of a file, byte for byte: from the store when it holds the expanded path (relative names
    // are taken from the current folder), else read from disk and stored. A first read is refused, with
    // EBatchFileStoreError, for a path of fewer than 5 bytes, a network path ("//" or two backslashes), a path in a
    // protected folder or with an extension not in the settings' list (both checked on the path as given and
    // on the file's real path, links resolved), anything but an existing regular file (a pipe is never waited
    // on), a file above kMaxFileBytes, a file that would take the store above kMaxCacheBytes, and a file with a
    // zero byte in its first 8192 bytes.
    static const std::string& ReadFileText(const std::string& fileName);

    // Clears Used on every entry.
    static void MarkAllUnused();
    // Frees every entry whose Used is clear and takes its size off CachedBytes.
    static void PurgeUnused();
    // Frees every entry and sets CachedBytes to 0.
    static void ClearCache();

    // The cached text of path, marking its entry used; null when the path is not cached.
    static const std::string* FindCached(const std::string& path);
    // Caches text under path as used and adds its size to CachedBytes. A path already cached keeps its entry
    // and only becomes used: a file is read from disk once per cache life.
    static const std::string& AddEntry(const std::string& path, std::string text);

    // Sum of the sizes of the texts in the store.
    static std::int64_t CachedBytes();
    static std::size_t EntryCount();
};

} // namespace qorv
