#include "methods/BatchRunner.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "methods/BatchFileStore.h"
#include "methods/NameCollision.h"
#include "methods/NewCase.h"
#include "methods/NewName.h"
#include "methods/OutputFolder.h"
#include "methods/Undo.h"
#include "platform/EntryOperations.h"
#include "platform/PlatformUtils.h"
#include "tags/PreparedTags.h"

#include "support/DeepTree.h"
#include "support/ErrorOf.h"
#include "support/OtherFileSystem.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <sys/mount.h>

namespace qorv {
namespace {

using qorv::test::ErrorOf;
using qorv::test::OtherFileSystemFolder;
using qorv::test::ReadWholeFile;
using qorv::test::TempDir;
using testing::ElementsAre;
namespace fs = std::filesystem;
// Items by their old names, each with its status.
using StatusList = std::vector<std::pair<std::string, int>>;

// A method whose work on each item is given by the test.
class TTestMethod final : public TBatchMethod {
public:
    std::function<void(TRenInfo&)> Edit;
    std::vector<std::string> Seen;  // the old names of the items the method was given
    TRunContext* Context = nullptr; // of the run the method was last applied in

    std::string GetDisplayName() const override { return "Test"; }
    std::string GetMethodName() const override { return "test"; }
    void LoadFromStrings(const TNameValueList&) override {}
    void SaveToStrings(TNameValueList&) const override {}

protected:
    void BeginApply(const TRenInfoRefs&, bool, TRunContext& context) override {
        Seen.clear();
        Context = &context;
    }
    void ApplyItem(TRenInfo& item, int, TRunContext&) override {
        Seen.push_back(item.Name + item.Extension);
        if (Edit) Edit(item);
    }
};

// Records every hook it is given, answers the confirmations as told, and runs a test's action per item.
class RecordingRunner final : public TBatchRunner {
public:
    std::vector<std::string> Calls;
    bool AnswerErrors = true;
    bool AnswerExtensionChange = true;
    std::function<void(TRenInfo&)> OnItemProcessed;

