// The last phase of a run: each checked item in list order, located through the folders moved so far, its forecast in
// a test run or its operation in a real one; a stop that lets the pair groups begun finish whole; a group whose member
// fails taken back; the items reported once no group is open.
#include "methods/BatchRunner.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/BatchRunnerParts.h"
#include "methods/RunIndexes.h"
#include "methods/Undo.h"
#include "platform/EntryOperations.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qorv {

namespace {

// The verb of a mode for an item's status: "Renamed", "Moved", "Copied".
std::string_view DoneWord(TBatchMode mode) {
    return mode == BatchModeCopy ? "Copied" : mode == BatchModeMove ? "Moved" : "Renamed";
}

// An item whose operation was done though its times could not be set: "Renamed, but its date was not set: "
// and the reason.
void NoteDoneUndated(TRenInfo& item, std::string_view done) {
    item.StatusDetail = std::string(done) + ", but its date was not set: " + item.StatusDetail;
}

} // namespace

// A member of a group whose operation (or only its new times) the real run has done, with what putting it back
// needs.
struct TBatchRunner::TDoneMember {
    TRenInfo* Item = nullptr;
    // The paths the operation went from and to, as they were when it was made, and how many folder moves the run
    // had made by then: a folder item between the members may have taken both elsewhere since.
    std::string Source, Target;
    std::size_t MovesBefore = 0;
    bool Operated = false; // renamed, moved or copied, with an undo entry; else only its times were set (in place)
    std::vector<std::string> CreatedFolders;
    // The entry's times before the run set new ones where it was (rename and move mode).
    std::optional<TExactTimes> OldTimes;
};

struct TBatchRunner::TGroupProgress {
    std::size_t Left = 0; // members not reached yet
    std::vector<TDoneMember> Done;
};

// Where ProcessItems is in the list.
struct TBatchRunner::TItemWalk {
    // By master: how far each pair group has come.
    std::unordered_map<const TRenInfo*, TGroupProgress> Groups;
    // Groups whose first member has been reached and whose last has not.
    std::size_t OpenGroups = 0;
    // Items processed while a group is open: their statuses may still change until it closes.
    std::vector<TRenInfo*> Unreported;
    // Once a stop is taken: by position, the items still to be processed, and how many of them are left.
    bool Stopping = false;
    std::vector<std::uint8_t> Finishing;
    std::size_t FinishingLeft = 0;
    // Room for the paths of each item in turn.
    std::string Source, Target;
};

// A member that fails in the real run takes back the members done before it (TakeBackGroup), so while a group is open
// its items are neither counted nor reported: their statuses may still change.
void TBatchRunner::ProcessItems() {
    ErrorCount = 0;
    if (!TestOnly) FinishUndoJournal();
    run_->Operating = true;
    TItemWalk walk;
    for (const auto& [master, members] : run_->Groups)
        walk.Groups[master].Left = members.size();
    for (TRenInfo* entry : run_->AllItems) {
        TRenInfo& item = *entry;
        if (!item.Checked) continue;
        if (!TestOnly && !walk.Stopping && StopAsked()) TakeStop(walk, item.Index);
        if (walk.Stopping) {
            if (walk.FinishingLeft == 0) break;
            if (!walk.Finishing[static_cast<std::size_t>(item.Index)]) continue;
            --walk.FinishingLeft;
        }
        std::span<TRenInfo* const> members;
        TGroupProgress* group = EnterGroup(walk, item, members);
        ProcessItem(walk, item, members, group);
        walk.Unreported.push_back(&item);
        if (walk.OpenGroups == 0)
            ReportItems(walk.Unreported);
        else
            ItemHeldBack(item);
    }
    ReportItems(walk.Unreported);
}

TBatchRunner::TGroupProgress* TBatchRunner::EnterGroup(TItemWalk& walk, TRenInfo& item,
                                                       std::span<TRenInfo* const>& members) {
    if (walk.Groups.empty()) return nullptr;
    members = MembersOf(item);
    if (members.size() < 2) return nullptr;
    TGroupProgress& group = walk.Groups[members.front()];
    if (group.Left == members.size()) ++walk.OpenGroups;
    if (--group.Left == 0) --walk.OpenGroups;
    return &group;
}

