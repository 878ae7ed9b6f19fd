// The state of one batch run that tags, counters, sorts and lookups read and write: its date, its items, the
// counters and random values handed out so far, and the caches filled while items are listed and loaded.
// The batch runner owns one and hands it down to the methods and tags it applies; whoever sorts, loads or
// evaluates tags outside a run passes the context of the runner (or preview) it works for.
#pragma once

#include "core/Columns.h"
#include "core/ItemFacts.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qorv {

class TRenInfo;
using TRenInfoList = std::vector<std::unique_ptr<TRenInfo>>;

// The per-folder counters of one run, keyed by the folder path exactly as it stands (file systems here tell
// "/a/Pics" from "/a/pics").
class TFolderCounters {
public:
    // A folder seen for the first time starts at start; each later call adds step (wrapping in 64 bits).
    std::int64_t Next(const std::string& folder, std::int64_t start, std::int64_t step);
    void Clear() { counters_.clear(); }
    std::size_t Count() const { return counters_.size(); }

private:
    std::unordered_map<std::string, std::int64_t> counters_;
};

// Filled by the batch runner at the start of every run and kept afterwards, so that a caller can read what
// the last run used. Its FolderCounts (the inherited cache) are emptied whenever the file system may have
// changed (at the end of each run), so that counts are read afresh.
class TRunContext : public TItemLoadContext {
public:
    // Local date and time at the start of the run.
    TDateTime BatchNow = 0;
    // The run's item list in list order, checked and unchecked items alike; null before the first run.
    const TRenInfoList* RunItems = nullptr;
    // Items of the run's work list (with "rename.incnr.skipunchecked", the checked ones among them). Wide
    // enough for any list: nothing wraps at 16 bits.
    std::uint32_t RunItemCount = 0;
    // Values the "rand" tag has given in the run; emptied at the start of each run.
    std::unordered_set<std::int64_t> UsedRandomValues;
    // The "inc nrdir" counters of the run; emptied when the run ends.
    TFolderCounters FolderCounters;

    // The list's last sort, which the header's next click turns round: a copy of the column of the last
    // successful column sort and its direction. None before the first and after a sort by pattern or at
    // random, so that a header click after those sorts ascending.
    std::optional<TColumn> SortColumn;
    bool SortDescending = false;

    // The number of checked items among the first n items of RunItems; raises std::out_of_range when n
    // exceeds the list (or there is no run list and n is above 0).
    std::int64_t CheckedItemsBefore(std::int64_t n) const;
    // Counts the checked items of RunItems once, so that CheckedItemsBefore answers without a scan until
    // ForgetCheckedCounts (the runner calls both around a run; anything that changes a check mark meanwhile
    // must call ForgetCheckedCounts).
    void RememberCheckedCounts();
    void ForgetCheckedCounts();

private:
    // Prefix counts of checked items for one list: checkedCounts_[n] = checked among its first n items.
    const TRenInfoList* countedList_ = nullptr;
    std::vector<std::int64_t> checkedCounts_;
};

} // namespace qorv
