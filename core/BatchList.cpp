#include "core/BatchList.h"

#include "platform/Regex.h"
#include "platform/Unicode.h"
#include "platform/Wildcard.h"

#include <algorithm>
#include <utility>

namespace qorv {

namespace {

std::string GroupKey(const TRenInfo& item) {
    return AsciiLowerCase(std::string_view(item.FullPath).substr(0, item.FullPath.size() - item.Extension.size()));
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

TBatchList::~TBatchList() = default;

TRenInfo& TBatchList::Add(std::unique_ptr<TRenInfo>&& item) {
    if (paths_.contains(item->FullPath)) throw EAlreadyInListException();
    // Room first, so that the final append cannot fail after the group and the index have taken the item.
    if (items_.size() == items_.capacity()) items_.reserve(std::max<std::size_t>(16, items_.capacity() * 2));
    paths_.insert(item->FullPath);

    TPairGroup& group = groups_[GroupKey(*item)];
    TPairGroupEntry entry{item->FullPath, item.get()};
    if (item->IsFile && !group.empty() && GoesInFront(*item, *group.front().Item))
        group.push_front(std::move(entry));
    else
        group.push_back(std::move(entry));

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

    const auto group = groups_.find(GroupKey(item));
    if (group != groups_.end()) {
        std::erase_if(group->second, [&](const TPairGroupEntry& entry) { return entry.Item == &item; });
        if (group->second.empty()) groups_.erase(group);
    }
    paths_.erase(item.FullPath);

    std::unique_ptr<TRenInfo> removed = std::move(*position);
    items_.erase(position);
    removed->SiblingItems = nullptr;
    return removed;
}

void TBatchList::Delete(const TRenInfo& item) {
    Remove(item);
}

void TBatchList::Clear() {
    groups_.clear();
    paths_.clear();
    items_.clear();
}

void TBatchList::Exchange(int i, int j) {
    if (i == j || i < 0 || j < 0 || i >= Count() || j >= Count()) return;
    std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
}

void TBatchList::MarkByMask(bool unmark, bool invert, std::string_view mask, bool regularExpression) {
    RegExpr expression;
    std::string fileMask;
    if (regularExpression) {
        expression.SetExpression(mask);
        expression.Compile();
    } else {
        fileMask = mask.find('*') == std::string_view::npos ? "*" + std::string(mask) + "*" : std::string(mask);
    }

    for (const auto& item : items_) {
        if (!unmark && item->Checked) continue;
        std::string name(FileNameOf(*item));
        bool matches;
        if (regularExpression) {
            matches = expression.Exec(name);
        } else {
            if (name.find('.') == std::string::npos) name += '.';
            matches = MatchesMask(name, fileMask);
        }
        if (invert) matches = !matches;
        item->Checked = unmark ? !matches : matches;
    }
}

} // namespace qorv
