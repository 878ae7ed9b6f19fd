#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qorv {

namespace {

// Below this many units a thread costs more than it saves.
constexpr std::size_t kMinParallelCount = 2048;
constexpr std::size_t kRangeSize = 256;
// Lookups in one folder scale to about this many threads; beyond it they mostly wait for one another.
constexpr unsigned kMaxThreads = 8;

} // namespace

unsigned ProcessorCount() {
    static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t begin, std::size_t end)>& work) {
    const unsigned hardware = ProcessorCount();
    const auto threads =
        static_cast<unsigned>(std::min<std::size_t>({hardware, kMaxThreads, count / (kMinParallelCount / 2)}));
    if (count < kMinParallelCount || threads < 2) {
        if (count > 0) work(0, count);
        return;
    }

    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto run = [&] {
        try {
            for (;;) {
                const std::size_t begin = next.fetch_add(kRangeSize);
                if (begin >= count) return;
                work(begin, std::min(count, begin + kRangeSize));
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
            next.store(count); // the others stop at their next range
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        for (unsigned i = 1; i < threads; ++i)
            helpers.emplace_back(run);
    } catch (...) {
        // No thread to spare: the threads already started and this one share the work.
    }
    run();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure) std::rethrow_exception(failure);
}

} // namespace qorv
