// The run from its start to its clean-up: the items numbered and prepared, the methods applied, companions named
// after their masters; the stages between are in the sources BatchRunnerParts.h names.
#include "methods/BatchRunner.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/ExifToolUtil.h"
#include "core/GpsCacher.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "methods/BatchFileStore.h"
#include "methods/BatchMethod.h"
#include "methods/BatchRunnerParts.h"
#include "methods/NameCollision.h"
#include "methods/OutputFolder.h"
#include "methods/Undo.h"
#include "platform/EntryOperations.h"
#include "platform/Parallel.h"
#include "platform/PlatformUtils.h"
#include "tags/PreparedTags.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

namespace {

// Patterns kept prepared from run to run; beyond this many the cache starts again.
constexpr std::size_t kMaxPreparedPatterns = 5000;

// The member a group's member follows: the first file before it with the same base name (a folder named in a
// files list leads no file). A group gathers base names that differ in letter case too; such names are one base
// only where the file system takes them for one, which it shows by finding the master under the companion's base
// name. Null when the member is a master itself.
TRenInfo* MasterOf(TPairGroup group, std::size_t member) {
    const TRenInfo& companion = *group[member];
    const std::string_view base = TPairGroups::KeyOf(companion);
    for (std::size_t earlier = 0; earlier < member; ++earlier) {
        TRenInfo* candidate = group[earlier];
        if (candidate->IsFile && TPairGroups::KeyOf(*candidate) == base) return candidate;
    }
    for (std::size_t earlier = 0; earlier < member; ++earlier) {
        TRenInfo* candidate = group[earlier];
        if (candidate->IsFile && SameEntry(std::string(base) + candidate->Extension, candidate->FullPath))
            return candidate;
    }
    return nullptr;
}

} // namespace

TBatchRunner::TBatchRunner() : fallbackRule_(std::make_unique<TNameCollisionRuleFail>()) {}

TBatchRunner::~TBatchRunner() {
    releaser_.Wait();
}

// ---- Hooks

void TBatchRunner::BatchStarted() {}
void TBatchRunner::BatchFinished() {}
void TBatchRunner::ItemProcessed(TRenInfo&) {}
void TBatchRunner::ItemHeldBack(TRenInfo&) {}
bool TBatchRunner::ConfirmExtensionChange() {
    return true;
}
bool TBatchRunner::ConfirmErrors() {
    return true;
}
void TBatchRunner::MethodApplied() {}
void TBatchRunner::AnalyzeBegin(std::int32_t) {}
void TBatchRunner::AnalyzeEnd() {}
void TBatchRunner::AnalyzeProgress(std::int32_t, bool&) {}

// ---- The run

void TBatchRunner::Run(bool testOnly) {
    // A hook that pumps window messages could start a second run; it would free the state this one works on.
    if (run_) throw std::logic_error("A batch run is already in progress");
    if (!Items) throw std::invalid_argument("The batch runner has no item list");
    releaser_.Wait();
    const std::uint64_t startTick = TPlatformUtils::TickCount();
    TestOnly = testOnly;
    Stopped = false;
    run_ = std::make_unique<TRunState>();
    try {
        StartRun();
        if (!PrepareItems()) {
            CleanUp(startTick);
            return;
        }
        BatchStarted();
        if (!TestOnly) StartUndoJournal();
        StartFolderReads();
        ApplyMethods();
        PairCompanions();
        CleanNamesAndMarkDuplicates();
        Validate();
        // A stop asked while the methods worked ends the run before the questions and the first operation: nothing
        // was touched, so no job is recorded, and the caller hears of the end as of a stop before the first item.
        if (!TestOnly && StopAsked()) {
            Stopped = true;
            ErrorCount = 0;
            DropUndoJournal();
            BatchFinished();
            CleanUp(startTick);
            return;
        }
        if (!TestOnly && !Confirmed()) {
            DropUndoJournal();
            CleanUp(startTick);
            return;
        }
        ProcessItems();
        if (!TestOnly) WriteUndoFile();
        BatchFinished();
    } catch (...) {
        if (run_ && !run_->Operating) DropUndoJournal();
        CleanUp(startTick);
        throw;
    }
    CleanUp(startTick);
}

