#include "core/BatchList.h"

#include "core/ThumbnailManager.h"

#include "platform/Parallel.h"

#include "platform/Regex.h"
#include "platform/AsciiLower.h"
#include "platform/Unicode.h"
#include "platform/Wildcard.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace qorv {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The key with A to Z lowered, hashed as the standard library hashes text; lowered on the stack, piece by
// piece for a key longer than one piece.
std::uint64_t KeyHash(std::string_view key) {
    constexpr std::size_t kPiece = 512;
    char lowered[kPiece];
    std::uint64_t hash = key.size();
    do {
        const std::string_view piece = key.substr(0, kPiece);
        AsciiLowerInto(piece, lowered);
        hash = hash * 0x9E3779B97F4A7C15ull ^ std::hash<std::string_view>{}(std::string_view(lowered, piece.size()));
        key.remove_prefix(piece.size());
    } while (!key.empty());
    return hash;
}

bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Where a new file goes in a non-empty group: in front when it outranks the master (video, then audio, then
// the latest image), else at the end.
bool GoesInFront(const TRenInfo& item, const TRenInfo& master) {
    if (master.IsVideo) return false;
    if (item.IsVideo) return true;
    if (master.IsAudio) return false;
    return item.IsAudio || item.IsImage;
}

std::string_view FileNameOf(const TRenInfo& item) {
    return std::string_view(item.FullPath).substr(item.Folder.size());
}

} // namespace

// ---- TPairGroups

TPairGroups::~TPairGroups() = default;

std::string_view TPairGroups::KeyOf(const TRenInfo& item) {
    return std::string_view(item.FullPath).substr(0, item.FullPath.size() - item.Extension.size());
}

std::string_view TPairGroups::KeyOfPath(std::string_view path) {
    // As an item's Extension: from the last "." of the file name, unless that dot begins the name.
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot <= nameStart) return path;
    return path.substr(0, dot);
}

TPairGroup TPairGroups::Members(const Slot& slot) {
    if (slot.Several) return TPairGroup(*slot.Several);
    return slot.Master ? TPairGroup(&slot.Master, 1) : TPairGroup();
}

// The high bits of hash times the slot count: any slot count will do.
std::size_t TPairGroups::Home(std::uint64_t hash) const {
    return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * slots_.size()) >> 64);
}

std::size_t TPairGroups::Probe(std::string_view key, std::uint64_t hash) const {
    std::size_t index = Home(hash);
    while (slots_[index].Master && !(slots_[index].Hash == hash && SameKey(KeyOf(*slots_[index].Master), key)))
        index = Next(index);
    return index;
}

TPairGroup TPairGroups::Find(std::string_view key) const {
    if (slots_.empty()) return {};
    return Members(slots_[Probe(key, KeyHash(key))]);
}

void TPairGroups::Reserve(std::size_t groups) {
    // Add keeps at most four fifths of the slots taken.
    const std::size_t slots = groups / 4 * 5 + 16;
    if (slots > slots_.size()) Grow(slots);
}

void TPairGroups::Grow() {
    Grow(std::max<std::size_t>(16, slots_.size() + slots_.size() / 2));
}

void TPairGroups::Grow(std::size_t slots) {
    std::vector<Slot, THugePageAllocator<Slot>> old(slots);
    old.swap(slots_);
    for (Slot& slot : old) {
        if (!slot.Master) continue;
        std::size_t index = Home(slot.Hash);
        while (slots_[index].Master)
            index = Next(index);
        slots_[index] = std::move(slot);
    }
}

std::uint64_t TPairGroups::KeyHashOf(const TRenInfo& item) {
    return KeyHash(KeyOf(item));
}

void TPairGroups::Prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Home(hash)]);
}

void TPairGroups::Add(TRenInfo& item) {
    Add(item, KeyHashOf(item));
}

void TPairGroups::Add(TRenInfo& item, std::uint64_t hash) {
    // At most four fifths of the slots are taken, so every probe ends at a free slot soon.
    if ((count_ + 1) * 5 > slots_.size() * 4) Grow();
    const std::string_view key = KeyOf(item);
    Slot& slot = slots_[Probe(key, hash)];
    if (!slot.Master) {
        slot.Hash = hash;
        slot.Master = &item;
        ++count_;
        return;
    }
    // Only an item of the same group can have the same path, so the group answers for the whole list.
    for (const TRenInfo* member : Members(slot))
        if (member->FullPath == item.FullPath) throw EAlreadyInListException();
    if (!slot.Several) {
        slot.Several = std::make_unique<std::vector<TRenInfo*>>(1, slot.Master);
        ++pairedCount_;
    }
    std::vector<TRenInfo*>& members = *slot.Several;
    if (item.IsFile && GoesInFront(item, *members.front()))
        members.insert(members.begin(), &item);
    else
        members.push_back(&item);
    slot.Master = members.front();
}

void TPairGroups::Remove(const TRenInfo& item) {
    if (slots_.empty()) return;
    const std::string_view key = KeyOf(item);
    const std::size_t index = Probe(key, KeyHash(key));
    Slot& slot = slots_[index];
    if (!slot.Master) return;
    if (!slot.Several) {
        if (slot.Master == &item) Vacate(index);
        return;
    }
    std::erase(*slot.Several, &item);
    slot.Master = slot.Several->front();
    if (slot.Several->size() == 1) {
        slot.Several.reset();
        --pairedCount_;
    }
}

