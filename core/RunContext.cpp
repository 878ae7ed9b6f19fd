/*
 * Hands out per-folder counters and counts checked items ahead of a position.
 * RememberCheckedCounts stores prefix sums for the current RunItems; CheckedItemsBefore reads them
 * while the list pointer and length still match, and otherwise scans.
 */
#include "core/RunContext.h"

#include "core/RenInfo.h"

#include <stdexcept>
#include <string>

namespace qorv {

std::int64_t TFolderCounters::Next(const std::string& folder, std::int64_t start, std::int64_t step) {
    auto [entry, added] = counters_.try_emplace(folder, start);
    // The sum is taken in unsigned arithmetic, where overflow is defined, then cast back.
    if (!added)
        entry->second =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(entry->second) + static_cast<std::uint64_t>(step));
    return entry->second;
}

void TRunContext::RememberCheckedCounts() {
    countedList_ = RunItems;
    // Entry 0 is 0, so entry n counts the first n items: checked, unchecked, checked gives 0, 1,
    // 1, 2.
    checkedCounts_.assign(1, 0);
    if (!RunItems) return;
    checkedCounts_.reserve(RunItems->size() + 1);
    for (const auto& item : *RunItems)
        checkedCounts_.push_back(checkedCounts_.back() + (item->Checked ? 1 : 0));
}

void TRunContext::ForgetCheckedCounts() {
    countedList_ = nullptr;
    checkedCounts_.clear();
}

std::int64_t TRunContext::CheckedItemsBefore(std::int64_t n) const {
    const std::int64_t size = RunItems ? static_cast<std::int64_t>(RunItems->size()) : 0;
    if (n > size) throw std::out_of_range("List index out of bounds (" + std::to_string(n) + ")");
    if (n <= 0) return 0;
    // A list whose pointer or length changed since the counts were taken falls back to the scan
    // below.
    if (countedList_ == RunItems && checkedCounts_.size() == static_cast<std::size_t>(size) + 1)
        return checkedCounts_[static_cast<std::size_t>(n)];
    std::int64_t checked = 0;
    for (std::int64_t i = 0; i < n; ++i)
        if ((*RunItems)[static_cast<std::size_t>(i)]->Checked) ++checked;
    return checked;
}

} // namespace qorv
