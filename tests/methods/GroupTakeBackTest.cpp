// A member of a pair that fails in the real run where no test run could have foreseen it (a full disk, an I/O error,
// a permission changed between the runs): the members already done are put back, every member reports the failure,
// the undo job holds none of them, and undoing the job gives the tree back. Faults come through the runner's seam at
// the file operation.
#include "methods/BatchRunner.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/BatchFileStore.h"
#include "methods/BatchMethod.h"
#include "methods/NameCollision.h"
#include "methods/OutputFolder.h"
#include "methods/Undo.h"
#include "platform/DateTime.h"

#include "support/FileTree.h"
#include "support/OtherFileSystem.h"
#include "support/PrivateFolders.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace qorv {
namespace {

using qorv::test::OtherFileSystemFolder;
using qorv::test::TempDir;
using qorv::test::Tree;
using testing::ElementsAre;
using testing::ElementsAreArray;
namespace fs = std::filesystem;

// Gives the items named in NewNames their new names, and every item the new modification time.
class TTakeBackMethod final : public TBatchMethod {
public:
    std::map<std::string, std::string> NewNames;
    TDateTime NewModified = 0;

    std::string GetDisplayName() const override { return "Rename"; }
    std::string GetMethodName() const override { return "rename"; }
    void LoadFromStrings(const TNameValueList&) override {}
    void SaveToStrings(TNameValueList&) const override {}

protected:
    void ApplyItem(TRenInfo& item, int, TRunContext&) override {
        const auto found = NewNames.find(item.Name + item.Extension);
        if (found != NewNames.end()) item.NewName = found->second;
        if (NewModified != 0) item.SetNewModified(NewModified);
    }
};

// Each item's status as the hook saw it when the item was reported, and as it ended.
class TTakeBackRunner final : public TBatchRunner {
public:
    std::vector<std::pair<std::string, int>> Reported;
    std::string DiesAt; // the hook raises once this item is reported: the run dies, its journal stays

    void ItemProcessed(TRenInfo& item) override {
        Reported.emplace_back(item.Name + item.Extension, item.Status);
        if (item.Name + item.Extension == DiesAt) throw std::runtime_error("killed");
    }
};

// The modification time to the nanosecond.
std::pair<long long, long> TakeBackModifiedAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {-1, -1};
    return {static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec};
}

// How a row of the take-back table runs.
struct TTakeBackMode {
    const char* Label;
    TBatchMode Mode;
    const char* Output; // "": rename in place; "dir": out/ beside the items; "other": out/ on another file system
};

class GroupTakeBackTest : public testing::Test {
protected:
    void SetUp() override {
        Config().SetDefaults();
        TBatchFileStore::ClearCache();
        runner_.Items = &list_;
        runner_.Methods = {&method_};
        runner_.CollisionRule = &fail_;
    }
    void TearDown() override {
        Config().SetDefaults();
        TBatchFileStore::ClearCache();
    }

    void AddFiles(const TempDir& folder, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            TRenInfo& item = list_.Add(std::make_unique<TRenInfo>(folder.WriteFile(name, name), true));
            item.LoadInfo(runner_.Context());
        }
    }
    std::vector<std::pair<std::string, int>> Statuses() const {
        std::vector<std::pair<std::string, int>> statuses;
        for (const auto& item : list_.Items())
            statuses.emplace_back(item->Name + item->Extension, item->Status);
        return statuses;
    }
    std::string UndoFolder() const { return folders_.User.Path() + "/Mossgate/Quorvane 4/Data/UndoLists/"; }
    // The only undo job (a dead run's journal turned into one), loaded.
    void LoadOnlyJob(TUndoList& undo) const {
        TUndoJobList jobs;
        jobs.Load(UndoFolder());
        ASSERT_EQ(jobs.Count(), 1);
        undo.LoadFromFile(jobs.GetItem(0).FileName);
    }
    static std::vector<std::string> EntryNames(const TUndoList& undo) {
        std::vector<std::string> entries;
        for (const auto& item : undo.Items())
            entries.push_back(fs::path(item->OldFileName).filename().string() + " -> " +
                              fs::path(item->NewFileName).filename().string());
        return entries;
    }
    // One row of the take-back table: failing is the member whose operation fails; dies: the run dies once its last
    // item is reported.
    void CheckTakeBack(const TTakeBackMode& mode, const std::vector<std::string>& order, const std::string& failing,
                       bool dies, const OtherFileSystemFolder& other);
    // Undoes the job from its last entry to its first, as the undo window does.
    static void UndoAll(const TUndoList& undo) {
        for (int i = undo.Count() - 1; i >= 0; --i) {
            std::string reason;
            EXPECT_TRUE(undo.RevertItem(i, reason)) << i << ": " << reason;
        }
    }

    qorv::test::TPrivateFolders folders_;
    TempDir dir_;
    TBatchList list_;
    TTakeBackMethod method_;
    TNameCollisionRuleFail fail_;
    TTakeBackRunner runner_;
};

