// Name-collision rules: what a run does with an item whose target is taken (by an existing entry or by another
// item of the batch). The rule leaves the item failing, keeps later items that want the same target at their
// old names, or gives the item a new name with an appended number, letters, sub-second value or pattern value.
// The manager is the table of the seven rules with their stored keywords and display names.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qorv {

class TBatchList;
class TRenInfo;
class TRunContext;
class TNameCollisionRule;
class TTargetKeys;

// A rule class as a value: how to make a rule of it, and its identity, so a rule object can be matched to its
// row of the table by its exact class.
struct TNameCollisionRuleClass {
    std::type_index Type = typeid(void);
    std::unique_ptr<TNameCollisionRule> (*Create)() = nullptr;

    bool operator==(const TNameCollisionRuleClass& other) const { return Type == other.Type; }
};

template <class Rule> TNameCollisionRuleClass NameCollisionRuleClassOf() {
    return {typeid(Rule), []() -> std::unique_ptr<TNameCollisionRule> { return std::make_unique<Rule>(); }};
}

class TNameCollisionRule {
public:
    // Separator "_", no pattern, no start value.
    TNameCollisionRule();
    virtual ~TNameCollisionRule();
    TNameCollisionRule(const TNameCollisionRule&) = delete;
    TNameCollisionRule& operator=(const TNameCollisionRule&) = delete;

    // A new rule of the class.
    static std::unique_ptr<TNameCollisionRule> Create(const TNameCollisionRuleClass& ruleClass);

    // The run's items, set by the runner before each run (borrowed).
    TBatchList* Items = nullptr;
    // Put between the name and the appended part.
    std::string Separator;
    // Tag pattern of append_pattern and newname.
    std::string Pattern;
    // First number or letters of append_number and append_character.
    std::string StartValue;
    // How targets compare: the run's, set by the runner before each run (borrowed). Without one the rule asks
    // the file system on its own.
    TTargetKeys* TargetKeys = nullptr;
    // Called after a rule has changed an item's new name or folder, with the new full path it had before, so a
    // runner that indexes the targets of its items can keep its index in step. Optional.
    std::function<void(TRenInfo& item, const std::string& oldTarget)> OnTargetChanged;
    // Whether an entry on disk keeps the item at a position of the run from a target: one is there and no item
    // leaves it before that position. Set by the runner; without it any entry there does.
    std::function<bool(int position, const std::string& target)> EntryBlocks;
    // The run's pair groups, set by the runner; without them every item stands alone. The followers of an item
    // take its new base name with their own extensions, in its new folder, whenever a rule names it; a follower's
    // leader is the item it follows (null for an item that follows none). A rule names a group as one: a name is
    // free only when it is free for every member, and a follower that wants a taken target stands for its leader.
    std::function<std::span<TRenInfo* const>(const TRenInfo& item)> FollowersOf;
    std::function<TRenInfo*(const TRenInfo& item)> LeaderOf;

    // Gives the colliding item (at position `index` of Items) and, for some rules, later items that want the
    // same target a new name and a status. Targets are the same when their keys are (TTargetKeys: letter case
    // counts where the target's folder tells it apart). Rules that look at later items find them through an index of
    // the targets, built at the first Resolve of a run and kept in step with every name a rule changes: between Init
    // and the last Resolve of a run, targets may change only through Resolve. Later items with an error status are left
    // alone. A name a rule makes is cleaned as the methods' names are (CleanNewName) before it is given.
    virtual void Resolve(TRenInfo& item, int index, TRunContext& context) = 0;
    // Resets what a rule carries from one collision to the next (counters, the target index). The runner calls
    // it once at the start of every run, after setting Items.
    virtual void Init();

protected:
    // The items whose target is the same as `item`'s, or as one of its followers', at positions from `from` on, in
    // list order, leaving out items that will not be renamed (unchecked, or with an error status). A follower among
    // them is handed out as its leader, unless that leader sits before `from` (its group was validated already).
    // With `withItem`, `item` itself comes first (it sits at position `index`). Each item handed out must then go
    // through SetTarget or SetNewName, which file it under its new target.
    std::vector<TRenInfo*> ItemsWithSameTarget(TRenInfo& item, int from, bool withItem);
    // Gives the item its new name and folder, and its followers theirs.
    void SetTarget(TRenInfo& item, std::string newName, std::string newFolder);
    void SetNewName(TRenInfo& item, std::string newName);
    // Whether the name, in the item's new folder, is free for it and the name each follower takes from it for that
    // follower: neither an entry on disk (EntryBlocks) nor another item of the run that will be renamed wants it. An
    // item's own entry does not take it. Asked after ItemsWithSameTarget.
    bool NameFree(const TRenInfo& item, std::string_view name);
    // The name part, Separator, the text for the counter and the extension part, cleaned as every new name is, for
    // the first counter from `counter` on whose name is free (NameFree); counter is left at that value.
    template <class Text> std::string FreeCountedName(const TRenInfo& item, std::int64_t& counter, Text textFor);

private:
    void BuildTargetIndex();
    TTargetKeys& Keys();
    std::string TargetKey(const TRenInfo& item);
    // ItemsWithSameTarget for one target: the items that want item's target, from `from` on, go to result.
    void TakeWanting(TRenInfo& item, int from, bool withItem, std::vector<TRenInfo*>& result);
    // The item that a rule renames for `wanting` (its leader for a follower); null when it is left alone.
    TRenInfo* Renamed(TRenInfo& wanting, int from);
    // Takes the item out of the list of the target it wants now, where it still stands there.
    void Unfile(const TRenInfo& item);
    bool NameFreeAt(const TRenInfo& item, const std::string& folder, std::string_view name);

