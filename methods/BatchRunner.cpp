#include "methods/BatchRunner.h"

#include "base/NameTexts.h"
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/ExifToolUtil.h"
#include "core/GpsCacher.h"
#include "core/ItemFacts.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "methods/BatchFileStore.h"
#include "methods/BatchMethod.h"
#include "methods/NameCollision.h"
#include "methods/OutputFolder.h"
#include "methods/RunIndexes.h"
#include "methods/Undo.h"
#include "platform/EntryOperations.h"
#include "platform/FileSystemKinds.h"
#include "platform/FolderNames.h"
#include "platform/Parallel.h"
#include "platform/PlatformUtils.h"
#include "platform/Unicode.h"
#include "tags/PreparedTags.h"
#include "tags/TagParser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <queue>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace qorv {

namespace {

constexpr std::size_t kMaxPreparedPatterns = 5000;
// Below this many targets in one folder, a lookup per target costs less than reading the folder.
constexpr std::size_t kMinTargetsForListing = 256;
// Targets of a folder checked against its reading to find out whether the reading is worth using.
constexpr std::size_t kListingSample = 256;
// Attempts at taking a free undo-file name when runs of other processes take names at the same moment.
constexpr int kUndoNameAttempts = 100;

// CleanNewName changes the name: it ends in a dot or holds a control character.
bool NeedsCleaning(std::string_view name) {
    return (!name.empty() && name.back() == '.') ||
           std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// Any entry at a target takes it, whatever its kind and the item's: a rename never replaces anything, so a
// folder where a file would go (or a symbolic link, a dangling one too) stops it as surely as a file does. The
// file system decides, letter case and all.
bool TakesTarget(TEntryKind entry) {
    return entry != TEntryKind::Nothing;
}

// A file that had a name and an extension and is to be named by nothing but an extension (".jpg" for
// photo.jpg): the methods left its name part empty, as a tag with no value or a mistyped one does, and the dot
// in front would hide the file from listings and later runs. That is no name, as an empty one is none. A name
// the user typed for the item is taken as typed.
bool LostItsName(const TRenInfo& item) {
    const std::string_view name = item.NewName;
    return item.IsFile && !item.Extension.empty() && item.Status != kStatusNameOverride && name.size() > 1 &&
           name.front() == '.' && name.find('.', 1) == std::string_view::npos;
}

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

// item.GetNewFullPath() == path, without making the path: asked of every holder a judgement counted on.
bool NewFullPathIs(const TRenInfo& item, std::string_view path) {
    const std::string_view folder = item.NewFolder;
    const bool slash = folder.empty() || folder.back() != '/';
    if (path.size() != folder.size() + (slash ? 1 : 0) + item.NewName.size()) return false;
    if (path.substr(0, folder.size()) != folder) return false;
    if (slash && path[folder.size()] != '/') return false;
    return path.substr(path.size() - item.NewName.size()) == item.NewName;
}

// Seconds from 1970-01-01 00:00 to the local time now, the local time read as if it were universal time.
std::int64_t LocalSecondsAsUniversal() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return static_cast<std::int64_t>(::timegm(&local));
}

// folder + seconds + ".json", or with 2, 3, ... appended to the number, as the first name that neither a
// saved job nor the journal of a run still going holds.
std::string FreeUndoFileName(const std::string& folder, std::int64_t seconds) {
    const std::string stem = folder + std::to_string(seconds);
    for (std::uint64_t n = 1;; ++n) {
        std::string candidate = n == 1 ? stem + ".json" : stem + std::to_string(n) + ".json";
        if (!EntryExists(candidate) && !EntryExists(TUndoList::JournalPathFor(candidate))) return candidate;
    }
}

// No record, no rename: a folder that cannot be made is reported with the reason it could not, which the
// journal's creation inside it would only hide behind "No such file or directory".
std::string UndoFolder() {
    const std::string folder = GetDataPath(TDataPathKind::UndoFolder);
    if (!CreateFolderPath(folder))
        throw EUndoError("Cannot create the undo folder \"" + folder + "\": " + std::strerror(errno));
    return folder;
}

// The real run works on the item: it has not failed (a member of a failed group neither), and it is no duplicate that
// keeps its old name.
bool IsOperated(const TRenInfo& item) {
    return IsNonErrorStatus(item.Status) && item.Status != kStatusIgnoredDuplicate;
}

// The item is to get other times than it has.
bool TimesChange(const TRenInfo& item) {
    return item.NewCreated != item.Created || item.NewModified != item.Modified || item.NewAccessed != item.Accessed;
}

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

// The objects of one run, freed at its end.
struct TBatchRunner::TRunState {
    TRenInfoRefs AllItems; // every item, in list order
    TRenInfoRefs WorkList; // the items the methods see, in list order
    std::vector<TRenInfoPair> Pairs;
    // The items' targets: who wants each, the duplicates, and what the file system held there.
    TRunTargets Targets;
    // The items whose path is not plain ASCII and their lower-cased paths -> the first of them holding it. The
    // other items are found through the list's pair groups, which hold every ASCII path under its folder and
    // name with A to Z folded; so a vacated target is found in one step without indexing every path again.
    TRenInfoRefs NonAsciiItems;
    TFirstPositionIndex NonAsciiPositions, NonAsciiExactPositions;
    // How targets compare, folder by folder, and for each position whether its first target's folder folds case.
    TTargetKeys Keys;
    std::vector<std::uint8_t> TargetFolds;
    // Room for the paths and keys each item needs in turn, so that they are not allocated item by item.
    std::string Target, Key;
    // The folder of the last file operation, kept open for the next one.
    TFolderHandle Folder;
    // Folder -> the times its file system is known to store, asked once per folder for the items whose times
    // change.
    std::unordered_map<std::string, std::optional<TStorableTimes>> StorableTimes;
    // Folders that hold many items, read in the background while the methods run: the targets usually lie
    // there, and FindTakenTargets answers from these readings instead of a lookup per target.
    struct TFolderRead {
        std::unique_ptr<TFolderNames> Names;
        TBackgroundTask Reading; // fills Names; waited for before Names goes
    };
    std::unordered_map<std::string, TFolderRead> FolderReads;
    // Folder -> the items in it (the items' own folders, views of their paths).
    std::unordered_map<std::string_view, std::size_t> ItemsPerFolder;
    // Finds std::string keys by a string_view without making a string of it.
    struct TStringViewHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // Whether the items' times could be set, for the test run to foresee what setting them meets.
    TTimesChangeJudge TimesJudge;
    // How long names may be in the targets' folders and those they would make, for the test run to foresee it.
    TNameRoomJudge NameRooms;
    // Folder (with its "/") -> whether this process may change it, asked once per folder of the run.
    std::unordered_map<std::string, TFolderRefusal, TStringViewHash, std::equal_to<>> FolderRefusals;
    bool CollisionFlag = false;
    bool ExtensionFlag = false;
    bool LocationsLookedUp = false; // the place-name lookup of this run has been made
    std::unique_ptr<TUndoList> UndoList;
    // The folders processed so far that went elsewhere: the items below them follow.
    TMovedFolders MovedFolders;
    std::string UndoFolder;
    std::string UndoFileName; // taken by the journal; empty when the run has none
    // Makes the journal while the methods work (BeginUndoJournal); waited for before the first operation, and
    // before the state goes.
    TBackgroundTask JournalMaking;
    bool Operating = false; // the items are being processed: a journal made for the run is its record now
    TNameCollisionRule* Rule = nullptr;
    std::function<void(TRenInfo&, const std::string&)> CallerOnTargetChanged;
    std::function<std::span<TRenInfo* const>(const TRenInfo&)> CallerFollowersOf;
    std::function<TRenInfo*(const TRenInfo&)> CallerLeaderOf;
    // Pair groups whose members are all checked: master -> the master and its companions, and by position the master
    // a companion follows (empty when the run has no such group).
    std::unordered_map<const TRenInfo*, std::vector<TRenInfo*>> Groups;
    std::vector<TRenInfo*> LeaderAt;
    // What FirstClash found out about the target it asked about last.
    TTargetFacts LastFacts;
    // The judgements that a target is free because its holder leaves its place first, filed under the holder so
    // that they are made again only if the holder stays after all (SettleVacatedTargets): by holder position the
    // last judgement that counts on it (-1: none), and each judgement's position and the one filed before it.
    std::vector<std::int32_t> LastVacatedJudgement;
    struct TVacatedJudgement {
        std::int32_t Position;
        std::int32_t Holder;
        std::int32_t Earlier;
    };
    std::vector<TVacatedJudgement> VacatedJudgements;
};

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

void TBatchRunner::CleanNamesAndMarkDuplicates() {
    const TRenInfoRefs& items = run_->AllItems;
    // Each item's name is cleaned and its key hashed on its own, so several items are done at a time.
    ParallelFor(items.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t position = begin; position < end; ++position) {
            TRenInfo& item = *items[position];
            item.DuplicateInBatch = false;
            if (IsNonErrorStatus(item.Status) && item.Checked && NeedsCleaning(item.NewName))
                item.NewName = CleanNewName(item.NewName);
            if (const std::string& nameOverride = item.Details().NameOverride; !nameOverride.empty()) {
                item.NewName = CleanNewName(nameOverride);
                item.SetStatus(kStatusNameOverride);
            }
        }
    });
    // A key depends on whether its folder tells letter case apart, which is asked once per folder, here.
    std::string& target = run_->Target;
    std::string& key = run_->Key;
    std::vector<std::uint8_t>& folds = run_->TargetFolds;
    folds.resize(items.size());
    for (std::size_t position = 0; position < items.size(); ++position) {
        NewFullPathInto(*items[position], target);
        folds[position] = run_->Keys.Folds(target) ? 1 : 0;
    }
    std::vector<std::uint64_t> hashes(items.size());
    ParallelFor(items.size(), [&](std::size_t begin, std::size_t end) {
        std::string itemTarget, itemKey;
        for (std::size_t position = begin; position < end; ++position) {
            NewFullPathInto(*items[position], itemTarget);
            TTargetKeys::KeyInto(itemTarget, itemKey, folds[position] != 0);
            hashes[position] = TTargetIndex::Hash(itemKey);
        }
    });
    // The keys are filed in list order, so the first item that wants a target holds it; the slot of a key a few
    // items ahead is fetched meanwhile.
    constexpr std::size_t kAhead = 8;
    for (std::size_t position = 0; position < items.size(); ++position) {
        if (position + kAhead < items.size()) run_->Targets.Prefetch(hashes[position + kAhead]);
        TRenInfo& item = *items[position];
        // Only items that will be renamed take a name: an unchecked or failed one stays where it is.
        if (!item.Checked || !IsNonErrorStatus(item.Status)) continue;
        NewFullPathInto(item, target);
        TTargetKeys::KeyInto(target, key, folds[position] != 0);
        run_->Targets.File(item, key, hashes[position]);
    }
}

