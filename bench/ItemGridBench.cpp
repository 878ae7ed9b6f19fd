// The desktop program's item grid with a large list: showing 100 000 items, paging through them, and the
// memory the grid adds per item on top of the items themselves. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
#include "core/BatchList.h"
#include "core/Columns.h"
#include "core/RenInfo.h"
#include "gui/main/ItemGridView.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <random>
#include <string>

namespace qorv {
namespace {

constexpr int kItemCount = 100000;

// Paths only: the grid must show them without asking the file system, so the files need not exist.
std::unique_ptr<TBatchList> MakeItems() {
    auto items = std::make_unique<TBatchList>();
    items->Reserve(kItemCount);
    const char* extensions[] = {".jpg", ".mp3", ".pdf", ".txt", ".mkv"};
    for (int i = 0; i < kItemCount; ++i)
        items->Add(std::make_unique<TRenInfo>("/photos/2024/IMG_" + std::to_string(i) + extensions[i % 5], true));
    return items;
}

// Paints what is visible, as a screen update would.
void Paint(TItemGridView& view) {
    const QImage image = view.viewport()->grab().toImage();
    benchmark::DoNotOptimize(image.constBits());
}

void BM_ShowItems(benchmark::State& state) {
    TColumnList columns = TColumnList::CreateDefault();
    const auto items = MakeItems();
    for (auto _ : state) {
        TItemGridView view;
        view.resize(1200, 800);
        view.Helper().SetColumns(&columns);
        view.Helper().SetItems(items.get());
        Paint(view);
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_ShowItems)->Unit(benchmark::kMillisecond);

void BM_PageThroughItems(benchmark::State& state) {
    TColumnList columns = TColumnList::CreateDefault();
    const auto items = MakeItems();
    TItemGridView view;
    view.resize(1200, 800);
    view.Helper().SetColumns(&columns);
    view.Helper().SetItems(items.get());
    std::mt19937 random(11);
    QScrollBar* scrollBar = view.verticalScrollBar();
    for (auto _ : state) {
        scrollBar->setValue(static_cast<int>(random() % static_cast<unsigned>(scrollBar->maximum() + 1)));
        Paint(view);
    }
}
BENCHMARK(BM_PageThroughItems)->Unit(benchmark::kMillisecond);

// Heap bytes the grid holds per item once the list is shown; the target is well under 2 KiB.
void BM_GridBytesPerItem(benchmark::State& state) {
    TColumnList columns = TColumnList::CreateDefault();
    const auto items = MakeItems();
    double bytesPerItem = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        TItemGridView view;
        view.resize(1200, 800);
        view.Helper().SetColumns(&columns);
        view.Helper().SetItems(items.get());
        Paint(view);
        bytesPerItem = static_cast<double>(mallinfo2().uordblks - before) / kItemCount;
    }
    state.counters["bytes_per_item"] = bytesPerItem;
}
BENCHMARK(BM_GridBytesPerItem)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace qorv

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
