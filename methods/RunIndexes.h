// The indexes a batch run builds once so that every item is validated in constant time: lower-cased path keys,
// the targets the items want, and the first position of each old path. A run over a million items keeps one
// entry per item in each, so the entries are small and live in a few large blocks rather than one allocation
// each.
#pragma once

#include "platform/HugePages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qorv {

class TRenInfo;

// A path in lower case, every script included. Most paths are plain ASCII, which needs no decoding.
std::string LowerKey(std::string_view path);
// LowerKey(path) into key, reusing key's room.
void LowerKeyInto(std::string_view path, std::string& key);
// The item's GetNewFullPath into path, reusing path's room.
void NewFullPathInto(const TRenInfo& item, std::string& path);
// True when LowerKey(path) equals lowerKey; without building the key for a plain ASCII path.
bool IsLowerKeyOf(std::string_view lowerKey, std::string_view path);
// LowerKey(a) == LowerKey(b), without making either key for plain ASCII texts.
bool SameLowerKey(std::string_view a, std::string_view b);

// Lower-cased target -> the first item that wanted it. The key texts are copied into the index's own blocks.
class TTargetIndex {
public:
    TTargetIndex() = default;
    ~TTargetIndex();
    TTargetIndex(const TTargetIndex&) = delete;
    TTargetIndex& operator=(const TTargetIndex&) = delete;

    // The hash TryEmplace files a key under.
    static std::uint64_t Hash(std::string_view key);
    // Room for count keys without growing.
    void Reserve(std::size_t count);
    // Asks the processor to fetch the slot of a key with this hash, a few keys before it is stored.
    void Prefetch(std::uint64_t hash) const;
    // Stores item under key when the key is new. Returns the item stored under key (item itself when it was
    // new) and whether it was new. hash is Hash(key).
    std::pair<TRenInfo*, bool> TryEmplace(std::string_view key, TRenInfo* item, std::uint64_t hash);
    std::pair<TRenInfo*, bool> TryEmplace(std::string_view key, TRenInfo* item) {
        return TryEmplace(key, item, Hash(key));
    }
    void Clear();

private:
    struct Slot {
        const char* Key = nullptr; // null: a free slot
        std::uint32_t Length = 0;
        std::uint32_t HashTag = 0; // the upper half of the key's hash, so most mismatches need no text compare
        TRenInfo* Value = nullptr;
    };

    std::size_t SlotOf(std::uint64_t hash) const;
    void Grow(std::size_t capacity);
    const char* CopyKey(std::string_view key);

    struct Block {
        char* Bytes;
        std::size_t Size;
    };

    std::vector<Slot, THugePageAllocator<Slot>> slots_;
    std::size_t used_ = 0;
    std::vector<Block> blocks_; // the last one is being filled
    std::size_t blockUsed_ = 0;
    std::size_t keyBytes_ = 0; // in all blocks
};

// Lower-cased old full path -> the first position of a list holding it. The keys are not stored: an entry keeps
// a position and part of the key's hash, and a match is confirmed against the item at that position, whose
// path never changes.
class TFirstPositionIndex {
public:
    // Indexes every item of items (in order; the first position of a path wins).
    void Build(const std::vector<TRenInfo*>& items);
    // The first position whose item's lower-cased full path is lowerKey; -1 when there is none.
    int Find(std::string_view lowerKey) const;
    bool Empty() const { return slots_.empty(); }
    void Clear();

private:
    struct Slot {
        std::uint32_t HashTag = 0;
        std::int32_t Position = -1; // -1: a free slot
    };

    std::size_t SlotOf(std::uint64_t hash) const;

    std::vector<Slot, THugePageAllocator<Slot>> slots_;
    const std::vector<TRenInfo*>* items_ = nullptr;
};

// The folders a real or test run has renamed or moved so far, by the path each had when the run began, so that
// the entries below them are found (and put) where their folder is now. Each move is kept as the paths it went
// from and to at its own time; a path goes through the moves of its folders in the order they were made, which
// also holds when a folder moved before the folder above it.
class TMovedFolders {
public:
    bool Empty() const { return moves_.empty(); }
    // The folder that was at originalPath when the run began went from fromPath to toPath (no trailing "/").
    void Add(std::string originalPath, std::string fromPath, std::string toPath);
    // Where the entry at path (as it was when the run began) is now, into out. False, and out untouched, when no
    // folder above it has moved.
    bool Translate(std::string_view path, std::string& out) const;

private:
    struct TMove {
        std::string From, To;
        std::size_t Order;
    };
    std::unordered_map<std::string, TMove> moves_;
};

} // namespace qorv
