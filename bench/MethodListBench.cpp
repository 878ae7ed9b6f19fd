// A method list over 100 000 items, without the runner around it: a regular-expression Replace, a New Name
// with a counter, a New Case and a Remove, applied in order as a run applies them. Each method prepares its
// pattern or expression once and then works item by item.
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "methods/BatchMethod.h"
#include "methods/NewCase.h"
#include "methods/NewName.h"
#include "methods/Remove.h"
#include "methods/Replace.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace qorv {
namespace {

constexpr int kItemCount = 100000;

void BM_ApplyMethodList(benchmark::State& state) {
    TRenInfoList items;
    TRenInfoRefs refs;
    for (int i = 0; i < kItemCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/photos/2024/file_%06d Holiday.JPG", i);
        items.push_back(std::make_unique<TRenInfo>(name, true));
        refs.push_back(items.back().get());
    }
    TRunContext context;
    context.RunItems = &items;
    context.RunItemCount = kItemCount;

    TBatchMethodReplace replace;
    replace.ReplaceText = "^file_(\\d+)";
    replace.ReplaceWith = "img_$1";
    replace.RegularExpressions = true;
    replace.CaseSensitive = true;
    TBatchMethodNewName newName;
    newName.Mask = "<Name>_<Inc Nr:000001>";
    TBatchMethodNewCase newCase;
    newCase.CaseType = TNewCaseType::Title;
    TBatchMethodRemove remove;
    remove.RemoveType = TRemoveType::Pattern;
    remove.Pattern = " Holiday";
    const std::vector<TBatchMethod*> methods = {&newName, &replace, &newCase, &remove};

    for (auto _ : state) {
        state.PauseTiming();
        for (TRenInfo* item : refs) {
            item->NewName = item->Name + item->Extension;
            item->SetStatus(100);
        }
        state.ResumeTiming();
        for (TBatchMethod* method : methods)
            method->ApplyIfActive(refs, true, context);
    }
    if (refs.front()->NewName != "Img_000000_000001.JPG") state.SkipWithError(refs.front()->NewName.c_str());
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_ApplyMethodList)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qorv
