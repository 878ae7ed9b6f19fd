// Work spread over a few threads for jobs that mostly wait on the kernel, such as reading the facts of every
// file of a large list: the calls of one thread do not wait for those of another. Small jobs run on the
// calling thread alone, and the work function must touch nothing that another part of it touches. Also the
// one place that starts threads: work that goes on beside the caller runs through RunInBackground.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace qorv {

// Calls work(begin, end) for consecutive ranges covering 0 to count - 1, each range once, and returns when all
// are done. The first exception a range raises is raised again here, after every thread has stopped. A thread
// more is taken for every unitsPerThread units: below that many a thread costs more than it saves, and the
// cheaper a unit, the more of them that takes (a file's facts, a few microseconds each, are worth a thread
// from a few hundred on).
void ParallelFor(std::size_t count, const std::function<void(std::size_t begin, std::size_t end)>& work,
                 std::size_t unitsPerThread = 1024);

// Calls task(0) to task(count - 1), each once, on up to `count` threads at the same time (the calling thread one of
// them), and returns when all are done. The first exception a task raises is raised again here.
void ParallelTasks(std::size_t count, const std::function<void(std::size_t index)>& task);

// A task started by RunInBackground. Like a thread that is joined, the handle's owner waits for the task before
// it goes: the destructor waits, unless Detach() let the task go on by itself.
class TBackgroundTask {
public:
    struct TState;

    TBackgroundTask() = default;
    explicit TBackgroundTask(std::shared_ptr<TState> state) : state_(std::move(state)) {}
    TBackgroundTask(TBackgroundTask&&) noexcept = default;
    TBackgroundTask& operator=(TBackgroundTask&& other) noexcept;
    ~TBackgroundTask();

    // A task has been started and neither waited for nor let go.
    bool Waitable() const { return state_ != nullptr; }
    // Returns once the task has finished (at once when there is none) and raises again what it raised.
    void Wait();
    void Detach() { state_.reset(); }

private:
    std::shared_ptr<TState> state_;
};

// Starts task at once on a thread beside the caller's (one left idle by an earlier task, or a new one), never on
// the pool of the passes above, so that the task may make passes of its own. Raises std::system_error when no
// thread can be had.
TBackgroundTask RunInBackground(std::function<void()> task);

// std::thread::hardware_concurrency() read once: the C library reads it from a file under /sys on every call.
unsigned ProcessorCount();

// std::sort of [first, last) by less, on up to four threads for long ranges: the parts are sorted side by side,
// then merged pairwise. Like std::sort it is not stable. less must be safe to call from several threads at once.
template <typename Iterator, typename Less> void ParallelSort(Iterator first, Iterator last, Less less) {
    constexpr std::ptrdiff_t kMinPart = 4096;
    constexpr int kParts = 4;
    const std::ptrdiff_t count = last - first;
    const int parts = static_cast<int>(
        std::min<std::ptrdiff_t>({kParts, count / kMinPart, static_cast<std::ptrdiff_t>(ProcessorCount())}));
    if (parts < 2) {
        std::sort(first, last, less);
        return;
    }
    std::vector<Iterator> bounds;
    for (int part = 0; part <= parts; ++part)
        bounds.push_back(first + count * part / parts);
    ParallelTasks(static_cast<std::size_t>(parts),
                  [&](std::size_t part) { std::sort(bounds[part], bounds[part + 1], less); });
    // The merges of one level side by side, level after level.
    for (int width = 1; width < parts; width *= 2) {
        const int merges = (parts - width + 2 * width - 1) / (2 * width);
        ParallelTasks(static_cast<std::size_t>(merges), [&](std::size_t merge) {
            const int part = static_cast<int>(merge) * 2 * width;
            std::inplace_merge(bounds[part], bounds[part + width], bounds[std::min(parts, part + 2 * width)], less);
        });
    }
}

} // namespace qorv
