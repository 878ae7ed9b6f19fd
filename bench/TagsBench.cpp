// Expanding a prepared three-tag pattern over a large list, as a renaming run does for every item.
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "tags/PreparedTags.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace qorv {
namespace {

constexpr int kItemCount = 100000;

TRenInfoList MakeItems(int count) {
    TRenInfoList items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/photos/2024/DSC_%05d.jpg", i);
        items.push_back(std::make_unique<TRenInfo>(name, true));
    }
    return items;
}

void BM_ExpandThreeTagPattern(benchmark::State& state) {
    TRenInfoList items = MakeItems(kItemCount);
    TRunContext context;
    context.RunItems = &items;
    context.RunItemCount = kItemCount;
    const TPreparedTagsPtr pattern = TPreparedTags::GetPrepared("IMG_<Name>_<Inc Nr:001>.<Ext>");
    if (!pattern) {
        state.SkipWithError("the pattern cannot be prepared");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kItemCount; ++i)
            benchmark::DoNotOptimize(pattern->Evaluate(*items[static_cast<std::size_t>(i)], i, context));
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_ExpandThreeTagPattern)->Unit(benchmark::kMillisecond);

// The same through ReplaceTags, which looks the pattern up in the cache for every item (the collision rules
// and several methods work this way).
void BM_ReplaceTagsThroughCache(benchmark::State& state) {
    TRenInfoList items = MakeItems(kItemCount);
    TRunContext context;
    context.RunItems = &items;
    context.RunItemCount = kItemCount;
    for (auto _ : state) {
        for (int i = 0; i < kItemCount; ++i)
            benchmark::DoNotOptimize(TPreparedTags::ReplaceTags("IMG_<Name>_<Inc Nr:001>.<Ext>",
                                                                *items[static_cast<std::size_t>(i)], i, context));
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_ReplaceTagsThroughCache)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qorv
