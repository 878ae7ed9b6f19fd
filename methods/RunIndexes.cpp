#include "methods/RunIndexes.h"

#include "core/RenInfo.h"
#include "platform/AsciiLower.h"
#include "platform/FileSystemKinds.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace qorv {

namespace {

// Keys are copied into blocks that grow with the keys held, from the first size up to the last.
constexpr std::size_t kFirstKeyBlock = 64 * 1024;
constexpr std::size_t kLastKeyBlock = std::size_t{4} << 20;
// ASCII paths up to this length are lowered on the stack for hashing.
constexpr std::size_t kStackKeyBytes = 1024;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::uint64_t KeyHash(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

// The hash of LowerKey(path), without building the key for a short ASCII path.
std::uint64_t LowerKeyHash(std::string_view path) {
    char lowered[kStackKeyBytes];
    if (path.size() > kStackKeyBytes || !AsciiLowerInto(path, lowered)) return KeyHash(LowerKey(path));
    return KeyHash(std::string_view(lowered, path.size()));
}

std::uint32_t HashTagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash);
}

// Maps a hash onto 0 .. capacity - 1 by its high bits (no power-of-two capacity needed).
std::size_t ScaledSlot(std::uint64_t hash, std::size_t capacity) {
    return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * capacity) >> 64);
}

// Slots for count entries at a load of at most four fifths, with a little room to spare.
std::size_t CapacityFor(std::size_t count) {
    return count + count / 4 + 16;
}

} // namespace

std::string LowerKey(std::string_view path) {
    std::string key;
    LowerKeyInto(path, key);
    return key;
}

void LowerKeyInto(std::string_view path, std::string& key) {
    // Lowered as ASCII in the same pass that looks for other scripts; most paths have none.
    key.resize(path.size());
    if (!AsciiLowerInto(path, key.data())) key = Utf8LowerCase(path);
}

void NewFullPathInto(const TRenInfo& item, std::string& path) {
    path.assign(item.NewFolder);
    if (path.empty() || path.back() != '/') path += '/';
    path += item.NewName;
}

bool SameLowerKey(std::string_view a, std::string_view b) {
    if (a.size() == b.size()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (static_cast<unsigned char>(a[i]) >= 0x80 || static_cast<unsigned char>(b[i]) >= 0x80)
                return LowerKey(a) == LowerKey(b);
            if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
        }
        return true;
    }
    // Lowering may change the byte length of other scripts only.
    return !(IsAscii(a) && IsAscii(b)) && LowerKey(a) == LowerKey(b);
}

bool IsLowerKeyOf(std::string_view lowerKey, std::string_view path) {
    if (lowerKey.size() == path.size()) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (static_cast<unsigned char>(path[i]) >= 0x80) return Utf8LowerCase(path) == lowerKey;
            if (LowerAscii(path[i]) != lowerKey[i]) return false;
        }
        return true;
    }
    // Lowering may change the byte length of other scripts only.
    return !IsAscii(path) && Utf8LowerCase(path) == lowerKey;
}

// ---- TTargetKeys

TTargetKeys::TTargetKeys(TCaseProbe probe) : probe_(std::move(probe)) {}

bool TTargetKeys::Folds(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    if (hasLast_ && folder == lastFolder_) return lastFolds_;
    auto found = folders_.find(std::string(folder));
    if (found == folders_.end()) {
        const std::string asked(folder);
        const bool tellsApart = probe_ ? probe_(asked) : FolderTellsCaseApart(asked);
        found = folders_.emplace(asked, !tellsApart).first;
    }
    lastFolder_.assign(folder);
    lastFolds_ = found->second;
    hasLast_ = true;
    return lastFolds_;
}

void TTargetKeys::KeyInto(std::string_view path, std::string& key, bool folds) {
    if (folds)
        LowerKeyInto(path, key);
    else
        key.assign(path);
}