    void BatchStarted() override { Calls.push_back("BatchStarted"); }
    void BatchFinished() override { Calls.push_back("BatchFinished"); }
    void ItemProcessed(TRenInfo& item) override {
        Calls.push_back("ItemProcessed " + item.Name + item.Extension);
        if (OnItemProcessed) OnItemProcessed(item);
    }
    void ItemHeldBack(TRenInfo& item) override { Calls.push_back("ItemHeldBack " + item.Name + item.Extension); }
    bool ConfirmExtensionChange() override {
        Calls.push_back("ConfirmExtensionChange");
        return AnswerExtensionChange;
    }
    bool ConfirmErrors() override {
        Calls.push_back("ConfirmErrors");
        return AnswerErrors;
    }
    void MethodApplied() override { Calls.push_back("MethodApplied"); }
    void AnalyzeBegin(std::int32_t) override { Calls.push_back("AnalyzeBegin"); }
    void AnalyzeEnd() override { Calls.push_back("AnalyzeEnd"); }
    void AnalyzeProgress(std::int32_t, bool&) override { Calls.push_back("AnalyzeProgress"); }
};

// What a local time reads as seconds since 1970 when taken as universal time, as undo files are named.
std::int64_t LocalSecondsNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<std::int64_t>(timegm(&local));
}

bool SameSecond(TDateTime a, TDateTime b) {
    return std::fabs(a - b) * 86400.0 < 1.0;
}

// The folder's entries, each with its content (files hold their original names); folders end with "/".
std::vector<std::string> EntriesIn(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        entries.push_back(entry.is_directory() ? name + "/" : name + "=" + ReadWholeFile(entry.path().string()));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Files in a folder of the test's own, an undo folder under the test's own configuration folder, and a runner
// with one test method and the rule fail.
class BatchRunnerTest : public testing::Test {
protected:
    void SetUp() override {
        Config().SetDefaults();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldXdg_ = old ? old : "";
        setenv("XDG_CONFIG_HOME", xdg_.Path().c_str(), 1);
        ResetDataFolder();
        TBatchFileStore::ClearCache();
        runner_.Items = &list_;
        runner_.Methods = {&method_};
        runner_.CollisionRule = &fail_;
    }
    void TearDown() override {
        Config().SetDefaults();
        setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
        ResetDataFolder();
        TBatchFileStore::ClearCache();
    }

    // A file holding its own name, in the list with its facts read.
    TRenInfo& AddFile(const std::string& name) {
        TRenInfo& item = list_.Add(std::make_unique<TRenInfo>(dir_.WriteFile(name, name), true));
        item.LoadInfo(runner_.Context());
        return item;
    }
    // An item for a path in the folder that need not exist.
    TRenInfo& AddPath(const std::string& name, bool isFile = true) {
        return list_.Add(std::make_unique<TRenInfo>(dir_ / name, isFile));
    }
    // The method gives the items named in the map their new names.
    void RenameTo(std::map<std::string, std::string> names) {
        method_.Edit = [names = std::move(names)](TRenInfo& item) {
            const auto found = names.find(item.Name + item.Extension);
            if (found != names.end()) item.NewName = found->second;
        };
    }
    StatusList Statuses() const {
        StatusList statuses;
        for (const auto& item : list_.Items())
            statuses.emplace_back(item->Name + item->Extension, item->Status);
        return statuses;
    }
    // How many items the last run left with the status.
    int CountOf(int status) const {
        return runner_.StatusCounts.at(static_cast<std::size_t>(status - kFirstStatusCode));
    }
    // The folder's entries, as EntriesIn gives them.
    std::vector<std::string> Entries(const std::string& relative = {}) const {
        return EntriesIn(relative.empty() ? dir_.Path() : dir_ / relative);
    }
    std::string UndoFolder() const { return xdg_.Path() + "/Mossgate/Quorvane 4/Data/UndoLists/"; }
    // The entries of the only undo job, by file name ("a.jpg -> x.jpg"), once the journal a dead run left has
    // become a job.
    std::vector<std::string> OnlyUndoJobEntries() const {
        TUndoJobList jobs;
        jobs.Load(UndoFolder());
        if (jobs.Count() != 1) return {std::to_string(jobs.Count()) + " undo jobs"};
        TUndoList undo;
        undo.LoadFromFile(jobs.GetItem(0).FileName);
        std::vector<std::string> entries;
        for (const auto& item : undo.Items())
            entries.push_back(fs::path(item->OldFileName).filename().string() + " -> " +
                              fs::path(item->NewFileName).filename().string());
        return entries;
    }
    std::vector<std::string> UndoFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(UndoFolder(), ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir xdg_;
    TempDir dir_;
    std::string oldXdg_;
    TBatchList list_;
    TTestMethod method_;
    TNameCollisionRuleFail fail_;
    RecordingRunner runner_;
};

TEST_F(BatchRunnerTest, TestRunTouchesNothingAndCallsOnlyItsHooks) {
    AddFile("a.jpg");
    AddFile("b.jpg");
    TRenInfo& unchecked = AddFile("c.jpg");
    unchecked.Checked = false;
    RenameTo({{"a.jpg", "x.jpg"}, {"b.jpg", "y.png"}, {"c.jpg", "z.jpg"}});
    TTestMethod inactive;
    inactive.Active = false;
    runner_.Methods = {&method_, &inactive};

    for (int run = 0; run < 2; ++run) {
        runner_.Calls.clear();
        runner_.Run(true);
        EXPECT_TRUE(runner_.TestOnly);
        EXPECT_THAT(runner_.Calls, ElementsAre("BatchStarted", "MethodApplied", "MethodApplied", "ItemProcessed a.jpg",
                                               "ItemProcessed b.jpg", "BatchFinished"));
        EXPECT_EQ(Statuses(),
                  (StatusList{{"a.jpg", kStatusOk}, {"b.jpg", kStatusExtensionChanged}, {"c.jpg", kStatusOk}}));
        EXPECT_EQ(list_.GetItem(0).NewName, "x.jpg");
        EXPECT_EQ(runner_.DoneCount, 2);
    }
    EXPECT_EQ(runner_.ErrorCount, 0);
    EXPECT_EQ(CountOf(kStatusOk), 2);
    EXPECT_EQ(CountOf(kStatusExtensionChanged), 1);
    EXPECT_THAT(Entries(), ElementsAre("a.jpg=a.jpg", "b.jpg=b.jpg", "c.jpg=c.jpg"));
    EXPECT_TRUE(UndoFiles().empty());
    EXPECT_FALSE(list_.GetItem(0).OnLocationNeeded);
    EXPECT_FALSE(list_.GetItem(0).OnExifToolNeeded);
}

TEST_F(BatchRunnerTest, ChainPassesOnlyWhenTheTargetIsVacatedFirst) {
    struct Case {
        std::vector<std::string> Order;
        StatusList Statuses;
        std::vector<std::string> Entries;
    };
    const Case cases[] = {
        // b.jpg is vacated only by a later item.
        {{"a.jpg", "b.jpg"}, {{"a.jpg", kStatusAlreadyExists}, {"b.jpg", kStatusOk}}, {"a.jpg=a.jpg", "c.jpg=b.jpg"}},
        // b.jpg goes to c.jpg before a.jpg takes its name.
        {{"b.jpg", "a.jpg"}, {{"b.jpg", kStatusOk}, {"a.jpg", kStatusOk}}, {"b.jpg=a.jpg", "c.jpg=b.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Order.front());
        TempDir folder;
        list_.Clear();
        for (const std::string& name : c.Order) {
            TRenInfo& item = list_.Add(std::make_unique<TRenInfo>(folder.WriteFile(name, name), true));
            item.LoadInfo(runner_.Context());
        }
        RenameTo({{"a.jpg", "b.jpg"}, {"b.jpg", "c.jpg"}});
        runner_.Run(false);
        EXPECT_EQ(Statuses(), c.Statuses);
        EXPECT_EQ(EntriesIn(folder.Path()), c.Entries);
    }
}

// Many targets in one folder are checked against a single reading of the folder instead of a lookup each;
// the answers must be the same either way, for every kind of entry that can hold a name.
TEST_F(BatchRunnerTest, TakenTargetsAreFoundInSmallAndLargeFolders) {
    for (const int count : {12, 300}) {
        SCOPED_TRACE(count);
        TempDir folder;
        list_.Clear();
        std::map<std::string, std::string> names;
        for (int i = 0; i < count; ++i) {
            char from[32], to[32];
            std::snprintf(from, sizeof from, "f%03d.txt", i);
            std::snprintf(to, sizeof to, "g%03d.txt", i);
            list_.Add(std::make_unique<TRenInfo>(folder.WriteFile(from, from), true)).LoadInfo(runner_.Context());
            names[from] = to;
        }
        names["f003.txt"] = ".hidden.txt";
        names["f004.txt"] = "F005.txt"; // another item's name in other letter case: free on this file system
        names["f006.txt"] = "f006.txt"; // its own name: nothing to check
        names["f007.txt"] = "f008.txt"; // vacated by a later item only: taken
        folder.WriteFile("g001.txt", "in the way");
        folder.WriteFile(".hidden.txt", "in the way");
        folder.MakeDir("g009.txt"); // a folder takes a file's name too: a rename never replaces it
        fs::create_symlink(folder / "nowhere", folder / "g010.txt");
        RenameTo(names);
        runner_.Run(true);
        std::map<std::string, int> statuses;
        for (const auto& item : list_.Items())
            statuses[item->Name + item->Extension] = item->Status;
        EXPECT_EQ(statuses["f000.txt"], kStatusOk);
        EXPECT_EQ(statuses["f001.txt"], kStatusAlreadyExists);
        EXPECT_EQ(statuses["f002.txt"], kStatusOk);
        EXPECT_EQ(statuses["f003.txt"], kStatusAlreadyExists);
        EXPECT_EQ(statuses["f004.txt"], kStatusOk);
        EXPECT_EQ(statuses["f006.txt"], kStatusOk);
        EXPECT_EQ(statuses["f007.txt"], kStatusAlreadyExists);
        EXPECT_EQ(statuses["f009.txt"], kStatusAlreadyExists);
        EXPECT_EQ(statuses["f010.txt"], kStatusAlreadyExists);
        EXPECT_EQ(statuses["f011.txt"], kStatusOk);
        EXPECT_EQ(runner_.ErrorCount, 5);
    }
}

TEST_F(BatchRunnerTest, SwapFailsForBothItems) {
    AddFile("a.jpg");
    AddFile("b.jpg");
    RenameTo({{"a.jpg", "b.jpg"}, {"b.jpg", "a.jpg"}});
    runner_.Run(false);
    EXPECT_EQ(Statuses(), (StatusList{{"a.jpg", kStatusAlreadyExists}, {"b.jpg", kStatusAlreadyExists}}));
    EXPECT_EQ(runner_.ErrorCount, 2);
    EXPECT_EQ(runner_.DoneCount, 0);
    EXPECT_THAT(Entries(), ElementsAre("a.jpg=a.jpg", "b.jpg=b.jpg"));
}

TEST_F(BatchRunnerTest, CaseOnlyRenamePassesAndRenames) {
    AddFile("photo.jpg");
    RenameTo({{"photo.jpg", "Photo.jpg"}});
    runner_.Run(false);
    EXPECT_EQ(Statuses(), (StatusList{{"photo.jpg", kStatusOk}}));
    EXPECT_THAT(Entries(), ElementsAre("Photo.jpg=photo.jpg"));
}

TEST_F(BatchRunnerTest, DuplicatesInTheBatchFollowTheCollisionRule) {
    struct Case {
        const char* Rule;
        StatusList Statuses;
        std::vector<std::string> Entries;
    };
    const Case cases[] = {
        {"fail",
         {{"x.jpg", kStatusDuplicate}, {"y.jpg", kStatusDuplicate}, {"z.jpg", kStatusOk}},
         {"other.jpg=z.jpg", "x.jpg=x.jpg", "y.jpg=y.jpg"}},
        // The later item keeps its name, so the first no longer has a duplicate.
        {"ignore",
         {{"x.jpg", kStatusOk}, {"y.jpg", kStatusIgnoredDuplicate}, {"z.jpg", kStatusOk}},
         {"other.jpg=z.jpg", "same.jpg=x.jpg", "y.jpg=y.jpg"}},
        {"append_number",
         {{"x.jpg", kStatusCollisionRuleApplied}, {"y.jpg", kStatusCollisionRuleApplied}, {"z.jpg", kStatusOk}},
         {"other.jpg=z.jpg", "same_001.jpg=x.jpg", "same_002.jpg=y.jpg"}},
    };
    const TNameCollisionRuleManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Rule);
        TempDir folder;
        list_.Clear();
        for (const char* name : {"x.jpg", "y.jpg", "z.jpg"})
            list_.Add(std::make_unique<TRenInfo>(folder.WriteFile(name, name), true)).LoadInfo(runner_.Context());
        RenameTo({{"x.jpg", "same.jpg"}, {"y.jpg", "same.jpg"}, {"z.jpg", "other.jpg"}});
        const std::unique_ptr<TNameCollisionRule> rule = manager.CreateRule(manager.GetRuleInfoByKeyword(c.Rule));
        rule->Separator = "_";
        runner_.CollisionRule = rule.get();
        runner_.Run(false);
        EXPECT_EQ(Statuses(), c.Statuses);
        EXPECT_EQ(EntriesIn(folder.Path()), c.Entries);
        EXPECT_FALSE(rule->OnTargetChanged) << "the rule is handed back as the caller set it";
    }
}

// The list of the desktop program holds unchecked items too, which its runs leave where they are: such an item
// frees no name for a checked one and takes none from it, in the test run as in the real run.
TEST_F(BatchRunnerTest, AnUncheckedItemNeitherFreesItsPlaceNorTakesAName) {
    struct Case {
        const char* Label;
        const char* Rule;
        std::vector<std::string> OnDisk;    // entries that are no items
        std::vector<std::string> Unchecked; // unchecked items, before the checked one in the list
        std::map<std::string, std::string> NewNames;
        StatusList Statuses;
        std::string CheckedTarget; // the checked item's new name
        // Items after the checked one, each checked or not, with the new name each ends with.
        std::vector<std::tuple<std::string, bool, std::string>> After = {};
    };
    const Case cases[] = {
        {"its place is not freed",
         "fail",
         {},
         {"b.txt"},
         {{"b.txt", "c.txt"}, {"a.txt", "b.txt"}},
         {{"b.txt", kStatusOk}, {"a.txt", kStatusAlreadyExists}},
         "b.txt"},
        {"its name is not handed out",
         "append_number",
         {"x.txt"},
         {"x_001.txt"},
         {{"x_001.txt", "y.txt"}, {"a.txt", "x.txt"}},
         {{"x_001.txt", kStatusOk}, {"a.txt", kStatusCollisionRuleApplied}},
         "x_002.txt"},
        {"its wish takes no name",
         "append_number",
         {"x.txt"},
         {"u.txt"},
         {{"u.txt", "x_001.txt"}, {"a.txt", "x.txt"}},
         {{"u.txt", kStatusOk}, {"a.txt", kStatusCollisionRuleApplied}},
         "x_001.txt"},
        {"its wish is no duplicate",
         "fail",
         {},
         {"u.txt"},
         {{"u.txt", "x.txt"}, {"a.txt", "x.txt"}},
         {{"u.txt", kStatusOk}, {"a.txt", kStatusOk}},
         "x.txt"},
        {"after the colliding item, it is not renamed by the rule",
         "append_number",
         {"x.txt"},
         {},
         {{"a.txt", "x.txt"}, {"u.txt", "x.txt"}, {"v.txt", "x.txt"}},
         {{"a.txt", kStatusCollisionRuleApplied}, {"u.txt", kStatusOk}, {"v.txt", kStatusCollisionRuleApplied}},
         "x_001.txt",
         {{"u.txt", false, "x.txt"}, {"v.txt", true, "x_002.txt"}}},
    };
    const TNameCollisionRuleManager manager;
    for (const Case& c : cases) {
        for (const bool testOnly : {true, false}) {
            SCOPED_TRACE(std::string(c.Label) + (testOnly ? ", test run" : ", real run"));
            TempDir folder;
            list_.Clear();
            for (const std::string& name : c.OnDisk)
                folder.WriteFile(name, name);
            for (const std::string& name : c.Unchecked) {
                TRenInfo& item = list_.Add(std::make_unique<TRenInfo>(folder.WriteFile(name, name), true));
                item.LoadInfo(runner_.Context());
                item.Checked = false;
            }
            TRenInfo& checked = list_.Add(std::make_unique<TRenInfo>(folder.WriteFile("a.txt", "a.txt"), true));
            checked.LoadInfo(runner_.Context());
            std::vector<const TRenInfo*> after;
            for (const auto& [name, isChecked, target] : c.After) {
                TRenInfo& item = list_.Add(std::make_unique<TRenInfo>(folder.WriteFile(name, name), true));
                item.LoadInfo(runner_.Context());
                item.Checked = isChecked;
                after.push_back(&item);
            }
            RenameTo(c.NewNames);
            const std::unique_ptr<TNameCollisionRule> rule = manager.CreateRule(manager.GetRuleInfoByKeyword(c.Rule));
            rule->Separator = "_";
            runner_.CollisionRule = rule.get();
            runner_.Run(testOnly);
            EXPECT_EQ(Statuses(), c.Statuses);
            EXPECT_EQ(checked.NewName, c.CheckedTarget);
            if (!testOnly && IsNonErrorStatus(checked.Status)) {
                EXPECT_EQ(ReadWholeFile(folder.Path() + "/" + c.CheckedTarget), "a.txt");
            }
            for (const std::string& name : c.Unchecked)
                EXPECT_EQ(ReadWholeFile(folder.Path() + "/" + name), name);
            for (std::size_t i = 0; i < after.size(); ++i)
                EXPECT_EQ(after[i]->NewName, std::get<2>(c.After[i])) << std::get<0>(c.After[i]);
        }
    }
    runner_.CollisionRule = &fail_;
}

// The duplicate check, the collision rule and the taken-target check compare targets alike: as the folder
// compares names, letter case of every script folded or not at all.
TEST_F(BatchRunnerTest, TargetsCompareAsTheirFolderComparesNames) {
    struct Case {
        bool Folds;
        std::vector<std::string> Entries;
    };
    const Case cases[] = {
        {true, {"E_003.txt=c.txt", "e_004.txt=d.txt", "É_001.txt=a.txt", "é_002.txt=b.txt"}},
        {false, {"E.txt=c.txt", "e.txt=d.txt", "É.txt=a.txt", "é.txt=b.txt"}},
    };
    const TNameCollisionRuleManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Folds ? "folds case" : "tells case apart");
        TempDir folder;
        list_.Clear();
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            list_.Add(std::make_unique<TRenInfo>(folder.WriteFile(name, name), true)).LoadInfo(runner_.Context());
        RenameTo({{"a.txt", "É.txt"}, {"b.txt", "é.txt"}, {"c.txt", "E.txt"}, {"d.txt", "e.txt"}});
        const std::unique_ptr<TNameCollisionRule> rule =
            manager.CreateRule(manager.GetRuleInfoByKeyword("append_number"));
        rule->Separator = "_";
        runner_.CollisionRule = rule.get();
        runner_.CaseProbe = [&](const std::string&) { return !c.Folds; };
        runner_.Run(false);
        EXPECT_EQ(EntriesIn(folder.Path()), c.Entries);
    }
}

TEST_F(BatchRunnerTest, NewNamesAreCleanedAndValidated) {
    struct Case {
        std::string NewName;
        std::string Cleaned;
        int Status;
    };
    const std::string longest(251, 'n');
    const Case cases[] = {
        {"a:b.jpg", "a:b.jpg", kStatusForbiddenCharacter},
        {"a\\b.jpg", "a\\b.jpg", kStatusForbiddenCharacter},
        {"sub/b.jpg", "sub/b.jpg", kStatusForbiddenCharacter},
        {"", "", kStatusNoName},
        {"...", "", kStatusNoName},
        {"trail.jpg..", "trail.jpg", kStatusOk},
        {"ctl\x01.jpg", "ctl.jpg", kStatusOk},
        {longest + ".jpg", longest + ".jpg", kStatusOk},
        {longest + "n.jpg", longest + "n.jpg", kStatusNameTooLong},
        {"other.png", "other.png", kStatusExtensionChanged},
        {"upper.JPG", "upper.JPG", kStatusOk},
        {"noextension", "noextension", kStatusOk},
    };
    std::map<std::string, std::string> names;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "f" + std::to_string(i) + ".jpg";
        AddPath(name);
        names[name] = cases[i].NewName;
    }
    RenameTo(names);
    runner_.Run(true);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].NewName);
        EXPECT_EQ(list_.GetItem(static_cast<int>(i)).NewName, cases[i].Cleaned);
        EXPECT_EQ(list_.GetItem(static_cast<int>(i)).Status, cases[i].Status);
    }
    EXPECT_EQ(CountOf(kStatusForbiddenCharacter), 3);
    EXPECT_EQ(CountOf(kStatusNoName), 2);
    EXPECT_EQ(runner_.ErrorCount, 6);
}

