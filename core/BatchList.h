// The list of items a batch works on: it owns its items in list order, refuses a second item for a path it
// already holds, keeps the pair groups of companion files (same folder and name, other extension) and checks
// or unchecks items by a name mask or a regular expression.
#pragma once

#include "core/RenInfo.h"

#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

namespace qorv {

class EAlreadyInListException : public std::runtime_error {
public:
    EAlreadyInListException() : std::runtime_error("File already in list") {}
};

// One member of a pair group: the item's path and the item (owned by the list).
struct TPairGroupEntry {
    std::string Path;
    TRenInfo* Item = nullptr;
};

// The members of one pair group; the first is the group's master: its first video, else its first audio
// file, else its most recently added image, else its first member.
using TPairGroup = std::deque<TPairGroupEntry>;

class TBatchList {
public:
    TBatchList() = default;
    // Frees the items still in the list.
    ~TBatchList();
    // Items keep a pointer to the list's container, so the list never moves.
    TBatchList(const TBatchList&) = delete;
    TBatchList& operator=(const TBatchList&) = delete;

    // Appends the item, puts it into its pair group and points its SiblingItems at this list's items.
    // Raises EAlreadyInListException when an item with exactly this path is in the list; `item` is then left
    // as it was, still owned by the caller. Paths that differ only in letter case are different items.
    TRenInfo& Add(std::unique_ptr<TRenInfo>&& item);

    int Count() const { return static_cast<int>(items_.size()); }
    // The item at a 0-based position; raises std::out_of_range "List index out of bounds (n)" outside the list.
    TRenInfo& GetItem(int index) const;
    int CheckedCount() const;

    // Takes the item out of the list and its group and hands it back; nullptr (and nothing changes) when the
    // item is not in the list.
    std::unique_ptr<TRenInfo> Remove(const TRenInfo& item);
    // Removes the item and frees it; nothing happens when it is not in the list.
    void Delete(const TRenInfo& item);
    // Frees every item and every group.
    void Clear();
    // Swaps two positions of the list order; nothing happens for i == j or a position outside the list. The
    // groups keep their order.
    void Exchange(int i, int j);

    // Sets Checked by the item's file name (a folder item's own name). Without `unmark` only unchecked items
    // are visited and become checked when they match; with `unmark` every item is visited and becomes
    // unchecked when it matches, checked otherwise. `invert` negates the match. With `regularExpression` the
    // mask is an expression searched anywhere in the name (a bad one raises ERegExpr before any item
    // changes); otherwise it is a file mask, letter case ignored, wrapped as "*mask*" when it holds no "*",
    // and a name without "." is tested with "." appended.
    void MarkByMask(bool unmark, bool invert, std::string_view mask, bool regularExpression);

    // The items in list order. Reorder them freely (sorting, exchanging); add and remove only through the
    // list's own operations, which keep the groups and the path index in step.
    TRenInfoList& Items() { return items_; }
    const TRenInfoList& Items() const { return items_; }
    // Pair groups by key: the path with A to Z lowered and its extension removed, so letter case does not
    // separate a photo from its sidecar.
    const std::map<std::string, TPairGroup>& Groups() const { return groups_; }

private:
    TRenInfoList items_;
    std::map<std::string, TPairGroup> groups_;
    std::unordered_set<std::string> paths_;
};

} // namespace qorv
