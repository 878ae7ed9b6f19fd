/*
 * Implements the process-wide file store: a map from expanded path to cached text plus a running
 * byte total, reached only through StoreState. ReadFileText expands the name and answers from the
 * cache when it can. Otherwise it checks the path as given, then ReadGuardedFile resolves, opens
 * and rechecks the file, enforces the size limits and the binary probe, and passes the text to
 * AddEntry. FindCached and AddEntry set the Used flag and MarkAllUnused clears it, so PurgeUnused
 * can drop whatever a run did not touch while CachedBytes stays equal to the sum of the cached
 * sizes.
 */
#include "methods/BatchFileStore.h"

#include "core/Config.h"
#include "platform/FileDescriptor.h"
#include "platform/OpenedFiles.h"
#include "platform/ScratchFiles.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <utility>

namespace qorv {

namespace {

// CachedBytes is kept equal to the sum of the CachedText sizes; AddEntry, PurgeUnused and
// ClearCache each update both together.
struct TStoreState {
    std::unordered_map<std::string, TBatchStoreEntry> FileCache;
    std::int64_t CachedBytes = 0;
};

// Made on first use and freed at exit, as the store lives for the whole process.
TStoreState& StoreState() {
    static TStoreState state;
    return state;
}

constexpr std::size_t kMinPathLength = 5;
constexpr std::size_t kBinaryProbeBytes = 8192;

[[noreturn]] void Refuse(const std::string& message) {
    throw EBatchFileStoreError(message);
}

// The name made absolute against the current folder, with "." and ".." resolved but links left alone.
std::string ExpandFileName(const std::string& fileName) {
    if (fileName.empty()) return {};
    std::string absolute = fileName;
    if (absolute.front() != '/') {
        const std::string current = CurrentFolderPath();
        // Without a known current folder the relative name is returned as it is and checked in
        // that form.
        if (current.empty()) return fileName;
        absolute = (std::filesystem::path(current) / fileName).string();
    }
    // Example: "/a/./b/../c.txt" becomes "/a/c.txt".
    return std::filesystem::path(absolute).lexically_normal().string();
}

bool IsNetworkPath(std::string_view path) {
    return path.starts_with("//") || path.starts_with("\\\\");
}

void CheckNotRootFolder(std::string_view path) {
    // The prefix is lower-cased before comparing, so "/ETC/x" is refused like "/etc/x".
    for (std::string_view folder : TBatchFileStore::kProtectedFolders)
        if (path.size() >= folder.size() && AsciiLowerCase(path.substr(0, folder.size())) == folder)
            Refuse("Root folder \"" + std::string(folder) + "\" is not allowed");
}

void CheckExtension(std::string_view path) {
    // The extension is taken from the last component only, including its dot, and lower-cased.
    // Example: "/home/u/List.TXT" gives ".txt", while a name with no dot or ending in a bare dot
    // falls below 2 bytes and is refused.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string_view::npos ? std::string() : AsciiLowerCase(name.substr(dot));
    if (extension.size() < 2 || !Config().ReadFileExtensions.contains(extension))
        Refuse("File extension not in approved list (see Settings)");
}

// The guards on a path that names the file to read: as given, before the disk is asked, and as resolved.
void CheckAllowedPath(std::string_view path) {
    CheckNotRootFolder(path);
    CheckExtension(path);
}

std::string ReadGuardedFile(const std::string& path) {
    // An empty result means the path could not be resolved.
    const std::string realPath = RealPathOf(path);
    if (realPath.empty() || !IsRegularFile(realPath)) Refuse("File not found");
    // Rechecked after links are resolved, so a link in an allowed folder that points into a
    // protected one is refused.
    CheckAllowedPath(realPath);
    // Never waits on a pipe that took the file's place: OpenRegularFileForReading refuses anything irregular.
    const TFileDescriptor fd = OpenRegularFileForReading(realPath);
    if (!fd.Valid()) Refuse("File not found");
    // The path the kernel opened, so that a link swapped in after the checks is caught as well.
    const std::string openedPath = OpenedPathOf(fd);
    if (openedPath.empty()) Refuse("File not found");
    CheckAllowedPath(openedPath);
    const std::optional<std::int64_t> fileSize = OpenedFileSize(fd);
    if (!fileSize) Refuse("File not found");
    const std::int64_t size = *fileSize;
    // The single-file limit is checked before the cache limit. Example: with 1000 MiB cached, a 30
    // MiB file passes the first check but would bring the total to 1030 MiB, above 1024, so it is
    // refused.
    if (size > TBatchFileStore::kMaxFileBytes)
        Refuse("File size exceeds limit (" + std::to_string(TBatchFileStore::kMaxFileBytes / (1024 * 1024)) + "mb)");
    if (TBatchFileStore::CachedBytes() + size > TBatchFileStore::kMaxCacheBytes)
        Refuse("File cache is full (limit: " + std::to_string(TBatchFileStore::kMaxCacheBytes / (1024 * 1024)) + "mb)");
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    if (!ReadOpenedFile(fd, size, text)) Refuse(std::string("File cannot be read: ") + std::strerror(errno));
    // Only the first 8192 bytes are probed; an empty file passes.
    const std::size_t probe = std::min(text.size(), kBinaryProbeBytes);
    if (std::memchr(text.data(), '\0', probe)) Refuse("File is binary");
    return text;
}

} // namespace

const std::string& TBatchFileStore::ReadFileText(const std::string& fileName) {
    // Expansion comes first, so the cache is keyed by absolute, normalized paths.
    const std::string path = ExpandFileName(fileName);
    // An empty name expands to an empty path and is refused here.
    if (path.size() < kMinPathLength) Refuse("Invalid filename");
    // A cached path is returned without running the guards again, and its entry becomes used.
    if (const std::string* cached = FindCached(path)) return *cached;
    // Both the name as given and its expansion are tested for a network prefix.
    if (IsNetworkPath(fileName) || IsNetworkPath(path)) Refuse("UNC path not allowed");
    // These guards run before the disk is touched; ReadGuardedFile repeats them on the resolved
    // and opened paths.
    CheckAllowedPath(path);
    return AddEntry(path, ReadGuardedFile(path));
}

void TBatchFileStore::MarkAllUnused() {
    for (auto& [path, entry] : StoreState().FileCache)
        entry.Used = false;
}

void TBatchFileStore::PurgeUnused() {
    TStoreState& state = StoreState();
    for (auto it = state.FileCache.begin(); it != state.FileCache.end();) {
        if (it->second.Used) {
            ++it;
            continue;
        }
        // The size is subtracted before erasing, while the entry is still reachable; erase returns
        // the next iterator, so the loop goes on without skipping.
        state.CachedBytes -= static_cast<std::int64_t>(it->second.CachedText.size());
        it = state.FileCache.erase(it);
    }
}

void TBatchFileStore::ClearCache() {
    TStoreState& state = StoreState();
    state.FileCache.clear();
    state.CachedBytes = 0;
}

const std::string* TBatchFileStore::FindCached(const std::string& path) {
    auto& cache = StoreState().FileCache;
    const auto found = cache.find(path);
    if (found == cache.end()) return nullptr;
    found->second.Used = true;
    return &found->second.CachedText;
}

const std::string& TBatchFileStore::AddEntry(const std::string& path, std::string text) {
    TStoreState& state = StoreState();
    const std::int64_t size = static_cast<std::int64_t>(text.size());
    const auto [it, added] = state.FileCache.try_emplace(path, TBatchStoreEntry{true, std::move(text)});
    // Also marks an entry that already existed, whose text and size stay as they were.
    it->second.Used = true;
    // Only a new entry adds to the total, so caching the same path twice does not count it twice.
    if (added) state.CachedBytes += size;
    return it->second.CachedText;
}

std::int64_t TBatchFileStore::CachedBytes() {
    return StoreState().CachedBytes;
}

std::size_t TBatchFileStore::EntryCount() {
    return StoreState().FileCache.size();
}

} // namespace qorv
