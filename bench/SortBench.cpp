// Sorting large lists: names in natural order, and items by a list column.
#include "base/NaturalOrder.h"
#include "core/Columns.h"
#include "core/ItemSort.h"
#include "core/RunContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace qorv {
namespace {

constexpr int kNameCount = 100000;

// Camera-style names with numbers of varying width and prefixes in both letter cases, shuffled.
std::vector<std::string> MakeNames(int count) {
    // Fixed seeds give the same names and the same shuffles on every run, so timings compare.
    std::mt19937 random(42);
    const char* prefixes[] = {"IMG_", "img_", "DSC", "Scan ", "holiday-2024-"};
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char name[64];
        // Counters up to 99999 and suffixes up to 11 give numbers of one to five digits, so
        // natural order differs from byte order.
        std::snprintf(name, sizeof name, "%s%u (%u).jpg", prefixes[random() % 5],
                      static_cast<unsigned>(random() % 100000), static_cast<unsigned>(random() % 12));
        names.emplace_back(name);
    }
    return names;
}

void BM_NaturalSortNames(benchmark::State& state) {
    const std::vector<std::string> names = MakeNames(kNameCount);
    for (auto _ : state) {
        // The copy is made with timing paused, so only the sort is measured, and each iteration
        // starts again from the unsorted names.
        state.PauseTiming();
        std::vector<std::string> copy = names;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(),
                  [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; });
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_NaturalSortNames)->Unit(benchmark::kMillisecond);

void BM_SortItemsByFilenameColumn(benchmark::State& state) {
    const std::vector<std::string> names = MakeNames(kNameCount);
    const TColumn column(kColumnFilename, "");
    std::mt19937 random(7);
    TRenInfoList items;
    TRunContext context;
    // The items are made once, outside the timed loop.
    for (const auto& name : names)
        items.push_back(std::make_unique<TRenInfo>("/photos/" + name, true));
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration left the items sorted, so they are shuffled again, untimed,
        // before each sort.
        std::shuffle(items.begin(), items.end(), random);
        state.ResumeTiming();
        SortItemsByColumn(items, column, false, context);
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_SortItemsByFilenameColumn)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qorv
