#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace qorv;

TEST(ParallelSort, SortsLikeStdSortAtEverySize) {
    std::mt19937 random(7);
    // Around the sizes where the work is split into two, three and four parts, and one far above.
    for (const std::size_t size : {0u, 1u, 2u, 8191u, 16384u, 16385u, 24577u, 32771u, 200000u}) {
        std::vector<std::string> values(size);
        for (std::string& value : values)
            value = std::to_string(random() % 5000); // many equal values
        std::vector<std::string> expected = values;
        std::sort(expected.begin(), expected.end());
        ParallelSort(values.begin(), values.end(), std::less<>());
        EXPECT_EQ(values, expected) << size;
    }
}

TEST(ParallelFor, CoversEveryIndexOnceAndPassesAnExceptionOn) {
    for (const std::size_t count : {0u, 1u, 2047u, 2048u, 100000u}) {
        std::vector<std::atomic<int>> seen(count);
        ParallelFor(count, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                ++seen[i];
        });
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const auto& n) { return n.load() == 1; })) << count;
    }
    EXPECT_THROW(ParallelFor(100000,
                             [](std::size_t begin, std::size_t) {
                                 if (begin >= 50000) throw std::runtime_error("stop");
                             }),
                 std::runtime_error);
}

// The threads are kept from pass to pass; a pass started inside a pass, or from another thread while one runs,
// still covers every index once.
TEST(ParallelFor, PassesInsidePassesAndFromOtherThreads) {
    constexpr std::size_t kOuter = 4096, kInner = 4096;
    std::vector<std::atomic<int>> outer(kOuter);
    std::atomic<std::size_t> innerTotal{0};
    ParallelFor(kOuter, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            ++outer[i];
        if (begin == 0) ParallelFor(kInner, [&](std::size_t b, std::size_t e) { innerTotal += e - b; });
    });
    EXPECT_TRUE(std::all_of(outer.begin(), outer.end(), [](const auto& n) { return n.load() == 1; }));
    EXPECT_EQ(innerTotal.load(), kInner);

    std::atomic<std::size_t> first{0}, second{0};
    std::thread other([&] {
        for (int round = 0; round < 20; ++round)
            ParallelFor(10000, [&](std::size_t b, std::size_t e) { first += e - b; });
    });
    for (int round = 0; round < 20; ++round)
        ParallelFor(10000, [&](std::size_t b, std::size_t e) { second += e - b; });
    other.join();
    EXPECT_EQ(first.load(), 200000u);
    EXPECT_EQ(second.load(), 200000u);
}

// Every background task starts at once beside the others, also on threads that earlier tasks left idle: tasks
// that wait for one another all finish. A task may make passes of its own.
TEST(RunInBackground, StartsEveryTaskAtOnce) {
    constexpr int kTasks = 12; // more than the idle threads kept
    for (int round = 0; round < 2; ++round) {
        std::atomic<int> arrived{0}, sawAll{0};
        std::atomic<std::size_t> covered{0};
        std::vector<TBackgroundTask> tasks;
        for (int i = 0; i < kTasks; ++i)
            tasks.push_back(RunInBackground([&] {
                ParallelFor(10000, [&](std::size_t b, std::size_t e) { covered += e - b; });
                ++arrived;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (arrived.load() < kTasks && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (arrived.load() == kTasks) ++sawAll;
            }));
        for (TBackgroundTask& task : tasks)
            task.Wait();
        EXPECT_EQ(sawAll.load(), kTasks) << round;
        EXPECT_EQ(covered.load(), 10000u * kTasks) << round;
    }
}

// Wait raises what the task raised; a handle that goes waits for its task, one that was let go does not.
TEST(RunInBackground, WaitPassesTheExceptionOnAndTheHandleWaits) {
    TBackgroundTask failing = RunInBackground([] { throw std::runtime_error("stop"); });
    EXPECT_TRUE(failing.Waitable());
    EXPECT_THROW(failing.Wait(), std::runtime_error);
    EXPECT_FALSE(failing.Waitable());
    EXPECT_NO_THROW(failing.Wait());

    std::atomic<bool> done{false};
    {
        TBackgroundTask task = RunInBackground([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            done = true;
        });
    }
    EXPECT_TRUE(done.load());

    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    RunInBackground([release, finished] {
        while (!release->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        *finished = true;
    }).Detach();
    EXPECT_FALSE(finished->load());
    *release = true;
}
