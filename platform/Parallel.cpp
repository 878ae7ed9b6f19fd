#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qorv {

namespace {

constexpr std::size_t kRangeSize = 256;
// Lookups in one folder scale to about this many threads; beyond it they mostly wait for one another.
constexpr unsigned kMaxThreads = 8;

// Threads kept from the first parallel pass on: a run makes several short passes, and starting and ending a
// few threads for each took a good part of a pass over twenty thousand items. One job at a time; the pool is
// never destroyed, its threads waiting until the process ends.
class TWorkerPool {
public:
    static TWorkerPool& Get() {
        static TWorkerPool* pool = new TWorkerPool();
        return *pool;
    }

    // Runs job on up to `helpers` pool threads and on the calling thread, and returns once every one of them
    // has returned from it. job must not throw. False, with nothing run, while another caller's job runs.
    bool Run(unsigned helpers, const std::function<void()>& job) {
        std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
        if (!busy) return false;
        {
            std::lock_guard<std::mutex> lock(lock_);
            try {
                while (threads_.size() < helpers) {
                    const auto index = static_cast<unsigned>(threads_.size());
                    threads_.emplace_back([this, index] { Loop(index); });
                }
            } catch (const std::system_error&) {
                // No more threads to be had: the job runs on those there are.
            }
            job_ = &job;
            wanted_ = std::min<unsigned>(helpers, static_cast<unsigned>(threads_.size()));
            running_ = wanted_;
            ++generation_;
        }
        wake_.notify_all();
        job();
        std::unique_lock<std::mutex> lock(lock_);
        done_.wait(lock, [this] { return running_ == 0; });
        job_ = nullptr;
        return true;
    }

private:
    TWorkerPool() = default;

    // A job cannot start before every helper of the one before has finished, so a helper that wakes always
    // finds the job it is wanted for (or one it is not wanted for).
    void Loop(unsigned index) {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(lock_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            if (index >= wanted_) continue;
            const std::function<void()>* job = job_;
            lock.unlock();
            (*job)();
            lock.lock();
            if (--running_ == 0) done_.notify_one();
        }
    }

    std::mutex busy_; // held by the caller whose job runs
    std::mutex lock_;
    std::condition_variable wake_, done_;
    const std::function<void()>* job_ = nullptr;
    unsigned wanted_ = 0;
    unsigned running_ = 0;
    std::uint64_t generation_ = 0;
    std::vector<std::thread> threads_;
};

} // namespace

unsigned ProcessorCount() {
    static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

namespace {

// Runs job on the calling thread and on `helpers` more (the pool's, or threads of its own while another caller
// holds the pool); returns when every one has returned. job must not throw.
void RunOnThreads(unsigned helpers, const std::function<void()>& job) {
    if (helpers == 0) {
        job();
        return;
    }
    if (TWorkerPool::Get().Run(helpers, job)) return;
    // Another pass holds the pool (a pass started from within a pass, or from another thread): this one starts
    // threads of its own.
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    try {
        for (unsigned i = 0; i < helpers; ++i)
            threads.emplace_back(job);
    } catch (...) {
        // No thread to spare: the threads already started and this one share the work.
    }
    job();
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

namespace {

// Calls task(0) to task(count - 1), each once, on `threads` threads (the calling thread one of them); the first
// exception a task raises stops the others at their next task and is raised again here.
void RunTasks(std::size_t count, unsigned threads, const std::function<void(std::size_t index)>& task) {
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto run = [&] {
        try {
            for (std::size_t index = next.fetch_add(1); index < count; index = next.fetch_add(1))
                task(index);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
            next.store(count);
        }
    };
    RunOnThreads(threads - 1, run);
    if (failure) std::rethrow_exception(failure);
}

// Threads for background tasks. Each task starts at once on a thread of its own, as it would on a thread
// started for it; a thread that has finished its task waits for the next, so that a run's few background
// tasks need not start threads again. Threads beyond kMaxIdle idle ones end.
class TBackgroundThreads {
public:
    static TBackgroundThreads& Get() {
        static TBackgroundThreads* threads = new TBackgroundThreads();
        return *threads;
    }

    void Start(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            // Every idle thread waits for a task; a task queued takes one of them out of the count.
            if (idle_ > 0) {
                --idle_;
                queue_.push_back(std::move(task));
                wake_.notify_one();
                return;
            }
        }
        std::thread([this, task = std::move(task)]() mutable {
            task();
            task = nullptr;
            Loop();
        }).detach();
    }

private:
    static constexpr unsigned kMaxIdle = kMaxThreads;

    TBackgroundThreads() = default;

    void Loop() {
        std::unique_lock<std::mutex> lock(lock_);
        while (idle_ < kMaxIdle) {
            ++idle_;
            wake_.wait(lock, [this] { return !queue_.empty(); });
            std::function<void()> task = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    unsigned idle_ = 0;
};

} // namespace

struct TBackgroundTask::TState {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
};

namespace {

void WaitUntilDone(TBackgroundTask::TState& state) {
    std::unique_lock<std::mutex> lock(state.lock);
    state.finished.wait(lock, [&] { return state.done; });
}

} // namespace

TBackgroundTask& TBackgroundTask::operator=(TBackgroundTask&& other) noexcept {
    if (this != &other) {
        if (state_) WaitUntilDone(*state_);
        state_ = std::move(other.state_);
    }
    return *this;
}

TBackgroundTask::~TBackgroundTask() {
    if (state_) WaitUntilDone(*state_);
}

void TBackgroundTask::Wait() {
    if (!state_) return;
    const std::shared_ptr<TState> state = std::move(state_);
    WaitUntilDone(*state);
    if (state->failure) std::rethrow_exception(state->failure);
}

TBackgroundTask RunInBackground(std::function<void()> task) {
    auto state = std::make_shared<TBackgroundTask::TState>();
    TBackgroundThreads::Get().Start([state, task = std::move(task)]() mutable {
        try {
            task();
        } catch (...) {
            state->failure = std::current_exception();
        }
        // What the task holds is gone before its waiter goes on.
        task = nullptr;
        const std::lock_guard<std::mutex> lock(state->lock);
        state->done = true;
        state->finished.notify_all();
    });
    return TBackgroundTask(std::move(state));
}

void ParallelTasks(std::size_t count, const std::function<void(std::size_t index)>& task) {
    if (count == 0) return;
    RunTasks(count, static_cast<unsigned>(std::min<std::size_t>({count, ProcessorCount(), kMaxThreads})), task);
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t begin, std::size_t end)>& work,
                 std::size_t unitsPerThread) {
    unitsPerThread = std::max<std::size_t>(unitsPerThread, 1);
    const auto threads =
        static_cast<unsigned>(std::min<std::size_t>({ProcessorCount(), kMaxThreads, count / unitsPerThread}));
    if (threads < 2) {
        if (count > 0) work(0, count);
        return;
    }
    // A few ranges per thread, so that a thread held up by the kernel leaves its share to the others, but none
    // smaller than it needs to be: a range may cost a set-up of its own (a folder opened).
    const std::size_t rangeSize = std::clamp<std::size_t>(count / (threads * 4), 16, kRangeSize);
    RunTasks((count + rangeSize - 1) / rangeSize, threads, [&](std::size_t range) {
        const std::size_t begin = range * rangeSize;
        work(begin, std::min(count, begin + rangeSize));
    });
}

} // namespace qorv
