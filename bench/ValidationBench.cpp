// Validation of 100 000 items: a test run whose one method only gives every item a new name, so the run's
// time is the checks of each target (forbidden characters, length, the file system, duplicates in the batch)
// and, where targets collide, the collision rule. The items' files need not exist, but for the settle chain.
#include "core/BatchList.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "methods/BatchMethod.h"
#include "methods/BatchRunner.h"
#include "methods/NameCollision.h"
#include "methods/NewName.h"
#include "methods/OutputFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qorv {
namespace {

void FillList(TBatchList& list, int count) {
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/photos/2024/DSC_%06d.jpg", i);
        list.Add(std::make_unique<TRenInfo>(name, true));
    }
}

// outputFolder: empty for a rename, else the folder every item is moved to.
void RunValidation(benchmark::State& state, const char* mask, std::unique_ptr<TNameCollisionRule> rule,
                   const char* outputFolder = "") {
    const auto count = static_cast<int>(state.range(0));
    TBatchList list;
    FillList(list, count);
    TBatchMethodNewName method;
    method.Mask = mask;
    TBatchMethodOutputFolder output;
    output.OutputFolder = outputFolder;
    TBatchRunner runner;
    runner.Items = &list;
    runner.Methods = {&method};
    runner.CollisionRule = rule.get();
    if (*outputFolder != '\0') {
        runner.BatchMode = BatchModeMove;
        runner.OutputFolderMethod = &output;
    }
    for (auto _ : state)
        runner.Run(true);
    if (runner.DoneCount != count) state.SkipWithError("not every item passed");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["time_per_item"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every target is new and free.
void BM_ValidateUniqueTargets(benchmark::State& state) {
    RunValidation(state, "IMG_<Name>", nullptr);
}
BENCHMARK(BM_ValidateUniqueTargets)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every ten items want one target (their names without the last digit); the rule appends numbers to all of
// them, so every item goes through the duplicate bookkeeping and the rule's index of targets.
void BM_ValidateDuplicateTargets(benchmark::State& state) {
    RunValidation(state, "IMG_<Name:substr:1:9>", std::make_unique<TNameCollisionRuleAppendNumber>());
}
BENCHMARK(BM_ValidateDuplicateTargets)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every item is moved into a folder of its own that is not there yet: the length of the names of the folders the
// run would make is judged once per folder.
void BM_ValidateNewFolderPerItem(benchmark::State& state) {
    RunValidation(state, "IMG_<Name>", nullptr, "/photos/sorted/<Name>");
}
BENCHMARK(BM_ValidateNewFolderPerItem)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A chain of pair groups the real run must take link by link, built so that the check of each link rests on a group
// validated after it. Group i (g000000 ...) has three real files: a holder (.cr2, .xmp or .txt by i % 3), a
// dependent and a leader (.jpg or .nef, alternating), which leads the group. The list holds the holders first in
// ascending order, then the dependents and the leaders, both descending, as a sort by date can. Every group takes
// the names of the group before it, the first group "blk": the dependent of group i wants the holder of group i - 1's
// place, which that holder leaves only if its group, validated later, does. With blk.txt on disk the first group
// cannot go, so no group can: each check counted on a holder that stays after all, and is judged again.
class TSettleChainFolder {
public:
    TSettleChainFolder(int groups, bool blocked) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qorv-settle-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder in " + pattern);
        path_ = pattern + "/";
        std::vector<std::string> holders, dependents, leaders;
        for (int i = 0; i < groups; ++i) {
            holders.push_back(Make(Name(i) + kSidecars[i % 3]));
            dependents.push_back(Make(Name(i) + kSidecars[(i + 2) % 3]));
            leaders.push_back(Make(Name(i) + (i % 2 == 0 ? ".jpg" : ".nef")));
        }
        if (blocked) made_.push_back(Make("blk.txt"));
        paths_ = holders;
        paths_.insert(paths_.end(), dependents.rbegin(), dependents.rend());
        paths_.insert(paths_.end(), leaders.rbegin(), leaders.rend());
    }
    ~TSettleChainFolder() {
        for (const std::string& file : made_)
            ::unlink(file.c_str());
        ::rmdir(path_.c_str());
    }
    TSettleChainFolder(const TSettleChainFolder&) = delete;
    TSettleChainFolder& operator=(const TSettleChainFolder&) = delete;

    static std::string Name(int group) {
        char name[32];
        std::snprintf(name, sizeof name, "g%06d", group);
        return name;
    }
    // In list order.
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    static constexpr const char* kSidecars[] = {".cr2", ".xmp", ".txt"};

    std::string Make(const std::string& name) {
        const std::string path = path_ + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot make " + path);
        ::close(fd);
        made_.push_back(path);
        return path;
    }

    std::string path_;
    std::vector<std::string> made_, paths_;
};

// g000123 becomes g000122, g000000 becomes blk.
class TPreviousGroup final : public TBatchMethod {
public:
    std::string GetDisplayName() const override { return "Previous group"; }
    std::string GetMethodName() const override { return "previousgroup"; }
    void LoadFromStrings(const TNameValueList&) override {}
    void SaveToStrings(TNameValueList&) const override {}

protected:
    void ApplyItem(TRenInfo& item, int, TRunContext&) override {
        const int group = std::atoi(item.Name.c_str() + 1);
        item.NewName = (group == 0 ? std::string("blk") : TSettleChainFolder::Name(group - 1)) + item.Extension;
    }
};

// range(0): items (three per group); range(1): 1 with blk.txt on disk, 0 without (every group is renamed).
void BM_ValidateSettleChain(benchmark::State& state) {
    const int groups = static_cast<int>(state.range(0) / 3);
    const bool blocked = state.range(1) != 0;
    const TSettleChainFolder folder(groups, blocked);
    TBatchList list;
    {
        TRenInfoList items;
        for (const std::string& path : folder.Paths())
            items.push_back(std::make_unique<TRenInfo>(path, true));
        TRunContext context;
        LoadInfoOfItems(items, context);
        for (auto& item : items)
            list.Add(std::move(item));
    }
    TPreviousGroup method;
    TBatchRunner runner;
    runner.Items = &list;
    runner.Methods = {&method};
    for (auto _ : state)
        runner.Run(true);
    const int count = groups * 3;
    if (runner.DoneCount != (blocked ? 0 : count) || runner.ErrorCount != (blocked ? count : 0))
        state.SkipWithError("the chain was not validated as expected");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["time_per_item"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ValidateSettleChain)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"items", "blocked"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace qorv
