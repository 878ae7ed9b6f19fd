// The validation of a run's whole list, after the methods: new names cleaned, duplicates marked, the targets taken
// found out once per folder, then every item validated with its pair group (the collision rule included), and the
// judgements that counted on a holder leaving made again once every item is validated (the settle pass). The checks
// of one item and its target are in RunItemChecks.cpp.
#include "methods/BatchRunner.h"

#include "base/NameTexts.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/BatchRunnerParts.h"
#include "methods/NameCollision.h"
#include "methods/RunIndexes.h"
#include "platform/EntryOperations.h"
#include "platform/FolderNames.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace qorv {

namespace {

// Below this many targets in one folder, a lookup per target costs less than reading the folder.
constexpr std::size_t kMinTargetsForListing = 256;
// Targets of a folder checked against its reading to find out whether the reading is worth using.
constexpr std::size_t kListingSample = 256;

// CleanNewName changes the name: it ends in a dot or holds a control character.
bool NeedsCleaning(std::string_view name) {
    return (!name.empty() && name.back() == '.') ||
           std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

} // namespace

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
            const bool taken = (!listing || listing->MayHold(name)) && runner::TakesTarget(EntryKindAt(folder, target));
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
    // A rule's pattern can come out empty for an item, as a method's can: the name it gives is checked as the
    // methods' names were, or the item would go to its folder's own path.
    for (TRenInfo* member : members)
        if (IsNonErrorStatus(member->Status) && runner::HasNoName(*member)) member->SetStatus(kStatusNoName);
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

} // namespace qorv
