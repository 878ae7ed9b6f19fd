// The state of the current batch run that tags, counters and lookups read.
#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qorv {

// Set by the batch runner at the start of every run and kept afterwards; tags, counters and lookups read it.
class TRenInfo;
using TRenInfoList = std::vector<std::unique_ptr<TRenInfo>>;

// Local date and time at the start of the run.
extern TDateTime BatchNow;
// The run's item list in list order, checked and unchecked items alike; null before the first run.
extern const TRenInfoList* RunItems;
// Items of the run's work list (with "rename.incnr.skipunchecked", the checked ones among them). Wide
// enough for any list: nothing wraps at 16 bits.
extern std::uint32_t RunItemCount;

// The number of checked items among the first n items of RunItems; raises std::out_of_range when n exceeds
// the list (or there is no run list and n is above 0).
std::int64_t CheckedItemsBefore(std::int64_t n);
// Counts the checked items of RunItems once, so that CheckedItemsBefore answers without a scan until
// ForgetCheckedCounts (the runner calls both around a run; anything that changes a check mark meanwhile must
// call ForgetCheckedCounts).
void RememberCheckedCounts();
void ForgetCheckedCounts();

} // namespace qorv