void TBatchRunner::Validate() {
    FindTakenTargets();
    GatherGroups();
    const std::vector<TRenInfo*>& leaderAt = run_->LeaderAt;
    run_->LastVacatedJudgement.assign(run_->AllItems.size(), -1);
    for (TRenInfo* item : run_->AllItems) {
        // A follower is validated with its master, wherever it stands.
        if (!leaderAt.empty() && leaderAt[static_cast<std::size_t>(item->Index)]) continue;
        const std::span<TRenInfo* const> members = MembersOf(*item);
        if (members.size() > 1 || item->Checked) ValidateGroup(members);
    }
    SettleVacatedTargets();
    // Counted once every item is settled: validating one item can change another's status (a rule, a group).
    for (TRenInfo* item : run_->AllItems) {
        if (!IsNonErrorStatus(item->Status)) ++ErrorCount;
        const int slot = item->Status - kFirstStatusCode;
        if (slot >= 0 && slot < kStatusCodeCount) ++StatusCounts[static_cast<std::size_t>(slot)];
    }
}

std::span<TRenInfo* const> TBatchRunner::MembersOf(TRenInfo& item) {
    TRunState& run = *run_;
    TRenInfo* master = &item;
    if (!run.LeaderAt.empty()) {
        if (TRenInfo* leader = run.LeaderAt[static_cast<std::size_t>(item.Index)]) master = leader;
    }
    if (!run.Groups.empty()) {
        if (const auto group = run.Groups.find(master); group != run.Groups.end()) return group->second;
    }
    return {&run.AllItems[static_cast<std::size_t>(master->Index)], 1};
}

