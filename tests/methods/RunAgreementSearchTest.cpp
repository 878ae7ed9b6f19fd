// A seeded search over small random lists: pairs and triples, unchecked items, name overrides, names taken on
// disk, every collision rule and batch mode, any list order. Each list is run as the desktop runs it, a test run
// and then the real run on the same list, and the real run must do exactly what the test run showed: the same
// statuses and targets, every file where its status says, no pair split, nothing lost, and the undo job brings
// the tree back. Lists whose real run meets a failing file operation (a full disk) must still keep every pair whole
// and lose nothing.
#include "methods/BatchRunner.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/BatchMethod.h"
#include "methods/NameCollision.h"
#include "methods/OutputFolder.h"
#include "methods/Undo.h"

#include "support/PrivateFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qorv {
namespace {

using qorv::test::ReadWholeFile;
using qorv::test::TempDir;
namespace fs = std::filesystem;

// Gives each item the new base name the search chose for it, keeping its extension.
class TChosenNames final : public TBatchMethod {
public:
    std::map<std::string, std::string> BaseFor; // old full path -> new base name

    std::string GetDisplayName() const override { return "Chosen names"; }
    std::string GetMethodName() const override { return "chosennames"; }
    void LoadFromStrings(const TNameValueList&) override {}
    void SaveToStrings(TNameValueList&) const override {}

protected:
    void ApplyItem(TRenInfo& item, int, TRunContext&) override {
        const auto found = BaseFor.find(item.FullPath);
        if (found != BaseFor.end()) item.NewName = found->second + item.Extension;
    }
};

constexpr const char* kBases[] = {"a", "b", "c", "t", "x", "x_001"};
constexpr const char* kExtensions[] = {".jpg", ".xmp", ".cr2", ".txt"};
constexpr const char* kRules[] = {"fail",           "ignore", "append_number", "append_character", "append_imgsubsec",
                                  "append_pattern", "newname"};
constexpr TBatchMode kModes[] = {BatchModeRename, BatchModeCopy, BatchModeMove};

// What a run left an item with.
struct TOutcome {
    int Status = 0;
    std::string Target;
    bool operator==(const TOutcome&) const = default;
};

std::string Describe(const TBatchList& list, const std::vector<TOutcome>& outcomes) {
    std::ostringstream text;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const TRenInfo& item = list.GetItem(static_cast<int>(i));
        text << "  " << item.Name << item.Extension << (item.Checked ? "" : " (unchecked)") << " -> "
             << outcomes[i].Target << " [" << outcomes[i].Status << "]\n";
    }
    return text.str();
}

// Every file below folder by its path relative to root, with its content.
std::map<std::string, std::string> Files(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = ReadWholeFile(entry.path().string());
    return files;
}

class RunAgreementSearchTest : public testing::Test {
protected:
    void SetUp() override { Config().SetDefaults(); }
    void TearDown() override { Config().SetDefaults(); }

    std::string UndoFolder() const { return folders_.User.Path() + "/Mossgate/Quorvane 4/Data/UndoLists/"; }
    // One random list, run twice; a failure names the seed, which repeats it alone (QORV_SEARCH_SEED). withFault fails
    // one of the real run's first file operations, as a full disk would: the real run then does less than its test
    // run showed, but still keeps every pair whole, loses nothing, and its undo job gives the tree back.
    void Search(unsigned seed, bool withFault = false);

    // The undo jobs go to a data folder of the test's own.
    qorv::test::TPrivateFolders folders_;
};