// A stop opens no group: a pair is renamed whole or not at all. The members of the groups begun are still processed,
// and what they wait for: an item before a member whose place the member's target is, which leaves it first (the
// judgement validation made, EntryKeepsFrom); that item's own wait in turn; and the whole group of such an item, which
// a stop must not split either. Left alone, such an item would make the member fail "File exists" and take its group
// back. Nothing else is processed: an item between the members that they do not wait for stays as it is, a folder
// moved among them too (the members after it then go where it still is, as the members before it went).
void TBatchRunner::TakeStop(TItemWalk& walk, std::int32_t position) {
    Stopped = true;
    walk.Stopping = true;
    walk.Finishing.assign(run_->AllItems.size(), 0);
    std::vector<TRenInfo*> waiting;
    const auto finish = [&](TRenInfo* item) {
        const auto at = static_cast<std::size_t>(item->Index);
        if (item->Index < position || !item->Checked || walk.Finishing[at]) return;
        walk.Finishing[at] = 1;
        ++walk.FinishingLeft;
        waiting.push_back(item);
    };
    for (const auto& [master, members] : run_->Groups) {
        const std::size_t left = walk.Groups[master].Left;
        if (left == 0 || left == members.size()) continue;
        for (TRenInfo* member : members)
            finish(member);
    }
    while (!waiting.empty()) {
        TRenInfo& item = *waiting.back();
        waiting.pop_back();
        for (TRenInfo* member : MembersOf(item))
            finish(member);
        if (TRenInfo* holder = VacatingHolderOf(item)) finish(holder);
    }
}

TRenInfo* TBatchRunner::VacatingHolderOf(const TRenInfo& item) {
    if (!runner::IsOperated(item)) return nullptr;
    TRunState& run = *run_;
    NewFullPathInto(item, run.Target);
    const int holder = FirstHolderOf(run.Target);
    if (holder < 0 || holder >= item.Index) return nullptr;
    TRenInfo& holding = *run.AllItems[static_cast<std::size_t>(holder)];
    return LeavesItsPlace(holding) ? &holding : nullptr;
}

void TBatchRunner::ProcessItem(TItemWalk& walk, TRenInfo& item, std::span<TRenInfo* const> members,
                               TGroupProgress* group) {
    std::string& source = walk.Source;
    std::string& target = walk.Target;
    if (!LocateItem(item, source, target)) return;
    // The entry went from source to target: in a test run as the real run will take it, in a real run when the
    // operation was done, whatever else failed for the item (its times), as the entries below it went too.
    bool relocated = false;
    if (TestOnly) {
        relocated = ForecastItem(item, source, target);
    } else {
        std::optional<TExactTimes> oldTimes;
        const bool operated = OperateItem(item, source, target, oldTimes);
        relocated = operated && source != target;
        if (group) RecordMemberOperation(members, *group, item, operated, source, target, std::move(oldTimes));
    }
    if (relocated) NoteFolderMoved(item, source, target);
}

bool TBatchRunner::LocateItem(TRenInfo& item, std::string& source, std::string& target) {
    // Below a folder the run has already renamed, the item is where that folder is now, and so is a target under it:
    // the test run shows those paths and the real run works on them.
    const TMovedFolders& moved = run_->MovedFolders;
    const bool below = !moved.Empty() && moved.Translate(item.FullPath, source);
    if (!below) source = item.FullPath;
    if (!moved.Empty() && moved.Translate(item.NewFolder, target)) item.NewFolder = target;
    if (!runner::IsOperated(item)) return false;
    NewFullPathInto(item, target);
    // A folder's target written through the folder itself can only go on through a link inside it (the folder cannot
    // go into itself), a way that is gone once the folder has moved: the undo job, and the items below it, go by the
    // folders the link leads to. Other targets keep the way the user wrote.
    if (BatchMode != BatchModeCopy && !item.IsFile && target.size() > source.size() &&
        target.compare(0, source.size(), source) == 0 && target[source.size()] == '/')
        target = PathThroughResolvedFolders(target);
    return true;
}

// The test run meets what setting the times will meet, on the entry where it is now; as in the real run, the entry is
// still renamed or moved.
bool TBatchRunner::ForecastItem(TRenInfo& item, const std::string& source, const std::string& target) {
    const bool relocated = source != target;
    if (BatchMode != BatchModeCopy) {
        const bool dated = TimesSettable(item);
        if (!dated && relocated) NoteDoneUndated(item, DoneWord(BatchMode));
    }
    return relocated;
}

// A date that could not be set fails the item, which was still renamed, moved or copied: the status says both.
bool TBatchRunner::OperateItem(TRenInfo& item, const std::string& source, const std::string& target,
                               std::optional<TExactTimes>& oldTimes) {
    TUndoList& undoList = *run_->UndoList;
    // A copy gets the new times once it exists; the original stays as it was, as undoing a copy only removes the copy.
    if (BatchMode == BatchModeCopy) {
        const bool operated = DoFileOperation(undoList, source, target, item);
        if (operated && !SetItemTimes(item, target)) NoteDoneUndated(item, DoneWord(BatchMode));
        return operated;
    }
    // The times are set where the entry is, before it goes: an entry that then does not go gets its own back, as does
    // one that a failed member of its group puts back.
    if (runner::TimesChange(item)) oldTimes = ExactTimesAt(source);
    const bool dated = SetItemTimes(item, source);
    // An entry that keeps its path has nothing to undo (its times are not part of a job).
    const bool operated = source == target || DoFileOperation(undoList, source, target, item);
    if (!operated && oldTimes) SetExactTimes(source, *oldTimes);
    if (!dated && operated && source != target) NoteDoneUndated(item, DoneWord(BatchMode));
    return operated;
}