std::string TTargetKeys::Key(std::string_view path) {
    std::string key;
    KeyInto(path, key);
    return key;
}

void TTargetKeys::Clear() {
    folders_.clear();
    hasLast_ = false;
}

// ---- TTargetIndex

TTargetIndex::~TTargetIndex() {
    Clear();
}

std::uint64_t TTargetIndex::Hash(std::string_view key) {
    return KeyHash(key);
}

std::size_t TTargetIndex::SlotOf(std::uint64_t hash) const {
    return ScaledSlot(hash, slots_.size());
}

void TTargetIndex::Reserve(std::size_t count) {
    if (CapacityFor(count) > slots_.size()) Grow(CapacityFor(count));
}

void TTargetIndex::Prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[SlotOf(hash)]);
}

void TTargetIndex::Grow(std::size_t capacity) {
    std::vector<Slot, THugePageAllocator<Slot>> old(capacity);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (!slot.Key) continue;
        std::size_t index = SlotOf(KeyHash(std::string_view(slot.Key, slot.Length)));
        while (slots_[index].Key)
            index = index + 1 == slots_.size() ? 0 : index + 1;
        slots_[index] = slot;
    }
}

const char* TTargetIndex::CopyKey(std::string_view key) {
    if (blocks_.empty() || blocks_.back().Size - blockUsed_ < key.size()) {
        const std::size_t size = std::max(key.size(), std::clamp(keyBytes_, kFirstKeyBlock, kLastKeyBlock));
        char* bytes = static_cast<char*>(AllocateLarge(size));
        try {
            blocks_.push_back(Block{bytes, size});
        } catch (...) {
            FreeLarge(bytes, size);
            throw;
        }
        blockUsed_ = 0;
    }
    char* copy = blocks_.back().Bytes + blockUsed_;
    std::memcpy(copy, key.data(), key.size());
    blockUsed_ += key.size();
    keyBytes_ += key.size();
    return copy;
}

std::pair<TRenInfo*, bool> TTargetIndex::TryEmplace(std::string_view key, TRenInfo* item, std::uint64_t hash) {
    if ((used_ + 1) * 5 > slots_.size() * 4) Grow(CapacityFor((used_ + 1) * 3 / 2));
    const std::uint32_t tag = HashTagOf(hash);
    std::size_t index = SlotOf(hash);
    for (;;) {
        Slot& slot = slots_[index];
        if (!slot.Key) break;
        if (slot.HashTag == tag && std::string_view(slot.Key, slot.Length) == key) return {slot.Value, false};
        index = index + 1 == slots_.size() ? 0 : index + 1;
    }
    slots_[index] = Slot{CopyKey(key), static_cast<std::uint32_t>(key.size()), tag, item};
    ++used_;
    return {item, true};
}

void TTargetIndex::Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
    for (const Block& block : blocks_)
        FreeLarge(block.Bytes, block.Size);
    blocks_.clear();
    blockUsed_ = 0;
    keyBytes_ = 0;
}

// ---- TRunTargets

void TRunTargets::Reserve(std::size_t count) {
    index_.Reserve(count);
    taken_.assign(count, TTargetTaken::Unknown);
    holders_.assign(count, -1);
}

void TRunTargets::File(TRenInfo& item, std::string_view key, std::uint64_t hash) {
    const auto [first, added] = index_.TryEmplace(key, &item, hash);
    if (added) return;
    MarkDuplicate(item);
    MarkDuplicate(*first);
}

void TRunTargets::RecordTaken(std::size_t position, std::int32_t holder) {
    taken_[position] = TTargetTaken::Yes;
    holders_[position] = holder;
}

void TRunTargets::RecordFree(std::size_t position) {
    taken_[position] = TTargetTaken::No;
}

const std::string& TRunTargets::Key() {
    if (!keyMade_) {
        TTargetKeys::KeyInto(path_, key_, folds_);
        keyMade_ = true;
    }
    return key_;
}