std::string Repeated(std::string_view text, std::size_t times) {
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// The first folder on the way to target that is not there, which a real run would make; empty when none is missing.
std::string FirstMissingFolder(const std::string& target) {
    std::string missing;
    for (std::string folder = target.substr(0, target.rfind('/')); !folder.empty() && !EntryExists(folder);
         folder.erase(folder.rfind('/')))
        missing = folder;
    return missing;
}

// The real run's operation meets "File name too long" for a name longer than the file system takes, the item's own
// or that of a folder it makes on the way, and for a copy (a move to another file system too) for a path of
// PATH_MAX bytes: the test run foresees each with 104, and the real run then touches nothing. A folder that is there
// already needs no new name, and a rename reaches paths longer than that through their folders. Names count bytes:
// 85 CJK characters are 255, one byte more is too long.
TEST_F(BatchRunnerTest, NamesAndPathsTheFileSystemWouldRefuseFailInBothRuns) {
    const OtherFileSystemFolder shm("qorv-long");
    const bool across = shm.WhyNotAcross(dir_.Path()).empty();
    const std::string edge = Repeated("漢", 85), over = "a" + edge;
    ASSERT_EQ(edge.size(), 255u);
    const std::string part(250, 'p');
    // A path of exactly size bytes with its last "/": root, then new folders of 250-byte names and a shorter last one.
    const auto folderOfSize = [&](std::string root, std::size_t size) {
        while (size - root.size() > part.size() + 3)
            root += "/" + part;
        return root + "/" + std::string(size - root.size() - 2, 'q') + "/";
    };
    const auto beyond = [&](const std::string& root) { return folderOfSize(root, PATH_MAX); };
    struct Case {
        const char* Label;
        TBatchMode Mode;
        bool IsFile;
        bool Deep;          // the source lies deeper than PATH_MAX
        std::string Folder; // below the case's own folder unless it starts with "/"; "<beyond>": deeper than PATH_MAX
        std::string Name;   // empty: 100 bytes in a folder that makes the target PATH_MAX - 22 bytes, or - 21
        int Status;
    };
    std::vector<Case> cases = {
        {"copy into a new folder of 255 bytes", BatchModeCopy, true, false, "out/" + edge + "/", "song.mp3", kStatusOk},
        {"copy into a new folder of 256 bytes", BatchModeCopy, true, false, "out/" + over + "/x/", "song.mp3",
         kStatusNameTooLong},
        {"move into a new folder of 256 bytes", BatchModeMove, true, false, "out/" + over + "/", "song.mp3",
         kStatusNameTooLong},
        {"move into a long folder that is there", BatchModeMove, true, false, edge + "/new/", "song.mp3", kStatusOk},
        {"move below a long folder that is there", BatchModeMove, true, false, edge + "/" + over + "/", "song.mp3",
         kStatusNameTooLong},
        // A file on the way stops the operation before any name's length counts.
        {"move below a file", BatchModeMove, true, false, "song.mp3/" + over + "/", "song.mp3", kStatusUnknownError},
        {"rename to 255 bytes", BatchModeRename, true, false, "", Repeated("漢", 83) + "xx.mp3", kStatusOk},
        {"rename to 256 bytes", BatchModeRename, true, false, "", "x" + Repeated("漢", 83) + "xx.mp3",
         kStatusNameTooLong},
        {"rename a folder to 256 bytes", BatchModeRename, false, false, "", over, kStatusNameTooLong},
        {"move a folder into a new folder of 255 bytes", BatchModeMove, false, false, "out/" + edge + "/", "album",
         kStatusOk},
        {"move a folder into a new folder of 256 bytes", BatchModeMove, false, false, "out/" + over + "/", "album",
         kStatusNameTooLong},
        // The copy is written beside its target under a hidden name 21 bytes longer: that path must fit too.
        {"copy whose hidden copy's path is PATH_MAX - 1 bytes", BatchModeCopy, true, false, "w", "", kStatusOk},
        {"copy whose hidden copy's path is PATH_MAX bytes", BatchModeCopy, true, false, "w", "", kStatusNameTooLong},
        {"copy deeper than PATH_MAX", BatchModeCopy, true, false, "<beyond>", "song.mp3", kStatusNameTooLong},
        {"move deeper than PATH_MAX", BatchModeMove, true, false, "<beyond>", "song.mp3", kStatusOk},
        {"copy from deeper than PATH_MAX", BatchModeCopy, true, true, "out/", "f17", kStatusNameTooLong},
        {"move from deeper than PATH_MAX", BatchModeMove, true, true, "out/", "f17", kStatusOk},
    };
    if (across)
        cases.push_back({"move to another file system deeper than PATH_MAX", BatchModeMove, true, false,
                         beyond(shm.Path()), "song.mp3", kStatusNameTooLong});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        SCOPED_TRACE(c.Label);
        const std::string own = "c" + std::to_string(i);
        const std::string folder = dir_.MakeDir(own) + "/";
        dir_.MakeDir(own + "/" + edge);
        std::string source = c.IsFile ? dir_.WriteFile(own + "/song.mp3", "tune") : dir_.MakeDir(own + "/album");
        if (c.Deep) {
            source = test::MakeDeepTree(dir_.MakeDir(own + "/d"), part, 17, "f");
            ASSERT_GE(source.size(), std::size_t{PATH_MAX});
        }
        std::string newFolder = c.Folder.starts_with('/') ? c.Folder : folder + c.Folder;
        if (c.Mode == BatchModeRename) newFolder = source.substr(0, source.rfind('/') + 1);
        if (c.Folder == "<beyond>") newFolder = beyond(folder + "w");
        if (c.Name.empty()) {
            c.Name = std::string(100, 'n');
            newFolder = folderOfSize(newFolder, PATH_MAX - (c.Status == kStatusOk ? 22 : 21) - c.Name.size());
        }
        const std::string target = newFolder + c.Name;
        const std::string missing = FirstMissingFolder(target);

        list_.Clear();
        // A path that long is listed through folder handles; the facts of the item matter not here.
        TRenInfo& item = list_.Add(std::make_unique<TRenInfo>(source, c.IsFile));
        if (!c.Deep) item.LoadInfo(runner_.Context());
        method_.Edit = [&](TRenInfo& item) {
            item.NewFolder = newFolder;
            item.NewName = c.Name;
        };
        runner_.BatchMode = c.Mode;
        runner_.ItemsAreFiles = c.IsFile;
        runner_.Run(true);
        EXPECT_EQ(list_.GetItem(0).Status, c.Status) << "test run: " << list_.GetItem(0).StatusDetail;
        runner_.Run(false);
        EXPECT_EQ(list_.GetItem(0).Status, c.Status) << "real run: " << list_.GetItem(0).StatusDetail;
        EXPECT_EQ(EntryExists(target), c.Status == kStatusOk);
        EXPECT_EQ(EntryExists(source), c.Status != kStatusOk || c.Mode == BatchModeCopy);
        if (c.Status != kStatusOk && !missing.empty()) {
            EXPECT_FALSE(EntryExists(missing)) << "a folder was made";
        }
        test::RemoveTreeAt(AT_FDCWD, folder.c_str());
        if (across) test::RemoveTreeAt(AT_FDCWD, (shm.Path() + "/" + part).c_str());
    }
}

