// Validation of 100 000 items: a test run whose one method only gives every item a new name, so the run's
// time is the checks of each target (forbidden characters, length, the file system, duplicates in the batch)
// and, where targets collide, the collision rule. The items' files need not exist.
#include "core/BatchList.h"
#include "core/RenInfo.h"
#include "methods/BatchRunner.h"
#include "methods/NameCollision.h"
#include "methods/NewName.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace qorv {
namespace {

void FillList(TBatchList& list, int count) {
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/photos/2024/DSC_%06d.jpg", i);
        list.Add(std::make_unique<TRenInfo>(name, true));
    }
}

void RunValidation(benchmark::State& state, const char* mask, std::unique_ptr<TNameCollisionRule> rule) {
    const auto count = static_cast<int>(state.range(0));
    TBatchList list;
    FillList(list, count);
    TBatchMethodNewName method;
    method.Mask = mask;
    TBatchRunner runner;
    runner.Items = &list;
    runner.Methods = {&method};
    runner.CollisionRule = rule.get();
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

} // namespace
} // namespace qorv