// Numbering, the work and pair lists, counters and the state shared with the tags.
void TBatchRunner::StartRun() {
    const TRenInfoList& list = Items->Items();
    const std::size_t count = list.size();
    TRunState& run = *run_;
    run.AllItems.reserve(count);
    // One pass over the items for what every run needs of each: a list of a hundred thousand items costs a
    // cache miss per item and pass. Lists mostly hold the items of one folder together, so the items of each
    // folder are counted by runs.
    std::string_view folder;
    std::size_t inFolder = 0;
    for (std::size_t position = 0; position < count; ++position) {
        TRenInfo* item = list[position].get();
        item->Index = static_cast<std::int32_t>(position);
        run.AllItems.push_back(item);
        if (item->Folder != folder) {
            if (inFolder > 0) run.ItemsPerFolder[folder] += inFolder;
            folder = item->Folder;
            inFolder = 0;
        }
        ++inFolder;
    }
    if (inFolder > 0) run.ItemsPerFolder[folder] += inFolder;

    if (PreparedTagsCache().Count() > kMaxPreparedPatterns) PreparedTagsCache().FreeAll();
    std::vector<char> isCompanion(count, 0);
    if (Config().PairRename && ItemsAreFiles) {
        Items->Groups().ForEachPair([&](TPairGroup group) {
            for (std::size_t member = 1; member < group.size(); ++member) {
                TRenInfo* companion = group[member];
                if (!companion->IsFile) continue;
                TRenInfo* master = MasterOf(group, member);
                if (!master) continue;
                run.Pairs.push_back({companion, master});
                isCompanion[static_cast<std::size_t>(companion->Index)] = 1;
            }
        });
    }
    run.WorkList.reserve(count);
    for (std::size_t position = 0; position < count; ++position)
        if (!isCompanion[position]) run.WorkList.push_back(list[position].get());

    StatusCounts.assign(kStatusCodeCount, 0);
    ErrorCount = 0;
    DoneCount = 0;
    run.UndoList = std::make_unique<TUndoList>();
    run.UndoList->UndoType = ItemsAreFiles ? UndoTypeFiles : UndoTypeFolders;

    context_.RunItems = &list;
    context_.RememberCheckedCounts();
    const auto workCount = static_cast<std::int64_t>(run.WorkList.size());
    context_.RunItemCount =
        static_cast<std::uint32_t>(Config().IncNrSkipUnchecked ? context_.CheckedItemsBefore(workCount) : workCount);
    context_.BatchNow = Now();
    context_.UsedRandomValues.clear();
    TBatchFileStore::MarkAllUnused();
    run.Targets.Reserve(count);
    for (TRenInfo* item : run.AllItems)
        if (!item->IsAsciiPath()) run.NonAsciiItems.push_back(item);
    run.NonAsciiPositions.Build(run.NonAsciiItems);
    run.NonAsciiExactPositions.Build(run.NonAsciiItems, true);
    run.Keys = TTargetKeys(CaseProbe);
    run.Targets.UseKeys(&run.Keys);

    TNameCollisionRule& rule = Rule();
    run.Rule = &rule;
    run.CallerOnTargetChanged = rule.OnTargetChanged;
    rule.OnTargetChanged = [this, caller = rule.OnTargetChanged](TRenInfo& item, const std::string& oldTarget) {
        run_->Targets.TargetChanged(item);
        if (caller) caller(item, oldTarget);
    };
    rule.EntryBlocks = [this](int position, const std::string& target) { return EntryBlocks(position, target); };
    rule.Items = Items;
    rule.TargetKeys = &run.Keys;
    rule.Init();
}

bool TBatchRunner::PrepareItems() {
    for (const auto& entry : Items->Items()) {
        TRenInfo& item = *entry;
        item.SetStatus(kStatusOk);
        item.NewName.assign(item.Name);
        if (item.IsFile) item.NewName += item.Extension;
        item.NewFolder = item.Folder;
        item.NewAccessed = item.Accessed;
        item.SetNewCreated(item.Created);
        item.SetNewModified(item.Modified);
        if (item.HasDetails()) item.EditDetails().ScriptLog.clear();
        item.OnLocationNeeded = [this](TRenInfo& asking) { LookUpLocations(asking); };
        item.OnExifToolNeeded = [this](TRenInfo& asking) { LoadExifToolValues(asking); };
    }
    return true;
}

void TBatchRunner::ApplyMethods() {
    if (BatchMode == BatchModeMove || BatchMode == BatchModeCopy) {
        if (OutputFolderMethod) OutputFolderMethod->ApplyIfActive(run_->AllItems, TestOnly, context_);
        MethodApplied();
    }
    for (TBatchMethod* method : Methods) {
        if (method) method->ApplyIfActive(run_->WorkList, TestOnly, context_);
        MethodApplied();
    }
    // A relative new folder (a script's newPath "rel") is a folder of the item's own folder, as a relative output
    // folder is. Left as it is, every call would take it from the process's working folder, which nobody chose
    // for the run, and the undo job would hold a path that leads nowhere later.
    for (TRenInfo* item : run_->AllItems) {
        const std::string& folder = item->NewFolder;
        if ((folder.empty() || folder.front() != '/') && folder != item->Folder)
            item->NewFolder = TBatchMethodOutputFolder::ResolveRelativeFolder(item->Folder, folder);
    }
}