// A pair of three (p.jpg leads, p.txt and p.xmp follow) and a.txt, between its members in the list or after them
// (then it makes anew the output folder the pair made and gave up). A fault at each member in turn, in each mode;
// the run finishes (its undo file) or dies after the last item (its journal).
TEST_F(GroupTakeBackTest, AMemberThatFailsTakesBackTheMembersDone) {
    const TTakeBackMode modes[] = {
        {"rename", BatchModeRename, ""},
        {"move", BatchModeMove, "dir"},
        {"copy", BatchModeCopy, "dir"},
        // Last: where no other file system can be had, the rest of the test is skipped.
        {"move to another file system", BatchModeMove, "other"},
    };
    const std::vector<std::string> orders[] = {{"p.jpg", "a.txt", "p.txt", "p.xmp"},
                                               {"p.jpg", "p.txt", "p.xmp", "a.txt"}};
    for (const TTakeBackMode& mode : modes)
        for (const std::vector<std::string>& order : orders)
            for (const std::string failing : {"p.jpg", "p.txt", "p.xmp"})
                for (const bool dies : {false, true}) {
                    SCOPED_TRACE(std::string(mode.Label) + (order[1] == "a.txt" ? ", a.txt between" : ", a.txt after") +
                                 ", " + failing + " fails" + (dies ? ", the run dies" : ""));
                    const OtherFileSystemFolder other("qorv-takeback");
                    if (std::string(mode.Output) == "other") {
                        if (const std::string why = other.WhyNotAcross(dir_.Path()); !why.empty()) GTEST_SKIP() << why;
                    }
                    CheckTakeBack(mode, order, failing, dies, other);
                }
}

void GroupTakeBackTest::CheckTakeBack(const TTakeBackMode& mode, const std::vector<std::string>& order,
                                      const std::string& failing, bool dies, const OtherFileSystemFolder& other) {
    const TempDir items;
    fs::remove_all(UndoFolder());
    list_.Clear();
    AddFiles(items, order);
    const std::vector<std::string> members = {"p.jpg", "p.txt", "p.xmp"};
    std::map<std::string, std::pair<long long, long>> times;
    for (const std::string& name : members)
        times[name] = TakeBackModifiedAt(items / name);
    const bool across = std::string(mode.Output) == "other";
    // Where no other file system can be had, its folder is not made.
    const auto otherTree = [&] { return other.Path().empty() ? decltype(Tree("")){} : Tree(other.Path()); };
    const auto before = Tree(items.Path());
    const auto otherBefore = otherTree();

    method_.NewNames = {{"p.jpg", "q.jpg"}, {"a.txt", "b.txt"}};
    method_.NewModified = EncodeDateTime({2001, 2, 3, 4, 5, 6, 0});
    TBatchMethodOutputFolder output;
    output.OutputFolder = (across ? other.Path() : items.Path()) + "/out";
    runner_.OutputFolderMethod = *mode.Output ? &output : nullptr;
    runner_.BatchMode = mode.Mode;
    runner_.OperationFault = [&](const std::string& from, const std::string&) {
        return from == items / failing ? EIO : 0;
    };
    runner_.Reported.clear();
    runner_.DiesAt = dies ? order.back() : "";
    if (dies)
        EXPECT_THROW(runner_.Run(false), std::runtime_error);
    else
        runner_.Run(false);

    // Every member fails with the failing member's reason; a.txt is done.
    std::vector<std::pair<std::string, int>> expected;
    for (const std::string& name : order)
        expected.emplace_back(name, name == "a.txt" ? kStatusOk : kStatusUnknownError);
    EXPECT_EQ(Statuses(), expected);
    EXPECT_EQ(runner_.Reported, expected) << "reported in list order, once each, as they ended";
    for (int i = 0; i < list_.Count(); ++i)
        EXPECT_EQ(list_.GetItem(i).StatusDetail, order[i] == "a.txt" ? "" : std::strerror(EIO)) << order[i];
    if (!dies) {
        EXPECT_EQ(runner_.DoneCount, 1);
        EXPECT_EQ(runner_.ErrorCount, 3);
    }

    // The members are where they were, with their own times; only a.txt went (or a copy of it was made).
    auto after = before;
    auto otherAfter = otherBefore;
    if (!*mode.Output) {
        after["b.txt"] = after["a.txt"];
    } else {
        auto& out = across ? otherAfter : after;
        out["out"] = "<dir>";
        out["out/b.txt"] = "a.txt";
    }
    if (mode.Mode != BatchModeCopy) after.erase("a.txt");
    EXPECT_EQ(Tree(items.Path()), after);
    EXPECT_EQ(otherTree(), otherAfter);
    for (const std::string& name : members)
        EXPECT_EQ(TakeBackModifiedAt(items / name), times[name]) << name << " has its own times back";

    // The undo job, from the undo file or the dead run's journal, holds only a.txt, and gives the tree back, the
    // folder made for the members included.
    TUndoList undo;
    LoadOnlyJob(undo);
    EXPECT_THAT(EntryNames(undo), ElementsAre("a.txt -> b.txt"));
    UndoAll(undo);
    EXPECT_EQ(Tree(items.Path()), before);
    EXPECT_EQ(otherTree(), otherBefore);
}