TEST_F(BatchRunnerTest, CompanionFollowsTheMasterOfItsPair) {
    AddFile("photo.jpg");
    AddFile("photo.xmp");
    AddFile("other.jpg");
    RenameTo({{"photo.jpg", "holiday.jpg"}});
    runner_.Run(false);
    EXPECT_THAT(method_.Seen, ElementsAre("photo.jpg", "other.jpg"));
    EXPECT_EQ(Statuses(),
              (StatusList{{"photo.jpg", kStatusOk}, {"photo.xmp", kStatusFilePair}, {"other.jpg", kStatusOk}}));
    EXPECT_THAT(Entries(), ElementsAre("holiday.jpg=photo.jpg", "holiday.xmp=photo.xmp", "other.jpg=other.jpg"));

    Config().PairRename = false;
    runner_.Run(true);
    EXPECT_THAT(method_.Seen, ElementsAre("photo.jpg", "photo.xmp", "other.jpg"));
}

// A master that fails takes its companion along, and the companion's line gives the master's reason too.
TEST_F(BatchRunnerTest, CompanionFailsWithTheReasonOfItsMaster) {
    AddFile("photo.jpg");
    AddFile("photo.xmp");
    method_.Edit = [](TRenInfo& item) {
        item.SetStatus(kStatusUnknownError);
        item.StatusDetail = "Permission denied";
    };
    for (const bool testOnly : {true, false}) {
        runner_.Run(testOnly);
        SCOPED_TRACE(testOnly ? "test run" : "real run");
        for (const int i : {0, 1}) {
            EXPECT_EQ(list_.GetItem(i).Status, kStatusUnknownError);
            EXPECT_EQ(list_.GetItem(i).GetStatusText(), StatusText(kStatusUnknownError) + ": Permission denied");
        }
    }
    EXPECT_THAT(Entries(), ElementsAre("photo.jpg=photo.jpg", "photo.xmp=photo.xmp"));
}

// A source that is there but cannot be looked at fails with the system's reason, not as a missing file. A link
// that leads to itself stands in for it here, since root reaches a file in a folder of mode 000 (the console's
// tests run that case as an ordinary user).
TEST_F(BatchRunnerTest, ASourceOutOfReachSaysWhyAndAMissingOneIsNotFound) {
    AddFile("here.txt");
    fs::create_symlink("loop.txt", dir_ / "loop.txt");
    for (const char* name : {"loop.txt", "gone.txt", "here.txt/inner.txt"})
        AddPath(name).LoadInfo(runner_.Context());
    RenameTo({{"here.txt", "h.txt"}, {"loop.txt", "l.txt"}, {"gone.txt", "g.txt"}, {"inner.txt", "i.txt"}});
    const std::string notFound = StatusText(kStatusSourceNotFound);
    for (const bool testOnly : {true, false}) {
        SCOPED_TRACE(testOnly ? "test run" : "real run");
        runner_.Run(testOnly);
        EXPECT_EQ(list_.GetItem(0).Status, kStatusOk);
        EXPECT_EQ(list_.GetItem(1).GetStatusText(),
                  StatusText(kStatusUnknownError) + ": Too many levels of symbolic links");
        EXPECT_EQ(list_.GetItem(2).GetStatusText(), notFound);
        EXPECT_EQ(list_.GetItem(3).GetStatusText(), notFound);
    }
}

// Who forms a group with whom, and what one member's failure does to the others, in both runs.
TEST_F(BatchRunnerTest, GroupsFormOfCheckedMembersWithoutNamesOfTheirOwnAndFailAsOne) {
    struct Case {
        const char* Label;
        const char* Rule;
        std::vector<std::string> OnDisk;    // entries that are no items
        std::vector<std::string> Unchecked; // items the user unchecked
        std::vector<std::string> Missing;   // items whose files were gone when they were loaded
        std::map<std::string, std::string> Overrides;
        std::vector<std::string> Failing; // items a method fails
        std::map<std::string, std::string> NewNames;
        // Per item: its status, the detail it shows, its new name.
        std::vector<std::tuple<std::string, int, std::string, std::string>> Expected;
        const char* Pattern = "";
    };
    const Case cases[] = {
        {"a companion with a name of its own stands alone",
         "fail",
         {"x.jpg"},
         {},
         {},
         {{"photo.xmp", "mine.xmp"}},
         {},
         {{"photo.jpg", "x.jpg"}},
         {{"photo.jpg", kStatusAlreadyExists, "", "x.jpg"}, {"photo.xmp", kStatusNameOverride, "", "mine.xmp"}}},
        {"an unchecked master leads no group",
         "append_number",
         {"x.xmp"},
         {"photo.jpg"},
         {},
         {},
         {},
         {{"photo.jpg", "x.jpg"}},
         {{"photo.jpg", kStatusOk, "", "x.jpg"}, {"photo.xmp", kStatusCollisionRuleApplied, "", "x_001.xmp"}}},
        {"a member that fails its own checks fails the group before the rule numbers it",
         "append_number",
         {"x.jpg"},
         {},
         {"photo.xmp"},
         {},
         {},
         {{"photo.jpg", "x.jpg"}},
         {{"photo.jpg", kStatusSourceNotFound, "photo.xmp", "x.jpg"},
          {"photo.xmp", kStatusSourceNotFound, "", "x.xmp"}}},
        {"a failed item's wish is no duplicate",
         "fail",
         {},
         {},
         {},
         {},
         {"a.txt"},
         {{"a.txt", "x.txt"}, {"b.txt", "x.txt"}},
         {{"a.txt", kStatusInvalidTag, "", "x.txt"}, {"b.txt", kStatusOk, "", "x.txt"}}},
        {"items that want a follower's target are numbered with the group, in list order",
         "append_number",
         {},
         {},
         {},
         {},
         {},
         {{"a.jpg", "x.jpg"}, {"b.xmp", "x.xmp"}, {"c.jpg", "x.jpg"}},
         {{"a.jpg", kStatusCollisionRuleApplied, "", "x_001.jpg"},
          {"a.xmp", kStatusFilePair, "", "x_001.xmp"},
          {"b.xmp", kStatusCollisionRuleApplied, "", "x_002.xmp"},
          {"c.jpg", kStatusCollisionRuleApplied, "", "x_003.jpg"}}},
        {"a name the rule gives to get off an entry on disk meets the rule again where another item wants it",
         "append_pattern",
         {"x.jpg"},
         {},
         {},
         {},
         {},
         {{"photo.jpg", "x.jpg"}, {"other.jpg", "x_p.jpg"}},
         {{"photo.jpg", kStatusCollisionRuleApplied, "", "x_p_p.jpg"},
          {"photo.xmp", kStatusFilePair, "", "x_p_p.xmp"},
          {"other.jpg", kStatusOk, "", "x_p.jpg"}},
         "p"},
        {"a group that counted on a holder which fails later meets the rule, not a failure",
         "append_number",
         {},
         {},
         {},
         {},
         {},
         {{"z.jpg", "b.jpg"}, {"b.xmp", "b:x.xmp"}},
         {{"z.jpg", kStatusCollisionRuleApplied, "", "b_001.jpg"},
          {"b.xmp", kStatusForbiddenCharacter, "", "b:x.xmp"},
          {"z.xmp", kStatusFilePair, "", "b_001.xmp"}}},
        {"a single item that fails its own checks meets no rule",
         "append_number",
         {"x.txt"},
         {},
         {"a.txt"},
         {},
         {},
         {{"a.txt", "x.txt"}},
         {{"a.txt", kStatusSourceNotFound, "", "x.txt"}}},
    };
    const TNameCollisionRuleManager manager;
    for (const Case& c : cases) {
        for (const bool testOnly : {true, false}) {
            SCOPED_TRACE(std::string(c.Label) + (testOnly ? ", test run" : ", real run"));
            TempDir folder;
            list_.Clear();
            for (const std::string& name : c.OnDisk)
                folder.WriteFile(name, name);
            for (const auto& [name, status, detail, target] : c.Expected) {
                const bool missing = std::count(c.Missing.begin(), c.Missing.end(), name) > 0;
                const std::string path = missing ? folder / name : folder.WriteFile(name, name);
                TRenInfo& item = list_.Add(std::make_unique<TRenInfo>(path, true));
                item.LoadInfo(runner_.Context());
                item.Checked = std::count(c.Unchecked.begin(), c.Unchecked.end(), name) == 0;
                if (const auto found = c.Overrides.find(name); found != c.Overrides.end())
                    item.EditDetails().NameOverride = found->second;
            }
            method_.Edit = [&c](TRenInfo& item) {
                const auto found = c.NewNames.find(item.Name + item.Extension);
                if (found != c.NewNames.end()) item.NewName = found->second;
                if (std::count(c.Failing.begin(), c.Failing.end(), item.Name + item.Extension) > 0)
                    item.SetStatus(kStatusInvalidTag);
            };
            const std::unique_ptr<TNameCollisionRule> rule = manager.CreateRule(manager.GetRuleInfoByKeyword(c.Rule));
            rule->Separator = "_";
            rule->Pattern = c.Pattern;
            runner_.CollisionRule = rule.get();
            runner_.Run(testOnly);
            for (std::size_t i = 0; i < c.Expected.size(); ++i) {
                const auto& [name, status, detail, target] = c.Expected[i];
                const TRenInfo& item = list_.GetItem(static_cast<int>(i));
                EXPECT_EQ(item.Status, status) << name;
                EXPECT_EQ(item.StatusDetail, detail) << name;
                EXPECT_EQ(item.NewName, target) << name;
                const bool moved = !testOnly && item.Checked && IsNonErrorStatus(status) && target != name;
                if (!c.Missing.empty()) continue;
                EXPECT_EQ(ReadWholeFile(folder / (moved ? target : name)), name) << name;
            }
        }
    }
    runner_.CollisionRule = &fail_;
}

