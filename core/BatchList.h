// The list of items a batch works on: it owns its items in list order, refuses a second item for a path it
// already holds, keeps the pair groups of companion files (same folder and name, other extension) and checks
// or unchecks items by a name mask or a regular expression.
#pragma once

#include "core/RenInfo.h"
#include "platform/HugePages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class EAlreadyInListException : public std::runtime_error {
public:
    EAlreadyInListException() : std::runtime_error("File already in list") {}
};

// The members of one pair group, in group order; the first is the group's master: its first video, else its
// first audio file, else its most recently added image, else its first member. The list owns the items. A
// view stays valid until the groups change.
using TPairGroup = std::span<TRenInfo* const>;

// The pair groups of a list, keyed by a member's path without its extension with A to Z taken as a to z. An
// open-addressing table: a list of a million files makes a million groups, so the key is read from a member
// rather than stored, a group of one (almost every group) takes no allocation of its own, and a lookup touches
// one slot rather than a chain of scattered nodes.
class TPairGroups {
public:
    TPairGroups() = default;
    ~TPairGroups();
    TPairGroups(const TPairGroups&) = delete;
    TPairGroups& operator=(const TPairGroups&) = delete;

    // The members of the group with this key; empty when there is none.
    TPairGroup Find(std::string_view key) const;
    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // Calls visit(key, members) for every group, in no particular order.
    template <typename Visit> void ForEach(Visit&& visit) const {
        for (const Slot& slot : slots_)
            if (slot.Master) visit(KeyOf(*slot.Master), Members(slot));
    }
    // Calls visit(members) for every group of two or more, in no particular order; the groups of one are
    // skipped without reading their items.
    template <typename Visit> void ForEachPair(Visit&& visit) const {
        if (pairedCount_ == 0) return;
        for (const Slot& slot : slots_)
            if (slot.Several) visit(Members(slot));
    }

    // Puts the item into the group of its key, in front when GoesInFront says so. Raises
    // EAlreadyInListException, changing nothing, when the group has a member with the item's exact path.
    void Add(TRenInfo& item);
    // Add with the item's key hash already known (KeyHashOf), so that many adds can fetch their slots ahead.
    void Add(TRenInfo& item, std::uint64_t hash);
    static std::uint64_t KeyHashOf(const TRenInfo& item);
    // Asks the processor to fetch the slot of a key with this hash, a few adds before it is used.
    void Prefetch(std::uint64_t hash) const;
    // Room for this many groups in all, so that adding them never rebuilds the table.
    void Reserve(std::size_t groups);
    // Takes the item out of its group; a group left empty goes.
    void Remove(const TRenInfo& item);
    void Clear();

    // The key of an item's group, and the key a path would have: the path without its extension.
    static std::string_view KeyOf(const TRenInfo& item);
    static std::string_view KeyOfPath(std::string_view path);

private:
    struct Slot {
        std::uint64_t Hash = 0;
        TRenInfo* Master = nullptr;                      // null: a free slot
        std::unique_ptr<std::vector<TRenInfo*>> Several; // every member, once a group has two or more
    };

    static TPairGroup Members(const Slot& slot);
    std::size_t Home(std::uint64_t hash) const;
    std::size_t Next(std::size_t index) const { return index + 1 == slots_.size() ? 0 : index + 1; }
    // The slot of the group with this key and hash, or of the free slot where it would go.
    std::size_t Probe(std::string_view key, std::uint64_t hash) const;
    void Grow();
    void Grow(std::size_t slots);
    void Vacate(std::size_t index);

    std::vector<Slot, THugePageAllocator<Slot>> slots_;
    std::size_t count_ = 0;
    std::size_t pairedCount_ = 0; // groups of two or more
};

class TBatchList {
public:
    TBatchList() = default;
    // Frees the items still in the list, releasing their thumbnails.
    ~TBatchList();
    // Items keep a pointer to the list's container, so the list never moves.
    TBatchList(const TBatchList&) = delete;
    TBatchList& operator=(const TBatchList&) = delete;

    // Appends the item, puts it into its pair group and points its SiblingItems at this list's items.
    // Raises EAlreadyInListException when an item with exactly this path is in the list (it would be in the
    // same group); `item` is then left as it was, still owned by the caller. Paths that differ only in letter
    // case are different items.
    TRenInfo& Add(std::unique_ptr<TRenInfo>&& item);
    // Adds the items in order, as Add does one by one (an item whose path is in the list raises, the items
    // before it staying added and it and the rest left in `items`); faster for many, as the groups' slots are
    // fetched ahead.
    void AddAll(TRenInfoList& items);
    // Room for this many items in all: a caller about to add many saves the growing on the way.
    void Reserve(std::size_t items);

    int Count() const { return static_cast<int>(items_.size()); }
    // The item at a 0-based position; raises std::out_of_range "List index out of bounds (n)" outside the list.
    TRenInfo& GetItem(int index) const;
    int CheckedCount() const;

    // Takes the item out of the list and its group, releases its thumbnail (core/ThumbnailManager) and hands it
    // back; nullptr (and nothing changes) when the item is not in the list.
    std::unique_ptr<TRenInfo> Remove(const TRenInfo& item);
    // Removes the item and frees it; nothing happens when it is not in the list.
    void Delete(const TRenInfo& item);
    // Frees every item for which pick(position, item) is true, in one pass (Delete searches the list for each
    // item), keeping the order of the rest; returns how many went.
    int DeleteWhere(const std::function<bool(int position, const TRenInfo& item)>& pick);
    // Frees every item (releasing their thumbnails) and every group.
    void Clear();
    // Swaps two positions of the list order; nothing happens for i == j or a position outside the list. The
    // groups keep their order.
    void Exchange(int i, int j);

    // Sets Checked by the item's file name (a folder item's own name). Without `unmark` only unchecked items
    // are visited and become checked when they match; with `unmark` every item is visited and becomes
    // unchecked when it matches, checked otherwise. `invert` negates the match. With `regularExpression` the
    // mask is an expression searched anywhere in the name (a bad one raises ERegExprError before any item
    // changes); otherwise it is a file mask, letter case ignored, wrapped as "*mask*" when it holds no "*",
    // and a name without "." is tested with "." appended.
    void MarkByMask(bool unmark, bool invert, std::string_view mask, bool regularExpression);
    // Frees every item whose file name matches, by the same test as MarkByMask (a bad expression raises before
    // any item goes); returns how many went.
    int DeleteByMask(std::string_view mask, bool regularExpression);

    // The items in list order. Reorder them freely (sorting, exchanging); add and remove only through the
    // list's own operations, which keep the groups and the path index in step.
    TRenInfoList& Items() { return items_; }
    const TRenInfoList& Items() const { return items_; }
    // Pair groups by key: the path with its extension removed, letter case (A to Z) ignored, so that letter
    // case does not separate a photo from its sidecar. Unordered: a group's place among the groups means
    // nothing, only the order of its members does.
    const TPairGroups& Groups() const { return groups_; }

private:
    void ReleaseThumbnails();

    TRenInfoList items_;
    TPairGroups groups_;
};

} // namespace qorv
