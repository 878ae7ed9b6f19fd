// A test run over 100 000 items with a Script method that upper-cases each name, beside the same run without
// the method: the difference per item is what a script costs (one engine and one prelude per run, then the
// item function, its property reads and the new name written back through the item proxy).
#include "core/BatchList.h"
#include "core/RenInfo.h"
#include "methods/BatchRunner.h"
#include "methods/Script.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace qorv {
namespace {

constexpr int kItemCount = 100000;

void FillList(TBatchList& list, int count) {
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/photos/2024/dsc_%06d.jpg", i);
        list.Add(std::make_unique<TRenInfo>(name, true));
    }
}

void RunTest(benchmark::State& state, const std::vector<TBatchMethod*>& methods) {
    TBatchList list;
    FillList(list, kItemCount);
    TBatchRunner runner;
    runner.Items = &list;
    runner.Methods = methods;
    for (auto _ : state)
        runner.Run(true);
    if (runner.DoneCount != kItemCount) state.SkipWithError("not every item passed");
    state.SetItemsProcessed(state.iterations() * kItemCount);
    list.Clear();
}

void BM_TestRunWithoutScript(benchmark::State& state) {
    RunTest(state, {});
}
BENCHMARK(BM_TestRunWithoutScript)->Unit(benchmark::kMillisecond);

void BM_TestRunWithScript(benchmark::State& state) {
    TBatchMethodScript method;
    method.Script = "return item.name.toUpperCase();";
    RunTest(state, {&method});
    if (!ScriptError().empty()) state.SkipWithError(ScriptError().c_str());
}
BENCHMARK(BM_TestRunWithScript)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qorv