void TBatchRunner::RecordMemberOperation(std::span<TRenInfo* const> members, TGroupProgress& group, TRenInfo& member,
                                         bool operated, const std::string& source, const std::string& target,
                                         std::optional<TExactTimes> oldTimes) {
    if (!operated) {
        TakeBackGroup(members, group, member);
        return;
    }
    const bool entered = BatchMode == BatchModeCopy || source != target;
    group.Done.push_back({&member, source, target, run_->MovedFolders.Count(), entered,
                          entered ? run_->UndoList->Items().back()->CreatedFolders : std::vector<std::string>{},
                          std::move(oldTimes)});
}

// A copy leaves its source where it was; a renamed or moved folder takes the entries below it along.
void TBatchRunner::NoteFolderMoved(const TRenInfo& item, const std::string& source, const std::string& target) {
    if (BatchMode == BatchModeCopy || item.IsFile) return;
    const auto withoutSlash = [](std::string path) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    };
    run_->MovedFolders.Add(withoutSlash(item.FullPath), withoutSlash(source), withoutSlash(target));
}

void TBatchRunner::ReportItems(std::vector<TRenInfo*>& items) {
    for (TRenInfo* item : items) {
        if (IsNonErrorStatus(item->Status))
            ++DoneCount;
        else
            ++ErrorCount;
        ItemProcessed(*item);
    }
    items.clear();
}

// The cause's failure reaches every member: those not reached yet are not processed, and those done are put back as
// they were, their undo entries withdrawn. A member that cannot be put back (another item has taken the name it
// left) stays done, its entry with it, and says so.
void TBatchRunner::TakeBackGroup(std::span<TRenInfo* const> members, TGroupProgress& group, const TRenInfo& cause) {
    std::vector<const TRenInfo*> kept;
    std::vector<std::pair<std::string, std::string>> withdrawn;
    // The last done first, as an undo goes.
    for (auto done = group.Done.rbegin(); done != group.Done.rend(); ++done) {
        TRenInfo& member = *done->Item;
        const int refusal = TakeBack(*done);
        if (refusal == 0) {
            if (done->Operated) withdrawn.emplace_back(std::move(done->Source), std::move(done->Target));
            continue;
        }
        kept.push_back(&member);
        member.SetStatus(kStatusUnknownError);
        member.StatusDetail =
            std::string(DoneWord(BatchMode)) + ", but " + cause.Name + cause.Extension + " of its pair failed and " +
            (BatchMode == BatchModeCopy ? "the copy could not be removed: " : "it could not be put back: ") +
            std::strerror(refusal);
    }
    group.Done.clear();
    for (TRenInfo* member : members) {
        if (member == &cause || std::find(kept.begin(), kept.end(), member) != kept.end()) continue;
        member->SetStatus(cause.Status);
        member->StatusDetail = cause.StatusDetail;
    }
    // Recorded once every member is back: a journal that cannot take the lines ends the run with the members back
    // and their entries still in it, for which an undo then finds nothing to do.
    for (const auto& [from, to] : withdrawn)
        run_->UndoList->Withdraw(from, to);
}

int TBatchRunner::TakeBack(const TDoneMember& done) {
    const TMovedFolders& moved = run_->MovedFolders;
    std::string source = done.Source, target = done.Target;
    moved.TranslateSince(done.Source, done.MovesBefore, source);
    moved.TranslateSince(done.Target, done.MovesBefore, target);
    if (done.Operated) {
        int refusal = OperationFault ? OperationFault(target, source) : 0;
        if (refusal == 0) {
            errno = 0;
            // A copy goes only while its original is still there: then it is not the only one left.
            if (!RevertFileOperation(BatchMode, target, source)) refusal = errno != 0 ? errno : EIO;
        }
        if (refusal != 0) return refusal;
        std::vector<std::string> folders = done.CreatedFolders;
        for (std::string& folder : folders)
            moved.TranslateSince(folder, done.MovesBefore, folder);
        RemoveCreatedFolders(folders);
    }
    // Setting them worked a moment ago, on the same entry; should it not now, the entry is still back in its place.
    if (done.OldTimes) SetExactTimes(source, *done.OldTimes);
    return 0;
}

} // namespace qorv