// A companion follows its master: the master's new base name with the companion's own extension, the same
// folder, the master's changed dates, and the master's failure with its reason.
void TBatchRunner::PairCompanions() {
    for (const TRenInfoPair& pair : run_->Pairs) {
        TRenInfo& companion = *pair.Companion;
        const TRenInfo& master = *pair.Master;
        companion.SetStatus(IsNonErrorStatus(master.Status) ? kStatusFilePair : master.Status);
        // A companion that fails with its master says why, or its line would read "Unknown error" alone.
        if (!IsNonErrorStatus(master.Status)) companion.StatusDetail = master.StatusDetail;
        if (master.HasDetails() || companion.HasDetails())
            companion.EditDetails().ScriptLog = master.Details().ScriptLog;
        companion.NewName = master.GetNewBaseName() + companion.Extension;
        companion.NewFolder = master.NewFolder;
        if (master.NewAccessed != master.Accessed) companion.NewAccessed = master.NewAccessed;
        if (master.NewCreated != master.Created) companion.SetNewCreated(master.NewCreated);
        if (master.NewModified != master.Modified) companion.SetNewModified(master.NewModified);
    }
}

bool TBatchRunner::StopAsked() const {
    return StopRequested && StopRequested->load(std::memory_order_relaxed);
}

bool TBatchRunner::Confirmed() {
    if (ErrorCount > 0 && !ConfirmErrors()) return false;
    if (run_->ExtensionFlag && !ConfirmExtensionChange()) return false;
    return true;
}

void TBatchRunner::CleanUp(std::uint64_t startTick) noexcept {
    for (const auto& item : Items->Items()) {
        item->OnLocationNeeded = nullptr;
        item->OnExifToolNeeded = nullptr;
    }
    context_.FolderCounters.Clear();
    context_.FolderCounts.clear();
    context_.ForgetCheckedCounts();
    if (run_ && run_->Rule) {
        run_->Rule->OnTargetChanged = std::move(run_->CallerOnTargetChanged);
        run_->Rule->EntryBlocks = nullptr;
        if (!run_->Groups.empty()) {
            run_->Rule->FollowersOf = std::move(run_->CallerFollowersOf);
            run_->Rule->LeaderOf = std::move(run_->CallerLeaderOf);
        }
        run_->Rule->TargetKeys = nullptr;
    }
    // The state of a large run holds hundreds of thousands of allocations (indexes, folder readings, undo
    // entries); they are freed on a thread of their own, which the caller need not wait for. The state refers
    // to nothing that outlives it but the items, which it only points at.
    constexpr std::size_t kMinItemsToReleaseAside = 4096;
    if (run_ && run_->AllItems.size() >= kMinItemsToReleaseAside && !releaser_.Waitable()) {
        try {
            releaser_ =
                RunInBackground([state = std::shared_ptr<TRunState>(std::move(run_))]() mutable { state.reset(); });
        } catch (...) {
            // No thread to spare: freed here below.
        }
    }
    run_.reset();
    TBatchFileStore::PurgeUnused();
    ElapsedMs = static_cast<std::int32_t>(TPlatformUtils::TickCount() - startTick);
}

// ---- Lookups for the tags

// One lookup serves every item of the run. Items whose request came back empty (the service cannot be
// reached) stay pending and would each ask again, one futile request after another: the run asks once, and
// those items are asked for by a later run.
void TBatchRunner::LookUpLocations(TRenInfo&) {
    if (run_) {
        if (run_->LocationsLookedUp) return;
        run_->LocationsLookedUp = true;
    }
    if (context_.RunItems) LookUpGpsLocations(*context_.RunItems);
}

// Every item of the run in one ExifTool run, however many tags ask. A missing program raises, and the tag
// that asked marks its item with the reason.
void TBatchRunner::LoadExifToolValues(TRenInfo&) {
    std::vector<TRenInfo*> items;
    items.reserve(Items->Items().size());
    for (const auto& item : Items->Items())
        items.push_back(item.get());
    TExifToolUtil bridge;
    bridge.ReadMetadata(items);
}

// ---- The collision rule

TNameCollisionRule& TBatchRunner::Rule() {
    return CollisionRule ? *CollisionRule : *fallbackRule_;
}

} // namespace qorv