    std::unique_ptr<TTargetKeys> ownKeys_;
    // Target key -> the items that want it, in list order. Built at the first use in a run.
    std::unordered_map<std::string, std::vector<TRenInfo*>> targetIndex_;
    std::unordered_map<const TRenInfo*, int> positions_;
    bool targetIndexBuilt_ = false;
    // The leaders handed out by the current ItemsWithSameTarget, where a run has groups.
    std::unordered_set<const TRenInfo*> handedOut_;
};

// An item whose target is taken keeps it; the runner gives it an error status.
class TNameCollisionRuleFail : public TNameCollisionRule {
public:
    void Resolve(TRenInfo& item, int index, TRunContext& context) override;
};

// Later items that want the colliding item's target get their old name and folder back and status 127; the
// colliding item itself is not changed.
class TNameCollisionRuleIgnore : public TNameCollisionRule {
public:
    void Resolve(TRenInfo& item, int index, TRunContext& context) override;
};

// The colliding item and the later items that want its target get name part, Separator, a number and
// extension part, status 130. Numbers count up across every collision of a run.
class TNameCollisionRuleAppendNumber : public TNameCollisionRule {
public:
    void Init() override;
    void Resolve(TRenInfo& item, int index, TRunContext& context) override;

    // StartValue read as a decimal number (1 when it is not one); wide enough not to wrap while counting.
    std::int64_t Counter = 1;
    // The least number of digits: the byte length of StartValue, 3 when it is empty.
    std::int32_t Width = 3;
};

// As append number, with letters counted in bijective base 26 (A, B, ... Z, AA) from StartValue ("A" when
// empty), in lower case when StartValue begins with a lower-case letter.
class TNameCollisionRuleAppendCharacter : public TNameCollisionRule {
public:
    void Init() override;
    void Resolve(TRenInfo& item, int index, TRunContext& context) override;

    bool UseLowerCase = false;
    std::int64_t Counter = 1;
};

// As append number, with each item's image sub-second value (empty when it has none) in place of a number.
class TNameCollisionRuleAppendImgSubsec : public TNameCollisionRule {
public:
    void Resolve(TRenInfo& item, int index, TRunContext& context) override;
};

// Only the colliding item: name part, Separator, Pattern expanded for it, extension part; nothing changes when
// the pattern's "<" and ">" do not balance.
class TNameCollisionRuleAppendPattern : public TNameCollisionRule {
public:
    void Resolve(TRenInfo& item, int index, TRunContext& context) override;
};

// Only the colliding item: Pattern expanded for it, then the extension part; nothing changes when the pattern's
// "<" and ">" do not balance.
class TNameCollisionRuleNewName : public TNameCollisionRule {
public:
    void Resolve(TRenInfo& item, int index, TRunContext& context) override;
};

// One row of the manager's table.
struct TNameCollisionRuleInfo {
    std::string DisplayName;
    std::string Keyword;
    TNameCollisionRuleClass RuleClass;
};

// The seven rules in the order fail, ignore, append_number, append_character, append_imgsubsec,
// append_pattern, newname, and the three values a new rule gets (set by the owner from the user's choices).
class TNameCollisionRuleManager {
public:
    static constexpr int RuleCount = 7;

    // Display names in the language current now; Separator, Pattern and StartValue empty.
    TNameCollisionRuleManager();

    std::array<TNameCollisionRuleInfo, RuleCount> Rules;
    std::string Separator;
    std::string Pattern;
    std::string StartValue;

    // The seven display names in table order.
    std::vector<std::string> GetDisplayNames() const;
    // A copy of row `index`; raises std::out_of_range outside 0 to 6.
    TNameCollisionRuleInfo GetRuleInfo(int index) const;
    // The row whose keyword equals `keyword` with A to Z lowered; the fail row when none does.
    TNameCollisionRuleInfo GetRuleInfoByKeyword(std::string_view keyword) const;
    // The row of the rule's exact class; the fail row when none.
    TNameCollisionRuleInfo GetRuleInfoForRule(const TNameCollisionRule& rule) const;
    // The position of that row; 0 when none.
    int IndexOfRule(const TNameCollisionRule& rule) const;
    // A new rule of the row's class with the manager's Separator, Pattern and StartValue.
    std::unique_ptr<TNameCollisionRule> CreateRule(const TNameCollisionRuleInfo& info) const;
};

} // namespace qorv