// Pair groups in a chain: each takes the names of the group before it, and the first "blk". The list holds one member
// of each group (ascending), then the members that want those places (descending), then the leaders (descending), so
// each group counts on a group validated after it. With blk.txt on disk no group can go, which only the last group
// validated shows at first; the others learn it link by link.
TEST_F(BatchRunnerTest, AChainOfGroupsThatCountOnLaterGroupsGoesWholeOrNotAtAll) {
    constexpr int kGroups = 7;
    const char* const sidecars[] = {".cr2", ".xmp", ".txt"};
    const auto group = [](int i) { return "g" + std::to_string(i); };
    for (const bool blocked : {true, false}) {
        for (const bool testOnly : {true, false}) {
            SCOPED_TRACE(std::string(blocked ? "blk.txt on disk" : "blk.txt free") +
                         (testOnly ? ", test run" : ", real run"));
            TempDir folder;
            list_.Clear();
            std::vector<std::string> holders, dependents, leaders;
            for (int i = 0; i < kGroups; ++i) {
                holders.push_back(group(i) + sidecars[i % 3]);
                dependents.push_back(group(i) + sidecars[(i + 2) % 3]);
                leaders.push_back(group(i) + (i % 2 == 0 ? ".jpg" : ".nef"));
            }
            std::vector<std::string> names = holders;
            names.insert(names.end(), dependents.rbegin(), dependents.rend());
            names.insert(names.end(), leaders.rbegin(), leaders.rend());
            for (const std::string& name : names)
                list_.Add(std::make_unique<TRenInfo>(folder.WriteFile(name, name), true)).LoadInfo(runner_.Context());
            if (blocked) folder.WriteFile("blk.txt", "blk.txt");
            method_.Edit = [&group](TRenInfo& item) {
                const int i = std::stoi(item.Name.substr(1));
                item.NewName = (i == 0 ? std::string("blk") : group(i - 1)) + item.Extension;
            };
            runner_.Run(testOnly);
            for (const auto& item : list_.Items()) {
                SCOPED_TRACE(item->Name + item->Extension);
                EXPECT_EQ(item->Status == kStatusAlreadyExists, blocked);
                EXPECT_TRUE(blocked || IsNonErrorStatus(item->Status));
            }
            EXPECT_EQ(runner_.ErrorCount, blocked ? kGroups * 3 : 0);
            if (testOnly) continue;
            for (const auto& item : list_.Items()) {
                const std::string name = item->Name + item->Extension;
                EXPECT_EQ(ReadWholeFile(folder / (blocked ? name : item->NewName)), name);
            }
        }
    }
}

TEST_F(BatchRunnerTest, UncheckedItemsAreNeverTouchedButTheirErrorsAreConfirmed) {
    AddFile("a.jpg");
    AddFile("b.jpg").Checked = false;
    AddFile("c.jpg").Checked = false;
    method_.Edit = [](TRenInfo& item) {
        item.NewName = "new-" + item.NewName;
        if (item.Name == "b") item.SetStatus(kStatusInvalidTag);
    };
    runner_.Run(false);
    EXPECT_THAT(runner_.Calls,
                ElementsAre("BatchStarted", "MethodApplied", "ConfirmErrors", "ItemProcessed a.jpg", "BatchFinished"));
    EXPECT_EQ(Statuses(), (StatusList{{"a.jpg", kStatusOk}, {"b.jpg", kStatusInvalidTag}, {"c.jpg", kStatusOk}}));
    EXPECT_EQ(CountOf(kStatusInvalidTag), 1);
    EXPECT_EQ(runner_.ErrorCount, 0);
    EXPECT_EQ(runner_.DoneCount, 1);
    EXPECT_THAT(Entries(), ElementsAre("b.jpg=b.jpg", "c.jpg=c.jpg", "new-a.jpg=a.jpg"));
}

TEST_F(BatchRunnerTest, NameOverrideWinsOverTheMethodsError) {
    TRenInfo& item = AddFile("a.jpg");
    item.EditDetails().NameOverride = "chosen.jpg.";
    method_.Edit = [](TRenInfo& each) { each.SetStatus(kStatusInvalidTag); };
    runner_.Run(false);
    EXPECT_EQ(Statuses(), (StatusList{{"a.jpg", kStatusNameOverride}}));
    EXPECT_THAT(Entries(), ElementsAre("chosen.jpg=a.jpg"));
}

TEST_F(BatchRunnerTest, DecliningAConfirmationTouchesNoFile) {
    struct Case {
        bool AnswerErrors;
        bool AnswerExtensionChange;
        std::vector<std::string> Calls;
    };
    const Case cases[] = {
        {false, true, {"BatchStarted", "MethodApplied", "ConfirmErrors"}},
        {true, false, {"BatchStarted", "MethodApplied", "ConfirmErrors", "ConfirmExtensionChange"}},
    };
    AddFile("a.jpg");
    AddFile("b.jpg").Checked = false;
    AddFile("c.jpg");
    method_.Edit = [](TRenInfo& item) {
        if (item.Name == "a") item.NewName = "a.png";
        if (item.Name == "b") item.SetStatus(kStatusInvalidTag);
        if (item.Name == "c") item.NewName = "renamed.jpg";
    };
    for (const Case& c : cases) {
        runner_.Calls.clear();
        runner_.AnswerErrors = c.AnswerErrors;
        runner_.AnswerExtensionChange = c.AnswerExtensionChange;
        runner_.Run(false);
        EXPECT_EQ(runner_.Calls, c.Calls);
        EXPECT_EQ(runner_.ErrorCount, 1);
        EXPECT_THAT(Entries(), ElementsAre("a.jpg=a.jpg", "b.jpg=b.jpg", "c.jpg=c.jpg"));
        EXPECT_TRUE(UndoFiles().empty());
    }

    runner_.AnswerErrors = runner_.AnswerExtensionChange = true;
    runner_.Run(false);
    EXPECT_THAT(Entries(), ElementsAre("a.png=a.jpg", "b.jpg=b.jpg", "renamed.jpg=c.jpg"));
    EXPECT_EQ(UndoFiles().size(), 1u);
}

// The journal is made while the methods work; a run that fails before its first operation leaves none.
TEST_F(BatchRunnerTest, ARunThatFailsInItsMethodsLeavesNoJournal) {
    AddFile("a.jpg");
    method_.Edit = [](TRenInfo&) { throw std::runtime_error("the method failed"); };
    EXPECT_THROW(runner_.Run(false), std::runtime_error);
    EXPECT_THAT(Entries(), ElementsAre("a.jpg=a.jpg"));
    EXPECT_TRUE(UndoFiles().empty());
}

// Every real run is listed among the undo jobs, one in which nothing succeeded too: its job has no entry, and its
// journal is gone.
TEST_F(BatchRunnerTest, ARunWithoutSuccessStillWritesAFile) {
    AddFile("a.jpg");
    AddFile("b.jpg");
    AddFile("taken.jpg").Checked = false;
    method_.Edit = [](TRenInfo& item) {
        if (item.Name == "a") item.SetStatus(kStatusInvalidTag);
        if (item.Name == "b") item.NewName = "taken.jpg";
    };
    runner_.BatchMode = BatchModeMove;
    runner_.Run(false);
    EXPECT_EQ(runner_.DoneCount, 0);
    EXPECT_EQ(runner_.ErrorCount, 2);
    EXPECT_THAT(Entries(), ElementsAre("a.jpg=a.jpg", "b.jpg=b.jpg", "taken.jpg=taken.jpg"));

    const std::vector<std::string> files = UndoFiles();
    ASSERT_EQ(files.size(), 1u) << "no journal stays behind";
    const auto json = LoadJsonObjectFromFile(UndoFolder() + files[0]);
    EXPECT_EQ(json.value("undotype", ""), "files");
    EXPECT_EQ(json.value("batchmode", ""), "Move");
    EXPECT_EQ(json.at("files"), nlohmann::ordered_json::array());
    TUndoJobList jobs;
    jobs.Load(UndoFolder());
    ASSERT_EQ(jobs.Count(), 1);
    EXPECT_TRUE(jobs.Problems().empty());
}

