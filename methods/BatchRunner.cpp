#include "methods/BatchRunner.h"

#include "core/BatchList.h"
#include "core/DataPaths.h"
#include "core/ItemFacts.h"
#include "core/RenInfo.h"
#include "core/Stuff.h"
#include "core/lang.h"
#include "core/uConfig.h"
#include "methods/BatchFileStore.h"
#include "methods/BatchMethod.h"
#include "methods/NameCollision.h"
#include "methods/OutputFolder.h"
#include "methods/Undo.h"
#include "platform/PlatformUtils.h"
#include "platform/Unicode.h"
#include "tags/uPreparedTags.h"
#include "tags/uTagParser.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unordered_map>

namespace qorv {

namespace {

constexpr std::int32_t kStatusOk = 100;
constexpr std::int32_t kStatusUnknownError = 101;
constexpr std::int32_t kStatusForbiddenCharacter = 102;
constexpr std::int32_t kStatusNameTooLong = 104;
constexpr std::int32_t kStatusAlreadyExists = 105;
constexpr std::int32_t kStatusNoName = 108;
constexpr std::int32_t kStatusDuplicate = 109;
constexpr std::int32_t kStatusExtensionChanged = 115;
constexpr std::int32_t kStatusOtherDrive = 123;
constexpr std::int32_t kStatusIgnoredDuplicate = 127;
constexpr std::int32_t kStatusFilePair = 128;
constexpr std::int32_t kStatusNameOverride = 129;

constexpr std::string_view kForbiddenNameChars = "<>:\"/\\|*?";
// The longest name one entry may have on Linux (NAME_MAX), in bytes.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxPreparedPatterns = 5000;
// Attempts at taking a free undo-file name when runs of other processes take names at the same moment.
constexpr int kUndoNameAttempts = 100;

// Keys of duplicates and vacated targets: the path in lower case, every script included. Most paths are plain
// ASCII, which needs no decoding.
std::string LowerKey(std::string_view path) {
    std::string key(path);
    for (char& c : key) {
        if (static_cast<unsigned char>(c) >= 0x80) return Utf8LowerCase(path);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

bool EntryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Something that takes the target of an item of this kind: a folder for a folder item, any other entry for a
// file item. The file system decides, letter case and all.
bool EntryOfKindAt(const std::string& path, bool isFile) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) != isFile;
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

std::string UndoFolder() {
    const std::string folder = GetDataPath(TDataPathKind::UndoFolder);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

} // namespace

// The objects of one run, freed at its end.
struct TBatchRunner::TRunState {
    TRenInfoRefs AllItems; // every item, in list order
    TRenInfoRefs WorkList; // the items the methods see, in list order
    std::vector<TRenInfoPair> Pairs;
    // Lower-cased new full path -> the first item that wanted it.
    std::unordered_map<std::string, TRenInfo*> Targets;
    // Lower-cased old full path -> the first position holding it, so a vacated target is found in one step.
    std::unordered_map<std::string_view, int> FirstPositions;
    // The items marked DuplicateInBatch, counted by their current lower-cased new full path; a rule that renames
    // one of them moves it to its new key, so the count answers what a scan of the list would.
    std::unordered_map<std::string, int> DuplicateCounts;
    std::vector<std::string> DuplicateKeys; // by position, while the item is counted
    std::vector<char> Counted;              // by position
    bool CollisionFlag = false;
    bool ExtensionFlag = false;
    std::unique_ptr<TUndoList> UndoList;
    std::string UndoFolder;
    std::string UndoFileName; // taken by the journal; empty when the run has none
    TNameCollisionRule* Rule = nullptr;
    std::function<void(TRenInfo&, const std::string&)> CallerOnTargetChanged;
};

TBatchRunner::TBatchRunner() : fallbackRule_(std::make_unique<TNameCollisionRuleFail>()) {
    FolderCounters = &folderCounters_;
}

TBatchRunner::~TBatchRunner() {
    if (FolderCounters == &folderCounters_) FolderCounters = nullptr;
}

// ---- Hooks

void TBatchRunner::BatchStarted() {}
void TBatchRunner::BatchFinished() {}
void TBatchRunner::ItemProcessed(TRenInfo&) {}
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
    const std::uint64_t startTick = TPlatformUtils::TickCount();
    TestOnly = testOnly;
    run_ = std::make_unique<TRunState>();
    try {
        StartRun();
        if (!PrepareItems()) {
            CleanUp(startTick);
            return;
        }
        BatchStarted();
        ApplyMethods();
        PairCompanions();
        CleanNamesAndMarkDuplicates();
        Validate();
        if (!TestOnly && !Confirmed()) {
            CleanUp(startTick);
            return;
        }
        ProcessItems();
        if (!TestOnly) WriteUndoFile();
        BatchFinished();
    } catch (...) {
        CleanUp(startTick);
        throw;
    }
    CleanUp(startTick);
}

// Numbering, the work and pair lists, counters and the state shared with the tags.
void TBatchRunner::StartRun() {
    const TRenInfoList& list = Items->Items();
    const std::size_t count = list.size();
    for (std::size_t position = 0; position < count; ++position)
        list[position]->Index = static_cast<std::int32_t>(position);

    if (PreparedTagsCache().Count() > kMaxPreparedPatterns) PreparedTagsCache().FreeAll();

    TRunState& run = *run_;
    run.AllItems.reserve(count);
    for (const auto& item : list)
        run.AllItems.push_back(item.get());
    std::vector<char> isCompanion(count, 0);
    if (Config().PairRename && ItemsAreFiles) {
        for (const auto& [key, group] : Items->Groups()) {
            for (std::size_t member = 1; member < group.size(); ++member) {
                TRenInfo* companion = group[member].Item;
                if (!companion->IsFile) continue;
                run.Pairs.push_back({companion, group.front().Item});
                isCompanion[static_cast<std::size_t>(companion->Index)] = 1;
            }
        }
    }
    run.WorkList.reserve(count);
    for (std::size_t position = 0; position < count; ++position)
        if (!isCompanion[position]) run.WorkList.push_back(list[position].get());

    StatusCounts.assign(kStatusCodeCount, 0);
    ErrorCount = 0;
    DoneCount = 0;
    run.UndoList = std::make_unique<TUndoList>();
    run.UndoList->UndoType = ItemsAreFiles ? UndoTypeFiles : UndoTypeFolders;

    RunItems = &list;
    RememberCheckedCounts();
    const auto workCount = static_cast<std::int64_t>(run.WorkList.size());
    RunItemCount = static_cast<std::uint32_t>(Config().IncNrSkipUnchecked ? CheckedItemsBefore(workCount) : workCount);
    BatchNow = Now();
    TagParser().UsedRandomValues.clear();
    TBatchFileStore::MarkAllUnused();
    FolderCounters = &folderCounters_;
    run.Targets.reserve(count);
    run.FirstPositions.reserve(count);
    for (std::size_t position = 0; position < count; ++position)
        run.FirstPositions.try_emplace(list[position]->LowerFullPath, static_cast<int>(position));
    run.DuplicateKeys.resize(count);
    run.Counted.assign(count, 0);

    TNameCollisionRule& rule = Rule();
    run.Rule = &rule;
    run.CallerOnTargetChanged = rule.OnTargetChanged;
    rule.OnTargetChanged = [this, caller = rule.OnTargetChanged](TRenInfo& item, const std::string& oldTarget) {
        RekeyDuplicate(item);
        if (caller) caller(item, oldTarget);
    };
    rule.Items = Items;
    rule.Init();
}

bool TBatchRunner::PrepareItems() {
    for (const auto& entry : Items->Items()) {
        TRenInfo& item = *entry;
        item.SetStatus(kStatusOk);
        item.NewName = item.IsFile ? item.Name + item.Extension : item.Name;
        item.NewFolder = item.Folder;
        item.NewAccessed = item.Accessed;
        item.SetNewCreated(item.Created);
        item.SetNewModified(item.Modified);
        item.ScriptLog.clear();
        item.OnLocationNeeded = [this](TRenInfo& asking) { LookUpLocations(asking); };
        item.OnExifToolNeeded = [this](TRenInfo& asking) { LoadExifToolValues(asking); };
    }
    return true;
}

void TBatchRunner::ApplyMethods() {
    if (BatchMode == BatchModeMove || BatchMode == BatchModeCopy) {
        if (OutputFolderMethod) OutputFolderMethod->ApplyIfActive(run_->AllItems, TestOnly);
        MethodApplied();
    }
    for (TBatchMethod* method : Methods) {
        if (method) method->ApplyIfActive(run_->WorkList, TestOnly);
        MethodApplied();
    }
}

// A companion follows its master: the master's new base name with the companion's own extension, the same
// folder, and the master's changed dates.
void TBatchRunner::PairCompanions() {
    for (const TRenInfoPair& pair : run_->Pairs) {
        TRenInfo& companion = *pair.Companion;
        const TRenInfo& master = *pair.Master;
        companion.SetStatus(IsNonErrorStatus(master.Status) ? kStatusFilePair : master.Status);
        companion.ScriptLog = master.ScriptLog;
        companion.NewName = master.GetNewBaseName() + companion.Extension;
        companion.NewFolder = master.NewFolder;
        if (master.NewAccessed != master.Accessed) companion.NewAccessed = master.NewAccessed;
        if (master.NewCreated != master.Created) companion.SetNewCreated(master.NewCreated);
        if (master.NewModified != master.Modified) companion.SetNewModified(master.NewModified);
    }
}

void TBatchRunner::CleanNamesAndMarkDuplicates() {
    for (TRenInfo* item : run_->AllItems)
        item->DuplicateInBatch = false;
    for (TRenInfo* item : run_->AllItems) {
        if (IsNonErrorStatus(item->Status) && item->Checked) item->NewName = CleanNewName(item->NewName);
        if (!item->NameOverride.empty()) {
            item->NewName = CleanNewName(item->NameOverride);
            item->SetStatus(kStatusNameOverride);
        }
        const auto [first, added] = run_->Targets.try_emplace(LowerKey(item->GetNewFullPath()), item);
        if (!added) {
            MarkDuplicate(*item);
            MarkDuplicate(*first->second);
        }
    }
}

void TBatchRunner::Validate() {
    for (TRenInfo* item : run_->AllItems) {
        if (item->Checked && IsNonErrorStatus(item->Status)) ValidateItem(*item);
        if (!IsNonErrorStatus(item->Status)) ++ErrorCount;
        const int slot = item->Status - kFirstStatusCode;
        if (slot >= 0 && slot < kStatusCodeCount) ++StatusCounts[static_cast<std::size_t>(slot)];
    }
}

void TBatchRunner::ValidateItem(TRenInfo& item) {
    const int index = item.Index;
    std::string target = item.GetNewFullPath();
    std::string key = LowerKey(target);
    const auto recompute = [&] {
        target = item.GetNewFullPath();
        key = LowerKey(target);
    };
    if (item.NewName.empty()) {
        item.SetStatus(kStatusNoName);
        return;
    }

    // A taken target goes to the collision rule; whatever the rule leaves is then treated as a duplicate.
    if (key != item.LowerFullPath && EntryOfKindAt(target, item.IsFile) && !IsTargetVacated(*Items, index, target)) {
        run_->CollisionFlag = true;
        Rule().Resolve(item, index);
        recompute();
        MarkDuplicate(item);
        const auto [first, added] = run_->Targets.try_emplace(key, &item);
        if (!added) MarkDuplicate(*first->second);
    }
    if (item.DuplicateInBatch && OtherDuplicateHasKey(item, key)) {
        run_->CollisionFlag = true;
        Rule().Resolve(item, index);
        recompute();
    }
    if (IsNonErrorStatus(item.Status) && run_->CollisionFlag && OtherDuplicateHasKey(item, key))
        item.SetStatus(kStatusDuplicate);

    // A change of letter case only is not checked further.
    if (key == item.LowerFullPath) return;
    if (item.NewName.find_first_of(kForbiddenNameChars) != std::string::npos) item.SetStatus(kStatusForbiddenCharacter);
    if (!IsNonErrorStatus(item.Status)) return;

    if (item.NewName.size() > kMaxNameBytes)
        item.SetStatus(kStatusNameTooLong);
    else if (!item.IsFile && !IsSameDrive(item.FullPath, target))
        item.SetStatus(kStatusOtherDrive);
    else if (EntryOfKindAt(target, item.IsFile) && !IsTargetVacated(*Items, index, target))
        item.SetStatus(kStatusAlreadyExists);

    if (IsNonErrorStatus(item.Status) && item.IsFile) {
        const std::string newExtension = item.GetNewExtension();
        if (!newExtension.empty() && LowerKey(newExtension) != LowerKey(item.Extension)) {
            item.SetStatus(kStatusExtensionChanged);
            run_->ExtensionFlag = true;
        }
    }
}

bool TBatchRunner::IsTargetVacated(const TBatchList& list, int currentIndex, const std::string& target) const {
    const std::string key = LowerKey(target);
    const TRenInfo* first = nullptr;
    if (run_ && Items == &list && !run_->FirstPositions.empty()) {
        const auto found = run_->FirstPositions.find(key);
        if (found != run_->FirstPositions.end() && found->second <= currentIndex) first = &list.GetItem(found->second);
    } else {
        for (int position = 0; position <= currentIndex && position < list.Count(); ++position) {
            if (list.GetItem(position).LowerFullPath == key) {
                first = &list.GetItem(position);
                break;
            }
        }
    }
    return first && IsNonErrorStatus(first->Status) && first->GetNewFullPath() != first->FullPath;
}

bool TBatchRunner::Confirmed() {
    if (ErrorCount > 0 && !ConfirmErrors()) return false;
    if (run_->ExtensionFlag && !ConfirmExtensionChange()) return false;
    return true;
}

void TBatchRunner::ProcessItems() {
    ErrorCount = 0;
    if (!TestOnly) BeginUndoJournal();
    TUndoList& undoList = *run_->UndoList;
    for (TRenInfo* entry : run_->AllItems) {
        TRenInfo& item = *entry;
        if (!item.Checked) continue;
        const std::string target = item.GetNewFullPath();
        if (!TestOnly && IsNonErrorStatus(item.Status) && item.Status != kStatusIgnoredDuplicate) {
            // A copy gets the new times once it exists; the original stays as it was, as undoing a copy only
            // removes the copy.
            if (BatchMode == BatchModeCopy) {
                if (DoFileOperation(undoList, target, item)) SetItemTimes(item, target);
            } else {
                SetItemTimes(item, item.FullPath);
                DoFileOperation(undoList, target, item);
            }
        }
        if (IsNonErrorStatus(item.Status))
            ++DoneCount;
        else
            ++ErrorCount;
        ItemProcessed(item);
    }
}

// The journal keeps every completed operation on disk while the run goes on, so that a run that dies part-way
// still leaves an undo job. It takes the undo file's name now, before the first operation.
void TBatchRunner::BeginUndoJournal() {
    TUndoList& undoList = *run_->UndoList;
    undoList.BatchMode = BatchMode;
    run_->UndoFolder = UndoFolder();
    const std::int64_t seconds = LocalSecondsAsUniversal();
    for (int attempt = 0; attempt < kUndoNameAttempts; ++attempt) {
        const std::string name = FreeUndoFileName(run_->UndoFolder, seconds);
        if (undoList.BeginJournal(name)) {
            run_->UndoFileName = name;
            return;
        }
        // Only a name another run took meanwhile is worth another try; otherwise the folder takes no journal.
        if (!EntryExists(TUndoList::JournalPathFor(name))) return;
    }
}

void TBatchRunner::WriteUndoFile() {
    TUndoList& undoList = *run_->UndoList;
    undoList.BatchMode = BatchMode;
    const std::string fileName =
        run_->UndoFileName.empty() ? FreeUndoFileName(run_->UndoFolder, LocalSecondsAsUniversal()) : run_->UndoFileName;
    undoList.SaveToFile(fileName);
    TUndoList::PruneFolder(run_->UndoFolder);
    TBatchFileStore::ClearCache();
}

void TBatchRunner::CleanUp(std::uint64_t startTick) noexcept {
    for (const auto& item : Items->Items()) {
        item->OnLocationNeeded = nullptr;
        item->OnExifToolNeeded = nullptr;
    }
    folderCounters_.Clear();
    ResetFolderCountCache();
    ForgetCheckedCounts();
    if (run_ && run_->Rule) run_->Rule->OnTargetChanged = std::move(run_->CallerOnTargetChanged);
    run_.reset();
    TBatchFileStore::PurgeUnused();
    ElapsedMs = static_cast<std::int32_t>(TPlatformUtils::TickCount() - startTick);
}

// ---- Items

void TBatchRunner::SetItemTimes(TRenInfo& item, const std::string& path) {
    if (!IsNonErrorStatus(item.Status)) return;
    const bool createdAsked = item.NewCreated != item.Created;
    if (!createdAsked && item.NewModified == item.Modified && item.NewAccessed == item.Accessed) return;

    // Linux cannot set a creation time: the entry's own one is passed on unless a change was asked for, which a
    // copy made just now does not share with its original.
    FileTimes current;
    const bool known = TPlatformUtils::GetFileTimes(path, current);
    const TDateTime ownCreated = known ? current.Created : item.Created;
    const auto write = [&](TDateTime created) {
        if (item.IsFile)
            TPlatformUtils::SetFileTimes(path, created, item.NewAccessed, item.NewModified);
        else
            TPlatformUtils::SetPathTimes(path, created, item.NewModified);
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
    if (failure.empty()) return;
    item.SetStatus(kStatusUnknownError);
    item.StatusDetail = failure;
}

bool TBatchRunner::DoFileOperation(TUndoList& undoList, const std::string& target, TRenInfo& item) {
    if (ApplyFileOperation(BatchMode, item.FullPath, target)) {
        undoList.Add(item.FullPath, target);
        return true;
    }
    item.SetStatus(kStatusUnknownError);
    item.StatusDetail = "Error";
    return false;
}

// Served by the GPS place-name lookup once the metadata services provide it; until then items keep empty
// place names.
void TBatchRunner::LookUpLocations(TRenInfo&) {}

// Served by the ExifTool bridge once the metadata services provide it; until then items have no ExifTool values.
void TBatchRunner::LoadExifToolValues(TRenInfo&) {}

// ---- Duplicate bookkeeping

TNameCollisionRule& TBatchRunner::Rule() {
    return CollisionRule ? *CollisionRule : *fallbackRule_;
}

void TBatchRunner::MarkDuplicate(TRenInfo& item) {
    item.DuplicateInBatch = true;
    RekeyDuplicate(item);
}

void TBatchRunner::RekeyDuplicate(TRenInfo& item) {
    if (!run_ || !item.DuplicateInBatch) return;
    const auto position = static_cast<std::size_t>(item.Index);
    if (position >= run_->Counted.size()) return;
    std::string key = LowerKey(item.GetNewFullPath());
    std::string& counted = run_->DuplicateKeys[position];
    if (run_->Counted[position]) {
        if (counted == key) return;
        const auto old = run_->DuplicateCounts.find(counted);
        if (old != run_->DuplicateCounts.end() && --old->second == 0) run_->DuplicateCounts.erase(old);
    }
    ++run_->DuplicateCounts[key];
    counted = std::move(key);
    run_->Counted[position] = 1;
}

bool TBatchRunner::OtherDuplicateHasKey(const TRenInfo& item, const std::string& key) const {
    const auto found = run_->DuplicateCounts.find(key);
    if (found == run_->DuplicateCounts.end()) return false;
    int others = found->second;
    const auto position = static_cast<std::size_t>(item.Index);
    if (item.DuplicateInBatch && run_->Counted[position] && run_->DuplicateKeys[position] == key) --others;
    return others > 0;
}

} // namespace qorv