void RunAgreementSearchTest::Search(unsigned seed, bool withFault) {
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };

    TempDir root;
    const std::string items = root / "s";
    const std::string output = root / "out";
    fs::create_directories(items);
    fs::create_directories(output);
    fs::remove_all(UndoFolder());

    const TBatchMode mode = kModes[pick(3)];
    const bool toOutput = mode != BatchModeRename && chance(70);
    const std::string rule = kRules[pick(7)];

    // Groups of one to three files of one base name; entries that are no items, where the targets go.
    std::vector<std::string> paths;
    std::set<std::string> taken;
    for (std::size_t group = 0, groups = 2 + pick(4); group < groups; ++group) {
        const std::string base = kBases[pick(std::size(kBases))];
        for (std::size_t member = 0, members = 1 + pick(3); member < members; ++member) {
            const std::string name = base + kExtensions[pick(std::size(kExtensions))];
            if (taken.insert(name).second) paths.push_back(items + "/" + name);
        }
    }
    const std::string diskFolder = toOutput ? output : items;
    for (std::size_t entry = 0, entries = pick(4); entry < entries; ++entry) {
        const std::string name = std::string(kBases[pick(std::size(kBases))]) + kExtensions[pick(3)];
        if (!fs::exists(diskFolder + "/" + name) && (toOutput || !taken.count(name)))
            root.WriteFile(fs::relative(diskFolder + "/" + name, root.Path()).string(), "disk " + name);
    }
    std::shuffle(paths.begin(), paths.end(), random);

    TBatchList list;
    TChosenNames method;
    TBatchRunner runner;
    for (const std::string& path : paths) {
        root.WriteFile(fs::relative(path, root.Path()).string(), "item " + fs::path(path).filename().string());
        TRenInfo& item = list.Add(std::make_unique<TRenInfo>(path, true));
        item.LoadInfo(runner.Context());
        item.Checked = !chance(15);
        if (chance(5)) item.EditDetails().NameOverride = std::string(kBases[pick(std::size(kBases))]) + ".txt";
        method.BaseFor[path] = kBases[pick(std::size(kBases))];
    }
    const TNameCollisionRuleManager manager;
    const std::unique_ptr<TNameCollisionRule> collisionRule = manager.CreateRule(manager.GetRuleInfoByKeyword(rule));
    collisionRule->Separator = "_";
    collisionRule->Pattern = rule == "newname" ? "x" : "p";
    TBatchMethodOutputFolder outputFolder;
    outputFolder.OutputFolder = output;
    runner.Items = &list;
    runner.Methods = {&method};
    runner.BatchMode = mode;
    runner.OutputFolderMethod = toOutput ? &outputFolder : nullptr;
    runner.CollisionRule = collisionRule.get();

    // Drawn last, so that the lists of the other searches stay what they were. Putting a member back is an operation
    // too, which may fail as well.
    const int faultAt = withFault ? static_cast<int>(pick(8)) : -1;
    int operations = 0;
    bool faulted = false;

    const std::map<std::string, std::string> before = Files(root.Path());
    const auto outcomes = [&] {
        std::vector<TOutcome> result;
        for (const auto& item : list.Items())
            result.push_back({item->Status, item->GetNewFullPath()});
        return result;
    };
    runner.Run(true);
    const std::vector<TOutcome> shown = outcomes();
    ASSERT_EQ(Files(root.Path()), before) << "the test run changed the tree";
    runner.OperationFault = [&](const std::string&, const std::string&) {
        if (operations++ != faultAt) return 0;
        faulted = true;
        return ENOSPC;
    };
    runner.Run(false);
    const std::vector<TOutcome> done = outcomes();

    const std::string context = "seed " + std::to_string(seed) + ", rule " + rule + ", mode " + std::to_string(mode) +
                                (toOutput ? ", to out/" : "") +
                                (faulted ? ", operation " + std::to_string(faultAt) + " fails" : "") + "\ntest run:\n" +
                                Describe(list, shown) + "real run:\n" + Describe(list, done);
    if (!faulted) {
        ASSERT_EQ(shown, done) << context;
    }

    // Every file is where its status says; a copy leaves its source.
    std::map<std::string, std::string> expected = before;
    for (const auto& entry : list.Items()) {
        const TRenInfo& item = *entry;
        // A member that could not be put back after its pair failed stays done, and says so.
        const bool keptDone = item.Status == kStatusUnknownError &&
                              item.StatusDetail.find(" of its pair failed and ") != std::string::npos;
        const bool operates = item.Checked &&
                              (keptDone || (IsNonErrorStatus(item.Status) && item.Status != kStatusIgnoredDuplicate)) &&
                              item.GetNewFullPath() != item.FullPath;
        if (!operates) continue;
        const std::string from = fs::relative(item.FullPath, root.Path()).string();
        const std::string to = fs::relative(item.GetNewFullPath(), root.Path()).string();
        ASSERT_FALSE(expected.count(to) && to != from) << to << " was to be taken\n" << context;
        expected[to] = before.at(from);
        if (mode != BatchModeCopy && expected[from] == before.at(from)) expected.erase(from);
    }
    ASSERT_EQ(Files(root.Path()), expected) << context;

    // The members of a pair either all keep their places or all go to one new base name.
    if (Config().PairRename) {
        std::map<std::string, std::vector<const TRenInfo*>> groups;
        for (const auto& item : list.Items())
            groups[item->Name].push_back(item.get());
        for (const auto& [base, members] : groups) {
            const bool whole = std::all_of(members.begin(), members.end(), [](const TRenInfo* member) {
                return member->Checked && member->Details().NameOverride.empty();
            });
            if (!whole || members.size() < 2) continue;
            for (const TRenInfo* member : members) {
                EXPECT_EQ(IsNonErrorStatus(member->Status), IsNonErrorStatus(members.front()->Status))
                    << "pair " << base << " split\n"
                    << context;
                if (IsNonErrorStatus(member->Status) && IsNonErrorStatus(members.front()->Status)) {
                    EXPECT_EQ(member->GetNewBaseName(), members.front()->GetNewBaseName()) << context;
                }
            }
        }
    }

    // Undone from the last operation to the first, the tree is as it was.
    TUndoJobList jobs;
    jobs.Load(UndoFolder());
    if (runner.DoneCount > 0 || faulted) {
        ASSERT_EQ(jobs.Count(), 1) << context;
        TUndoList undo;
        undo.LoadFromFile(jobs.GetItem(0).FileName);
        std::string reason;
        for (int i = undo.Count() - 1; i >= 0; --i)
            EXPECT_TRUE(undo.RevertItem(i, reason)) << reason << "\n" << context;
        EXPECT_EQ(Files(root.Path()), before) << "after undo\n" << context;
    }
}

