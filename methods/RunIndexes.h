// The indexes a batch run builds once so that every item is validated in constant time: lower-cased path keys,
// the targets the items want, and the first position of each old path. A run over a million items keeps one
// entry per item in each, so the entries are small and live in a few large blocks rather than one allocation
// each.
#pragma once

#include "platform/HugePages.h"

#include <cstdint>
#include <functional>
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

// How a run compares its targets: as the folder a target goes to compares names. Where that folder tells letter
// case apart (as ext4 and tmpfs folders do) a target's key is its path as it stands; where it folds case, or
// cannot be asked, the path lowered in every script. Each folder is asked once; not for use from several threads.
class TTargetKeys {
public:
    // Answers whether a folder tells letter case apart; the file system is asked when none is given.
    using TCaseProbe = std::function<bool(const std::string& folder)>;
    explicit TTargetKeys(TCaseProbe probe = {});

    // Whether the folder of path (the part before its last "/") takes names that differ in case as one.
    bool Folds(std::string_view path);
    // The key of a full path, into key.
    void KeyInto(std::string_view path, std::string& key) { KeyInto(path, key, Folds(path)); }
    static void KeyInto(std::string_view path, std::string& key, bool folds);
    std::string Key(std::string_view path);
    // The two full paths name one entry of path a's folder.
    bool Same(std::string_view a, std::string_view b) { return Same(a, b, Folds(a)); }
    static bool Same(std::string_view a, std::string_view b, bool folds) { return folds ? SameLowerKey(a, b) : a == b; }
    // Forgets the answers: a folder may be made or changed before the next run.
    void Clear();

private:
    TCaseProbe probe_;
    std::unordered_map<std::string, bool> folders_;
    // Targets come folder by folder, so the last answer is kept at hand.
    std::string lastFolder_;
    bool lastFolds_ = true;
    bool hasLast_ = false;
};

// Target key (TTargetKeys) -> the first item that wanted it. The key texts are copied into the index's own blocks.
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

// What the file system held at an item's target when validation began.
enum class TTargetTaken : std::uint8_t { Unknown, No, Yes };

// What validation asks about an item's current target, answered together by TRunTargets.
struct TTargetFacts {
    // The new full path names the item's own entry (it may differ in letter case where the folder folds case):
    // the item stays where it is.
    bool Stays = false;
    // Another item marked DuplicateInBatch wants the same target, compared by its key.
    bool SharedByDuplicate = false;
    // Whether an entry of any kind was at the target, as found before validation; Unknown when nobody
    // looked, or once a collision rule gave the item another target.
    TTargetTaken Taken = TTargetTaken::Unknown;
    // With HolderKnown: the first position whose item's path is the target, or -1.
    bool HolderKnown = false;
    std::int32_t Holder = -1;
};

// The targets of one run's items, by the key of their new full path (TTargetKeys): the first item that wanted each, the
// items that want a target another item wants too (marked DuplicateInBatch and counted under the target each wants
// now), and what the file system held at each target before validation. Validation asks once per item, and once more
// after a collision rule gave the item another target.
class TRunTargets {
public:
    // Room for the items at positions 0 .. count - 1 (their Index), nothing known about their targets.
    void Reserve(std::size_t count);
    // The run's comparison of targets (borrowed); without one every target is lowered.
    void UseKeys(TTargetKeys* keys) { keys_ = keys; }
    // Asks the processor to fetch the slot of a key with this hash (TTargetIndex::Hash), a few keys before File.
    void Prefetch(std::uint64_t hash) const { index_.Prefetch(hash); }
    // Files the item's key (of its new full path) in list order: the first item that wants a target
    // holds it; a later one marks both as duplicates. hash is TTargetIndex::Hash(key).
    void File(TRenInfo& item, std::string_view key, std::uint64_t hash);
    // What the file system held at the target of the item at position when validation began, with the first
    // position whose item's path is that target (or -1). Threads may record different positions at once.
    void RecordTaken(std::size_t position, std::int32_t holder);
    void RecordFree(std::size_t position);

    // The item's target (Path, Key) and what is known about it.
    TTargetFacts Ask(const TRenInfo& item);
    // A collision rule gave the item another target (any item, not only the one asked about): it is counted as a
    // possible duplicate under its new target, as is an item that wanted that target first, and what was found at
    // its old one no longer applies.
    void TargetChanged(TRenInfo& item);

    // The new full path of the item asked about last, and its key (made when first wanted).
    const std::string& Path() const { return path_; }
    const std::string& Key();

private:
    void MarkDuplicate(TRenInfo& item);
    void Rekey(const TRenInfo& item);
    // Counts a duplicate under key, the key of its current target.
    void RekeyTo(const TRenInfo& item, const std::string& key);
    bool OtherDuplicateWants(const TRenInfo& item, const std::string& key) const;
    void Describe(const TRenInfo& item, TTargetFacts& facts);

    TTargetIndex index_;
    // The items marked DuplicateInBatch, counted by the key of their current new full path; a rule that renames
    // one of them moves it to its new key, so the count answers what a scan of the list would.
    std::unordered_map<std::string, int> duplicateCounts_;
    // Position -> the key an item marked DuplicateInBatch is counted under. Few items are duplicates, so only
    // they have an entry.
    std::unordered_map<int, std::string> duplicateKeys_;
    // By position: what was found at the item's target before validation, and for a taken one its holder.
    std::vector<TTargetTaken> taken_;
    std::vector<std::int32_t> holders_;
    // The target of the item asked about last; room reused from item to item.
    std::string path_, key_;
    // The target a rule gave an item last, and its key.
    std::string changedPath_, changedKey_;
    bool keyMade_ = false;
    bool folds_ = true;
    TTargetKeys* keys_ = nullptr;
};

// Old full path, lower-cased or (exact) as it stands -> the first position of a list holding it. The keys are not
// stored: an entry keeps a position and part of the key's hash, and a match is confirmed against the item at that
// position, whose path never changes.
class TFirstPositionIndex {
public:
    // Indexes every item of items (in order; the first position of a path wins).
    void Build(const std::vector<TRenInfo*>& items, bool exact = false);
    // The first position whose item's full path has this key (lower-cased, or the path itself when exact); -1
    // when there is none.
    int Find(std::string_view key) const;
    bool Empty() const { return slots_.empty(); }
    void Clear();

private:
    struct Slot {
        std::uint32_t HashTag = 0;
        std::int32_t Position = -1; // -1: a free slot
    };

    std::size_t SlotOf(std::uint64_t hash) const;

    bool Matches(std::string_view key, const TRenInfo& item) const;

    std::vector<Slot, THugePageAllocator<Slot>> slots_;
    const std::vector<TRenInfo*>* items_ = nullptr;
    bool exact_ = false;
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
    // How many folder moves have been added.
    std::size_t Count() const { return moves_.size(); }
    // Where an entry that was at path once the first `since` moves had been made is now: path taken through the
    // moves made after those, into out. False, and out untouched, when none of them took it along.
    bool TranslateSince(std::string_view path, std::size_t since, std::string& out) const;

private:
    struct TMove {
        std::string From, To;
        std::size_t Order;
    };
    std::unordered_map<std::string, TMove> moves_;
};

} // namespace qorv
