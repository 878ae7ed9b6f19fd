#include "methods/NameCollision.h"

#include "core/BatchList.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "methods/RunIndexes.h"
#include "support/MethodItems.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qorv {
namespace {

// A run's item list after the methods: each item has its new name and status OK.
class CollisionRun {
public:
    TRenInfo& Add(const std::string& path, const std::string& newName, bool isFile = true) {
        TRenInfo& item = list_.Add(test::MakeItemAt(path, isFile));
        item.NewName = newName;
        return item;
    }
    // Adds `count` files of one folder that all want `newName`.
    void AddWanting(int count, const std::string& newName) {
        for (int i = 0; i < count; ++i)
            Add("/p/f" + std::to_string(list_.Count()) + ".jpg", newName);
    }
    TRenInfo& operator[](int index) { return list_.GetItem(index); }
    std::vector<std::string> NewNames() const {
        std::vector<std::string> names;
        for (const auto& item : list_.Items())
            names.push_back(item->NewName);
        return names;
    }
    std::vector<int> Statuses() const {
        std::vector<int> codes;
        for (const auto& item : list_.Items())
            codes.push_back(item->Status);
        return codes;
    }
    // Whether the folders of the targets take names that differ in letter case as one.
    void SetFolding(bool folds) { folds_ = folds; }
    // As the runner starts a run with the rule.
    void Start(TNameCollisionRule& rule) {
        rule.Items = &list_;
        rule.TargetKeys = &keys_;
        rule.Init();
    }
    void Resolve(TNameCollisionRule& rule, int index) { rule.Resolve(list_.GetItem(index), index, context_); }

private:
    TBatchList list_;
    TRunContext context_;
    bool folds_ = true;
    TTargetKeys keys_{[this](const std::string&) { return !folds_; }};
};

template <class Rule> std::unique_ptr<Rule> MakeRule(const std::string& separator, const std::string& startValue = {}) {
    auto rule = std::make_unique<Rule>();
    rule->Separator = separator;
    rule->StartValue = startValue;
    return rule;
}

// ---- Append number and append character

TEST(NameCollision, AppendNumberStartValuesAndSeparators) {
    struct Case {
        const char* StartValue;
        const char* Separator;
        const char* First;
        const char* Second;
    };
    const Case cases[] = {
        {"", "_", "photo_001.jpg", "photo_002.jpg"},
        {"7", "_", "photo_7.jpg", "photo_8.jpg"},
        {"0005", "_", "photo_0005.jpg", "photo_0006.jpg"},
        {"99", "_", "photo_99.jpg", "photo_100.jpg"},
        {"abc", "_", "photo_001.jpg", "photo_002.jpg"}, // not a number: 1, its own length as width
        {"x", " - ", "photo - 1.jpg", "photo - 2.jpg"},
        {"-5", "_", "photo_-05.jpg", "photo_-04.jpg"}, // the width counts the sign too
        {"", "", "photo001.jpg", "photo002.jpg"},
        {"99999999999", "_", "photo_00000000001.jpg", "photo_00000000002.jpg"}, // beyond 32 bits: not a number
    };
    for (const Case& c : cases) {
        CollisionRun run;
        run.AddWanting(2, "photo.jpg");
        auto rule = MakeRule<TNameCollisionRuleAppendNumber>(c.Separator, c.StartValue);
        run.Start(*rule);
        run.Resolve(*rule, 0);
        EXPECT_EQ(run.NewNames(), (std::vector<std::string>{c.First, c.Second}))
            << "start '" << c.StartValue << "', separator '" << c.Separator << "'";
        EXPECT_EQ(run.Statuses(), (std::vector<int>{kStatusCollisionRuleApplied, kStatusCollisionRuleApplied}));
    }
}

TEST(NameCollision, AppendNumberCountsOnAcrossTargetsAndRestartsWithEachRun) {
    CollisionRun run;
    run.AddWanting(2, "photo.jpg");
    run.Add("/p/x.jpg", "other.jpg"); // collides with a file outside the batch
    auto rule = MakeRule<TNameCollisionRuleAppendNumber>("_");
    run.Start(*rule);
    run.Resolve(*rule, 0);
    run.Resolve(*rule, 2);
    EXPECT_EQ(run.NewNames(), (std::vector<std::string>{"photo_001.jpg", "photo_002.jpg", "other_003.jpg"}));

    run[0].NewName = "photo.jpg";
    run.Start(*rule);
    run.Resolve(*rule, 0);
    EXPECT_EQ(run[0].NewName, "photo_001.jpg");
}

TEST(NameCollision, AppendNumberWhereTheNameHasNoExtensionOrIsAFolder) {
    CollisionRun run;
    run.Add("/p/a", "report");
    run.Add("/p/b", "report");
    run.Add("/p/dir", "my.folder", false);
    auto rule = MakeRule<TNameCollisionRuleAppendNumber>("_");
    run.Start(*rule);
    run.Resolve(*rule, 0);
    run.Resolve(*rule, 2);
    EXPECT_EQ(run.NewNames(), (std::vector<std::string>{"report_001", "report_002", "my_003.folder"}));
}

// Only the colliding item and the items after it that want the same target change. Targets compare as their
// folder compares names: where it folds letter case, in every script alike; where it does not, byte for byte.
TEST(NameCollision, AppendingRulesChangeTheSameTargetFromTheItemOn) {
    struct Case {
        bool Folds;
        std::vector<std::string> Names;
        std::vector<int> Statuses;
    };
    const int ok = kStatusOk, applied = kStatusCollisionRuleApplied;
    const Case cases[] = {
        {true,
         {"photo.jpg", "photo_001.jpg", "other.jpg", "PHOTO_002.JPG", "photo.jpg", "photo.jpg", "Élan_003.jpg",
          "élan_004.jpg"},
         {ok, applied, ok, applied, ok, kStatusInvalidRegex, applied, applied}},
        {false,
         {"photo.jpg", "photo_001.jpg", "other.jpg", "PHOTO.JPG", "photo.jpg", "photo.jpg", "Élan_002.jpg", "élan.jpg"},
         {ok, applied, ok, ok, ok, kStatusInvalidRegex, applied, ok}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Folds ? "folds case" : "tells case apart");
        CollisionRun run;
        run.SetFolding(c.Folds);
        run.Add("/p/0.jpg", "photo.jpg"); // before the colliding item: left alone
        run.Add("/p/1.jpg", "photo.jpg"); // the colliding item
        run.Add("/p/2.jpg", "other.jpg"); // another target
        run.Add("/p/3.jpg", "PHOTO.JPG"); // the same target where case is folded
        run.Add("/q/4.jpg", "photo.jpg"); // another folder
        run.Add("/p/5.jpg", "photo.jpg"); // the same target, but its method failed
        run[5].SetStatus(kStatusInvalidRegex);
        run.Add("/p/6.jpg", "Élan.jpg"); // the colliding item of the second round
        run.Add("/p/7.jpg", "élan.jpg"); // a letter outside A to Z, folded alike
        auto rule = MakeRule<TNameCollisionRuleAppendNumber>("_");
        run.Start(*rule);
        run.Resolve(*rule, 1);
        run.Resolve(*rule, 6);
        EXPECT_EQ(run.NewNames(), c.Names);
        EXPECT_EQ(run.Statuses(), c.Statuses);
    }
}

// The rules that count give a free name: a number (letters) whose name an entry on disk or another item of the
// run takes is skipped, and counting goes on from there; the item's own entry is no collision.
TEST(NameCollision, CountingRulesSkipNamesTakenOnDiskOrByAnotherItem) {
    const test::TempDir dir;
    for (const char* taken : {"x.txt", "x_1.txt", "x_A.txt", "x_C.txt"})
        dir.WriteFile(taken);
    struct Case {
        bool Letters;
        const char* WantedByC; // what another item of the run wants
        std::vector<std::string> Names;
    };
    const Case cases[] = {
        {false, "x_3.txt", {"x_1.txt", "x_2.txt", "x_4.txt", "x_3.txt", "y_5.txt"}},
        {true, "x_E.txt", {"x_B.txt", "x_D.txt", "x_F.txt", "x_E.txt", "y_G.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Letters ? "letters" : "numbers");
        CollisionRun run;
        run.Add(dir / "x_1.txt", "x.txt"); // its own entry is free for it
        run.Add(dir / "a.txt", "x.txt");
        run.Add(dir / "b.txt", "x.txt");
        run.Add(dir / "c.txt", c.WantedByC);
        run.Add(dir / "d.txt", "y.txt");
        std::unique_ptr<TNameCollisionRule> rule;
        if (c.Letters)
            rule = MakeRule<TNameCollisionRuleAppendCharacter>("_");
        else
            rule = MakeRule<TNameCollisionRuleAppendNumber>("_", "1");
        run.Start(*rule);
        run.Resolve(*rule, 0);
        run.Resolve(*rule, 4); // one counter per run: on from where the last collision stopped
        EXPECT_EQ(run.NewNames(), c.Names);
        const int applied = kStatusCollisionRuleApplied;
        EXPECT_EQ(run.Statuses(), (std::vector<int>{applied, applied, applied, kStatusOk, applied}));
    }
}

TEST(NameCollision, AppendCharacterCountsLettersUpToAA) {
    CollisionRun run;
    run.AddWanting(28, "photo.jpg");
    auto rule = MakeRule<TNameCollisionRuleAppendCharacter>("_");
    run.Start(*rule);
    run.Resolve(*rule, 0);
    const std::vector<std::string> names = run.NewNames();
    EXPECT_EQ(names[0], "photo_A.jpg");
    EXPECT_EQ(names[1], "photo_B.jpg");
    EXPECT_EQ(names[25], "photo_Z.jpg");
    EXPECT_EQ(names[26], "photo_AA.jpg");
    EXPECT_EQ(names[27], "photo_AB.jpg");

    const std::pair<const char*, std::vector<std::string>> starts[] = {
        {"c", {"photo-c.jpg", "photo-d.jpg"}},
        {"Z", {"photo-Z.jpg", "photo-AA.jpg"}},
        {"zz", {"photo-zz.jpg", "photo-aaa.jpg"}},
        {"abcdefgh", {"photo-abcdefgh.jpg", "photo-abcdefgi.jpg"}}, // beyond 32 bits, still counted
    };
    for (const auto& [start, expected] : starts) {
        CollisionRun pair;
        pair.AddWanting(2, "photo.jpg");
        auto letters = MakeRule<TNameCollisionRuleAppendCharacter>("-", start);
        pair.Start(*letters);
        pair.Resolve(*letters, 0);
        EXPECT_EQ(pair.NewNames(), expected) << start;
    }
}

TEST(NameCollision, AppendImageSubSecondOfEachItem) {
    CollisionRun run;
    run.AddWanting(3, "photo.jpg");
    run[0].EditDetails().MediaDateSubSecond = "12";
    run[1].EditDetails().MediaDateSubSecond = "57";
    auto rule = MakeRule<TNameCollisionRuleAppendImgSubsec>("_");
    run.Start(*rule);
    run.Resolve(*rule, 0);
    EXPECT_EQ(run.NewNames(), (std::vector<std::string>{"photo_12.jpg", "photo_57.jpg", "photo_.jpg"}));
    EXPECT_EQ(run.Statuses(), (std::vector<int>{kStatusCollisionRuleApplied, kStatusCollisionRuleApplied,
                                                kStatusCollisionRuleApplied}));
}

// The rules find later items through an index of the targets; names the rule has given must be found under
// their new target, as a scan of the list would find them.
TEST(NameCollision, IndexFollowsTheNamesTheRuleGives) {
    CollisionRun run;
    run.AddWanting(2, "photo.jpg");
    run.Add("/p/x.jpg", "photo_002.jpg"); // wants the name the second item would get, which then gets the next
    run.Add("/p/y.jpg", "photo.jpg");
    auto rule = MakeRule<TNameCollisionRuleAppendNumber>("_");
    run.Start(*rule);
    run.Resolve(*rule, 0);
    EXPECT_EQ(run.NewNames(),
              (std::vector<std::string>{"photo_001.jpg", "photo_003.jpg", "photo_002.jpg", "photo_004.jpg"}));
    // The runner hears of every change, with the target the item had before.
    std::vector<std::string> changes;
    rule->OnTargetChanged = [&](TRenInfo& item, const std::string& oldTarget) {
        changes.push_back(oldTarget + " > " + item.GetNewFullPath());
    };
    run.Resolve(*rule, 2);
    EXPECT_EQ(run.NewNames(),
              (std::vector<std::string>{"photo_001.jpg", "photo_003.jpg", "photo_002_005.jpg", "photo_004.jpg"}));
    EXPECT_EQ(changes, (std::vector<std::string>{"/p/photo_002.jpg > /p/photo_002_005.jpg"}));
}

// What the rules are specified to do, by scanning the list; the index must give the same result.
void ScanAppendNumber(std::vector<std::string>& names, std::vector<int>& statuses, int index, std::int64_t& counter) {
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    const auto renamed = [&](std::size_t i) {
        return statuses[i] == kStatusOk || statuses[i] == kStatusCollisionRuleApplied;
    };
    const std::string target = lower(names[static_cast<std::size_t>(index)]);
    for (std::size_t i = static_cast<std::size_t>(index); i < names.size(); ++i) {
        if (lower(names[i]) != target || !renamed(i)) continue;
        const std::string base = names[i].substr(0, names[i].size() - 4);
        // A number whose name another item wants is skipped.
        const auto wanted = [&](const std::string& name) {
            for (std::size_t other = 0; other < names.size(); ++other)
                if (other != i && renamed(other) && lower(names[other]) == lower(name)) return true;
            return false;
        };
        std::string name = base + "_" + std::to_string(counter++) + ".jpg";
        while (wanted(name))
            name = base + "_" + std::to_string(counter++) + ".jpg";
        names[i] = name;
        statuses[i] = kStatusCollisionRuleApplied;
    }
}

TEST(NameCollision, IndexAgreesWithAScanOverManyCollisions) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 20; ++round) {
        CollisionRun run;
        const char* const choices[] = {"a.jpg", "A.jpg", "b.jpg", "a_1.jpg", "a_2.jpg", "b_3.jpg", "a_1_4.jpg"};
        std::vector<std::string> names;
        std::vector<int> statuses;
        for (int i = 0; i < 40; ++i) {
            names.push_back(choices[random() % std::size(choices)]);
            run.Add("/p/" + std::to_string(i) + ".jpg", names.back());
            statuses.push_back(random() % 8 == 0 ? kStatusInvalidRegex : kStatusOk);
            run[i].SetStatus(statuses.back());
        }
        auto rule = MakeRule<TNameCollisionRuleAppendNumber>("_", "1");
        run.Start(*rule);
        std::int64_t counter = 1;
        for (int step = 0; step < 25; ++step) {
            const int index = static_cast<int>(random() % 40);
            if (statuses[static_cast<std::size_t>(index)] == kStatusInvalidRegex)
                continue; // the runner resolves only OK items
            run.Resolve(*rule, index);
            ScanAppendNumber(names, statuses, index, counter);
        }
        ASSERT_EQ(run.NewNames(), names) << "round " << round;
        ASSERT_EQ(run.Statuses(), statuses) << "round " << round;
    }
}

// ---- Pattern rules

TEST(NameCollision, PatternRulesChangeOnlyTheCollidingItem) {
    struct Case {
        bool NewNameRule;
        const char* Pattern;
        const char* Expected;
        int Status;
    };
    const Case cases[] = {
        {false, "<Name>", "photo_a.jpg", kStatusCollisionRuleApplied},
        {false, "copy", "photo_copy.jpg", kStatusCollisionRuleApplied},
        {false, "<Name", "photo.jpg", kStatusOk}, // unbalanced: nothing changes, the runner then fails the item
        {true, "new-<Name>", "new-a.jpg", kStatusCollisionRuleApplied},
        {true, "<Name", "photo.jpg", kStatusOk},
        // A tag that fails while the pattern is expanded leaves the item failing, not "collision rule applied".
        {true, "x<Inc Nr:bad>", "x.jpg", kStatusInvalidTag},
        {false, "x<Inc Nr:bad>", "photo_x.jpg", kStatusInvalidTag},
    };
    for (const Case& c : cases) {
        CollisionRun run;
        run.Add("/p/a.jpg", "photo.jpg");
        run.Add("/p/b.jpg", "photo.jpg");
        std::unique_ptr<TNameCollisionRule> rule;
        if (c.NewNameRule)
            rule = std::make_unique<TNameCollisionRuleNewName>();
        else
            rule = std::make_unique<TNameCollisionRuleAppendPattern>();
        rule->Pattern = c.Pattern;
        run.Start(*rule);
        run.Resolve(*rule, 0);
        EXPECT_EQ(run.NewNames(), (std::vector<std::string>{c.Expected, "photo.jpg"})) << c.Pattern;
        EXPECT_EQ(run.Statuses(), (std::vector<int>{c.Status, kStatusOk})) << c.Pattern;
    }
}

// A separator, a pattern's value or a sub-second text may hold control characters or end a name in a dot: the
// name a rule gives is cleaned as every new name is, and a counting rule judges a number free by its cleaned name.
TEST(NameCollision, NamesTheRulesMakeAreCleanedAndFreeAsCleaned) {
    const test::TempDir dir;
    dir.WriteFile("new_001.txt");
    enum class R { Number, Letters, SubSecond, Pattern, NewName };
    struct Case {
        R Rule;
        std::string Separator, Pattern;
        const char* Wanted; // what both items want
        std::vector<std::string> Names;
    };
    const Case cases[] = {
        {R::NewName, "_", "x\ny\x1b", "new.txt", {"xy.txt", "new.txt"}},
        {R::Pattern, "\t", "a\r.", "new", {"newa", "new"}},
        {R::Pattern, "_", ".", "new", {"new_", "new"}},
        {R::Pattern, "_", ".", "new.txt", {"new_..txt", "new.txt"}}, // the dot is not at the end
        {R::Number, "\t\n", "", "new.txt", {"new001.txt", "new002.txt"}},
        {R::Number, "_\n", "", "new.txt", {"new_002.txt", "new_003.txt"}}, // new_001.txt is on disk
        {R::Letters, "\r", "", "new.txt", {"newA.txt", "newB.txt"}},
        {R::SubSecond, "_", "", "new.txt", {"new_5.txt", "new_.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Separator) + " " + testing::PrintToString(c.Pattern) + " on " + c.Wanted);
        CollisionRun run;
        run.Add(dir / "a.txt", c.Wanted);
        run.Add(dir / "b.txt", c.Wanted);
        run[0].EditDetails().MediaDateSubSecond = "5\n";
        std::unique_ptr<TNameCollisionRule> rule;
        switch (c.Rule) {
        case R::Number:
            rule = MakeRule<TNameCollisionRuleAppendNumber>(c.Separator);
            break;
        case R::Letters:
            rule = MakeRule<TNameCollisionRuleAppendCharacter>(c.Separator);
            break;
        case R::SubSecond:
            rule = MakeRule<TNameCollisionRuleAppendImgSubsec>(c.Separator);
            break;
        case R::Pattern:
            rule = MakeRule<TNameCollisionRuleAppendPattern>(c.Separator);
            break;
        case R::NewName:
            rule = MakeRule<TNameCollisionRuleNewName>(c.Separator);
            break;
        }
        rule->Pattern = c.Pattern;
        run.Start(*rule);
        run.Resolve(*rule, 0);
        EXPECT_EQ(run.NewNames(), c.Names);
    }
}

// ---- Fail and ignore

TEST(NameCollision, FailChangesNothing) {
    CollisionRun run;
    run.AddWanting(2, "photo.jpg");
    TNameCollisionRuleFail rule;
    run.Start(rule);
    run.Resolve(rule, 0);
    EXPECT_EQ(run.NewNames(), (std::vector<std::string>{"photo.jpg", "photo.jpg"}));
    EXPECT_EQ(run.Statuses(), (std::vector<int>{kStatusOk, kStatusOk}));
}

TEST(NameCollision, IgnoreGivesLaterItemsTheirOldNameAndFolderBack) {
    CollisionRun run;
    run.Add("/p/a.jpg", "b.jpg");
    run.Add("/p/c.jpg", "B.JPG");
    run.Add("/p/dir", "b.jpg", false);
    run.Add("/p/d.jpg", "e.jpg");
    run.Add("/p/f.jpg", "b.jpg");
    run[4].SetStatus(kStatusInvalidRegex);
    for (int i = 0; i < 4; ++i)
        run[i].NewFolder = "/out"; // as a move would have set it
    run[4].NewFolder = "/out";
    TNameCollisionRuleIgnore rule;
    run.Start(rule);
    run.Resolve(rule, 0);
    EXPECT_EQ(run.NewNames(), (std::vector<std::string>{"b.jpg", "c.jpg", "dir", "e.jpg", "b.jpg"}));
    EXPECT_EQ(run.Statuses(), (std::vector<int>{kStatusOk, kStatusIgnoredDuplicate, kStatusIgnoredDuplicate, kStatusOk,
                                                kStatusInvalidRegex}));
    EXPECT_EQ(run[0].NewFolder, "/out");
    EXPECT_EQ(run[1].NewFolder, "/p/");
    EXPECT_EQ(run[3].NewFolder, "/out");
}

// ---- The manager

TEST(NameCollisionRuleManager, TableOfTheSevenRules) {
    const TNameCollisionRuleManager manager;
    struct Row {
        const char* Keyword;
        const char* DisplayName;
    };
    const Row rows[] = {
        {"fail", "Fail"},
        {"ignore", "Ignore"},
        {"append_number", "Append number"},
        {"append_character", "Append character"},
        {"append_imgsubsec", "Append image sub second"},
        {"append_pattern", "Append pattern"},
        {"newname", "New name"},
    };
    std::vector<std::string> displayNames;
    for (int index = 0; index < TNameCollisionRuleManager::RuleCount; ++index) {
        const TNameCollisionRuleInfo info = manager.GetRuleInfo(index);
        EXPECT_EQ(info.Keyword, rows[index].Keyword);
        EXPECT_EQ(info.DisplayName, rows[index].DisplayName);
        displayNames.push_back(rows[index].DisplayName);
        const std::unique_ptr<TNameCollisionRule> rule = manager.CreateRule(info);
        EXPECT_EQ(manager.IndexOfRule(*rule), index) << info.Keyword;
        EXPECT_EQ(manager.GetRuleInfoForRule(*rule).Keyword, info.Keyword);
    }
    EXPECT_EQ(manager.GetDisplayNames(), displayNames);
    EXPECT_THROW(manager.GetRuleInfo(7), std::out_of_range);
    EXPECT_THROW(manager.GetRuleInfo(-1), std::out_of_range);
    EXPECT_NE(dynamic_cast<TNameCollisionRuleAppendImgSubsec*>(manager.CreateRule(manager.GetRuleInfo(4)).get()),
              nullptr);
}

TEST(NameCollisionRuleManager, KeywordsAreReadWithoutLetterCase) {
    const TNameCollisionRuleManager manager;
    const std::pair<const char*, const char*> cases[] = {
        {"append_number", "append_number"},
        {"Append_Number", "append_number"},
        {"APPEND_CHARACTER", "append_character"},
        {"NewName", "newname"},
        {"IGNORE", "ignore"},
        {"unknown", "fail"},
        {"", "fail"},
        {"ignore ", "fail"}, // not trimmed
        {"append number", "fail"},
    };
    for (const auto& [keyword, expected] : cases)
        EXPECT_EQ(manager.GetRuleInfoByKeyword(keyword).Keyword, expected) << "'" << keyword << "'";
}

// The manager's values replace the rule's own: a separator never set is empty, not "_".
TEST(NameCollisionRuleManager, CreatedRulesTakeTheManagersValues) {
    EXPECT_EQ(TNameCollisionRuleAppendNumber().Separator, "_");

    TNameCollisionRuleManager manager;
    EXPECT_EQ(manager.Separator, "");
    CollisionRun run;
    run.AddWanting(1, "photo.jpg");
    const std::unique_ptr<TNameCollisionRule> plain = manager.CreateRule(manager.GetRuleInfoByKeyword("append_number"));
    run.Start(*plain);
    run.Resolve(*plain, 0);
    EXPECT_EQ(run[0].NewName, "photo001.jpg");

    manager.Separator = "-";
    manager.Pattern = "<Name>";
    manager.StartValue = "10";
    const std::unique_ptr<TNameCollisionRule> rule = manager.CreateRule(manager.GetRuleInfo(5));
    EXPECT_EQ(rule->Separator, "-");
    EXPECT_EQ(rule->Pattern, "<Name>");
    EXPECT_EQ(rule->StartValue, "10");
}

// A rule of a class outside the table is reported as fail.
TEST(NameCollisionRuleManager, ClassOutsideTheTableIsFail) {
    class CustomNumber : public TNameCollisionRuleAppendNumber {};
    const TNameCollisionRuleManager manager;
    const CustomNumber rule;
    EXPECT_EQ(manager.IndexOfRule(rule), 0);
    EXPECT_EQ(manager.GetRuleInfoForRule(rule).Keyword, "fail");
}

} // namespace
} // namespace qorv