// The facts that follow from the target in path_ and the duplicates as counted now.
void TRunTargets::Describe(const TRenInfo& item, TTargetFacts& facts) {
    keyMade_ = false;
    folds_ = !keys_ || keys_->Folds(path_);
    facts.Stays = TTargetKeys::Same(path_, item.FullPath, folds_);
    // Most runs have no duplicates, and their items need no key unless a target is taken.
    facts.SharedByDuplicate = !duplicateCounts_.empty() && OtherDuplicateWants(item, Key());
}

TTargetFacts TRunTargets::Ask(const TRenInfo& item) {
    TTargetFacts facts;
    NewFullPathInto(item, path_);
    Describe(item, facts);
    const auto position = static_cast<std::size_t>(item.Index);
    if (position < taken_.size()) {
        facts.Taken = taken_[position];
        facts.HolderKnown = facts.Taken == TTargetTaken::Yes;
        facts.Holder = holders_[position];
    }
    return facts;
}

void TRunTargets::TargetChanged(TRenInfo& item) {
    const auto position = static_cast<std::size_t>(item.Index);
    if (item.Index >= 0 && position < taken_.size()) taken_[position] = TTargetTaken::Unknown;
    // The item asked about last keeps its path in path_, so the new target has rooms of its own.
    NewFullPathInto(item, changedPath_);
    const bool folds = !keys_ || keys_->Folds(changedPath_);
    TTargetKeys::KeyInto(changedPath_, changedKey_, folds);
    // A rule may give several items one name (the sub-second value is empty for most files, a master and a follower
    // can share an extension): the new target is filed as a possible duplicate, so whichever of them is validated
    // sees the other. An item sent back to its own place claims nothing; its entry stays where it is.
    if (!TTargetKeys::Same(changedPath_, item.FullPath, folds)) {
        item.DuplicateInBatch = true;
        const auto [first, added] = index_.TryEmplace(changedKey_, &item);
        if (!added && first != &item) MarkDuplicate(*first);
    }
    RekeyTo(item, changedKey_);
}

void TRunTargets::MarkDuplicate(TRenInfo& item) {
    item.DuplicateInBatch = true;
    Rekey(item);
}

void TRunTargets::Rekey(const TRenInfo& item) {
    if (!item.DuplicateInBatch) return;
    if (item.Index < 0 || static_cast<std::size_t>(item.Index) >= taken_.size()) return;
    const std::string target = item.GetNewFullPath();
    RekeyTo(item, keys_ ? keys_->Key(target) : LowerKey(target));
}

void TRunTargets::RekeyTo(const TRenInfo& item, const std::string& key) {
    if (!item.DuplicateInBatch) return;
    if (item.Index < 0 || static_cast<std::size_t>(item.Index) >= taken_.size()) return;
    const auto [counted, added] = duplicateKeys_.try_emplace(item.Index);
    if (!added) {
        if (counted->second == key) return;
        const auto old = duplicateCounts_.find(counted->second);
        if (old != duplicateCounts_.end() && --old->second == 0) duplicateCounts_.erase(old);
    }
    ++duplicateCounts_[key];
    counted->second = key;
}

bool TRunTargets::OtherDuplicateWants(const TRenInfo& item, const std::string& key) const {
    const auto found = duplicateCounts_.find(key);
    if (found == duplicateCounts_.end()) return false;
    int others = found->second;
    if (item.DuplicateInBatch) {
        const auto counted = duplicateKeys_.find(item.Index);
        if (counted != duplicateKeys_.end() && counted->second == key) --others;
    }
    return others > 0;
}

// ---- TFirstPositionIndex

std::size_t TFirstPositionIndex::SlotOf(std::uint64_t hash) const {
    return ScaledSlot(hash, slots_.size());
}

bool TFirstPositionIndex::Matches(std::string_view key, const TRenInfo& item) const {
    return exact_ ? key == item.FullPath : IsLowerKeyOf(key, item.FullPath);
}

