// The guarded file store behind the script function that reads text files: the texts of the files scripts
// have read, kept in memory across runs so that the automatic test runs of the desktop program do not read
// the same files again and again. The batch runner marks every entry unused when a run starts, drops the
// entries no script read by the time it ends, and empties the store after a real run.
#pragma once

#include <cstdint>
#include <string>

namespace qorv {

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