void TBatchRunner::GatherGroups() {
    TRunState& run = *run_;
    for (const TRenInfoPair& pair : run.Pairs) {
        TRenInfo& companion = *pair.Companion;
        // A companion the user named himself keeps that name whatever its master is given.
        if (!pair.Master->Checked || !companion.Checked || companion.Status == kStatusNameOverride) continue;
        if (run.LeaderAt.empty()) run.LeaderAt.assign(run.AllItems.size(), nullptr);
        run.LeaderAt[static_cast<std::size_t>(companion.Index)] = pair.Master;
        std::vector<TRenInfo*>& members = run.Groups[pair.Master];
        if (members.empty()) members.push_back(pair.Master);
        members.push_back(&companion);
    }
    if (run.Groups.empty()) return;
    TNameCollisionRule& rule = *run.Rule;
    run.CallerFollowersOf = std::move(rule.FollowersOf);
    run.CallerLeaderOf = std::move(rule.LeaderOf);
    rule.FollowersOf = [this](const TRenInfo& item) -> std::span<TRenInfo* const> {
        const auto found = run_->Groups.find(&item);
        if (found == run_->Groups.end()) return {};
        return std::span<TRenInfo* const>(found->second).subspan(1);
    };
    rule.LeaderOf = [this](const TRenInfo& item) -> TRenInfo* {
        const auto position = static_cast<std::size_t>(item.Index);
        return item.Index >= 0 && position < run_->LeaderAt.size() ? run_->LeaderAt[position] : nullptr;
    };
}

// Whether something takes each target is asked of the file system for all items at once, several at a time:
// validation changes no file, so the answers hold until a collision rule gives an item another target.
void TBatchRunner::StartFolderReads() {
    for (const auto& [name, count] : run_->ItemsPerFolder) {
        if (count < kMinTargetsForListing) continue;
        std::string path(name);
        auto& read = run_->FolderReads[path];
        try {
            read.Reading =
                RunInBackground([path, &names = read.Names] { names = std::make_unique<TFolderNames>(path); });
        } catch (const std::system_error&) {
            // No thread to spare: the folder is read when its targets are checked.
            run_->FolderReads.erase(path);
        }
    }
}