void TFirstPositionIndex::Build(const std::vector<TRenInfo*>& items, bool exact) {
    items_ = &items;
    exact_ = exact;
    slots_.assign(CapacityFor(items.size()), Slot{});
    for (std::size_t position = 0; position < items.size(); ++position) {
        const std::string& path = items[position]->FullPath;
        const std::uint64_t hash = exact ? KeyHash(path) : LowerKeyHash(path);
        const std::uint32_t tag = HashTagOf(hash);
        std::string key; // built only when another path has the same hash tag
        std::size_t index = SlotOf(hash);
        bool known = false;
        for (; slots_[index].Position >= 0; index = index + 1 == slots_.size() ? 0 : index + 1) {
            if (slots_[index].HashTag != tag) continue;
            if (key.empty()) key = exact ? path : LowerKey(path);
            if (Matches(key, *items[static_cast<std::size_t>(slots_[index].Position)])) {
                known = true;
                break;
            }
        }
        if (!known) slots_[index] = Slot{tag, static_cast<std::int32_t>(position)};
    }
}

int TFirstPositionIndex::Find(std::string_view key) const {
    if (slots_.empty()) return -1;
    const std::uint64_t hash = KeyHash(key);
    const std::uint32_t tag = HashTagOf(hash);
    for (std::size_t index = SlotOf(hash); slots_[index].Position >= 0;
         index = index + 1 == slots_.size() ? 0 : index + 1) {
        const Slot& slot = slots_[index];
        if (slot.HashTag == tag && Matches(key, *(*items_)[static_cast<std::size_t>(slot.Position)]))
            return slot.Position;
    }
    return -1;
}

void TFirstPositionIndex::Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    items_ = nullptr;
}

// ---- TMovedFolders

void TMovedFolders::Add(std::string originalPath, std::string fromPath, std::string toPath) {
    const std::size_t order = moves_.size();
    moves_.insert_or_assign(std::move(originalPath), TMove{std::move(fromPath), std::move(toPath), order});
}

bool TMovedFolders::Translate(std::string_view path, std::string& out) const {
    if (moves_.empty()) return false;
    // The folders above path are the parts of it that end before a "/".
    std::vector<const TMove*> found;
    std::string ancestor;
    for (std::size_t slash = path.find('/', 1); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        ancestor.assign(path.substr(0, slash));
        const auto move = moves_.find(ancestor);
        if (move != moves_.end()) found.push_back(&move->second);
    }
    if (found.empty()) return false;
    std::sort(found.begin(), found.end(), [](const TMove* a, const TMove* b) { return a->Order < b->Order; });
    std::string current(path);
    for (const TMove* move : found) {
        if (current.size() > move->From.size() && current.compare(0, move->From.size(), move->From) == 0 &&
            current[move->From.size()] == '/')
            current.replace(0, move->From.size(), move->To);
    }
    out = std::move(current);
    return true;
}

bool TMovedFolders::TranslateSince(std::string_view path, std::size_t since, std::string& out) const {
    if (moves_.size() <= since) return false;
    std::vector<const TMove*> later;
    for (const auto& [original, move] : moves_)
        if (move.Order >= since) later.push_back(&move);
    std::sort(later.begin(), later.end(), [](const TMove* a, const TMove* b) { return a->Order < b->Order; });
    // The path is where the entry was after the earlier moves, so each later move is matched by where its folder
    // was when it moved, not by the folder's path at the start.
    std::string current(path);
    bool changed = false;
    for (const TMove* move : later) {
        if (current.size() > move->From.size() && current.compare(0, move->From.size(), move->From) == 0 &&
            current[move->From.size()] == '/') {
            current.replace(0, move->From.size(), move->To);
            changed = true;
        }
    }
    if (!changed) return false;
    out = std::move(current);
    return true;
}

} // namespace qorv