// Empties a slot and moves later entries of the probe run back into the gap, so every entry stays reachable
// from its home slot without markers for removed entries.
void TPairGroups::Vacate(std::size_t index) {
    std::size_t gap = index;
    for (std::size_t next = Next(gap); slots_[next].Master; next = Next(next)) {
        const std::size_t home = Home(slots_[next].Hash);
        // An entry whose home lies cyclically after the gap, up to its own slot, stays where it is.
        const bool staysPut = gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
        if (staysPut) continue;
        slots_[gap] = std::move(slots_[next]);
        gap = next;
    }
    slots_[gap] = Slot{};
    --count_;
}

void TPairGroups::Clear() {
    slots_.clear();
    count_ = 0;
    pairedCount_ = 0;
}

// ---- TBatchList

namespace {

// Most items never had a thumbnail made: those are passed over without touching the manager.
void ReleaseThumbnailOf(TRenInfo& item) {
    if (item.HasDetails() && item.Details().ThumbnailId > 0) ThumbnailManager().ReleaseThumbnail(item);
}

} // namespace

TBatchList::~TBatchList() {
    ReleaseThumbnails();
}

void TBatchList::ReleaseThumbnails() {
    for (const auto& item : items_)
        ReleaseThumbnailOf(*item);
}

void TBatchList::Reserve(std::size_t items) {
    items_.reserve(items);
    groups_.Reserve(items);
}

void TBatchList::AddAll(TRenInfoList& items) {
    Reserve(items_.size() + items.size());
    // The keys are hashed side by side; only filing them in the groups has to keep the list's order.
    std::vector<std::uint64_t> hashes(items.size());
    ParallelFor(items.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            hashes[i] = TPairGroups::KeyHashOf(*items[i]);
    });
    constexpr std::size_t kAhead = 8;
    std::size_t done = 0;
    try {
        for (; done < items.size(); ++done) {
            if (done + kAhead < items.size()) groups_.Prefetch(hashes[done + kAhead]);
            groups_.Add(*items[done], hashes[done]);
            items[done]->SiblingItems = &items_;
            items_.push_back(std::move(items[done]));
        }
    } catch (...) {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(done));
        throw;
    }
    items.clear();
}

TRenInfo& TBatchList::Add(std::unique_ptr<TRenInfo>&& item) {
    // Room first, so that the final append cannot fail after the group has taken the item.
    if (items_.size() == items_.capacity()) items_.reserve(std::max<std::size_t>(16, items_.capacity() * 2));
    groups_.Add(*item);
    item->SiblingItems = &items_;
    items_.push_back(std::move(item));
    return *items_.back();
}

TRenInfo& TBatchList::GetItem(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *items_[static_cast<std::size_t>(index)];
}

int TBatchList::CheckedCount() const {
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](const auto& item) { return item->Checked; }));
}

std::unique_ptr<TRenInfo> TBatchList::Remove(const TRenInfo& item) {
    const auto position =
        std::find_if(items_.begin(), items_.end(), [&](const auto& owned) { return owned.get() == &item; });
    if (position == items_.end()) return nullptr;

    groups_.Remove(item);

    std::unique_ptr<TRenInfo> removed = std::move(*position);
    items_.erase(position);
    removed->SiblingItems = nullptr;
    ReleaseThumbnailOf(*removed);
    return removed;
}

void TBatchList::Delete(const TRenInfo& item) {
    Remove(item);
}

int TBatchList::DeleteWhere(const std::function<bool(int position, const TRenInfo& item)>& pick) {
    int deleted = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        TRenInfo& item = *items_[i];
        if (!pick(static_cast<int>(i), item)) continue;
        groups_.Remove(item);
        item.SiblingItems = nullptr;
        ReleaseThumbnailOf(item);
        items_[i].reset();
        ++deleted;
    }
    if (deleted > 0) std::erase(items_, nullptr);
    return deleted;
}

void TBatchList::Clear() {
    ReleaseThumbnails();
    groups_.Clear();
    items_.clear();
}

void TBatchList::Exchange(int i, int j) {
    if (i == j || i < 0 || j < 0 || i >= Count() || j >= Count()) return;
    std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
}

namespace {

// The name test of marking and removing by pattern: an expression searched anywhere in the file name, or a file
// mask with letter case ignored, wrapped as "*mask*" when it holds no "*", against which a name without "." is
// tested with "." appended (so that "*.*" takes names without an extension too).
class TNamePatternMatcher {
public:
    TNamePatternMatcher(std::string_view mask, bool regularExpression) : regularExpression_(regularExpression) {
        if (regularExpression_) {
            expression_.SetExpression(mask);
            expression_.Compile();
        } else {
            fileMask_ = mask.find('*') == std::string_view::npos ? "*" + std::string(mask) + "*" : std::string(mask);
        }
    }

    bool Matches(const TRenInfo& item) {
        std::string name(FileNameOf(item));
        if (regularExpression_) return expression_.Exec(name);
        if (name.find('.') == std::string::npos) name += '.';
        return MatchesMask(name, fileMask_);
    }

private:
    bool regularExpression_;
    RegExpr expression_;
    std::string fileMask_;
};

} // namespace

void TBatchList::MarkByMask(bool unmark, bool invert, std::string_view mask, bool regularExpression) {
    TNamePatternMatcher matcher(mask, regularExpression);
    for (const auto& item : items_) {
        if (!unmark && item->Checked) continue;
        bool matches = matcher.Matches(*item);
        if (invert) matches = !matches;
        item->Checked = unmark ? !matches : matches;
    }
}

int TBatchList::DeleteByMask(std::string_view mask, bool regularExpression) {
    TNamePatternMatcher matcher(mask, regularExpression);
    return DeleteWhere([&matcher](int, const TRenInfo& item) { return matcher.Matches(item); });
}

} // namespace qorv
