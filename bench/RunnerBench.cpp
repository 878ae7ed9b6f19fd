// A test run of one New Name method over a large list, as the desktop program does after every change: the
// time per item must stay flat from 10 000 to 100 000 items. The items' files need not exist.
#include "core/BatchList.h"
#include "core/RenInfo.h"
#include "methods/BatchRunner.h"
#include "methods/NewName.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace qorv {
namespace {

void BM_TestRunNewName(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    TBatchList list;
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/photos/2024/DSC_%06d.jpg", i);
        list.Add(std::make_unique<TRenInfo>(name, true));
    }
    TBatchMethodNewName method;
    method.Mask = "IMG_<Name>";
    TBatchRunner runner;
    runner.Items = &list;
    runner.Methods = {&method};
    for (auto _ : state)
        runner.Run(true);
    if (runner.DoneCount != count) state.SkipWithError("not every item passed");
    state.SetItemsProcessed(state.iterations() * count);
    list.Clear();
}
BENCHMARK(BM_TestRunNewName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qorv
