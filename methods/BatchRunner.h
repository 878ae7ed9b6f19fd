// The batch runner: applies the methods in order to an item list, gives every item its new name, folder and
// time stamps, validates the result item by item, and in a real run renames, moves or copies the files and
// records an undo job. Both programs drive it through subclasses that override its hooks; everything runs
// on the caller's thread and the caller reads the counters and the items' statuses afterwards.
#pragma once

#include "core/FileOperations.h"
#include "core/RunContext.h"
#include "platform/Parallel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TBatchList;
class TBatchMethod;
class TBatchMethodOutputFolder;
class TNameCollisionRule;
class TRenInfo;
class TUndoList;
struct TTargetFacts;

class TBatchRunner {
public:
    // ShowResults is true.
    TBatchRunner();
    // Frees only the runner's own state; everything the caller set stays the caller's.
    virtual ~TBatchRunner();
    TBatchRunner(const TBatchRunner&) = delete;
    TBatchRunner& operator=(const TBatchRunner&) = delete;

    // ---- Inputs, set by the caller before Run (all borrowed)
    TNameCollisionRule* CollisionRule = nullptr; // null behaves as the rule fail
    TBatchList* Items = nullptr;
    std::vector<TBatchMethod*> Methods; // in run order
    TBatchMode BatchMode = BatchModeRename;
    TBatchMethodOutputFolder* OutputFolderMethod = nullptr; // applied first in move and copy mode
    bool ItemsAreFiles = true;
    // Answers whether a folder tells apart names that differ only in letter case; empty: the file system is asked.
    // Lets a test stand in for a folder that folds case, which not every machine can make.
    std::function<bool(const std::string& folder)> CaseProbe;
    // Tests only: asked before each file operation of a real run, and before each one that puts a member of a
    // failed group back (from where the entry is, to where it goes), to stand in for what the file system may meet
    // that no test run foresees (a full disk, an I/O error). An answer other than 0 fails that operation with it as
    // the reason, and nothing is done. Empty: never.
    std::function<int(const std::string& from, const std::string& to)> OperationFault;
    // Read only by the desktop program's hooks: show the result panel after a real run.
    bool ShowResults = true;
    // Set (from a signal handler, another thread or a hook) to stop a real run between two file operations: the
    // one under way completes and no further pair group begins. The members of the groups already begun are still
    // processed, and the items they wait for (one whose place a member's target is), so that no pair is split; no
    // other item is, and the run ends as usual with Stopped set. Read before each checked item. Set while the
    // methods run, it ends the run before the confirmations and the first operation: no file is touched and no
    // undo job is written. Null: never.
    const std::atomic<bool>* StopRequested = nullptr;

    // ---- Results of the last run
    bool TestOnly = false;
    // Items with an error status: after a finished or stopped run the checked items that ended with one; after a
    // run stopped at a confirmation the validation count, unchecked items included.
    std::int32_t ErrorCount = 0;
    // Processed checked items that ended with a non-error status.
    std::int32_t DoneCount = 0;
    std::int32_t ElapsedMs = 0;
    // The last real run was stopped through StopRequested before its last item. Of the items from the stop on, only
    // the members of the groups begun and what they wait for were processed and counted.
    bool Stopped = false;
    // Per status code, index = code minus 100, filled during validation.
    std::vector<std::int32_t> StatusCounts;

    // The run state the methods, rules and tags of this runner's runs read and write: filled at the start of
    // each run and kept afterwards. Callers that sort, list or load items for this runner before a run
    // (a console, a preview) pass it too.
    TRunContext& Context() { return context_; }
    const TRunContext& Context() const { return context_; }

    // ---- Hooks, in slot order. The base versions answer true for the two confirmations and do nothing else.

    // Once per run, after the items are prepared and before any method is applied.
    virtual void BatchStarted();
    // Once at the end of a run that no confirmation stopped (a run ended through StopRequested included).
    virtual void BatchFinished();
    // Once for every checked item in the last phase, in list order, in test and real runs, with its final status:
    // an item processed while a pair group is open is handed over once no group is open any more (the last member of
    // every group begun processed), since a member that fails in the real run takes back the members done before it.
    virtual void ItemProcessed(TRenInfo& item);
    // Asked in a real run when some file's extension changes; false stops the run before any file is touched.
    virtual bool ConfirmExtensionChange();
    // Asked in a real run when validation counted errors; false stops the run before any file is touched.
    virtual bool ConfirmErrors();
    // After the output folders and after each method (inactive ones too) have been applied.
    virtual void MethodApplied();
    // For a progress display while items are analysed; the runner never calls these three.
    virtual void AnalyzeBegin(std::int32_t count);
    virtual void AnalyzeEnd();
    virtual void AnalyzeProgress(std::int32_t index, bool& cancel);
    // Not one of the slots above: once for every checked item after which a pair group is still open (its own or
    // another), in test and real runs; its ItemProcessed waits until no group is open. A caller that shows progress
    // keeps its window answering meanwhile, and hears a stop; where groups interleave (a list by size) no moment may
    // find every group closed, and the wait lasts to the end of the list.
    virtual void ItemHeldBack(TRenInfo& item);