// Putting a member back can fail as well: another item of the run has taken the name it left, or the file system
// refuses. The member then stays done and says so, and the undo job holds it, so that nothing is lost.
TEST_F(GroupTakeBackTest, AMemberThatCannotBePutBackStaysDoneInTheUndoJob) {
    struct Case {
        const char* Label;
        TBatchMode Mode;
        bool Refused;       // the seam refuses to put p.jpg back; else a.jpg has taken its name
        std::string Detail; // of p.jpg
        std::vector<std::string> Entries;
        std::map<std::string, std::string> Tree; // of the items' folder after the run
    };
    const Case cases[] = {
        {"rename: a.jpg took the name p.jpg left",
         BatchModeRename,
         false,
         "Renamed, but p.xmp of its pair failed and it could not be put back: " + std::string(std::strerror(EEXIST)),
         {"p.jpg -> q.jpg", "a.jpg -> p.jpg"},
         {{"p.jpg", "a.jpg"}, {"p.xmp", "p.xmp"}, {"q.jpg", "p.jpg"}}},
        {"copy: the copy may not be removed",
         BatchModeCopy,
         true,
         "Copied, but p.xmp of its pair failed and the copy could not be removed: " +
             std::string(std::strerror(EACCES)),
         {"p.jpg -> q.jpg", "a.jpg -> p.jpg"},
         {{"a.jpg", "a.jpg"},
          {"p.jpg", "p.jpg"},
          {"p.xmp", "p.xmp"},
          {"out", "<dir>"},
          {"out/p.jpg", "a.jpg"},
          {"out/q.jpg", "p.jpg"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const TempDir items;
        fs::remove_all(UndoFolder());
        list_.Clear();
        AddFiles(items, {"p.jpg", "a.jpg", "p.xmp"});
        const auto before = Tree(items.Path());
        method_.NewNames = {{"p.jpg", "q.jpg"}, {"a.jpg", "p.jpg"}};
        method_.NewModified = 0;
        TBatchMethodOutputFolder output;
        output.OutputFolder = items / "out";
        runner_.OutputFolderMethod = c.Mode == BatchModeCopy ? &output : nullptr;
        runner_.BatchMode = c.Mode;
        runner_.OperationFault = [&](const std::string& from, const std::string& to) {
            if (from == items / "p.xmp") return EIO;
            return c.Refused && to == items / "p.jpg" ? EACCES : 0;
        };
        runner_.DiesAt.clear();
        runner_.Run(false);

        EXPECT_EQ(Statuses(),
                  (std::vector<std::pair<std::string, int>>{
                      {"p.jpg", kStatusUnknownError}, {"a.jpg", kStatusOk}, {"p.xmp", kStatusUnknownError}}));
        EXPECT_EQ(list_.GetItem(0).StatusDetail, c.Detail);
        EXPECT_EQ(list_.GetItem(2).StatusDetail, std::strerror(EIO));
        EXPECT_EQ(runner_.DoneCount, 1);
        EXPECT_EQ(runner_.ErrorCount, 2);
        EXPECT_EQ(Tree(items.Path()), c.Tree);

        TUndoList undo;
        LoadOnlyJob(undo);
        EXPECT_THAT(EntryNames(undo), ElementsAreArray(c.Entries));
        UndoAll(undo);
        EXPECT_EQ(Tree(items.Path()), before);
    }
}

// A folder item between two members renamed the folder they lie in: the member done is put back where its folder
// is now.
TEST_F(GroupTakeBackTest, AMemberIsPutBackWhereItsRenamedFolderIsNow) {
    const std::string folder = dir_.MakeDir("d");
    list_.Add(std::make_unique<TRenInfo>(dir_.WriteFile("d/p.jpg", "p.jpg"), true)).LoadInfo(runner_.Context());
    list_.Add(std::make_unique<TRenInfo>(folder, false)).LoadInfo(runner_.Context());
    list_.Add(std::make_unique<TRenInfo>(dir_.WriteFile("d/p.xmp", "p.xmp"), true)).LoadInfo(runner_.Context());
    const auto before = Tree(dir_.Path());
    method_.NewNames = {{"p.jpg", "q.jpg"}, {"d", "e"}};
    runner_.OperationFault = [&](const std::string& from, const std::string&) {
        return from == dir_ / "e/p.xmp" ? EIO : 0;
    };
    runner_.Run(false);

    EXPECT_EQ(Statuses(), (std::vector<std::pair<std::string, int>>{
                              {"p.jpg", kStatusUnknownError}, {"d", kStatusOk}, {"p.xmp", kStatusUnknownError}}));
    EXPECT_EQ(list_.GetItem(0).StatusDetail, std::strerror(EIO));
    EXPECT_EQ(Tree(dir_.Path()),
              (std::map<std::string, std::string>{{"e", "<dir>"}, {"e/p.jpg", "p.jpg"}, {"e/p.xmp", "p.xmp"}}));
    TUndoList undo;
    LoadOnlyJob(undo);
    EXPECT_THAT(EntryNames(undo), ElementsAre("d -> e"));
    UndoAll(undo);
    EXPECT_EQ(Tree(dir_.Path()), before);
}

} // namespace
} // namespace qorv
