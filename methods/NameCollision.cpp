#include "methods/NameCollision.h"

#include "base/NameTexts.h"
#include "base/Numbers.h"
#include "core/BatchList.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/RunIndexes.h"
#include "platform/EntryOperations.h"
#include "platform/PathParts.h"
#include "platform/Unicode.h"
#include "tags/PreparedTags.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace qorv {

namespace {

constexpr std::int32_t kDefaultNumberWidth = 3;
constexpr std::string_view kDefaultLetters = "A";

void CountUp(std::int64_t& counter) {
    if (counter < std::numeric_limits<std::int64_t>::max()) ++counter;
}

// Every name a rule makes is cleaned as the methods' names were before the rule met them: a separator, a pattern's
// value or a file's sub-second text is text from the user or the file, and a line break or an escape in it would
// otherwise reach the file name (and every script that lists the folder), as would a dot at the end of a name
// without extension. The rule looks for a free name among the cleaned names, as those are the ones given.
std::string RuleName(std::string_view name) {
    return CleanNewName(name);
}

// The name part, the separator, the appended text and the extension part (the extension with its dot; a
// folder named my.folder gets the text before .folder too).
std::string AppendedName(const TRenInfo& item, std::string_view separator, std::string_view appended) {
    std::string name = item.GetNewBaseName();
    name.append(separator).append(appended).append(item.GetNewExtension());
    return RuleName(name);
}

// A follower's name for its leader's new name: the leader's name part with the follower's own extension.
std::string FollowerName(std::string_view leaderName, const TRenInfo& follower) {
    std::string name(leaderName.substr(0, leaderName.size() - ExtensionView(leaderName).size()));
    return RuleName(name.append(follower.Extension));
}

// A tag that fails while a pattern is expanded has already given the item an error status, which the rule must
// not turn into success.
void MarkApplied(TRenInfo& item) {
    if (IsNonErrorStatus(item.Status)) item.SetStatus(kStatusCollisionRuleApplied);
}

} // namespace

// ---- TNameCollisionRule

TNameCollisionRule::TNameCollisionRule() : Separator("_") {}

TNameCollisionRule::~TNameCollisionRule() = default;

std::unique_ptr<TNameCollisionRule> TNameCollisionRule::Create(const TNameCollisionRuleClass& ruleClass) {
    if (!ruleClass.Create) throw std::invalid_argument("Name collision rule class without a constructor");
    return ruleClass.Create();
}

TTargetKeys& TNameCollisionRule::Keys() {
    if (TargetKeys) return *TargetKeys;
    if (!ownKeys_) ownKeys_ = std::make_unique<TTargetKeys>();
    return *ownKeys_;
}

std::string TNameCollisionRule::TargetKey(const TRenInfo& item) {
    return Keys().Key(item.GetNewFullPath());
}

void TNameCollisionRule::Init() {
    // The file system may have changed since the last run.
    if (ownKeys_) ownKeys_->Clear();
    targetIndex_.clear();
    positions_.clear();
    targetIndexBuilt_ = false;
}

void TNameCollisionRule::BuildTargetIndex() {
    targetIndexBuilt_ = true;
    if (!Items) return;
    const TRenInfoList& list = Items->Items();
    positions_.reserve(list.size());
    for (std::size_t position = 0; position < list.size(); ++position) {
        TRenInfo* item = list[position].get();
        positions_.emplace(item, static_cast<int>(position));
        targetIndex_[TargetKey(*item)].push_back(item);
    }
}

std::vector<TRenInfo*> TNameCollisionRule::ItemsWithSameTarget(TRenInfo& item, int from, bool withItem) {
    if (!targetIndexBuilt_) BuildTargetIndex();
    std::vector<TRenInfo*> result;
    if (withItem) result.push_back(&item);
    handedOut_.clear();
    if (LeaderOf) handedOut_.insert(&item);
    TakeWanting(item, from, withItem, result);
    if (!FollowersOf) return result;
    const std::span<TRenInfo* const> followers = FollowersOf(item);
    for (TRenInfo* follower : followers)
        TakeWanting(*follower, from, false, result);
    // Leaders come in the order of the followers that want a target, and the followers' targets one after another:
    // the later items are numbered in list order all the same.
    const auto later = result.begin() + (withItem ? 1 : 0);
    if (!followers.empty() || handedOut_.size() > 1)
        std::stable_sort(later, result.end(),
                         [&](const TRenInfo* a, const TRenInfo* b) { return positions_[a] < positions_[b]; });
    return result;
}

