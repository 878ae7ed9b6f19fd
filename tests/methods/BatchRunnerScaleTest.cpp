// The runner's indexes at scale: a test run over 100 000 real files in a shift chain (each item takes the name
// its predecessor gives up) must give the answers of a literal reading of the rules, in the normal test time.
// A smaller list with letter-case and non-ASCII variants checks the judgement of a target an entry holds, as the
// collision rules ask it, against such a reading item by item.
#include "methods/BatchRunner.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "methods/BatchMethod.h"
#include "methods/NameCollision.h"
#include "platform/Unicode.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qorv {
namespace {

using qorv::test::TempDir;

// Gives every item the name the test computes from its position.
class TNameByPosition final : public TBatchMethod {
public:
    std::function<std::string(int)> NameFor;

    std::string GetDisplayName() const override { return "Name by position"; }
    std::string GetMethodName() const override { return "namebyposition"; }
    void LoadFromStrings(const TNameValueList&) override {}
    void SaveToStrings(TNameValueList&) const override {}

protected:
    void ApplyItem(TRenInfo& item, int index, TRunContext&) override { item.NewName = NameFor(index); }
};

// Asks, for every item as it is reported, whether an entry at each target keeps the item from it, the way the
// collision rule asks the runner while the run is under way, and the same question by a literal reading: an entry
// is there, and it is not the first item up to the current position whose path is the target's (both lower-cased
// where the folder folds case) leaving its place without an error.
class TCheckingRunner final : public TBatchRunner {
public:
    std::function<std::vector<std::string>(const TRenInfo&)> TargetsToAsk;
    bool Folds = true;
    int Asked = 0;
    int Mismatches = 0;

    void ItemProcessed(TRenInfo& item) override {
        if (!TargetsToAsk) return;
        for (const std::string& target : TargetsToAsk(item)) {
            ++Asked;
            if (CollisionRule->EntryBlocks(item.Index, target) != LiteralAnswer(item.Index, target)) {
                ++Mismatches;
                ADD_FAILURE() << "item " << item.FullPath << ", target " << target;
            }
        }
    }

private:
    bool LiteralAnswer(int currentIndex, const std::string& target) const {
        struct stat entry {};
        if (::lstat(target.c_str(), &entry) != 0) return false;
        const std::string key = Folds ? Utf8LowerCase(target) : target;
        for (int position = 0; position <= currentIndex && position < Items->Count(); ++position) {
            const TRenInfo& item = Items->GetItem(position);
            if ((Folds ? Utf8LowerCase(item.FullPath) : item.FullPath) != key) continue;
            return !(IsNonErrorStatus(item.Status) && item.GetNewFullPath() != item.FullPath);
        }
        return true;
    }
};

class BatchRunnerScaleTest : public testing::Test {
protected:
    void SetUp() override {
        Config().SetDefaults();
        runner_.Items = &list_;
        runner_.Methods = {&method_};
        runner_.CollisionRule = &fail_;
    }
    void TearDown() override {
        Config().SetDefaults();
        // Removed here one by one, which is far quicker than the general removal of the folder.
        for (const auto& item : list_.Items())
            ::unlink(item->FullPath.c_str());
    }

    // Empty files with these names in the test's folder, in the list in this order with their facts read.
    void AddFiles(const std::vector<std::string>& names) {
        TRenInfoList items;
        for (const std::string& name : names) {
            const std::string path = dir_ / name;
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << path;
            ::close(fd);
            items.push_back(std::make_unique<TRenInfo>(path, true));
        }
        LoadInfoOfItems(items, runner_.Context());
        for (auto& item : items)
            list_.Add(std::move(item));
    }

    static std::string ChainName(int number) {
        char name[32];
        std::snprintf(name, sizeof name, "chain_%06d.dat", number);
        return name;
    }

    TempDir dir_;
    TBatchList list_;
    TNameByPosition method_;
    TNameCollisionRuleFail fail_;
    TCheckingRunner runner_;
};

TEST_F(BatchRunnerScaleTest, HundredThousandItemShiftChain) {
    constexpr int kCount = 100000;
    constexpr int kBreak = kCount / 2;
    std::vector<std::string> names;
    for (int number = 1; number <= kCount; ++number)
        names.push_back(ChainName(number));
    AddFiles(names);
    // Item i holds chain_(i + 1) and takes chain_i, which item i - 1 gives up; item 0 takes a free name.
    method_.NameFor = [](int index) { return ChainName(index); };
    runner_.Run(true);
    EXPECT_EQ(runner_.ErrorCount, 0);
    EXPECT_EQ(runner_.DoneCount, kCount);
    EXPECT_EQ(runner_.StatusCounts[0], kCount);

    // One item that cannot be renamed keeps its name, so the next one finds its target taken, and so on: every
    // later item fails, since the holder of its target fails.
    method_.NameFor = [](int index) { return index == kBreak ? std::string("bad:name.dat") : ChainName(index); };
    runner_.Run(true);
    EXPECT_EQ(list_.GetItem(kBreak - 1).Status, kStatusOk);
    EXPECT_EQ(list_.GetItem(kBreak).Status, kStatusForbiddenCharacter);
    EXPECT_EQ(list_.GetItem(kBreak + 1).Status, kStatusAlreadyExists);
    EXPECT_EQ(list_.GetItem(kCount - 1).Status, kStatusAlreadyExists);
    EXPECT_EQ(runner_.StatusCounts[0], kBreak);
    EXPECT_EQ(runner_.StatusCounts[kStatusAlreadyExists - kFirstStatusCode], kCount - kBreak - 1);
}

TEST_F(BatchRunnerScaleTest, VacatedTargetsMatchALiteralReading) {
    // Letter-case variants of one name, names outside ASCII whose lower case is longer, shorter or ASCII (the
    // Kelvin sign lowers to "k"), and names that exist only as targets.
    const std::vector<std::string> names = {"Photo.JPG",  "photo.jpg.xmp", "ÉTÉ.jpg", "été.png",
                                            "\u212A.txt", "Straße.txt",    "İ.txt",   "k.TXT",
                                            "a.jpg",      "A.JPG",         "b.jpg",   "notes"};
    AddFiles(names);
    // Item i takes the name of item i - 1 in lower case, so targets are held, vacated or not, in every script.
    method_.NameFor = [&](int index) {
        return index == 0 ? std::string("first.jpg") : Utf8LowerCase(names[static_cast<std::size_t>(index - 1)]);
    };
    runner_.TargetsToAsk = [&](const TRenInfo&) {
        std::vector<std::string> targets;
        for (const std::string& name : names) {
            targets.push_back(dir_ / name);
            targets.push_back(dir_ / Utf8LowerCase(name));
            targets.push_back(dir_ / AsciiUpperCase(name));
        }
        targets.push_back(dir_ / "missing.jpg");
        targets.push_back(dir_ / "k.txt");
        return targets;
    };
    for (const bool folds : {true, false}) {
        SCOPED_TRACE(folds ? "folds case" : "tells case apart");
        runner_.Folds = folds;
        runner_.CaseProbe = [folds](const std::string&) { return !folds; };
        runner_.Asked = 0;
        runner_.Run(true);
        EXPECT_EQ(runner_.Mismatches, 0);
        EXPECT_EQ(runner_.Asked, static_cast<int>(names.size() * (names.size() * 3 + 2)));
    }
}

} // namespace
} // namespace qorv