void TBatchRunner::FindTakenTargets() {
    const TRenInfoRefs& items = run_->AllItems;
    // The targets' folders. One that many targets go to is read once, and a name it did not hold needs no
    // lookup of its own; the others are asked name by name.
    std::vector<std::uint32_t> folderOf(items.size(), 0);
    std::vector<std::unique_ptr<TFolderNames>> listings(1); // 0: no listing
    {
        std::unordered_map<std::string, std::uint32_t> folders;
        std::vector<std::size_t> counts(1, 0);
        std::string target;
        std::uint32_t last = 0;
        std::string_view lastFolder;
        for (std::size_t position = 0; position < items.size(); ++position) {
            const TRenInfo& item = *items[position];
            if (!item.Checked || !IsNonErrorStatus(item.Status) || item.NewName.empty()) continue;
            // The target's folder: the new folder with its "/", unless the new name reaches into a subfolder.
            std::string_view folder = item.NewFolder;
            if (folder.empty() || folder.back() != '/' || item.NewName.find('/') != std::string::npos) {
                NewFullPathInto(item, target);
                folder = std::string_view(target).substr(0, target.rfind('/') + 1);
            }
            if (last == 0 || folder != lastFolder) {
                const auto [entry, added] = folders.try_emplace(std::string(folder), counts.size());
                if (added) counts.push_back(0);
                last = entry->second;
                lastFolder = entry->first;
            }
            folderOf[position] = last;
            ++counts[last];
        }
        listings.resize(counts.size());
        for (const auto& [folder, index] : folders) {
            if (counts[index] < kMinTargetsForListing) continue;
            const auto read = run_->FolderReads.find(folder);
            if (read != run_->FolderReads.end() && read->second.Reading.Waitable()) {
                read->second.Reading.Wait();
                listings[index] = std::move(read->second.Names);
            } else {
                listings[index] = std::make_unique<TFolderNames>(folder);
            }
        }
        // Where most targets are names the folder already holds (each item taking a name another gives up),
        // every one of them is looked up anyway and the reading only costs: it is dropped after a sample.
        std::vector<std::size_t> sampled(listings.size(), 0), held(listings.size(), 0);
        std::size_t listingsToSample = 0;
        for (const auto& listing : listings)
            listingsToSample += listing ? 1 : 0;
        for (std::size_t position = 0; position < items.size() && listingsToSample > 0; ++position) {
            const std::uint32_t index = folderOf[position];
            if (!listings[index] || sampled[index] == kListingSample) continue;
            NewFullPathInto(*items[position], target);
            held[index] += listings[index]->MayHold(std::string_view(target).substr(target.rfind('/') + 1)) ? 1 : 0;
            if (++sampled[index] == kListingSample) --listingsToSample;
        }
        for (std::size_t index = 0; index < listings.size(); ++index)
            if (listings[index] && held[index] * 2 > sampled[index]) listings[index].reset();
    }

    ParallelFor(items.size(), [&](std::size_t begin, std::size_t end) {
        std::string target, key;
        TFolderHandle folder;
        constexpr std::size_t kAhead = 8;
        for (std::size_t position = begin; position < end; ++position) {
            // The reading's slot for a name a few items ahead (most names hold no "/", and a wrong guess only
            // costs the fetch).
            if (position + kAhead < end) {
                const TRenInfo& ahead = *items[position + kAhead];
                if (const TFolderNames* listing = listings[folderOf[position + kAhead]].get())
                    listing->Prefetch(ahead.NewName);
            }
            const TRenInfo& item = *items[position];
            if (!item.Checked || !IsNonErrorStatus(item.Status) || item.NewName.empty()) continue;
            NewFullPathInto(item, target);
            const bool folds = run_->TargetFolds[position] != 0;
            if (TTargetKeys::Same(target, item.FullPath, folds)) continue;
            const TFolderNames* listing = listings[folderOf[position]].get();
            const std::string_view name = std::string_view(target).substr(target.rfind('/') + 1);
            const bool taken = (!listing || listing->MayHold(name)) && TakesTarget(EntryKindAt(folder, target));
            if (!taken) {
                run_->Targets.RecordFree(position);
                continue;
            }
            TTargetKeys::KeyInto(target, key, folds);
            run_->Targets.RecordTaken(position, FirstHolder(key, folds));
        }
    });
}

// Every item is validated as a group, most of them a group of one: a master and its followers are renamed whole or
// not at all, so they pass the checks, meet the collision rule and fail as one.
void TBatchRunner::ValidateGroup(std::span<TRenInfo* const> members) {
    if (!PassOwnChecks(members)) return;
    if (!ResolveCollisions(members) && members.size() == 1) {
        // Most items stand alone and collide with nothing: the answers about the target asked last still hold.
        CheckTarget(*members.front(), run_->LastFacts);
        return;
    }
    CheckTargets(members);
}

bool TBatchRunner::PassOwnChecks(std::span<TRenInfo* const> members) {
    for (TRenInfo* member : members)
        if (IsNonErrorStatus(member->Status)) PassesOwnChecks(*member);
    return !FailTogether(members);
}

// The first member that failed fails the others with its reason. Its name tells the others' lines which member it
// was, where its reason does not.
bool TBatchRunner::FailTogether(std::span<TRenInfo* const> members) {
    const auto failed = std::find_if(members.begin(), members.end(),
                                     [](const TRenInfo* member) { return !IsNonErrorStatus(member->Status); });
    if (failed == members.end()) return false;
    if (members.size() == 1) return true;
    const TRenInfo& cause = **failed;
    std::string detail = cause.StatusDetail;
    if (detail.empty()) {
        const bool aboutTarget = cause.Status == kStatusAlreadyExists || cause.Status == kStatusDuplicate ||
                                 cause.Status == kStatusForbiddenCharacter || cause.Status == kStatusNameTooLong;
        detail = aboutTarget ? cause.NewName : cause.Name + cause.Extension;
    }
    for (TRenInfo* member : members) {
        if (!IsNonErrorStatus(member->Status)) continue;
        member->SetStatus(cause.Status);
        member->StatusDetail = detail;
    }
    return true;
}

// A member's target taken, on disk or by another item, sends the group to the collision rule, which names it as one
// through its master. A name the rule chose to get off an entry on disk may be one another item wants: the rule then
// has its say once more, as for any duplicate.
bool TBatchRunner::ResolveCollisions(std::span<TRenInfo* const> members) {
    const TClash clash = FirstClash(members, false);
    if (clash == TClash::None) return false;
    ApplyRule(members);
    if (clash == TClash::OnDisk && IsNonErrorStatus(members.front()->Status) &&
        FirstClash(members, true) != TClash::None)
        ApplyRule(members);
    return true;
}

TBatchRunner::TClash TBatchRunner::FirstClash(std::span<TRenInfo* const> members, bool duplicatesOnly) {
    TRunTargets& targets = run_->Targets;
    TTargetFacts& facts = run_->LastFacts;
    for (TRenInfo* member : members) {
        facts = targets.Ask(*member);
        if (!duplicatesOnly && !facts.Stays && TargetBlocked(*member, facts)) return TClash::OnDisk;
        if (member->DuplicateInBatch && facts.SharedByDuplicate) return TClash::Duplicate;
    }
    return TClash::None;
}

