// A job of 100 000 renamed files in the undo window: listing the jobs, judging every entry against the disk as
// the undo will find it, reading the job with its checks, and the window showing it. Runs on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise; the files and the data folder live in a fresh folder under /tmp.
#include "core/DataPaths.h"
#include "core/FileOperations.h"
#include "gui/core/UndoJobRows.h"
#include "gui/dialogs/UndoWindow.h"
#include "methods/Undo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qorv {
namespace {

namespace fs = std::filesystem;

constexpr int kEntryCount = 100000;

// The files as the run left them ("new_N.txt" in folders of 1000), and the job that undoes them, saved in the data
// folder's undo folder. Made once for every benchmark.
class TUndoBenchFiles {
public:
    TUndoBenchFiles() {
        std::string pattern = (fs::temp_directory_path() / "qorv-undo-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        fs::create_directories(GetDataPath(TDataPathKind::UndoFolder));
        TUndoList job;
        job.UndoType = UndoTypeFiles;
        job.BatchMode = BatchModeRename;
        for (int i = 0; i < kEntryCount; ++i) {
            const std::string folder = root_ + "/files/" + std::to_string(i / 1000) + "/";
            if (i % 1000 == 0) fs::create_directories(folder);
            const std::string renamed = folder + "new_" + std::to_string(i) + ".txt";
            std::ofstream(renamed) << i;
            job.Add(folder + "old_" + std::to_string(i) + ".txt", renamed);
        }
        jobFile_ = GetDataPath(TDataPathKind::UndoFolder) + "1700000000.json";
        job.SaveToFile(jobFile_);
    }
    ~TUndoBenchFiles() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    const std::string& JobFile() const { return jobFile_; }

private:
    std::string root_;
    std::string jobFile_;
};

const TUndoBenchFiles& Files() {
    static const TUndoBenchFiles files;
    return files;
}

void BM_ListJobs(benchmark::State& state) {
    Files();
    for (auto _ : state) {
        TUndoJobList jobs;
        jobs.Load();
        benchmark::DoNotOptimize(jobs.Count());
    }
}
BENCHMARK(BM_ListJobs)->Unit(benchmark::kMillisecond);

// What took time growing with the square of the entries: each one judged against every entry undone before it.
void BM_CheckEntries(benchmark::State& state) {
    TUndoList job;
    job.LoadFromFile(Files().JobFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(UndoEntryChecks(job).size());
    state.SetItemsProcessed(state.iterations() * job.Count());
}
BENCHMARK(BM_CheckEntries)->Unit(benchmark::kMillisecond);

// Reading the job and judging its entries: the part of opening a job that the window does off its thread.
void BM_ReadJobWithChecks(benchmark::State& state) {
    for (auto _ : state) {
        TUndoJobRows rows;
        rows.Load(Files().JobFile());
        benchmark::DoNotOptimize(rows.Rows().size());
    }
}
BENCHMARK(BM_ReadJobWithChecks)->Unit(benchmark::kMillisecond);

// The window from its opening until it shows every row of the job.
void BM_WindowShowsJob(benchmark::State& state) {
    Files();
    for (auto _ : state) {
        TUndoBatchForm form(nullptr);
        form.SelectJob(0);
        form.WaitForEntries();
        if (form.EntriesList()->topLevelItemCount() != kEntryCount) state.SkipWithError("the rows are missing");
    }
}
BENCHMARK(BM_WindowShowsJob)->Unit(benchmark::kMillisecond);

// How long the window's thread is busy at a stretch from choosing the job until all its rows are shown: the window
// answers nothing for that long. A timer that fires whenever the event loop is free measures the gaps.
void BM_WindowLongestPause(benchmark::State& state) {
    Files();
    qint64 longest = 0;
    for (auto _ : state) {
        TUndoBatchForm form(nullptr);
        form.show();
        QElapsedTimer clock;
        qint64 last = 0;
        longest = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        tick.start();
        form.SelectJob(0);
        while (form.EntriesList()->topLevelItemCount() < kEntryCount)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        longest = std::max(longest, clock.elapsed() - last);
    }
    state.counters["longest_pause_ms"] = static_cast<double>(longest);
}
BENCHMARK(BM_WindowLongestPause)->Unit(benchmark::kMillisecond);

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
