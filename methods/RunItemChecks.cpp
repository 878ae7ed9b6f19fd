// The checks of one item and of its target, for validation and the collision rules: what the item meets on its own
// (a missing source, dates it cannot get, no name), who holds its target and whether that one leaves it first, and what
// the real run's operation would meet on the way (a forbidden character, a name too long, another file system, a
// folder this process may not change).
#include "methods/BatchRunner.h"

#include "base/NameTexts.h"
#include "core/BatchList.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/BatchRunnerParts.h"
#include "methods/RunIndexes.h"
#include "platform/EntryOperations.h"
#include "platform/FileSystemKinds.h"
#include "platform/PlatformUtils.h"
#include "platform/Unicode.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace qorv {

namespace {

// item.GetNewFullPath() == path, without making the path: asked of every holder a judgement counted on.
bool NewFullPathIs(const TRenInfo& item, std::string_view path) {
    const std::string_view folder = item.NewFolder;
    const bool slash = folder.empty() || folder.back() != '/';
    if (path.size() != folder.size() + (slash ? 1 : 0) + item.NewName.size()) return false;
    if (path.substr(0, folder.size()) != folder) return false;
    if (slash && path[folder.size()] != '/') return false;
    return path.substr(path.size() - item.NewName.size()) == item.NewName;
}

} // namespace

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
    if (runner::HasNoName(item)) {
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
        facts.Taken = runner::TakesTarget(EntryKindAt(std::string(target))) ? TTargetTaken::Yes : TTargetTaken::No;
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
        if (!runner::IsOperated(item)) return;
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
    if (!runner::TimesChange(item)) return true;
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

} // namespace qorv