// The rule names the group through its master. Every target a rule gives is filed as it is given
// (TRunTargets::TargetChanged), as a possible duplicate of any other item that wants it.
void TBatchRunner::ApplyRule(std::span<TRenInfo* const> members) {
    TRenInfo& master = *members.front();
    run_->CollisionFlag = true;
    Rule().Resolve(master, master.Index, context_);
}

void TBatchRunner::CheckTargets(std::span<TRenInfo* const> members) {
    TRunTargets& targets = run_->Targets;
    for (TRenInfo* member : members) {
        if (!IsNonErrorStatus(member->Status)) continue;
        TTargetFacts facts = targets.Ask(*member);
        CheckTarget(*member, facts);
    }
    FailTogether(members);
}

// A target was judged free because the item holding it leaves its place first. That item may have been validated
// only later (a group is validated at its master's place, which may come after a member or an item between its
// members), and failed there, or been sent back to its place by a rule: then it keeps its place in the real run.
// Once every item is validated, the judgements whose holder now stays are made again, in list order; an item whose
// holder stays meets the rule, its group with it. Each item that then stays in turn has the judgements that counted
// on it made again, and no other: a chain of n such links costs n judgements, not n rounds over every judgement. A
// holder's judgements are made again once, as an item that stays never leaves again; so this ends.
void TBatchRunner::SettleVacatedTargets() {
    TRunState& run = *run_;
    if (run.VacatedJudgements.empty()) return;
    std::priority_queue<std::int32_t, std::vector<std::int32_t>, std::greater<>> pending;
    std::vector<std::uint8_t> queued(run.AllItems.size(), 0);
    const auto holderStays = [&](std::int32_t holder) {
        if (LeavesItsPlace(*run.AllItems[static_cast<std::size_t>(holder)])) return;
        std::int32_t& last = run.LastVacatedJudgement[static_cast<std::size_t>(holder)];
        for (std::int32_t at = last; at >= 0; at = run.VacatedJudgements[static_cast<std::size_t>(at)].Earlier) {
            const std::int32_t position = run.VacatedJudgements[static_cast<std::size_t>(at)].Position;
            if (!queued[static_cast<std::size_t>(position)]) pending.push(position);
            queued[static_cast<std::size_t>(position)] = 1;
        }
        last = -1;
    };
    for (std::size_t at = 0; at < run.VacatedJudgements.size(); ++at)
        holderStays(run.VacatedJudgements[at].Holder);
    while (!pending.empty()) {
        const std::int32_t position = pending.top();
        pending.pop();
        queued[static_cast<std::size_t>(position)] = 0;
        TRenInfo& item = *run.AllItems[static_cast<std::size_t>(position)];
        if (!item.Checked || !IsNonErrorStatus(item.Status)) continue;
        TTargetFacts facts = run.Targets.Ask(item);
        if (facts.Stays || !TargetBlocked(item, facts)) continue;
        const std::span<TRenInfo* const> members = MembersOf(item);
        ResolveCollisions(members);
        CheckTargets(members);
        // The group may stay now. The rule names no other item here: one that wants a target of the group would have
        // met it as a duplicate when the later of the two was validated, and there moved off it or failed; a name the
        // rule gives the group that another item wants fails the group in CheckTargets.
        for (const TRenInfo* member : members)
            holderStays(member->Index);
    }
}

void TBatchRunner::NoteVacated(std::int32_t position, std::int32_t holder) {
    TRunState& run = *run_;
    std::int32_t& last = run.LastVacatedJudgement[static_cast<std::size_t>(holder)];
    run.VacatedJudgements.push_back({position, holder, last});
    last = static_cast<std::int32_t>(run.VacatedJudgements.size() - 1);
}

bool TBatchRunner::PassesOwnChecks(TRenInfo& item) {
    // What the real run would find at once, so the test run shows it too: a source that was not there when
    // the item was loaded (a name given in a files list or an items file).
    if (item.SourceFound == TSourceFound::Missing) {
        // A file that is there but out of reach (a folder on its way that may not be searched) is no missing
        // file: the user is told why.
        const int reason = PathLookupError(item.FullPath);
        if (reason == 0 || reason == ENOENT || reason == ENOTDIR) {
            item.SetStatus(kStatusSourceNotFound);
        } else {
            item.SetStatus(kStatusUnknownError);
            item.StatusDetail = std::strerror(reason);
        }
        return false;
    }
    if (item.SourceFound == TSourceFound::NotFileOrFolder) {
        item.SetStatus(kStatusUnknownError);
        item.StatusDetail = "Not a regular file or folder";
        return false;
    }
    // A copy is of one file's contents; the real run could not copy a folder, so the test run says so too.
    if (!item.IsFile && BatchMode == BatchModeCopy) {
        item.SetStatus(kStatusFolderNotCopied);
        return false;
    }
    // Linux sets no creation time: a run asked for another one would fail the item in SetItemTimes after its new
    // name was shown as fine. A folder's dates are written as a file's are, those before 1900 too.
    if (item.NewCreated != item.Created && !TPlatformUtils::KeepsCreationTime(item.Created, item.NewCreated)) {
        item.SetStatus(kStatusUnknownError);
        item.StatusDetail = kTimestampNotChanged;
        return false;
    }
    // A date the file system would clamp fails the item when it is written, after its rename; where the file
    // system's kind tells its range, both runs say so now and the item is left alone.
    if (!NewTimesStorable(item)) {
        item.SetStatus(kStatusUnknownError);
        item.StatusDetail = kDateNotStorable;
        return false;
    }
    if (item.NewName.empty() || LostItsName(item)) {
        item.SetStatus(kStatusNoName);
        return false;
    }
    return true;
}

