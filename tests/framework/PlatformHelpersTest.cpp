// The platform's header helpers: two jobs side by side, and large arrays. No display.

#include "platform/LargeArrays.h"
#include "platform/SideBySide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Records which job ran, in what order, on which thread and how often; each test fills only the
// fields it checks.
struct Runs
{
    std::vector<std::string> order;
    std::thread::id firstThread;
    std::thread::id secondThread;
    int firstRuns = 0;
    int secondRuns = 0;
};

// With false, runSideBySide runs both jobs on the calling thread, second before first, as the
// recorded order and the two thread ids show.
TEST(SideBySide, WorkTooSmallForAThreadRunsSecondThenFirstOnTheCallingThread)
{
    Runs runs;
    runSideBySide(
        false,
        [&runs]
        {
            runs.order.push_back("first");
            runs.firstThread = std::this_thread::get_id();
        },
        [&runs]
        {
            runs.order.push_back("second");
            runs.secondThread = std::this_thread::get_id();
        });
    EXPECT_EQ(runs.order, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(runs.firstThread, std::this_thread::get_id());
    EXPECT_EQ(runs.secondThread, std::this_thread::get_id());
}

// second waits until first has started: that can only happen when first runs on the helper thread, at
// the same time.
TEST(SideBySide, WorkWorthAThreadRunsFirstOnAHelperAtTheSameTimeAsSecond)
{
    Runs runs;
    // Atomic because first sets it on the helper thread while second polls it on the calling
    // thread.
    std::atomic<bool> firstStarted{false};
    bool sawFirstWhileRunning = false;
    runSideBySide(
        true,
        [&]
        {
            runs.firstThread = std::this_thread::get_id();
            ++runs.firstRuns;
            firstStarted = true;
        },
        [&]
        {
            runs.secondThread = std::this_thread::get_id();
            ++runs.secondRuns;
            // The 30 s bound keeps the test from hanging when first never runs at the same time;
            // sawFirstWhileRunning then stays false and the expectation below fails instead.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!firstStarted && std::chrono::steady_clock::now() < until)
            {
                std::this_thread::yield();
            }
            sawFirstWhileRunning = firstStarted;
        });
    EXPECT_TRUE(sawFirstWhileRunning);
    // Reading first's count and thread here relies on runSideBySide returning only once the
    // helper's job has finished.
    EXPECT_EQ(runs.firstRuns, 1);
    EXPECT_EQ(runs.secondRuns, 1);
    EXPECT_NE(runs.firstThread, std::this_thread::get_id());
    EXPECT_EQ(runs.secondThread, std::this_thread::get_id());
}

TEST(SideBySide, EachJobRunsOnceWhicheverThreadTakesIt)
{
    for (int round = 0; round < 200; ++round)
    {
        int firstRuns = 0;
        int secondRuns = 0;
        // Even rounds pass true and odd rounds false, so both paths are repeated 100 times each to
        // catch a job that runs twice or not at all.
        runSideBySide(
            round % 2 == 0, [&firstRuns] { ++firstRuns; }, [&secondRuns] { ++secondRuns; });
        ASSERT_EQ(firstRuns, 1) << "round " << round;
        ASSERT_EQ(secondRuns, 1) << "round " << round;
    }
}

TEST(LargeArrays, AFreshArrayHoldsItsCopiesAndItsRoom)
{
    const struct
    {
        std::size_t count;
        std::size_t capacity;
    } cases[] = {{0, 0}, {0, 1000}, {10, 0}, {10, 5}, {1 << 20, 0}, {1000, 4 << 20}};
    for (const auto& c : cases)
    {
        const std::vector<unsigned int> array = largeArray(c.count, 7u, c.capacity);
        EXPECT_EQ(array.size(), c.count) << c.count << " of room " << c.capacity;
        EXPECT_GE(array.capacity(), std::max(c.count, c.capacity)) << c.count << " of room " << c.capacity;
        // Every element must be a copy of the fill value.
        EXPECT_EQ(std::count(array.begin(), array.end(), 7u), static_cast<std::ptrdiff_t>(c.count));
    }
}

TEST(LargeArrays, GrowthAdviceKeepsTheArrayAndFreeingEmptiesIt)
{
    std::vector<float> array(1000, 2.5f);
    // The room is made before the advice so the insert below (1000 plus 3 Mi elements, under the 4
    // Mi reserved) fits without moving the data, which the unchanged pointer checks.
    array.reserve(4 << 20);
    const float* const data = array.data();
    adviseHugePagesForGrowth(array);
    EXPECT_EQ(array.data(), data);
    EXPECT_EQ(array.size(), 1000u);
    EXPECT_EQ(std::count(array.begin(), array.end(), 2.5f), 1000);
    array.insert(array.end(), std::size_t(3) << 20, 1.0f);
    EXPECT_EQ(array.data(), data);

    freeLargeArray(array);
    EXPECT_TRUE(array.empty());
    // Unlike clear, freeLargeArray also drops the room: capacity goes to zero.
    EXPECT_EQ(array.capacity(), 0u);
}

} // namespace
