// Scaling of a test run with a shift chain: every item takes the name its predecessor gives up (chain_0000002
// becomes chain_0000001, chain_0000003 becomes chain_0000002, ...), so every target exists and is found to be
// vacated by the item before it. The time per item at 1 000 000 items must stay close to the time at 10 000
// (see the README). The files are real, empty and made once per size in a folder under $TMPDIR (or /tmp),
// removed when the program ends.
//
// BM_ShiftChainRun times the runner alone; BM_ShiftChainLoadAndRun adds what the console program does before
// and after it: making the items, reading their facts, filling the list, and freeing it all. Both report the
// microseconds per item and the peak resident memory of the process so far, per item.
#include "core/BatchList.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "methods/BatchRunner.h"
#include "methods/NewName.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace qorv {
namespace {

// A folder of count empty files chain_0000001.dat ... chain_<count>.dat, made on first use.
class TChainFolder {
public:
    explicit TChainFolder(std::int64_t count) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qorv-scale-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder in " + pattern);
        path_ = pattern + "/";
        const int folder = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (std::int64_t i = 1; i <= count; ++i) {
            std::string name = NameOf(i);
            const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) throw std::runtime_error("cannot make " + path_ + name);
            ::close(fd);
            paths_.push_back(path_ + name);
        }
        ::close(folder);
    }
    ~TChainFolder() {
        for (const std::string& file : paths_)
            ::unlink(file.c_str());
        ::rmdir(path_.c_str());
    }
    TChainFolder(const TChainFolder&) = delete;
    TChainFolder& operator=(const TChainFolder&) = delete;

    static std::string NameOf(std::int64_t number) {
        char name[32];
        std::snprintf(name, sizeof name, "chain_%07lld.dat", static_cast<long long>(number));
        return name;
    }
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    std::string path_;
    std::vector<std::string> paths_;
};

const TChainFolder& ChainFolder(std::int64_t count) {
    static std::map<std::int64_t, std::unique_ptr<TChainFolder>> folders;
    auto& folder = folders[count];
    if (!folder) folder = std::make_unique<TChainFolder>(count);
    return *folder;
}

void FillList(TBatchList& list, const std::vector<std::string>& paths) {
    TRenInfoList items;
    items.reserve(paths.size());
    for (const std::string& path : paths)
        items.push_back(std::make_unique<TRenInfo>(path, true));
    TRunContext context; // the folder counts read for the list
    LoadInfoOfItems(items, context);
    for (auto& item : items)
        list.Add(std::move(item));
}

// The method that makes the chain: item i (file i + 1) takes the name of file i; the first takes chain_0000000.
struct TChainRun {
    TBatchMethodNewName Method;
    TBatchRunner Runner;

    explicit TChainRun(TBatchList& list) {
        Method.Mask = "chain_<Inc Nr:0000000>";
        Runner.Items = &list;
        Runner.Methods = {&Method};
    }
};

void Report(benchmark::State& state, std::int64_t count) {
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["time_per_item"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_bytes_per_item"] = static_cast<double>(usage.ru_maxrss) * 1024.0 / count;
}

bool ChainHolds(const TBatchRunner& runner, const TBatchList& list, std::int64_t count) {
    return runner.DoneCount == count && runner.ErrorCount == 0 && list.GetItem(0).NewName == "chain_0000000.dat" &&
           list.GetItem(static_cast<int>(count) - 1).NewName == TChainFolder::NameOf(count - 1);
}

void BM_ShiftChainRun(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const TChainFolder& folder = ChainFolder(count);
    TBatchList list;
    FillList(list, folder.Paths());
    TChainRun chain(list);
    for (auto _ : state)
        chain.Runner.Run(true);
    if (!ChainHolds(chain.Runner, list, count)) state.SkipWithError("the chain was not validated as expected");
    Report(state, count);
}
BENCHMARK(BM_ShiftChainRun)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShiftChainLoadAndRun(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const TChainFolder& folder = ChainFolder(count);
    bool held = true;
    for (auto _ : state) {
        TBatchList list;
        FillList(list, folder.Paths());
        TChainRun chain(list);
        chain.Runner.Run(true);
        held = held && ChainHolds(chain.Runner, list, count);
    }
    if (!held) state.SkipWithError("the chain was not validated as expected");
    Report(state, count);
}
BENCHMARK(BM_ShiftChainLoadAndRun)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qorv
