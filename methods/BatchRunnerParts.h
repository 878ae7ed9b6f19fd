// What the batch runner's sources share and nothing else includes: the state of one run and the judgements of an
// item that several stages of a run make. TBatchRunner's members are defined by the stage of a run they serve:
// BatchRunner.cpp the run from its start to its clean-up (the items prepared, the methods applied, companions
// named), RunValidation.cpp the validation of the whole list (names cleaned, duplicates, the targets taken, the pair
// groups and the collision rule, the settle pass), RunItemChecks.cpp the checks of one item and its target (its
// source, dates and name, who holds the target, name lengths, permissions), RunLoop.cpp the last phase (each item
// located, forecast or operated, the stop, a failed group taken back) and RunOperations.cpp what a real run writes
// (the undo journal and file, an item's file operation and its times).
#pragma once

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/BatchMethod.h"
#include "methods/BatchRunner.h"
#include "methods/RunIndexes.h"
#include "methods/Undo.h"
#include "platform/EntryOperations.h"
#include "platform/FileSystemKinds.h"
#include "platform/FolderNames.h"
#include "platform/Parallel.h"
#include "platform/PlatformUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qorv {

class TNameCollisionRule;

namespace runner {

// Any entry at a target takes it, whatever its kind and the item's: a rename never replaces anything, so a
// folder where a file would go (or a symbolic link, a dangling one too) stops it as surely as a file does. The
// file system decides, letter case and all.
inline bool TakesTarget(TEntryKind entry) {
    return entry != TEntryKind::Nothing;
}

// The real run works on the item: it has not failed (a member of a failed group neither), and it is no duplicate that
// keeps its old name.
inline bool IsOperated(const TRenInfo& item) {
    return IsNonErrorStatus(item.Status) && item.Status != kStatusIgnoredDuplicate;
}

// The item is to be named by nothing: an empty name, or, for a file that had a name and an extension, nothing but an
// extension (".jpg" for photo.jpg). The methods or a collision rule's pattern left its name part empty, as a tag with
// no value or a mistyped one does, and the dot in front would hide the file from listings and later runs. A name the
// user typed for the item is taken as typed.
inline bool HasNoName(const TRenInfo& item) {
    const std::string_view name = item.NewName;
    if (name.empty()) return true;
    return item.IsFile && !item.Extension.empty() && item.Status != kStatusNameOverride && name.size() > 1 &&
           name.front() == '.' && name.find('.', 1) == std::string_view::npos;
}

// The item is to get other times than it has.
inline bool TimesChange(const TRenInfo& item) {
    return item.NewCreated != item.Created || item.NewModified != item.Modified || item.NewAccessed != item.Accessed;
}

} // namespace runner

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

} // namespace qorv
