#include "methods/BatchFileStore.h"

#include <unordered_map>
#include <utility>

namespace qorv {

namespace {

struct TStoreState {
    std::unordered_map<std::string, TBatchStoreEntry> FileCache;
    std::int64_t CachedBytes = 0;
};

// Made on first use and freed at exit, as the store lives for the whole process.
TStoreState& State() {
    static TStoreState state;
    return state;
}

} // namespace

void TBatchFileStore::MarkAllUnused() {
    for (auto& [path, entry] : State().FileCache)
        entry.Used = false;
}

void TBatchFileStore::PurgeUnused() {
    TStoreState& state = State();
    for (auto it = state.FileCache.begin(); it != state.FileCache.end();) {
        if (it->second.Used) {
            ++it;
            continue;
        }
        state.CachedBytes -= static_cast<std::int64_t>(it->second.CachedText.size());
        it = state.FileCache.erase(it);
    }
}

void TBatchFileStore::ClearCache() {
    TStoreState& state = State();
    state.FileCache.clear();
    state.CachedBytes = 0;
}

const std::string* TBatchFileStore::FindCached(const std::string& path) {
    auto& cache = State().FileCache;
    const auto found = cache.find(path);
    if (found == cache.end()) return nullptr;
    found->second.Used = true;
    return &found->second.CachedText;
}

const std::string& TBatchFileStore::AddEntry(const std::string& path, std::string text) {
    TStoreState& state = State();
    const std::int64_t size = static_cast<std::int64_t>(text.size());
    const auto [it, added] = state.FileCache.try_emplace(path, TBatchStoreEntry{true, std::move(text)});
    it->second.Used = true;
    if (added) state.CachedBytes += size;
    return it->second.CachedText;
}

std::int64_t TBatchFileStore::CachedBytes() {
    return State().CachedBytes;
}

std::size_t TBatchFileStore::EntryCount() {
    return State().FileCache.size();
}

} // namespace qorv