TEST_F(BatchRunnerTest, UndoFileIsNamedAfterTheLocalSecondsAndHoldsEveryOperation) {
    AddFile("a.jpg");
    AddFile("b.jpg");
    AddFile("c.jpg");
    RenameTo({{"a.jpg", "x.jpg"}, {"b.jpg", "c.jpg"}, {"c.jpg", "z.jpg"}});
    const std::int64_t before = LocalSecondsNow();
    runner_.Run(false);
    const std::int64_t after = LocalSecondsNow();

    const std::vector<std::string> files = UndoFiles();
    ASSERT_EQ(files.size(), 1u) << "no journal stays behind";
    const std::int64_t seconds = std::stoll(files[0]);
    EXPECT_EQ(files[0], std::to_string(seconds) + ".json");
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);

    const auto json = LoadJsonObjectFromFile(UndoFolder() + files[0]);
    EXPECT_EQ(json.value("type", ""), "undo");
    EXPECT_EQ(json.value("undotype", ""), "files");
    EXPECT_EQ(json.value("batchmode", ""), "Rename");
    TUndoList undo;
    undo.LoadFromFile(UndoFolder() + files[0]);
    ASSERT_EQ(undo.Count(), 2) << "b.jpg could not take c.jpg";
    EXPECT_EQ(undo.GetItem(0).OldFileName, dir_ / "a.jpg");
    EXPECT_EQ(undo.GetItem(0).NewFileName, dir_ / "x.jpg");
    EXPECT_EQ(undo.GetItem(1).OldFileName, dir_ / "c.jpg");
    EXPECT_EQ(undo.GetItem(1).NewFileName, dir_ / "z.jpg");
}

TEST_F(BatchRunnerTest, TwoRunsInOneSecondWriteTwoUndoFiles) {
    AddFile("a.jpg");
    method_.Edit = [](TRenInfo& item) { item.NewName = item.Name == "a" ? "b.jpg" : "a.jpg"; };
    // The two runs take milliseconds; only a second boundary between them makes another try necessary.
    for (int attempt = 0; attempt < 5; ++attempt) {
        fs::remove_all(UndoFolder());
        runner_.Run(false);
        list_.Clear();
        AddPath("b.jpg").LoadInfo(runner_.Context());
        runner_.Run(false);
        list_.Clear();
        AddPath("a.jpg").LoadInfo(runner_.Context());
        const std::vector<std::string> files = UndoFiles();
        ASSERT_EQ(files.size(), 2u);
        const std::string first = files[0].substr(0, files[0].size() - 5);
        if (files[1] != std::to_string(std::stoll(first) + 1) + ".json") {
            EXPECT_EQ(files[1], first + "2.json");
            return;
        }
    }
    FAIL() << "every pair of runs crossed a second boundary";
}

TEST_F(BatchRunnerTest, CopyModeRecordsThePairsAndSetsTheTimesOnTheCopy) {
    TRenInfo& item = AddFile("a.jpg");
    const TDateTime originalModified = item.Modified;
    const TDateTime newModified = EncodeDateTime({2001, 2, 3, 4, 5, 6, 0});
    method_.Edit = [&](TRenInfo& each) { each.SetNewModified(newModified); };
    TBatchMethodOutputFolder output;
    output.OutputFolder = dir_ / "out";
    runner_.OutputFolderMethod = &output;
    runner_.BatchMode = BatchModeCopy;
    runner_.Run(false);

    EXPECT_EQ(Statuses(), (StatusList{{"a.jpg", kStatusOk}}));
    EXPECT_THAT(runner_.Calls,
                ElementsAre("BatchStarted", "MethodApplied", "MethodApplied", "ItemProcessed a.jpg", "BatchFinished"));
    FileTimes original;
    FileTimes copy;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(dir_ / "a.jpg", original));
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(dir_ / "out/a.jpg", copy));
    EXPECT_TRUE(SameSecond(original.Modified, originalModified));
    EXPECT_TRUE(SameSecond(copy.Modified, newModified));

    const std::vector<std::string> files = UndoFiles();
    ASSERT_EQ(files.size(), 1u);
    TUndoList undo;
    undo.LoadFromFile(UndoFolder() + files[0]);
    EXPECT_EQ(undo.BatchMode, BatchModeCopy);
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetItem(0).OldFileName, dir_ / "a.jpg");
    EXPECT_EQ(undo.GetItem(0).NewFileName, dir_ / "out/a.jpg");
}

TEST_F(BatchRunnerTest, CreationTimeThatCannotBeSetFailsTheItemInTheTestRunAndTheRealRunLeavesIt) {
    const TDateTime newDate = EncodeDateTime({2001, 2, 3, 4, 5, 6, 0});
    AddFile("created.jpg");
    AddFile("modified.jpg");
    FileTimes before;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(dir_ / "created.jpg", before));
    method_.Edit = [&](TRenInfo& item) {
        if (item.Name == "created") item.SetNewCreated(newDate);
        item.SetNewModified(newDate);
    };
    for (const bool testOnly : {true, false}) {
        runner_.Run(testOnly);
        EXPECT_EQ(Statuses(), (StatusList{{"created.jpg", kStatusUnknownError}, {"modified.jpg", kStatusOk}}))
            << testOnly;
        EXPECT_EQ(list_.GetItem(0).StatusDetail, "Could not change timestamp");
    }
    FileTimes created, modified;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(dir_ / "created.jpg", created));
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(dir_ / "modified.jpg", modified));
    EXPECT_TRUE(SameSecond(created.Modified, before.Modified));
    EXPECT_TRUE(SameSecond(modified.Modified, newDate));
}

TEST_F(BatchRunnerTest, FolderMayNotMoveToAnotherFileSystemButAFileMay) {
    const OtherFileSystemFolder shm("qorv-runner");
    if (const std::string why = shm.WhyNotAcross(dir_.Path()); !why.empty()) GTEST_SKIP() << why;

    dir_.MakeDir("folder");
    list_.Add(std::make_unique<TRenInfo>(dir_ / "folder", false));
    AddFile("file.jpg");
    TBatchMethodOutputFolder output;
    output.OutputFolder = shm.Path();
    runner_.OutputFolderMethod = &output;
    runner_.BatchMode = BatchModeMove;
    runner_.Run(true);
    EXPECT_EQ(Statuses(), (StatusList{{"folder", kStatusOtherDrive}, {"file.jpg", kStatusOk}}));
}

TEST_F(BatchRunnerTest, FolderRunRecordsAFolderUndoJob) {
    dir_.MakeDir("old");
    list_.Add(std::make_unique<TRenInfo>(dir_ / "old", false)).LoadInfo(runner_.Context());
    RenameTo({{"old", "new"}});
    runner_.ItemsAreFiles = false;
    runner_.Run(false);
    EXPECT_EQ(Statuses(), (StatusList{{"old", kStatusOk}}));
    EXPECT_THAT(Entries(), ElementsAre("new/"));
    TUndoList undo;
    undo.LoadFromFile(UndoFolder() + UndoFiles().at(0));
    EXPECT_EQ(undo.UndoType, UndoTypeFolders);
}

// A files list that names a folder and a file in it (an items file with w/alpha and w/alpha/alpha.txt): the folder
// is renamed first, and the file's new folder is where the folder went, in the test run as in the real run. Taken
// from the folder as it was, the file would land in a new w/alpha beside w/ALPHA.
TEST_F(BatchRunnerTest, AFileBelowARenamedFolderGoesWhereTheFolderWent) {
    list_.Add(std::make_unique<TRenInfo>(dir_.MakeDir("w/alpha"), false)).LoadInfo(runner_.Context());
    TRenInfo& file = AddFile("w/alpha/alpha.txt");
    TBatchMethodNewCase upper;
    upper.CaseType = TNewCaseType::Upper;
    runner_.Methods = {&upper};

    runner_.Run(true);
    EXPECT_EQ(Statuses(), (StatusList{{"alpha", kStatusOk}, {"alpha.txt", kStatusOk}}));
    EXPECT_EQ(file.GetNewFullPath(), dir_ / "w/ALPHA/ALPHA.txt");
    EXPECT_THAT(Entries("w"), ElementsAre("alpha/"));

    runner_.Run(false);
    EXPECT_EQ(Statuses(), (StatusList{{"alpha", kStatusOk}, {"alpha.txt", kStatusOk}}));
    EXPECT_EQ(file.GetNewFullPath(), dir_ / "w/ALPHA/ALPHA.txt");
    EXPECT_THAT(Entries("w"), ElementsAre("ALPHA/"));
    EXPECT_THAT(Entries("w/ALPHA"), ElementsAre("ALPHA.txt=w/alpha/alpha.txt"));
    EXPECT_THAT(OnlyUndoJobEntries(), ElementsAre("alpha -> ALPHA", "alpha.txt -> ALPHA.txt"));
}