bool TBatchRunner::TargetBlocked(const TRenInfo& item, TTargetFacts& facts) {
    return EntryKeepsFrom(item.Index, run_->Targets.Path(), facts);
}

// The one judgement of a target that an entry may hold, for validation and the rules alike. Each half is looked up
// at most once per target: what validation found out is in facts.
bool TBatchRunner::EntryKeepsFrom(std::int32_t position, std::string_view target, TTargetFacts& facts) {
    TRunState& run = *run_;
    if (facts.Taken == TTargetTaken::Unknown)
        facts.Taken = TakesTarget(EntryKindAt(std::string(target))) ? TTargetTaken::Yes : TTargetTaken::No;
    if (facts.Taken != TTargetTaken::Yes) return false;
    if (!facts.HolderKnown) {
        facts.Holder = FirstHolderOf(target);
        facts.HolderKnown = true;
    }
    const std::int32_t holder = facts.Holder;
    const bool vacated =
        holder >= 0 && holder <= position && LeavesItsPlace(*run.AllItems[static_cast<std::size_t>(holder)]);
    // Counting on the holder leaving, which is judged again should it stay after all.
    if (vacated && holder != position) NoteVacated(position, holder);
    return !vacated;
}

void TBatchRunner::CheckTarget(TRenInfo& item, TTargetFacts& facts) {
    TRunTargets& targets = run_->Targets;
    if (IsNonErrorStatus(item.Status) && run_->CollisionFlag && facts.SharedByDuplicate)
        item.SetStatus(kStatusDuplicate);

    // A change of letter case only is not checked further, but it is a rename all the same. A copy onto the
    // entry itself meets the entry: a copy never overwrites. An item the rule left where it is is no copy at all.
    if (facts.Stays) {
        if (!IsOperated(item)) return;
        if (BatchMode == BatchModeCopy) {
            item.SetStatus(kStatusUnknownError);
            item.StatusDetail = std::strerror(EEXIST);
        } else if (targets.Path() != item.FullPath) {
            RefuseWithoutPermission(item, targets.Path());
        }
        return;
    }
    // The C calls would end the path at a NUL byte: the file would go elsewhere than reported.
    if (HoldsForbiddenNameChar(item.NewName) || item.NewFolder.find('\0') != std::string::npos)
        item.SetStatus(kStatusForbiddenCharacter);
    if (!IsNonErrorStatus(item.Status)) return;

    if (NameTooLong(item, targets.Path()))
        item.SetStatus(kStatusNameTooLong);
    else if (!item.IsFile && !IsSameDrive(item.FullPath, targets.Path()))
        item.SetStatus(kStatusOtherDrive);
    else if (TargetBlocked(item, facts))
        item.SetStatus(kStatusAlreadyExists);
    else
        RefuseWithoutPermission(item, targets.Path());

    if (IsNonErrorStatus(item.Status) && item.IsFile) {
        const std::string_view newExtension = item.NewExtensionView();
        if (!newExtension.empty() && !SameLowerKey(newExtension, item.Extension)) {
            item.SetStatus(kStatusExtensionChanged);
            run_->ExtensionFlag = true;
        }
    }
}

// The real run's operation meets "File name too long" where a name it gives is longer than the file system takes:
// the item's new name, and the name of each folder it makes on the way, where an existing folder needs no new
// name. A copy (a move to another file system too) reaches no path of PATH_MAX bytes or more.
bool TBatchRunner::NameTooLong(const TRenInfo& item, const std::string& target) {
    const std::size_t nameStart = target.rfind('/') + 1;
    const TNameRoomJudge::TRoom& room = run_->NameRooms.RoomIn(std::string_view(target).substr(0, nameStart));
    if (target.size() - nameStart > room.MaxNameBytes || room.LongestNewPart > room.MaxNameBytes) return true;
    if (TPlatformUtils::CopyPathsFit(item.FullPath, target)) return false;
    return BatchMode == BatchModeCopy || (item.IsFile && MovesByCopy(item.FullPath, target));
}

bool TBatchRunner::NewTimesStorable(const TRenInfo& item) {
    if (!TimesChange(item)) return true;
    // A folder's access time is never written.
    const TDateTime times[] = {item.NewModified, item.NewAccessed};
    const std::size_t timeCount = item.IsFile ? 2 : 1;
    const auto fits = [&](const std::string& folder) {
        auto [entry, added] = run_->StorableTimes.try_emplace(folder);
        if (added) entry->second = StorableTimesAt(folder);
        const std::optional<TStorableTimes>& range = entry->second;
        if (!range) return true;
        for (std::size_t i = 0; i < timeCount; ++i) {
            const std::int64_t seconds = LocalToUnix(times[i]).Seconds;
            if (seconds < range->First || seconds > range->Last) return false;
        }
        return true;
    };
    // The times are set where the entry is before its rename, but on the copy in copy mode; and an entry moved
    // to another file system takes them along, so its new folder has to hold them as well. A folder item's own
    // file system is the folder's.
    std::string target;
    NewFullPathInto(item, target);
    const std::string targetFolder = target.substr(0, target.rfind('/') + 1);
    if (BatchMode == BatchModeCopy) return fits(targetFolder);
    if (!fits(item.IsFile ? item.Folder : item.FullPath)) return false;
    return targetFolder == item.Folder || fits(targetFolder);
}

