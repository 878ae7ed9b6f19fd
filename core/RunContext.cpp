#include "core/RunContext.h"

#include "core/RenInfo.h"

#include <stdexcept>
#include <string>

namespace qorv {

TDateTime BatchNow = 0;
const TRenInfoList* RunItems = nullptr;
std::uint32_t RunItemCount = 0;

namespace {

// Prefix counts of checked items for one list: counts[n] = checked among the first n items.
struct CheckedCounts {
    const TRenInfoList* List = nullptr;
    std::vector<std::int64_t> Counts;
};
CheckedCounts& RememberedCheckedCounts() {
    static CheckedCounts counts;
    return counts;
}

} // namespace

void RememberCheckedCounts() {
    CheckedCounts& remembered = RememberedCheckedCounts();
    remembered.List = RunItems;
    remembered.Counts.assign(1, 0);
    if (!RunItems) return;
    remembered.Counts.reserve(RunItems->size() + 1);
    for (const auto& item : *RunItems)
        remembered.Counts.push_back(remembered.Counts.back() + (item->Checked ? 1 : 0));
}

void ForgetCheckedCounts() {
    CheckedCounts& remembered = RememberedCheckedCounts();
    remembered.List = nullptr;
    remembered.Counts.clear();
}

std::int64_t CheckedItemsBefore(std::int64_t n) {
    const std::int64_t size = RunItems ? static_cast<std::int64_t>(RunItems->size()) : 0;
    if (n > size) throw std::out_of_range("List index out of bounds (" + std::to_string(n) + ")");
    if (n <= 0) return 0;
    const CheckedCounts& remembered = RememberedCheckedCounts();
    if (remembered.List == RunItems && remembered.Counts.size() == static_cast<std::size_t>(size) + 1)
        return remembered.Counts[static_cast<std::size_t>(n)];
    std::int64_t checked = 0;
    for (std::int64_t i = 0; i < n; ++i)
        if ((*RunItems)[static_cast<std::size_t>(i)]->Checked) ++checked;
    return checked;
}

} // namespace qorv