TEST_F(BatchRunnerTest, RunThatDiesPartWayLeavesAnUndoJobOfWhatItDid) {
    AddFile("a.jpg");
    AddFile("b.jpg");
    RenameTo({{"a.jpg", "x.jpg"}, {"b.jpg", "y.jpg"}});
    runner_.OnItemProcessed = [](TRenInfo& item) {
        if (item.Name == "b") throw std::runtime_error("killed");
    };
    EXPECT_THROW(runner_.Run(false), std::runtime_error);
    EXPECT_EQ(runner_.Calls.back(), "ItemProcessed b.jpg") << "no BatchFinished after an exception";
    EXPECT_FALSE(list_.GetItem(0).OnLocationNeeded) << "the clean-up ran";
    EXPECT_THAT(OnlyUndoJobEntries(), ElementsAre("a.jpg -> x.jpg", "b.jpg -> y.jpg"));
}

TEST_F(BatchRunnerTest, AStopRequestEndsTheRunBetweenTwoOperationsWithItsUndoJob) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        AddFile(name);
    RenameTo({{"a.jpg", "w.jpg"}, {"b.jpg", "x.jpg"}, {"c.jpg", "y.jpg"}, {"d.jpg", "z.jpg"}});
    std::atomic<bool> stop{false};
    runner_.StopRequested = &stop;
    runner_.OnItemProcessed = [&](TRenInfo& item) { stop = item.Name == "b"; };
    runner_.Run(true);
    EXPECT_FALSE(runner_.Stopped) << "a test run touches nothing and is never stopped part-way";
    EXPECT_EQ(runner_.DoneCount, 4);

    stop = false;
    runner_.Calls.clear();
    runner_.Run(false);
    EXPECT_TRUE(runner_.Stopped);
    EXPECT_EQ(runner_.DoneCount, 2);
    EXPECT_EQ(runner_.Calls.back(), "BatchFinished");
    EXPECT_THAT(Entries(), ElementsAre("c.jpg=c.jpg", "d.jpg=d.jpg", "w.jpg=a.jpg", "x.jpg=b.jpg"));
    EXPECT_EQ(UndoFiles().size(), 1u) << "the undo job is written as at a normal end, without its journal";
    EXPECT_THAT(OnlyUndoJobEntries(), ElementsAre("a.jpg -> w.jpg", "b.jpg -> x.jpg"));

    runner_.OnItemProcessed = nullptr;
    stop = false;
    runner_.Run(false);
    EXPECT_FALSE(runner_.Stopped) << "every run starts unstopped";
}

// A stop asked between two members of a pair group, at the first one's operation, opens no further group but lets
// the groups begun finish whole, with what they wait for: an item before a member whose place the member's target is
// leaves it first, its own group with it. Nothing else is processed: neither an item between the members that no
// member waits for nor a group not begun, also where groups interleave and no moment lies between two of them.
TEST_F(BatchRunnerTest, AStopRequestFinishesTheGroupsBegunAndBeginsNoOther) {
    struct Case {
        const char* Label;
        std::vector<std::string> Files; // in list order
        std::map<std::string, std::string> NewNames;
        std::string StopAt; // the stop is asked at this file's operation
        std::vector<std::string> Entries;
        std::vector<std::string> UndoEntries;
        std::vector<std::string> Calls; // the hooks after the methods, when the case names them
    };
    const Case cases[] = {
        {"the group finishes after the item that gives up its sidecar's name; an item between them waits",
         {"a.cr2", "w.xmp", "b.txt", "a.xmp", "c.jpg"},
         {{"a.cr2", "w.cr2"}, {"w.xmp", "v.xmp"}, {"b.txt", "x.txt"}, {"c.jpg", "z.jpg"}},
         "a.cr2",
         {"b.txt=b.txt", "c.jpg=c.jpg", "v.xmp=w.xmp", "w.cr2=a.cr2", "w.xmp=a.xmp"},
         {"a.cr2 -> w.cr2", "w.xmp -> v.xmp", "a.xmp -> w.xmp"},
         {}},
        {"a group that the group under way waits for goes whole",
         {"a.jpg", "b.txt", "c.xmp", "a.xmp", "c.raw"},
         {{"a.jpg", "c.jpg"}, {"b.txt", "x.txt"}, {"c.xmp", "r.xmp"}},
         "a.jpg",
         {"b.txt=b.txt", "c.jpg=a.jpg", "c.xmp=a.xmp", "r.raw=c.raw", "r.xmp=c.xmp"},
         {"a.jpg -> c.jpg", "c.xmp -> r.xmp", "a.xmp -> c.xmp", "c.raw -> r.raw"},
         {}},
        {"groups that interleave: those begun finish, the next does not begin",
         {"a.jpg", "b.jpg", "c.jpg", "d.txt", "a.xmp", "b.xmp", "c.xmp"},
         {{"a.jpg", "p.jpg"}, {"b.jpg", "q.jpg"}, {"c.jpg", "r.jpg"}, {"d.txt", "s.txt"}},
         "b.jpg",
         {"c.jpg=c.jpg", "c.xmp=c.xmp", "d.txt=d.txt", "p.jpg=a.jpg", "p.xmp=a.xmp", "q.jpg=b.jpg", "q.xmp=b.xmp"},
         {"a.jpg -> p.jpg", "b.jpg -> q.jpg", "a.xmp -> p.xmp", "b.xmp -> q.xmp"},
         {"ItemHeldBack a.jpg", "ItemHeldBack b.jpg", "ItemHeldBack a.xmp", "ItemProcessed a.jpg",
          "ItemProcessed b.jpg", "ItemProcessed a.xmp", "ItemProcessed b.xmp", "BatchFinished"}},
    };
    std::atomic<bool> stop{false};
    runner_.StopRequested = &stop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TempDir folder;
        list_.Clear();
        for (const std::string& name : c.Files)
            list_.Add(std::make_unique<TRenInfo>(folder.WriteFile(name, name), true)).LoadInfo(runner_.Context());
        RenameTo(c.NewNames);
        stop = false;
        runner_.OperationFault = [&](const std::string& from, const std::string&) {
            stop = stop || fs::path(from).filename() == c.StopAt;
            return 0;
        };
        runner_.Calls.clear();
        runner_.Run(false);
        EXPECT_TRUE(runner_.Stopped);
        EXPECT_EQ(runner_.DoneCount, static_cast<int>(c.UndoEntries.size()));
        EXPECT_EQ(runner_.ErrorCount, 0);
        EXPECT_EQ(EntriesIn(folder.Path()), c.Entries);
        EXPECT_EQ(OnlyUndoJobEntries(), c.UndoEntries);
        if (!c.Calls.empty()) {
            const auto methodsDone = std::find(runner_.Calls.begin(), runner_.Calls.end(), "MethodApplied");
            EXPECT_EQ(std::vector<std::string>(methodsDone + (methodsDone != runner_.Calls.end()), runner_.Calls.end()),
                      c.Calls);
        }
        fs::remove_all(UndoFolder());
    }
}

// A stop asked while the methods work (the desktop hears it only once they are done) ends the run before its
// questions and its first operation: no file is touched and, as nothing was done, no undo job or journal is left.
TEST_F(BatchRunnerTest, AStopAskedWhileTheMethodsRunTouchesNoFileAndLeavesNoUndoJob) {
    AddFile("a.jpg");
    AddFile("b.txt");
    AddPath("gone.jpg").LoadInfo(runner_.Context());
    std::atomic<bool> stop{false};
    runner_.StopRequested = &stop;
    // The extension changes and one item fails: either would ask a question before the first operation.
    method_.Edit = [&stop](TRenInfo& item) {
        item.NewName = item.Name + "-new.png";
        stop = true;
    };
    runner_.Run(false);
    EXPECT_TRUE(runner_.Stopped);
    EXPECT_THAT(runner_.Calls, ElementsAre("BatchStarted", "MethodApplied", "BatchFinished"));
    EXPECT_EQ(runner_.DoneCount, 0);
    EXPECT_EQ(runner_.ErrorCount, 0) << "no item was processed, so none failed";
    EXPECT_EQ(CountOf(kStatusSourceNotFound), 1) << "the validation's counts stay";
    EXPECT_THAT(Entries(), ElementsAre("a.jpg=a.jpg", "b.txt=b.txt"));
    EXPECT_THAT(UndoFiles(), ElementsAre());

    stop = false;
    method_.Edit = [](TRenInfo& item) { item.NewName = item.Name + "-new" + item.Extension; };
    list_.GetItem(2).Checked = false;
    runner_.Run(false);
    EXPECT_FALSE(runner_.Stopped);
    EXPECT_THAT(Entries(), ElementsAre("a-new.jpg=a.jpg", "b-new.txt=b.txt"));
}

// No record, no rename: the reason a journal cannot be had is the one the system gave for it.
TEST_F(BatchRunnerTest, ARunWithoutAJournalTouchesNothingAndSaysWhy) {
    AddFile("a.jpg");
    RenameTo({{"a.jpg", "x.jpg"}});
    // A file where the data folder would go: the undo folder cannot be made.
    const std::string blocker = xdg_.WriteFile("Mossgate", "");
    EXPECT_EQ(ErrorOf([&] { runner_.Run(false); }),
              "Cannot create the undo folder \"" + UndoFolder() + "\": Not a directory");
    EXPECT_THAT(Entries(), ElementsAre("a.jpg=a.jpg"));
    fs::remove(blocker);

    // A read-only file system and a full one, where this process may mount a small one of its own.
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        fs::create_directories(UndoFolder());
        if (::mount("tmpfs", UndoFolder().c_str(), "tmpfs", full ? 0 : MS_RDONLY, "size=4k") != 0)
            GTEST_SKIP() << "no tmpfs of our own here: " << std::strerror(errno);
        const std::unique_ptr<const std::string, void (*)(const std::string*)> mounted(
            new std::string(UndoFolder()), [](const std::string* path) {
                ::umount2(path->c_str(), MNT_DETACH);
                delete path;
            });
        if (full) {
            std::ofstream filler(UndoFolder() + "filler", std::ios::binary);
            const std::string block(4096, 'x');
            for (int i = 0; i < 4 && filler; ++i)
                filler << block << std::flush;
        }
        EXPECT_THAT(
            ErrorOf([&] { runner_.Run(false); }),
            testing::AllOf(testing::StartsWith("Cannot create the undo journal \"" + UndoFolder()),
                           testing::EndsWith(std::string(".json.journal\": ") + std::strerror(full ? ENOSPC : EROFS))));
        EXPECT_THAT(Entries(), ElementsAre("a.jpg=a.jpg"));
    }
}