void TBatchRunner::RefuseWithoutPermission(TRenInfo& item, const std::string& target) {
    const std::string_view targetFolder = std::string_view(target).substr(0, target.rfind('/') + 1);
    int refusal = 0;
    if (BatchMode != BatchModeCopy && !item.IsFile && targetFolder != item.Folder &&
        FolderIntoItselfRefusal(item.FullPath, target) != 0) {
        // A folder to go inside itself: the kernel asks for a writable mount first, and the target's missing
        // folders are made (or refused) before the rename; past those it refuses the rename itself, before it asks
        // for any leave to change the folders.
        if (FolderRefusalOf(item.Folder).Reason == EROFS) refusal = EROFS;
        if (refusal == 0 && !IsExistingFolder(std::string(targetFolder)))
            refusal = FolderRefusalOf(targetFolder).Reason;
        if (refusal == 0) refusal = EINVAL;
    } else if (BatchMode == BatchModeCopy) {
        refusal = FileReadRefusal(item.FullPath);
        // A copy is written under a hidden name and then renamed to its own, which an append-only folder refuses
        // (and the hidden file could not be removed from it either).
        if (refusal == 0 && FolderRefusalOf(targetFolder).KeepsEveryEntry) refusal = EPERM;
    } else {
        // The entry leaves its folder, which must let it go, and it must be free to go: neither immutable nor
        // append-only. The load found which entries are; the few it found are asked again, links as themselves.
        const TFolderRefusal& source = FolderRefusalOf(item.Folder);
        refusal = source.Reason;
        if (refusal == 0 && source.KeepsEveryEntry) refusal = EPERM;
        if (refusal == 0 && source.KeepsOthersEntries) refusal = EntryRemovalRefusal(item.FullPath);
        if (refusal == 0 && item.SourceLocked) {
            const TEntryLocks locks = EntryLocksAt(item.FullPath);
            if (locks.Immutable || locks.AppendOnly) refusal = EPERM;
        }
        if (refusal == 0 && !item.IsFile && targetFolder != item.Folder) refusal = FolderMoveRefusal(item.FullPath);
        // A file moved to another file system is copied there as a copy is: it must be readable, and the folder must
        // let its hidden copy be renamed.
        // The source is opened first. Most files are readable and most folders take renames, so the file system is
        // asked where the target lies only when either is not.
        if (refusal == 0 && item.IsFile && targetFolder != item.Folder) {
            const int unreadable = FileReadRefusal(item.FullPath);
            if ((unreadable != 0 || FolderRefusalOf(targetFolder).KeepsEveryEntry) &&
                MovesByCopy(item.FullPath, target))
                refusal = unreadable != 0 ? unreadable : EPERM;
        }
    }
    if (refusal == 0) refusal = FolderRefusalOf(targetFolder).Reason;
    if (refusal == 0) return;
    item.SetStatus(kStatusUnknownError);
    item.StatusDetail = std::strerror(refusal);
}

const TBatchRunner::TFolderRefusal& TBatchRunner::FolderRefusalOf(std::string_view folder) {
    auto& known = run_->FolderRefusals;
    auto found = known.find(folder);
    if (found == known.end()) {
        TFolderRefusal refusal;
        refusal.Reason = FolderChangeRefusal(std::string(folder), &refusal.KeepsOthersEntries);
        if (refusal.Reason == 0) refusal.KeepsEveryEntry = EntryLocksAt(std::string(folder)).AppendOnly;
        found = known.emplace(std::string(folder), refusal).first;
    }
    return found->second;
}

bool TBatchRunner::EntryBlocks(int position, const std::string& target) {
    TTargetFacts facts;
    return EntryKeepsFrom(position, target, facts);
}

int TBatchRunner::FirstHolder(std::string_view key, bool folds) const {
    int first = -1;
    const auto consider = [&](const TRenInfo& item) {
        if (first < 0 || item.Index < first) first = item.Index;
    };
    // An ASCII path equal to the key but for letter case is in the group of the key's folder and name.
    for (const TRenInfo* member : Items->Groups().Find(TPairGroups::KeyOfPath(key)))
        if (member->IsAsciiPath() && (folds ? IsLowerKeyOf(key, member->FullPath) : key == member->FullPath))
            consider(*member);
    if (!run_->NonAsciiItems.empty()) {
        const int found = (folds ? run_->NonAsciiPositions : run_->NonAsciiExactPositions).Find(key);
        if (found >= 0) consider(*run_->NonAsciiItems[static_cast<std::size_t>(found)]);
    }
    return first;
}

int TBatchRunner::FirstHolderOf(std::string_view target) {
    TRunState& run = *run_;
    const bool folds = run.Keys.Folds(target);
    TTargetKeys::KeyInto(target, run.Key, folds);
    return FirstHolder(run.Key, folds);
}

bool TBatchRunner::LeavesItsPlace(const TRenInfo& item) const {
    return BatchMode != BatchModeCopy && item.Checked && IsNonErrorStatus(item.Status) &&
           !NewFullPathIs(item, item.FullPath);
}

bool TBatchRunner::StopAsked() const {
    return StopRequested && StopRequested->load(std::memory_order_relaxed);
}

bool TBatchRunner::Confirmed() {
    if (ErrorCount > 0 && !ConfirmErrors()) return false;
    if (run_->ExtensionFlag && !ConfirmExtensionChange()) return false;
    return true;
}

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
    if (!IsOperated(item)) return nullptr;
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
    if (!IsOperated(item)) return false;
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
    if (TimesChange(item)) oldTimes = ExactTimesAt(source);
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