// The seeds of the searches with a failing operation.
constexpr unsigned kFirstFaultSeed = 2000001;

// QORV_SEARCH_SEED repeats one list; QORV_SEARCH_COUNT searches further than the suite does.
unsigned SearchCount(unsigned usual) {
    const char* count = std::getenv("QORV_SEARCH_COUNT");
    return count ? static_cast<unsigned>(std::strtoul(count, nullptr, 10)) : usual;
}

TEST_F(RunAgreementSearchTest, RandomListsRunAsTheirTestRunShowed) {
    if (const char* only = std::getenv("QORV_SEARCH_SEED")) {
        const auto seed = static_cast<unsigned>(std::strtoul(only, nullptr, 10));
        Search(seed, seed >= kFirstFaultSeed && seed < kFirstFaultSeed + 1000000);
        return;
    }
    // Seeds of longer searches that once found a fault come first: a rule that gave a master with a name of its own
    // and its follower one name.
    for (const unsigned seed : {1124u})
        Search(seed);
    for (unsigned seed = 1, last = SearchCount(150); seed <= last && !HasFailure(); ++seed)
        Search(seed);
}

TEST_F(RunAgreementSearchTest, RandomListsWithAFailingOperationKeepPairsWhole) {
    for (unsigned seed = kFirstFaultSeed, last = kFirstFaultSeed - 1 + SearchCount(150); seed <= last && !HasFailure();
         ++seed)
        Search(seed, true);
}

TEST_F(RunAgreementSearchTest, RandomListsWithoutPairRenamingRunAsTheirTestRunShowed) {
    Config().PairRename = false;
    for (unsigned seed = 1000001, last = 1000000 + SearchCount(50); seed <= last && !HasFailure(); ++seed)
        Search(seed);
}

} // namespace
} // namespace qorv