// A journal that stops taking lines part-way (a full disk) stops the run before the operation it could not
// record: every operation done is in it.
TEST_F(BatchRunnerTest, AJournalThatFillsUpStopsTheRunWithEveryOperationDoneRecorded) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        AddFile(name);
    RenameTo({{"a.jpg", "w.jpg"}, {"b.jpg", "x.jpg"}, {"c.jpg", "y.jpg"}, {"d.jpg", "z.jpg"}});
    const auto line = [&](const std::string& from, const std::string& to) {
        return nlohmann::json{{"oldfilename", dir_ / from}, {"newfilename", dir_ / to}}.dump().size() + 1;
    };
    // Room for the first two announcements and part of the third.
    TJournalFile::LimitBytesForTests(static_cast<std::int64_t>(line("a.jpg", "w.jpg") + line("b.jpg", "x.jpg") + 10));
    const std::string error = ErrorOf([&] { runner_.Run(false); });
    TJournalFile::LimitBytesForTests(-1);
    EXPECT_THAT(error, testing::EndsWith(".json.journal\": No space left on device"));
    EXPECT_THAT(Entries(), ElementsAre("c.jpg=c.jpg", "d.jpg=d.jpg", "w.jpg=a.jpg", "x.jpg=b.jpg"));
    EXPECT_THAT(OnlyUndoJobEntries(), ElementsAre("a.jpg -> w.jpg", "b.jpg -> x.jpg"));
}

// Names that are not valid UTF-8 come back byte for byte, from a finished run's undo file and from a dead run's
// journal; files whose names hold U+FFFD where those bytes were are not the run's and stay as they are.
TEST_F(BatchRunnerTest, NamesThatAreNotUtf8AreUndoneExactlyAndLookAlikesStay) {
    const std::string replaced = "\xEF\xBF\xBD\xEF\xBF\xBD"; // what JSON text holds for "\xFF\xFE"
    for (const bool dies : {false, true}) {
        SCOPED_TRACE(dies ? "the run dies" : "the run finishes");
        fs::remove_all(UndoFolder());
        AddFile("o\xFF\xFE.jpg");
        AddFile("plain.jpg");
        dir_.WriteFile("n" + replaced + ".jpg", "look-alike of the new name");
        dir_.WriteFile("o" + replaced + ".jpg", "look-alike of the old name");
        RenameTo({{"o\xFF\xFE.jpg", "n\xFF\xFE.jpg"}, {"plain.jpg", "p\xFF.jpg"}});
        runner_.OnItemProcessed = [dies](TRenInfo& item) {
            if (dies && item.Name == "plain") throw std::runtime_error("killed");
        };
        if (dies)
            EXPECT_THROW(runner_.Run(false), std::runtime_error);
        else
            runner_.Run(false);
        EXPECT_THAT(Entries(),
                    ElementsAre("n" + replaced + ".jpg=look-alike of the new name", "n\xFF\xFE.jpg=o\xFF\xFE.jpg",
                                "o" + replaced + ".jpg=look-alike of the old name", "p\xFF.jpg=plain.jpg"));

        TUndoJobList jobs;
        jobs.Load(UndoFolder());
        ASSERT_EQ(jobs.Count(), 1);
        TUndoList undo;
        undo.LoadFromFile(jobs.GetItem(0).FileName);
        ASSERT_EQ(undo.Count(), 2);
        for (int i = 0; i < undo.Count(); ++i) {
            std::string reason;
            EXPECT_TRUE(undo.RevertItem(i, reason)) << i << ": " << reason;
        }
        EXPECT_THAT(Entries(), ElementsAre("n" + replaced + ".jpg=look-alike of the new name",
                                           "o" + replaced + ".jpg=look-alike of the old name",
                                           "o\xFF\xFE.jpg=o\xFF\xFE.jpg", "plain.jpg=plain.jpg"));
        list_.Clear();
        fs::remove(dir_ / ("n" + replaced + ".jpg"));
        fs::remove(dir_ / ("o" + replaced + ".jpg"));
        fs::remove(dir_ / "o\xFF\xFE.jpg");
        fs::remove(dir_ / "plain.jpg");
    }
}

TEST_F(BatchRunnerTest, FileStoreKeepsWhatATestRunReadAndIsEmptiedByARealRun) {
    TBatchFileStore::AddEntry("/read.txt", "read");
    TBatchFileStore::AddEntry("/unread.txt", "unread");
    AddFile("a.jpg");
    method_.Edit = [](TRenInfo&) { TBatchFileStore::FindCached("/read.txt"); };
    runner_.Run(true);
    EXPECT_EQ(TBatchFileStore::EntryCount(), 1u);
    EXPECT_NE(TBatchFileStore::FindCached("/read.txt"), nullptr);
    runner_.Run(false);
    EXPECT_EQ(TBatchFileStore::EntryCount(), 0u);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 0);
}

TEST_F(BatchRunnerTest, FolderCountersLiveInTheRunnersContext) {
    AddPath("a.jpg");
    AddPath("b.jpg");
    std::vector<std::int64_t> counted;
    method_.Edit = [&](TRenInfo& item) {
        ASSERT_EQ(method_.Context, &runner_.Context());
        counted.push_back(method_.Context->FolderCounters.Next(item.Folder, 1, 1));
    };
    runner_.Run(true);
    runner_.Run(true);
    EXPECT_THAT(counted, ElementsAre(1, 2, 1, 2)) << "each run starts the counters afresh";
    EXPECT_EQ(runner_.Context().FolderCounters.Count(), 0u);
}

// A runner that runs while another one is in the middle of its run (as a preview may while the list runs)
// counts, draws random values and dates on its own; both keep what their runs used.
TEST_F(BatchRunnerTest, TwoRunnersKeepTheirOwnRunState) {
    AddPath("a.jpg");
    AddPath("b.jpg");
    TBatchList otherList;
    for (const char* name : {"c.jpg", "d.jpg", "e.jpg"})
        otherList.Add(std::make_unique<TRenInfo>(dir_ / name, true));
    RecordingRunner other;
    TTestMethod otherMethod;
    other.Items = &otherList;
    other.Methods = {&otherMethod};

    const std::string pattern = "<Inc Nrdir>-<Rand:1:3>";
    std::vector<std::string> mine, theirs;
    otherMethod.Edit = [&](TRenInfo& item) {
        theirs.push_back(TPreparedTags::ReplaceTags(pattern, item, 0, *otherMethod.Context));
    };
    TDateTime myNow = 0;
    method_.Edit = [&](TRenInfo& item) {
        mine.push_back(TPreparedTags::ReplaceTags(pattern, item, 0, *method_.Context));
        if (mine.size() > 1) return;
        myNow = runner_.Context().BatchNow;
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a later date for the other run
        other.Run(true);
    };
    runner_.Run(true);

    const auto counters = [](const std::vector<std::string>& values) {
        std::vector<std::string> out;
        for (const std::string& value : values)
            out.push_back(value.substr(0, value.find('-')));
        return out;
    };
    const auto randoms = [](const std::vector<std::string>& values) {
        std::set<std::string> out;
        for (const std::string& value : values)
            out.insert(value.substr(value.find('-') + 1));
        return out;
    };
    // Folder counters in the same folder, and random values from the same range, each run's own.
    EXPECT_THAT(counters(mine), ElementsAre("1", "2"));
    EXPECT_THAT(counters(theirs), ElementsAre("1", "2", "3"));
    EXPECT_EQ(randoms(mine).size(), 2u) << "no value repeats within a run";
    EXPECT_EQ(randoms(theirs), (std::set<std::string>{"1", "2", "3"}))
        << "the other run's values did not take any of this run's";

    const TRunContext& myRun = runner_.Context();
    const TRunContext& theirRun = other.Context();
    EXPECT_EQ(myRun.BatchNow, myNow);
    EXPECT_GT(theirRun.BatchNow, myRun.BatchNow);
    EXPECT_EQ(myRun.RunItems, &list_.Items());
    EXPECT_EQ(theirRun.RunItems, &otherList.Items());
    EXPECT_EQ(myRun.RunItemCount, 2u);
    EXPECT_EQ(theirRun.RunItemCount, 3u);
    EXPECT_EQ(myRun.UsedRandomValues.size(), 2u);
    EXPECT_EQ(theirRun.UsedRandomValues, (std::unordered_set<std::int64_t>{1, 2, 3}));
}

TEST_F(BatchRunnerTest, HundredThousandItemTestRun) {
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i)
        AddPath("f" + std::to_string(i) + ".jpg");
    TBatchMethodNewName newName;
    newName.Mask = "photo <Name>";
    runner_.Methods = {&newName};
    runner_.Run(true);
    EXPECT_EQ(runner_.DoneCount, kCount);
    EXPECT_EQ(runner_.ErrorCount, 0);
    EXPECT_EQ(CountOf(kStatusOk), kCount);
    EXPECT_EQ(list_.GetItem(kCount - 1).NewName, "photo f99999.jpg");
}

} // namespace
} // namespace qorv