// The journal keeps every operation on disk while the run goes on, so that a run that dies part-way still
// leaves an undo job. It takes the undo file's name now, before the first operation; a run that cannot have
// one raises here and touches nothing.
void TBatchRunner::BeginUndoJournal() {
    TUndoList& undoList = *run_->UndoList;
    undoList.BatchMode = BatchMode;
    run_->UndoFolder = UndoFolder();
    const std::int64_t seconds = LocalSecondsAsUniversal();
    // BeginJournal fails without raising only for a name another run took meanwhile.
    for (int attempt = 0; attempt < kUndoNameAttempts; ++attempt) {
        const std::string name = FreeUndoFileName(run_->UndoFolder, seconds);
        if (undoList.BeginJournal(name)) {
            run_->UndoFileName = name;
            return;
        }
    }
    throw EUndoError("Cannot create the undo journal in \"" + run_->UndoFolder + "\": other runs take every name");
}

// Making the journal durable (its first line and its entry in the folder) takes a few milliseconds of waiting
// for the disk, which the methods' work covers. Nothing is renamed before it is done.
void TBatchRunner::StartUndoJournal() {
    try {
        run_->JournalMaking = RunInBackground([this] { BeginUndoJournal(); });
    } catch (const std::system_error&) {
        // No thread to spare: the journal is made just before the first operation.
    }
}

void TBatchRunner::FinishUndoJournal() {
    if (run_->JournalMaking.Waitable())
        run_->JournalMaking.Wait();
    else
        BeginUndoJournal();
}

// A run that ends before its first operation (not confirmed, or failed in its methods) leaves no journal.
void TBatchRunner::DropUndoJournal() noexcept {
    if (!run_) return;
    try {
        run_->JournalMaking.Wait();
    } catch (...) {
        // It could not be made: there is nothing to remove.
    }
    if (run_->UndoList) run_->UndoList->EndJournal();
}

void TBatchRunner::WriteUndoFile() {
    TUndoList& undoList = *run_->UndoList;
    undoList.BatchMode = BatchMode;
    // A run in which nothing succeeded writes its job too, with no entry: the list of runs then holds every real
    // run, and undoing such a job only removes it.
    const std::string fileName =
        run_->UndoFileName.empty() ? FreeUndoFileName(run_->UndoFolder, LocalSecondsAsUniversal()) : run_->UndoFileName;
    undoList.SaveToFile(fileName);
    TBatchFileStore::ClearCache();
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

// ---- Items

bool TBatchRunner::TimesSettable(TRenInfo& item) {
    if (!IsNonErrorStatus(item.Status) || !TimesChange(item)) return true;
    const int refusal = run_->TimesJudge.Refusal(item.FullPath);
    if (refusal == 0) return true;
    item.SetStatus(kStatusUnknownError);
    if (refusal == EACCES)
        item.StatusDetail = item.IsFile ? kFileNotOpenedForTimes : kPathNotOpenedForTimes;
    else
        item.StatusDetail = kTimestampNotChanged;
    return false;
}

bool TBatchRunner::SetItemTimes(TRenInfo& item, const std::string& path) {
    if (!IsNonErrorStatus(item.Status) || !TimesChange(item)) return true;
    const bool createdAsked = item.NewCreated != item.Created;

    // Linux cannot set a creation time: the entry's own one is passed on unless a change was asked for, which a
    // copy made just now does not share with its original.
    FileTimes current;
    const bool known = TPlatformUtils::GetFileTimes(path, current);
    const TDateTime ownCreated = known ? current.Created : item.Created;
    const auto write = [&](TDateTime created) {
        if (item.IsFile)
            TPlatformUtils::SetFileTimes(path, created, item.NewAccessed, item.NewModified);
        else
            TPlatformUtils::SetFolderTimes(path, created, item.NewModified);
    };
    std::string failure;
    try {
        write(createdAsked ? item.NewCreated : ownCreated);
    } catch (const std::exception& error) {
        failure = error.what();
        if (createdAsked && known) {
            try {
                write(ownCreated);
            } catch (const std::exception&) {
                // The first failure names what was asked for; the item reports that one.
            }
        }
    }
    if (failure.empty()) return true;
    item.SetStatus(kStatusUnknownError);
    item.StatusDetail = failure;
    return false;
}

bool TBatchRunner::DoFileOperation(TUndoList& undoList, const std::string& source, std::string target, TRenInfo& item) {
    // Recorded before it is done: a run that dies during the operation, or right after it, still leaves its
    // pair, which recovery settles from the file system.
    undoList.RecordIntent(source, target);
    errno = 0;
    std::vector<std::string> createdFolders;
    const int fault = OperationFault ? OperationFault(source, target) : 0;
    const bool done =
        fault == 0 && ApplyFileOperation(BatchMode, source, target, run_->Folder, &createdFolders,
                                         [&undoList](const auto& folders) { undoList.RecordFoldersMade(folders); });
    const int error = fault != 0 ? fault : errno;
    // A folder renamed or moved may lie on the path of the folder kept open.
    if (!item.IsFile) run_->Folder.Close();
    if (done) {
        undoList.Add(source, std::move(target), std::move(createdFolders));
        return true;
    }
    // The system's reason, so that the user learns why ("Permission denied"), not only that it failed.
    item.SetStatus(kStatusUnknownError);
    item.StatusDetail = error != 0 ? std::strerror(error) : "Error";
    undoList.RecordFailure();
    return false;
}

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