TRenInfo* TNameCollisionRule::Renamed(TRenInfo& wanting, int from) {
    // An item that will not be renamed wants nothing.
    if (!wanting.Checked || !IsNonErrorStatus(wanting.Status)) return nullptr;
    TRenInfo* leader = LeaderOf ? LeaderOf(wanting) : nullptr;
    if (!leader) return &wanting;
    return positions_[leader] >= from ? leader : nullptr;
}

void TNameCollisionRule::TakeWanting(TRenInfo& item, int from, bool withItem, std::vector<TRenInfo*>& result) {
    const auto found = targetIndex_.find(TargetKey(item));
    if (found == targetIndex_.end()) return;

    // Whatever is handed out leaves the list of this target in one go (a run where thousands of items want
    // one name must not shift the list once per item); the caller files each item under its new target. A
    // follower handed out as its leader is filed anew when its leader is named.
    std::vector<TRenInfo*>& wanting = found->second;
    const auto first = std::lower_bound(wanting.begin(), wanting.end(), from, [&](const TRenInfo* entry, int position) {
        return positions_[entry] < position;
    });
    std::vector<TRenInfo*> kept;
    for (auto it = first; it != wanting.end(); ++it) {
        TRenInfo* other = *it;
        if (other == &item) continue; // handed out first, or (without withItem) never among the later items
        TRenInfo* renamed = Renamed(*other, from);
        // A follower of the item itself is named with it, or (without withItem) not at all.
        if (!renamed || (renamed == &item && renamed != other)) {
            kept.push_back(other);
            continue;
        }
        if (!LeaderOf || handedOut_.insert(renamed).second) result.push_back(renamed);
    }
    if (!withItem && std::find(first, wanting.end(), &item) != wanting.end()) kept.push_back(&item);
    wanting.erase(first, wanting.end());
    for (TRenInfo* other : kept)
        wanting.insert(
            std::upper_bound(wanting.begin(), wanting.end(), positions_[other],
                             [&](int position, const TRenInfo* entry) { return position < positions_[entry]; }),
            other);
    if (withItem) {
        // The colliding item leaves its old target's list too, wherever it stood in it.
        const auto own = std::find(wanting.begin(), wanting.end(), &item);
        if (own != wanting.end()) wanting.erase(own);
    }
}

void TNameCollisionRule::Unfile(const TRenInfo& item) {
    const auto position = positions_.find(&item);
    if (position == positions_.end()) return;
    const auto found = targetIndex_.find(TargetKey(item));
    if (found == targetIndex_.end()) return;
    std::vector<TRenInfo*>& wanting = found->second;
    const auto at = std::lower_bound(wanting.begin(), wanting.end(), position->second,
                                     [&](const TRenInfo* entry, int at) { return positions_[entry] < at; });
    if (at != wanting.end() && *at == &item) wanting.erase(at);
}

void TNameCollisionRule::SetTarget(TRenInfo& item, std::string newName, std::string newFolder) {
    if (targetIndexBuilt_) Unfile(item);
    const std::string oldTarget = OnTargetChanged ? item.GetNewFullPath() : std::string();
    item.NewName = std::move(newName);
    item.NewFolder = std::move(newFolder);
    if (OnTargetChanged) OnTargetChanged(item, oldTarget);
    if (const auto position = positions_.find(&item); targetIndexBuilt_ && position != positions_.end()) {
        std::vector<TRenInfo*>& wanting = targetIndex_[TargetKey(item)];
        wanting.insert(std::upper_bound(wanting.begin(), wanting.end(), position->second,
                                        [&](int at, const TRenInfo* entry) { return at < positions_[entry]; }),
                       &item);
    }
    if (!FollowersOf) return;
    for (TRenInfo* follower : FollowersOf(item))
        SetTarget(*follower, FollowerName(item.NewName, *follower), item.NewFolder);
}

void TNameCollisionRule::SetNewName(TRenInfo& item, std::string newName) {
    std::string folder = item.NewFolder;
    SetTarget(item, std::move(newName), std::move(folder));
}