    // One batch. Every run starts from the items' original values, so the same runner may run again.
    // Exceptions that the methods, tags or file routines do not catch leave after the run's clean-up,
    // without BatchFinished.
    void Run(bool testOnly);
    // Resets every item for a run: status 100, new name, folder and dates equal to the old ones, the
    // per-item lookups bound to this runner. Always true.
    bool PrepareItems();

protected:
    // Writes the changed time stamps of a non-error item to path. A failure gives status 101 with the
    // reason; a creation time that cannot be set leaves "Could not change timestamp" but the other times set.
    // False on a failure.
    bool SetItemTimes(TRenInfo& item, const std::string& path);
    // What SetItemTimes will meet on the item where it is now, asked without changing anything: false, with the
    // status and reason SetItemTimes would give, when its times could not be set.
    bool TimesSettable(TRenInfo& item);
    // Announces the operation in undoList's journal, renames, moves or copies the item from source (where it is
    // now) to target and records the pair in undoList; on failure status 101 with the system's reason. True on
    // success. Raises EUndoError without touching the item when the journal cannot take the announcement.
    bool DoFileOperation(TUndoList& undoList, const std::string& source, std::string target, TRenInfo& item);
    // The per-item lookups (place names, ExifTool values) an item asks for the first time a tag needs them;
    // each serves the whole run at once.
    void LookUpLocations(TRenInfo& item);
    void LoadExifToolValues(TRenInfo& item);

private:
    struct TRunState;
    // Whether this process may change a folder: the reason it may not (0 when it may), and whether the folder is
    // sticky with only this process's own entries free to go.
    struct TFolderRefusal {
        int Reason = 0;
        bool KeepsOthersEntries = false;
        bool KeepsEveryEntry = false; // append-only: entries come in, none leaves
    };