bool TNameCollisionRule::NameFree(const TRenInfo& item, std::string_view name) {
    if (!NameFreeAt(item, item.NewFolder, name)) return false;
    if (!FollowersOf) return true;
    for (const TRenInfo* follower : FollowersOf(item))
        if (!NameFreeAt(*follower, item.NewFolder, FollowerName(name, *follower))) return false;
    return true;
}

bool TNameCollisionRule::NameFreeAt(const TRenInfo& item, const std::string& folder, std::string_view name) {
    std::string target = folder;
    if (target.empty() || target.back() != '/') target += '/';
    target += name;
    const bool folds = Keys().Folds(target);
    std::string key;
    TTargetKeys::KeyInto(target, key, folds);
    // An item that will not be renamed (unchecked, failed) wants nothing; it keeps its own entry, which is on disk.
    if (const auto wanting = targetIndex_.find(key); wanting != targetIndex_.end())
        for (const TRenInfo* other : wanting->second)
            if (other != &item && other->Checked && IsNonErrorStatus(other->Status)) return false;
    if (TTargetKeys::Same(target, item.FullPath, folds)) return true;
    const auto position = positions_.find(&item);
    if (EntryBlocks) return !EntryBlocks(position != positions_.end() ? position->second : item.Index, target);
    return !EntryExists(target);
}

template <class Text>
std::string TNameCollisionRule::FreeCountedName(const TRenInfo& item, std::int64_t& counter, Text textFor) {
    const std::string extension = item.GetNewExtension();
    std::string name;
    for (;;) {
        name = RuleName(item.GetNewBaseName().append(Separator).append(textFor(counter)).append(extension));
        // The counter cannot go past its end; the runner then finds the name taken.
        if (counter == std::numeric_limits<std::int64_t>::max() || NameFree(item, name)) return name;
        ++counter;
    }
}

// ---- The rules

void TNameCollisionRuleFail::Resolve(TRenInfo&, int, TRunContext&) {}

void TNameCollisionRuleIgnore::Resolve(TRenInfo& item, int index, TRunContext&) {
    const auto keepOldName = [this](TRenInfo& later) {
        SetTarget(later, later.IsFile ? later.Name + later.Extension : later.Name, later.Folder);
        later.SetStatus(kStatusIgnoredDuplicate);
    };
    for (TRenInfo* later : ItemsWithSameTarget(item, index + 1, false)) {
        keepOldName(*later);
        // Its followers keep theirs too, whatever base name their own differs in.
        if (FollowersOf)
            for (TRenInfo* follower : FollowersOf(*later))
                keepOldName(*follower);
    }
}

void TNameCollisionRuleAppendNumber::Init() {
    TNameCollisionRule::Init();
    Counter = ParseInteger32(StartValue, {.Signs = TSignRule::PlusThenMinus}).value_or(1);
    Width = StartValue.empty() ? kDefaultNumberWidth
                               : static_cast<std::int32_t>(std::min<std::size_t>(
                                     StartValue.size(), std::numeric_limits<std::int32_t>::max()));
}

// A number whose name is taken (on disk, or by another item of the run) is skipped: the rule is there to give
// a free name, and a folder already renamed this way holds the first numbers.
void TNameCollisionRuleAppendNumber::Resolve(TRenInfo& item, int index, TRunContext&) {
    const auto number = [this](std::int64_t counter) { return PaddedNumber(counter, Width); };
    for (TRenInfo* colliding : ItemsWithSameTarget(item, index, true)) {
        SetNewName(*colliding, FreeCountedName(*colliding, Counter, number));
        colliding->SetStatus(kStatusCollisionRuleApplied);
        CountUp(Counter);
    }
}

void TNameCollisionRuleAppendCharacter::Init() {
    TNameCollisionRule::Init();
    const std::string_view start = StartValue.empty() ? kDefaultLetters : std::string_view(StartValue);
    UseLowerCase = start.front() >= 'a' && start.front() <= 'z';
    Counter = LettersToNumber(start, UseLowerCase);
}

// Letters whose name is taken are skipped, as numbers are.
void TNameCollisionRuleAppendCharacter::Resolve(TRenInfo& item, int index, TRunContext&) {
    const auto letters = [this](std::int64_t counter) { return NumberToLetters(counter, UseLowerCase); };
    for (TRenInfo* colliding : ItemsWithSameTarget(item, index, true)) {
        SetNewName(*colliding, FreeCountedName(*colliding, Counter, letters));
        colliding->SetStatus(kStatusCollisionRuleApplied);
        CountUp(Counter);
    }
}

void TNameCollisionRuleAppendImgSubsec::Resolve(TRenInfo& item, int index, TRunContext&) {
    for (TRenInfo* colliding : ItemsWithSameTarget(item, index, true)) {
        SetNewName(*colliding, AppendedName(*colliding, Separator, colliding->Details().MediaDateSubSecond));
        colliding->SetStatus(kStatusCollisionRuleApplied);
    }
}

void TNameCollisionRuleAppendPattern::Resolve(TRenInfo& item, int index, TRunContext& context) {
    if (!TPreparedTags::TagsBalanced(Pattern)) return;
    const std::string value = TPreparedTags::ReplaceTags(Pattern, item, index, context);
    SetNewName(item, AppendedName(item, Separator, value));
    MarkApplied(item);
}

void TNameCollisionRuleNewName::Resolve(TRenInfo& item, int index, TRunContext& context) {
    if (!TPreparedTags::TagsBalanced(Pattern)) return;
    SetNewName(item, RuleName(TPreparedTags::ReplaceTags(Pattern, item, index, context) + item.GetNewExtension()));
    MarkApplied(item);
}

// ---- TNameCollisionRuleManager

TNameCollisionRuleManager::TNameCollisionRuleManager()
    : Rules{{
          {TranslateText("lang.txtnamecollisionrule_fail", "Fail"), "fail",
           NameCollisionRuleClassOf<TNameCollisionRuleFail>()},
          {TranslateText("lang.txtnamecollisionrule_ignore", "Ignore"), "ignore",
           NameCollisionRuleClassOf<TNameCollisionRuleIgnore>()},
          {TranslateText("lang.txtnamecollisionrule_appendnumber", "Append number"), "append_number",
           NameCollisionRuleClassOf<TNameCollisionRuleAppendNumber>()},
          {TranslateText("lang.txtnamecollisionrule_appendcharacter", "Append character"), "append_character",
           NameCollisionRuleClassOf<TNameCollisionRuleAppendCharacter>()},
          {TranslateText("lang.txtnamecollisionrule_appendimgsubsec", "Append image sub second"), "append_imgsubsec",
           NameCollisionRuleClassOf<TNameCollisionRuleAppendImgSubsec>()},
          {TranslateText("lang.txtnamecollisionrule_appendpattern", "Append pattern"), "append_pattern",
           NameCollisionRuleClassOf<TNameCollisionRuleAppendPattern>()},
          {TranslateText("lang.txtnamecollisionrule_newname", "New name"), "newname",
           NameCollisionRuleClassOf<TNameCollisionRuleNewName>()},
      }} {}

std::vector<std::string> TNameCollisionRuleManager::GetDisplayNames() const {
    std::vector<std::string> names;
    for (const TNameCollisionRuleInfo& info : Rules)
        names.push_back(info.DisplayName);
    return names;
}

TNameCollisionRuleInfo TNameCollisionRuleManager::GetRuleInfo(int index) const {
    if (index < 0 || index >= RuleCount)
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return Rules[static_cast<std::size_t>(index)];
}

TNameCollisionRuleInfo TNameCollisionRuleManager::GetRuleInfoByKeyword(std::string_view keyword) const {
    const std::string lowered = AsciiLowerCase(keyword);
    for (const TNameCollisionRuleInfo& info : Rules)
        if (info.Keyword == lowered) return info;
    return Rules[0];
}

TNameCollisionRuleInfo TNameCollisionRuleManager::GetRuleInfoForRule(const TNameCollisionRule& rule) const {
    return Rules[static_cast<std::size_t>(IndexOfRule(rule))];
}

int TNameCollisionRuleManager::IndexOfRule(const TNameCollisionRule& rule) const {
    const std::type_index type(typeid(rule));
    for (int index = 0; index < RuleCount; ++index)
        if (Rules[static_cast<std::size_t>(index)].RuleClass.Type == type) return index;
    return 0;
}

std::unique_ptr<TNameCollisionRule> TNameCollisionRuleManager::CreateRule(const TNameCollisionRuleInfo& info) const {
    std::unique_ptr<TNameCollisionRule> rule = TNameCollisionRule::Create(info.RuleClass);
    rule->Separator = Separator;
    rule->Pattern = Pattern;
    rule->StartValue = StartValue;
    return rule;
}

} // namespace qorv