    void StartRun();
    void ApplyMethods();
    void PairCompanions();
    void CleanNamesAndMarkDuplicates();
    void Validate();
    void StartFolderReads();
    void FindTakenTargets();
    // The item's group as validated: its master with the followers, or the item alone.
    std::span<TRenInfo* const> MembersOf(TRenInfo& item);
    // A master and its followers, or an item alone, validated as one: a taken target of any member sends the master
    // to the collision rule, and a member that fails fails them all.
    void ValidateGroup(std::span<TRenInfo* const> members);
    bool PassOwnChecks(std::span<TRenInfo* const> members);
    // True when a member has failed; the others then fail with it.
    bool FailTogether(std::span<TRenInfo* const> members);
    // True when the collision rule was applied.
    bool ResolveCollisions(std::span<TRenInfo* const> members);
    enum class TClash { None, OnDisk, Duplicate };
    // Whether a member's target is taken: by an entry no item frees in time, or (also with duplicatesOnly) by another
    // item that wants it.
    TClash FirstClash(std::span<TRenInfo* const> members, bool duplicatesOnly);
    // The rule names the group through its master; each member claims the target it then has.
    void ApplyRule(std::span<TRenInfo* const> members);
    // CheckTarget for each member still without error, then FailTogether.
    void CheckTargets(std::span<TRenInfo* const> members);
    void SettleVacatedTargets();
    // The item at position counts on the holder leaving its place.
    void NoteVacated(std::int32_t position, std::int32_t holder);
    // The checks that ask nothing of the other items; false when the item failed one.
    bool PassesOwnChecks(TRenInfo& item);
    // EntryKeepsFrom for the target asked about last (facts from the run's targets).
    bool TargetBlocked(const TRenInfo& item, TTargetFacts& facts);
    // An entry at target keeps the item at position from it: something is there, and it is not the first item whose
    // path it is (letter case ignored where the target's folder folds case) coming no later and leaving its place.
    // facts carry what is known of the target already and take what is looked up.
    bool EntryKeepsFrom(std::int32_t position, std::string_view target, TTargetFacts& facts);
    // The checks of the item's target once the collision rule has had its say.
    void CheckTarget(TRenInfo& item, TTargetFacts& facts);
    // The pair groups of the run whose members are all checked: who follows whom, for validation and the rule.
    void GatherGroups();
    // What the real run's operation would meet as "File name too long" on its way to target.
    bool NameTooLong(const TRenInfo& item, const std::string& target);
    // False when a time the item is to get lies outside what the file system it is written on is known to
    // store (StorableTimesAt).
    bool NewTimesStorable(const TRenInfo& item);
    // What the real run's operation would meet where this process may not change a folder (a folder of mode 555,
    // a read-only file system, another user's entry in a sticky folder): status 101 with the system's reason, as
    // the operation would give it. Asked without changing anything, so the test run shows it too.
    void RefuseWithoutPermission(TRenInfo& item, const std::string& target);
    const TFolderRefusal& FolderRefusalOf(std::string_view folder);
    // For the collision rule: EntryKeepsFrom with nothing known of the target yet.
    bool EntryBlocks(int position, const std::string& target);
    // The position of the first item of the run whose path has this key; -1 when there is none. Safe to ask from
    // several threads while validation has not begun.
    int FirstHolder(std::string_view key, bool folds) const;
    // FirstHolder of a target path, keyed as its folder compares names; the key is made in the run's one room for
    // keys, so from one thread only.
    int FirstHolderOf(std::string_view target);
    // The item is checked (only checked items are renamed), its status is no error, its new full path differs
    // from its path, and the run does not copy (a copy leaves its source in place, so it frees no name).
    bool LeavesItsPlace(const TRenInfo& item) const;
    bool StopAsked() const;
    bool Confirmed();
    struct TDoneMember;
    struct TGroupProgress;
    struct TItemWalk;
    // The last phase: each checked item in list order, its forecast in a test run or its operation in a real one,
    // reported once no pair group is open.
    void ProcessItems();
    // Counts the item as reached in its pair group, which opens with its first member and closes with its last; null
    // for an item that stands alone. members gets the group's members.
    TGroupProgress* EnterGroup(TItemWalk& walk, TRenInfo& item, std::span<TRenInfo* const>& members);
    // A stop asked before the item at position: from there on only the members of the groups begun and what they wait
    // for are processed.
    void TakeStop(TItemWalk& walk, std::int32_t position);
    // The item before this one whose place is this one's target and which leaves it: the real run counts on it being
    // gone first (EntryKeepsFrom). Null when there is none.
    TRenInfo* VacatingHolderOf(const TRenInfo& item);
    void ProcessItem(TItemWalk& walk, TRenInfo& item, std::span<TRenInfo* const> members, TGroupProgress* group);
    // Where the item is now (source) and where it goes (target), through the folders the run has moved so far. False
    // when it is not operated on: it failed (a member of a failed group too) or keeps its old name as a duplicate.
    bool LocateItem(TRenInfo& item, std::string& source, std::string& target);
    // The test run's forecast of the item's operation; true when the entry would go from source to target.
    bool ForecastItem(TRenInfo& item, const std::string& source, const std::string& target);
    // The real run's operation with the item's new times; true when it was done (an entry that keeps its path and
    // only gets its times counts as done). oldTimes gets the times the entry had where they were set anew.
    bool OperateItem(TRenInfo& item, const std::string& source, const std::string& target,
                     std::optional<TExactTimes>& oldTimes);
    // A member's operation in the real run: one that failed takes its group back, one that was done is kept for that.
    void RecordMemberOperation(std::span<TRenInfo* const> members, TGroupProgress& group, TRenInfo& member,
                               bool operated, const std::string& source, const std::string& target,
                               std::optional<TExactTimes> oldTimes);
    // A folder that went from source to target takes the entries below it along.
    void NoteFolderMoved(const TRenInfo& item, const std::string& source, const std::string& target);
    // Counts the items and hands them to ItemProcessed, in list order.
    void ReportItems(std::vector<TRenInfo*>& items);
    // A member of a group failed its operation in the real run: the members done are put back and the rest are not
    // processed, each with cause's failure.
    void TakeBackGroup(std::span<TRenInfo* const> members, TGroupProgress& group, const TRenInfo& cause);
    // Puts one member back where it was (a copy removed), its times with it: 0, or why it could not be put back.
    int TakeBack(const TDoneMember& done);
    void BeginUndoJournal();
    void StartUndoJournal();
    void FinishUndoJournal();
    void DropUndoJournal() noexcept;
    void WriteUndoFile();
    void CleanUp(std::uint64_t startTick) noexcept;

    TNameCollisionRule& Rule();

    TRunContext context_;
    std::unique_ptr<TRunState> run_;
    // Frees the state of the last large run, joined before the next run and by the destructor.
    TBackgroundTask releaser_;
    std::unique_ptr<TNameCollisionRule> fallbackRule_;
};

} // namespace qorv
