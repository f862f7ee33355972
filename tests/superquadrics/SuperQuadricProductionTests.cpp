// Multi-core production of super quadric shapes and the scene arrays: band
// split, the usable processors, the persistent worker pool, results independent
// of the number of workers, the timing line, the fallback when a worker cannot
// start, and allocation of the scene arrays.

#include "SanitizerSkip.h"
#include "StepByStepGeneration.h"

#include "platform/Platform.h"
#include "superquadrics/SuperQuadricProductionPool.h"
#include "superquadrics/SuperQuadricSceneGeometry.h"
#include "superquadrics/SuperQuadricSettings.h"
#include "superquadrics/SuperQuadricShapesProducer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CoutCapture.h"

namespace
{
// One timing line, as the producer prints it: an empty line, the text, a
// number in the stream's default format, then two line ends.
const std::string timingLine =
    R"(\nTotal SuperQuadricShapesProducer N-CP run time: [0-9]+(\.[0-9]+)?(e[-+][0-9]+)? msecs\.\n\n)";

int countMatches(const std::string& text, const std::string& pattern)
{
    const std::regex expression(pattern);
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()));
}

struct Arrays
{
    SuperQuadricArray positions;
    SuperQuadricArray normals;
    SuperQuadricArray texCoords;

    explicit Arrays(size_t positionDoubles, double fill = 0.0)
        : positions(positionDoubles, fill), normals(positionDoubles, fill),
          texCoords(positionDoubles / 3 * 2, fill)
    {
    }
};

bool sameBits(const SuperQuadricArray& a, const SuperQuadricArray& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Produces one shape with the given number of workers, its timing line swallowed.
Arrays produce(int preset, int slices, int segments, double scale, bool explode, uint32_t workers)
{
    Arrays arrays(18 * static_cast<size_t>(slices) * segments);
    CoutCapture quiet;
    SuperQuadricShapesProducer(preset, arrays.positions, arrays.normals, arrays.texCoords, slices, segments,
                               scale, explode, 0, workers);
    return arrays;
}

// What `workers` workers must write: the one-vertex-at-a-time loop run on each
// of their bands.
Arrays produceBandByBand(int preset, int slices, int segments, double scale, uint32_t workers)
{
    Arrays arrays(18 * static_cast<size_t>(slices) * segments);
    SuperQuadricSettings settings = createSuperQuadricSettings(preset, slices, segments);
    SuperQuadricShapeOptions options;
    options.triangleScale = scale;
    SuperQuadricShape shape;
    shape.positions = arrays.positions.data();
    shape.normals = arrays.normals.data();
    shape.texCoords = arrays.texCoords.data();
    shape.settings = &settings;
    shape.type = settings.type;
    shape.options = &options;
    const SuperQuadricSteps steps = superQuadricSteps(settings);
    const uint32_t rowsPerThread = superQuadricRowsPerThread(slices, workers);
    for (uint32_t index = 0; index < workers; ++index)
    {
        const SuperQuadricRowBand band = superQuadricRowBand(slices, index, rowsPerThread, workers);
        generateRowsStepByStep(shape, steps.du, steps.dv, steps.ds, steps.dt, band.firstRow, band.lastRow);
    }
    return arrays;
}

// Equal up to the last-bit differences of u between band layouts: relative
// 1e-6, NaN where the other has NaN.
::testing::AssertionResult closeArrays(const SuperQuadricArray& a, const SuperQuadricArray& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (std::isnan(a[i]) || std::isnan(b[i]))
        {
            if (std::isnan(a[i]) != std::isnan(b[i]))
                return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " and " << b[i];
            continue;
        }
        const double tolerance = 1e-6 * std::max(1.0, std::max(std::fabs(a[i]), std::fabs(b[i])));
        if (std::fabs(a[i] - b[i]) > tolerance)
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " and " << b[i];
    }
    return ::testing::AssertionSuccess();
}

// Limits the address space of this (death-test child) process to what it uses
// now plus `headroom` bytes.
void limitAddressSpace(size_t headroom)
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit value{limit, limit};
    if (setrlimit(RLIMIT_AS, &value) != 0)
    {
        std::perror("setrlimit");
        std::exit(2);
    }
}
} // namespace

// ---------------------------------------------------------------------------
// Band split

TEST(SuperQuadricProduction, BandSplit)
{
    struct Case
    {
        int slices;
        uint32_t threads;
        std::vector<std::pair<int, int>> bands;
    };
    const Case cases[] = {
        // The rows left over by the division go one per band, from the first.
        {38, 8, {{0, 5}, {5, 10}, {10, 15}, {15, 20}, {20, 25}, {25, 30}, {30, 34}, {34, 38}}},
        {3, 8, {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}}},
        {51, 2, {{0, 26}, {26, 51}}},
        {13, 4, {{0, 4}, {4, 7}, {7, 10}, {10, 13}}},
        {12, 4, {{0, 3}, {3, 6}, {6, 9}, {9, 12}}},
        {38, 1, {{0, 38}}},
        {3, 1, {{0, 3}}},
        {50, 2, {{0, 25}, {25, 50}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.slices) + " slices, " + std::to_string(c.threads) + " threads");
        const uint32_t rowsPerThread = superQuadricRowsPerThread(c.slices, c.threads);
        EXPECT_EQ(rowsPerThread, static_cast<uint32_t>(c.slices) / c.threads);
        for (uint32_t index = 0; index < c.threads; ++index)
        {
            const SuperQuadricRowBand band = superQuadricRowBand(c.slices, index, rowsPerThread, c.threads);
            EXPECT_EQ(band.firstRow, c.bands[index].first) << "thread " << index;
            EXPECT_EQ(band.lastRow, c.bands[index].second) << "thread " << index;
        }
    }
}

TEST(SuperQuadricProduction, BandsCoverEveryRowOnceAndDifferByAtMostOneRow)
{
    for (int slices = 1; slices <= 50; ++slices)
    {
        for (uint32_t threads = 1; threads <= 16; ++threads)
        {
            const uint32_t rowsPerThread = superQuadricRowsPerThread(slices, threads);
            int next = 0;
            int fewest = slices;
            int most = 0;
            for (uint32_t index = 0; index < threads; ++index)
            {
                const SuperQuadricRowBand band = superQuadricRowBand(slices, index, rowsPerThread, threads);
                fewest = std::min(fewest, band.lastRow - band.firstRow);
                most = std::max(most, band.lastRow - band.firstRow);
                if (band.firstRow == band.lastRow)
                    continue;
                ASSERT_EQ(band.firstRow, next) << slices << " slices, " << threads << " threads";
                next = band.lastRow;
            }
            ASSERT_EQ(next, slices) << slices << " slices, " << threads << " threads";
            ASSERT_LE(most - fewest, 1) << slices << " slices, " << threads << " threads";
        }
    }
}

TEST(SuperQuadricProduction, NumberOfCoresIsTheUsableProcessorCount)
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof(mask), &mask), 0);
    EXPECT_GE(numberOfCores(), 1u);
    EXPECT_EQ(numberOfCores(), static_cast<uint32_t>(CPU_COUNT(&mask)));
    EXPECT_LE(numberOfCores(), static_cast<uint32_t>(platformLogicalProcessorCount()));
}

TEST(SuperQuadricProductionDeathTest, OneUsableProcessorUnderATighterAffinityMask)
{
    // As under `taskset -c N`: a process bound to one processor counts one,
    // whatever the machine has.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = []()
    {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        if (sched_getaffinity(0, sizeof(mask), &mask) != 0)
            std::exit(2);
        int first = 0;
        while (!CPU_ISSET(first, &mask))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof(one), &one) != 0)
            std::exit(3);
        const uint32_t usable = usableProcessorCount();
        std::cerr << "usable processors: " << usable << "\n";
        std::exit(usable == 1 && numberOfCores() == 1 ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "usable processors: 1");
}

// ---------------------------------------------------------------------------
// The worker pool

namespace
{
// Threads of this process now, from /proc/self/task.
int threadCount()
{
    int count = 0;
    DIR* directory = opendir("/proc/self/task");
    if (directory == nullptr)
        return -1;
    while (const dirent* entry = readdir(directory))
    {
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(directory);
    return count;
}

// A joined thread's kernel task can stay listed under /proc/self/task for a moment after
// pthread_join returns (the join wakes on the thread clearing its id, before the kernel reaps
// it), so a count that must drop is read until it does, for at most two seconds.
int settledThreadCount(int expected)
{
    int count = threadCount();
    for (int attempt = 0; attempt < 200 && count > expected; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = threadCount();
    }
    return count;
}

struct BandRecord
{
    std::thread::id threads[4];
    std::atomic<int> calls[4];
};

// A band long enough for a sleeping worker to wake and claim one.
void recordBand(void* context, unsigned band)
{
    BandRecord& record = *static_cast<BandRecord*>(context);
    record.threads[band] = std::this_thread::get_id();
    record.calls[band].fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}
} // namespace

TEST(SuperQuadricProductionPool, CallerRunsBandZeroAndTheWorkersClaimTheOthers)
{
    // Every band runs once per run, band 0 on the caller. The others go to the
    // workers, or to the caller when it finds one unclaimed: over some runs the
    // workers take part.
    SuperQuadricProductionPool pool;
    int bandsOnWorkers = 0;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        BandRecord record{};
        const SuperQuadricProductionPool::RunResult result = pool.run(4, &recordBand, &record);
        EXPECT_EQ(result.firstUnstartedBand, 4u);
        EXPECT_TRUE(result.startError.empty());
        EXPECT_EQ(record.threads[0], std::this_thread::get_id());
        for (int band = 0; band < 4; ++band)
        {
            EXPECT_EQ(record.calls[band].load(), 1) << "band " << band;
            bandsOnWorkers += record.threads[band] != std::this_thread::get_id() ? 1 : 0;
        }
        EXPECT_EQ(pool.workerCount(), 3u);
    }
    EXPECT_GT(bandsOnWorkers, 0);
    // Fewer bands than workers.
    BandRecord record{};
    pool.run(2, &recordBand, &record);
    EXPECT_EQ(record.calls[0].load(), 1);
    EXPECT_EQ(record.calls[1].load(), 1);
    EXPECT_EQ(record.calls[2].load() + record.calls[3].load(), 0);
    pool.stop();
    EXPECT_EQ(pool.workerCount(), 0u);
}

namespace
{
// Band 1 (2 ms, so that a worker claims it) records the processors its thread may run on.
struct AffinityRecord
{
    std::thread::id thread;
    cpu_set_t allowed;
};

void recordAffinity(void* context, unsigned band)
{
    if (band == 1)
    {
        AffinityRecord& record = *static_cast<AffinityRecord*>(context);
        record.thread = std::this_thread::get_id();
        CPU_ZERO(&record.allowed);
        sched_getaffinity(0, sizeof(record.allowed), &record.allowed);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}
} // namespace

TEST(SuperQuadricProductionPool, WorkersRunOffTheCallersProcessor)
{
    // After a rebuild's idle seconds the scheduler would wake a worker onto the caller's processor,
    // where the two take turns: each run leaves the workers every processor but the caller's.
    cpu_set_t processes;
    CPU_ZERO(&processes);
    ASSERT_EQ(sched_getaffinity(0, sizeof(processes), &processes), 0);
    if (CPU_COUNT(&processes) < 2)
        GTEST_SKIP() << "one usable processor: there is no other one to keep the workers on";
    SuperQuadricProductionPool pool;
    int checked = 0;
    for (int round = 0; round < 20 && checked < 3; ++round)
    {
        AffinityRecord record{};
        pool.run(2, &recordAffinity, &record);
        if (record.thread == std::this_thread::get_id())
            continue; // the caller claimed band 1 itself
        ++checked;
        cpu_set_t outside;
        CPU_XOR(&outside, &record.allowed, &processes);
        cpu_set_t extra;
        CPU_AND(&extra, &outside, &record.allowed);
        EXPECT_EQ(CPU_COUNT(&extra), 0) << "a worker may run outside the process's processors";
        EXPECT_EQ(CPU_COUNT(&record.allowed), CPU_COUNT(&processes) - 1);
    }
    EXPECT_GT(checked, 0);
    pool.stop();
}

namespace
{
// The ids of this process's threads (the names under /proc/self/task).
std::vector<std::string> threadIds()
{
    std::vector<std::string> ids;
    DIR* directory = opendir("/proc/self/task");
    if (directory == nullptr)
        return ids;
    while (const dirent* entry = readdir(directory))
    {
        if (entry->d_name[0] != '.')
            ids.push_back(entry->d_name);
    }
    closedir(directory);
    return ids;
}

// The scheduler's state letter of a thread of this process: 'R' running or waiting for a processor, 'S'
// asleep (blocked); '?' when it can't be read.
char threadState(const std::string& id)
{
    std::ifstream stat("/proc/self/task/" + id + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t nameEnd = text.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < text.size() ? text[nameEnd + 2] : '?';
}

// Whether the thread is seen in state `wanted` within five seconds (read every millisecond).
bool threadReachesState(const std::string& id, char wanted)
{
    for (int attempt = 0; attempt < 5000; ++attempt)
    {
        if (threadState(id) == wanted)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
} // namespace

TEST(SuperQuadricProductionPool, AnExpectedRunWakesTheWorkersUntilItComes)
{
    // A rebuild tells the pool that a run follows, so that the workers are awake when it is published
    // instead of being woken by it. A run that does not come leaves them asleep again.
    std::thread([] {}).join(); // ThreadSanitizer's own thread, before the ids are taken
    SuperQuadricProductionPool pool;
    pool.expectRun();
    EXPECT_EQ(pool.workerCount(), 0u) << "nothing to wake before the first run, and nothing started";

    std::vector<std::string> before = threadIds();
    BandRecord first{};
    pool.run(2, &recordBand, &first);
    std::vector<std::string> workers;
    for (const std::string& id : threadIds())
    {
        if (std::find(before.begin(), before.end(), id) == before.end())
            workers.push_back(id);
    }
    ASSERT_EQ(workers.size(), 1u);
    const std::string worker = workers[0];

    ASSERT_TRUE(threadReachesState(worker, 'S')) << "an idle worker blocks";
    pool.expectRun();
    EXPECT_TRUE(threadReachesState(worker, 'R')) << "the worker stayed asleep when told a run follows";
    EXPECT_TRUE(threadReachesState(worker, 'S')) << "the worker kept waiting for a run that did not come";

    // The run that was expected runs every band once.
    pool.expectRun();
    BandRecord second{};
    pool.run(2, &recordBand, &second);
    EXPECT_EQ(second.calls[0].load(), 1);
    EXPECT_EQ(second.calls[1].load(), 1);

    // Stopping while the workers wait for an expected run joins them.
    pool.expectRun();
    pool.stop();
    EXPECT_EQ(pool.workerCount(), 0u);
}

TEST(SuperQuadricProduction, WorkersAreStartedOnceAndJoinedByStop)
{
    // Threads are started for the first solid, reused for every later one, and
    // gone after stop (the test's close); the next production starts them again.
    stopSuperQuadricProduction();
    // ThreadSanitizer starts a thread of its own with the first thread a process creates: let that
    // happen before counting, so that only the pool's workers are counted below.
    std::thread([] {}).join();
    const int before = threadCount();
    ASSERT_GT(before, 0);
    Arrays arrays(18 * 6 * 6);
    CoutCapture quiet;
    SuperQuadricShapesProducer(2, arrays.positions, arrays.normals, arrays.texCoords, 6, 6, 1.0, false, 0, 3);
    EXPECT_EQ(threadCount(), before + 2);
    std::vector<std::thread::id> seen;
    for (int solid = 0; solid < 200; ++solid)
        SuperQuadricShapesProducer(solid % 12, arrays.positions, arrays.normals, arrays.texCoords, 6, 6, 1.0,
                                   false, 0, 3);
    EXPECT_EQ(threadCount(), before + 2);
    EXPECT_EQ(SuperQuadricProductionPool::shared().workerCount(), 2u);
    stopSuperQuadricProduction();
    EXPECT_EQ(settledThreadCount(before), before);
    EXPECT_EQ(SuperQuadricProductionPool::shared().workerCount(), 0u);

    const Arrays expected = produce(5, 6, 6, 1.0, false, 1);
    SuperQuadricShapesProducer(5, arrays.positions, arrays.normals, arrays.texCoords, 6, 6, 1.0, false, 0, 3);
    EXPECT_TRUE(closeArrays(arrays.positions, expected.positions));
    stopSuperQuadricProduction();
}

// ---------------------------------------------------------------------------
// What the workers write

TEST(SuperQuadricProduction, WorkersWriteWhatTheirBandsDefine)
{
    struct Case
    {
        int slices, segments;
        uint32_t workers;
    };
    // 3 slices on 8 workers: seven empty bands, the last one takes everything.
    const Case cases[] = {{13, 11, 1}, {13, 11, 2}, {13, 11, 3}, {13, 11, 8}, {3, 3, 8}, {38, 38, 2}};
    for (const Case& c : cases)
    {
        for (int preset = 0; preset < 12; ++preset)
        {
            SCOPED_TRACE("preset " + std::to_string(preset) + ", " + std::to_string(c.slices) + " x " +
                         std::to_string(c.segments) + ", " + std::to_string(c.workers) + " workers");
            const Arrays produced = produce(preset, c.slices, c.segments, 0.75, false, c.workers);
            const Arrays expected = produceBandByBand(preset, c.slices, c.segments, 0.75, c.workers);
            EXPECT_TRUE(sameBits(produced.positions, expected.positions));
            EXPECT_TRUE(sameBits(produced.normals, expected.normals));
            EXPECT_TRUE(sameBits(produced.texCoords, expected.texCoords));
        }
    }
}

TEST(SuperQuadricProduction, ArraysDoNotDependOnTheNumberOfWorkers)
{
    // 8 and 32 slices: every u step is exact, so every band layout reaches the
    // same u on every row and the arrays are the same bit for bit, NaN normals
    // included.
    for (int slices : {8, 32})
    {
        for (int preset = 0; preset < 12; ++preset)
        {
            const Arrays single = produce(preset, slices, 12, 0.8, false, 1);
            for (uint32_t workers : {2u, 3u, 5u, 8u})
            {
                SCOPED_TRACE("preset " + std::to_string(preset) + ", " + std::to_string(slices) +
                             " slices, " + std::to_string(workers) + " workers");
                const Arrays several = produce(preset, slices, 12, 0.8, false, workers);
                EXPECT_TRUE(sameBits(single.positions, several.positions));
                EXPECT_TRUE(sameBits(single.normals, several.normals));
                EXPECT_TRUE(sameBits(single.texCoords, several.texCoords));
            }
        }
    }
}

TEST(SuperQuadricProduction, RowsDifferOnlyInTheLastBitsOfU)
{
    // 38 slices: a band's first u comes from a multiplication, later ones from
    // additions, so u differs in its last bits between layouts. On solids whose
    // u terms are smooth (exponent 1 and normal exponent 1) that stays in the
    // last digits. Where a signed power has exponent 0 or 0.2 (presets 1, 3, 5,
    // 7, 9) or a negative one (preset 2), a u that is 0 in one layout and a few
    // ulps off in another moves the vertex visibly or turns NaN into a number;
    // those solids are covered bit for bit per band above.
    for (int preset : {0, 4, 8, 10, 11})
    {
        const Arrays single = produce(preset, 38, 38, 1.0, false, 1);
        for (uint32_t workers : {2u, 3u, 5u, 8u})
        {
            SCOPED_TRACE("preset " + std::to_string(preset) + ", " + std::to_string(workers) + " workers");
            const Arrays several = produce(preset, 38, 38, 1.0, false, workers);
            EXPECT_TRUE(closeArrays(single.positions, several.positions));
            EXPECT_TRUE(closeArrays(single.normals, several.normals));
            EXPECT_TRUE(closeArrays(single.texCoords, several.texCoords));
        }
    }
}

TEST(SuperQuadricProduction, ExplosionJitterOnEveryWorker)
{
    const Arrays plain = produce(3, 20, 20, 1.0, false, 4);
    const Arrays exploded = produce(3, 20, 20, 1.0, true, 4);
    EXPECT_TRUE(sameBits(plain.normals, exploded.normals));
    EXPECT_TRUE(sameBits(plain.texCoords, exploded.texCoords));
    // Every band, the last included, is jittered by 0 ... 0.1 per coordinate.
    const size_t perBand = plain.positions.size() / 4;
    for (size_t band = 0; band < 4; ++band)
    {
        double largest = 0.0;
        for (size_t i = band * perBand; i < (band + 1) * perBand; ++i)
        {
            const double offset = exploded.positions[i] - plain.positions[i];
            ASSERT_GE(offset, -1e-12) << "position double " << i;
            ASSERT_LE(offset, 0.1 + 1e-12) << "position double " << i;
            largest = std::max(largest, offset);
        }
        EXPECT_GT(largest, 0.09) << "band " << band;
    }
}

TEST(SuperQuadricProduction, WritesOnlyItsShapeAtTheOffset)
{
    // Room for three 5 x 4 shapes; the middle one is produced at offset 360:
    // positions and normals from 360, texture coordinates from 240.
    const int perShape = 18 * 5 * 4;
    Arrays arrays(3 * perShape, -1.0);
    {
        CoutCapture quiet;
        SuperQuadricShapesProducer(7, arrays.positions, arrays.normals, arrays.texCoords, 5, 4, 0.5, false,
                                   perShape, 2);
    }
    const Arrays alone = produce(7, 5, 4, 0.5, false, 2);
    for (int i = 0; i < 3 * perShape; ++i)
    {
        if (i < perShape || i >= 2 * perShape)
        {
            ASSERT_EQ(arrays.positions[i], -1.0) << i;
            ASSERT_EQ(arrays.normals[i], -1.0) << i;
        }
        else
        {
            ASSERT_EQ(arrays.positions[i], alone.positions[i - perShape]) << i;
            ASSERT_EQ(arrays.normals[i], alone.normals[i - perShape]) << i;
        }
    }
    const int texPerShape = perShape / 3 * 2;
    for (int i = 0; i < 3 * texPerShape; ++i)
    {
        if (i < texPerShape || i >= 2 * texPerShape)
            ASSERT_EQ(arrays.texCoords[i], -1.0) << i;
        else
            ASSERT_EQ(arrays.texCoords[i], alone.texCoords[i - texPerShape]) << i;
    }
}

TEST(SuperQuadricProduction, EmptyNormalAndTextureArraysAreSkipped)
{
    const Arrays full = produce(0, 6, 6, 1.0, false, 2);
    SuperQuadricArray positions(18 * 36, 0.0);
    SuperQuadricArray normals;
    SuperQuadricArray texCoords;
    CoutCapture output;
    SuperQuadricShapesProducer(0, positions, normals, texCoords, 6, 6, 1.0, false, 0, 2);
    EXPECT_TRUE(sameBits(positions, full.positions));
    EXPECT_TRUE(normals.empty());
    EXPECT_TRUE(texCoords.empty());
    EXPECT_EQ(countMatches(output.text(), timingLine), 1);
}

TEST(SuperQuadricProduction, ArraysWithoutRoomAreLeftAloneWithOneLine)
{
    struct Case
    {
        size_t positionDoubles;
        int offset;
        std::string expected;
    };
    const Case cases[] = {
        {0, 0,
         "SuperQuadricShapesProducer: no room in the geometry arrays for preset 4 (3 x 3) at offset 0, "
         "nothing produced.\n"},
        {162, 18,
         "SuperQuadricShapesProducer: no room in the geometry arrays for preset 4 (3 x 3) at offset 18, "
         "nothing produced.\n"},
        {161, 0,
         "SuperQuadricShapesProducer: no room in the geometry arrays for preset 4 (3 x 3) at offset 0, "
         "nothing produced.\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.positionDoubles) + " doubles, offset " + std::to_string(c.offset));
        Arrays arrays(c.positionDoubles, -1.0);
        CoutCapture output;
        SuperQuadricShapesProducer(4, arrays.positions, arrays.normals, arrays.texCoords, 3, 3, 1.0, false,
                                   c.offset, 2);
        EXPECT_EQ(output.text(), c.expected);
        EXPECT_EQ(std::count(arrays.positions.begin(), arrays.positions.end(), -1.0),
                  static_cast<long>(arrays.positions.size()));
    }
}

// ---------------------------------------------------------------------------
// Timing line

TEST(SuperQuadricProduction, OneTimingLinePerCall)
{
    for (uint32_t workers : {1u, 2u, 4u})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        Arrays arrays(18 * 8 * 8 * 2);
        CoutCapture output;
        SuperQuadricShapesProducer(0, arrays.positions, arrays.normals, arrays.texCoords, 8, 8, 1.0, false, 0,
                                   workers);
        EXPECT_TRUE(std::regex_match(output.text(), std::regex(timingLine))) << output.text();
        SuperQuadricShapesProducer(1, arrays.positions, arrays.normals, arrays.texCoords, 8, 8, 1.0, false,
                                   18 * 8 * 8, workers);
        EXPECT_TRUE(std::regex_match(output.text(), std::regex(timingLine + timingLine))) << output.text();
    }
}

// A scene produced as one batch (one pool run for every solid) writes the same bits and the same lines as
// one producer call per solid, for worker counts below, at and above the rows of a solid; a solid without
// room gets its line in its place and the others are produced.
TEST(SuperQuadricProduction, ABatchWritesWhatOneCallPerSolidWrites)
{
    const int slices = 5;
    const int segments = 6;
    const int layers = 3;
    for (uint32_t workers : {1u, 2u, 3u, 7u})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        Arrays perSolid(0);
        Arrays batch(0);
        ASSERT_TRUE(allocateSuperQuadricArrays(perSolid.positions, perSolid.normals, perSolid.texCoords, slices,
                                               segments, layers));
        ASSERT_TRUE(
            allocateSuperQuadricArrays(batch.positions, batch.normals, batch.texCoords, slices, segments, layers));
        std::vector<SuperQuadricSolidRequest> requests;
        std::string perSolidText;
        {
            CoutCapture output;
            for (int layer = 0; layer < layers; ++layer)
            {
                for (int preset = 0; preset < superQuadricPresetCount; ++preset)
                {
                    const int offset = static_cast<int>(superQuadricShapeOffset(slices, segments, layer, preset));
                    const double scale = superQuadricLayerScale(layer, layers);
                    requests.push_back({preset, scale, offset});
                    SuperQuadricShapesProducer(preset, perSolid.positions, perSolid.normals, perSolid.texCoords,
                                               slices, segments, scale, false, offset, workers);
                }
            }
            perSolidText = output.text();
        }
        CoutCapture output;
        produceSuperQuadricLayers(batch.positions, batch.normals, batch.texCoords, slices, segments, layers, false,
                                  workers);
        EXPECT_TRUE(sameBits(perSolid.positions, batch.positions));
        EXPECT_TRUE(sameBits(perSolid.normals, batch.normals));
        EXPECT_TRUE(sameBits(perSolid.texCoords, batch.texCoords));
        EXPECT_EQ(countMatches(output.take(), timingLine), layers * superQuadricPresetCount);
        EXPECT_EQ(countMatches(perSolidText, timingLine), layers * superQuadricPresetCount);

        // The second request gets no room: its line comes between the first and third solids' timing lines.
        std::vector<SuperQuadricSolidRequest> withoutRoom(requests.begin(), requests.begin() + 3);
        withoutRoom[1].offset = static_cast<int>(batch.positions.size());
        SuperQuadricShapesProducer(withoutRoom, batch.positions, batch.normals, batch.texCoords, slices, segments,
                                   false, workers);
        const std::string noRoom = "SuperQuadricShapesProducer: no room in the geometry arrays for preset 1 \\(5 x "
                                   "6\\) at offset [0-9]+, nothing produced\\.\n";
        EXPECT_TRUE(std::regex_match(output.text(), std::regex(timingLine + noRoom + timingLine))) << output.text();
    }
}

// The timing lines of a batch add up to no more than its wall time: a solid's time starts where the one
// before it ended, so work on two solids at once is not counted twice.
TEST(SuperQuadricProduction, ABatchsTimingLinesAddUpToItsWallTime)
{
    const int slices = 30;
    const int layers = 4;
    Arrays arrays(0);
    ASSERT_TRUE(allocateSuperQuadricArrays(arrays.positions, arrays.normals, arrays.texCoords, slices, slices,
                                           layers));
    for (uint32_t workers : {2u, 3u})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        CoutCapture output;
        const auto start = std::chrono::steady_clock::now();
        produceSuperQuadricLayers(arrays.positions, arrays.normals, arrays.texCoords, slices, slices, layers, false,
                                  workers);
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const std::string text = output.text();
        const std::regex number("run time: ([0-9.e+-]+) msecs");
        double sumMs = 0.0;
        int lines = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        {
            sumMs += std::stod((*it)[1].str());
            ++lines;
        }
        EXPECT_EQ(lines, layers * superQuadricPresetCount);
        EXPECT_GT(sumMs, 0.0);
        EXPECT_LE(sumMs, wallMs) << "the lines count overlapping work twice";
    }
}

TEST(SuperQuadricProduction, TimingLineIsInMilliseconds)
{
    // A shape that takes several milliseconds: the printed figure is the wall
    // time of the call in milliseconds, not in seconds or microseconds.
    Arrays arrays(18 * 250 * 250);
    CoutCapture output;
    const int64_t before = platformTickCount();
    SuperQuadricShapesProducer(9, arrays.positions, arrays.normals, arrays.texCoords, 250, 250, 1.0, false, 0,
                               1);
    const int64_t after = platformTickCount();
    const double wallMilliseconds =
        static_cast<double>(after - before) * 1000.0 / static_cast<double>(platformTickFrequency());
    std::smatch match;
    const std::string text = output.text();
    ASSERT_TRUE(std::regex_search(text, match, std::regex("run time: ([^ ]+) msecs")));
    const double printed = std::stod(match[1]);
    EXPECT_GT(printed, 0.0);
    EXPECT_LE(printed, wallMilliseconds);
    EXPECT_GT(printed, 0.1 * wallMilliseconds); // loose: other processes may take the core
}

// ---------------------------------------------------------------------------
// A worker that cannot be started

TEST(SuperQuadricProductionDeathTest, UnstartableWorkerBandRunsOnTheCaller)
{
    TL_SKIP_UNDER_SANITIZER();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = []()
    {
        const int slices = 12;
        const int segments = 12;
        const uint32_t workers = 4;
        const Arrays expected = produceBandByBand(3, slices, segments, 0.75, workers);
        Arrays arrays(18 * slices * segments);
        std::ostringstream captured;
        std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
        // No room for another thread stack (8 MB), enough for small allocations.
        stopSuperQuadricProduction();
        limitAddressSpace(2u << 20);
        SuperQuadricShapesProducer(3, arrays.positions, arrays.normals, arrays.texCoords, slices, segments,
                                   0.75, false, 0, workers);
        std::cout.rdbuf(previous);
        const std::string text = captured.str();

        bool ok = true;
        // Band 0 is the calling thread's own: only the three workers' bands fail to start.
        if (text.find("threadId 0 ") != std::string::npos)
        {
            std::cerr << "a start failure line for the caller's own band\n";
            ok = false;
        }
        for (uint32_t index = 1; index < workers; ++index)
        {
            const std::string line =
                "Problem with starting the N-Core thread with threadId " + std::to_string(index) +
                " in SuperQuadricShapesProducer\\(\\), its rows are generated on the calling "
                "thread: [^\n]+\n";
            if (countMatches(text, line) != 1)
            {
                std::cerr << "no start failure line for thread " << index << "\n";
                ok = false;
            }
        }
        if (countMatches(text, timingLine) != 1)
        {
            std::cerr << "expected one timing line\n";
            ok = false;
        }
        if (!sameBits(arrays.positions, expected.positions) || !sameBits(arrays.normals, expected.normals) ||
            !sameBits(arrays.texCoords, expected.texCoords))
        {
            std::cerr << "the arrays differ from the band-by-band result\n";
            ok = false;
        }
        std::cerr << text;
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0),
                "Problem with starting the N-Core thread with threadId 3");
}

// ---------------------------------------------------------------------------
// Scene arrays

TEST(SuperQuadricScene, Counts)
{
    struct Case
    {
        int slices, segments, repetition;
        size_t verticesPerShape, positionDoubles, texCoordDoubles, vertices, triangles, bytes;
    };
    const Case cases[] = {
        {3, 3, 1, 54, 1944, 1296, 648, 216, 41472},
        {38, 38, 1, 8664, 311904, 207936, 103968, 34656, 6653952},
        {50, 50, 250, 15000, 135000000, 90000000, 45000000, 15000000, 2880000000u},
        {0, 38, 1, 0, 0, 0, 0, 0, 0},
        {38, -2, 1, 0, 0, 0, 0, 0, 0},
        {38, 38, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.slices) + " x " + std::to_string(c.segments) + " x " +
                     std::to_string(c.repetition));
        const SuperQuadricSceneCounts counts = superQuadricSceneCounts(c.slices, c.segments, c.repetition);
        EXPECT_EQ(counts.verticesPerShape, c.verticesPerShape);
        EXPECT_EQ(counts.positionDoublesPerShape, 3 * c.verticesPerShape);
        EXPECT_EQ(counts.positionDoubles, c.positionDoubles);
        EXPECT_EQ(counts.texCoordDoubles, c.texCoordDoubles);
        EXPECT_EQ(counts.vertices, c.vertices);
        EXPECT_EQ(counts.triangles, c.triangles);
        EXPECT_EQ(counts.bytes, c.bytes);
    }
    EXPECT_EQ(superQuadricSceneCounts(38, 38, 1).positionDoubles * sizeof(double), 2495232u);
}

TEST(SuperQuadricScene, LayersAndOffsets)
{
    EXPECT_EQ(superQuadricLayerScale(0, 4), 0.25);
    EXPECT_EQ(superQuadricLayerScale(1, 4), 0.5);
    EXPECT_EQ(superQuadricLayerScale(2, 4), 0.75);
    EXPECT_EQ(superQuadricLayerScale(3, 4), 1.0);
    EXPECT_EQ(superQuadricLayerScale(0, 1), 1.0);
    EXPECT_EQ(superQuadricShapeOffset(38, 38, 0, 0), 0u);
    EXPECT_EQ(superQuadricShapeOffset(38, 38, 0, 5), 5u * 18 * 38 * 38);
    EXPECT_EQ(superQuadricShapeOffset(38, 38, 2, 3), 27u * 18 * 38 * 38);
    EXPECT_EQ(superQuadricShapeOffset(50, 50, 249, 11), 2999u * 18 * 50 * 50);
}

TEST(SuperQuadricScene, AllocationSizesTheArraysExactly)
{
    SuperQuadricArray positions(7, 3.0);
    SuperQuadricArray normals;
    SuperQuadricArray texCoords(5, 1.0);
    ASSERT_TRUE(allocateSuperQuadricArrays(positions, normals, texCoords, 5, 4, 3));
    const SuperQuadricSceneCounts counts = superQuadricSceneCounts(5, 4, 3);
    EXPECT_EQ(positions.size(), counts.positionDoubles);
    EXPECT_EQ(normals.size(), counts.positionDoubles);
    EXPECT_EQ(texCoords.size(), counts.texCoordDoubles);

    // A scene of about the same size writes into the storage it has; a larger one gets new storage.
    const double* const kept = positions.data();
    ASSERT_TRUE(allocateSuperQuadricArrays(positions, normals, texCoords, 5, 4, 2));
    EXPECT_EQ(positions.size(), superQuadricSceneCounts(5, 4, 2).positionDoubles);
    EXPECT_EQ(positions.data(), kept);
    EXPECT_EQ(positions.capacity(), counts.positionDoubles);
    EXPECT_EQ(texCoords.size(), superQuadricSceneCounts(5, 4, 2).texCoordDoubles);
    ASSERT_TRUE(allocateSuperQuadricArrays(positions, normals, texCoords, 5, 4, 4));
    EXPECT_EQ(positions.size(), superQuadricSceneCounts(5, 4, 4).positionDoubles);
    EXPECT_EQ(normals.size(), superQuadricSceneCounts(5, 4, 4).positionDoubles);
    ASSERT_TRUE(allocateSuperQuadricArrays(positions, normals, texCoords, 5, 4, 3));
    EXPECT_EQ(positions.capacity(), superQuadricSceneCounts(5, 4, 4).positionDoubles);

    // Smaller settings give up the larger storage.
    ASSERT_TRUE(allocateSuperQuadricArrays(positions, normals, texCoords, 3, 3, 1));
    EXPECT_EQ(positions.size(), 1944u);
    EXPECT_EQ(positions.capacity(), 1944u);
    EXPECT_EQ(normals.capacity(), 1944u);
    EXPECT_EQ(texCoords.capacity(), 1296u);

    EXPECT_FALSE(allocateSuperQuadricArrays(positions, normals, texCoords, 0, 3, 1));
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ(positions.capacity(), 0u);
    EXPECT_TRUE(normals.empty());
    EXPECT_TRUE(texCoords.empty());
}

TEST(SuperQuadricScene, AllocationLeavesThePagesUntouchedUntilProduction)
{
    // 50 x 50 x 10 layers: 115 MB. Sizing the arrays must not write them (a
    // zero-fill would make every page resident); producing them does.
    const auto residentBytes = []()
    {
        std::ifstream statm("/proc/self/statm");
        size_t size = 0;
        size_t resident = 0;
        statm >> size >> resident;
        return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    };
    const size_t bytes = superQuadricSceneCounts(50, 50, 10).bytes;
    SuperQuadricArray positions;
    SuperQuadricArray normals;
    SuperQuadricArray texCoords;
    const size_t before = residentBytes();
    ASSERT_TRUE(allocateSuperQuadricArrays(positions, normals, texCoords, 50, 50, 10));
    const size_t allocated = residentBytes();
    EXPECT_LT(allocated - std::min(allocated, before), bytes / 20) << "of " << bytes << " bytes";
    {
        CoutCapture quiet;
        produceSuperQuadricLayers(positions, normals, texCoords, 50, 50, 10, false);
    }
    EXPECT_GT(residentBytes() - std::min(residentBytes(), before), bytes * 9 / 10);
}

// The VmFlags of the mapping of this process that holds address, from /proc/self/smaps; empty when
// no mapping holds it.
std::string mappingFlags(const void* address)
{
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line))
    {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        if (std::sscanf(line.c_str(), "%zx-%zx ", &begin, &end) == 2 && line.find(':') > line.find(' '))
            inside = begin <= wanted && wanted < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

TEST(SuperQuadricScene, LargeArraysAreAdvisedIntoHugePagesAndSmallOnesLeftAlone)
{
    // A 50 x 50 five-layer scene: 58 MB, written first by the producer. The advice
    // marks the mappings ("hg"), whether or not the kernel then grants huge pages.
    SuperQuadricArray positions;
    SuperQuadricArray normals;
    SuperQuadricArray texCoords;
    ASSERT_TRUE(allocateSuperQuadricArrays(positions, normals, texCoords, 50, 50, 5));
    for (const SuperQuadricArray* array : {&positions, &normals, &texCoords})
    {
        const std::string flags = mappingFlags(array->data() + array->size() / 2);
        ASSERT_FALSE(flags.empty());
        EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
    }
    // 2 x 2 x 1: far less than one huge page, nothing to advise.
    ASSERT_TRUE(allocateSuperQuadricArrays(positions, normals, texCoords, 2, 2, 1));
    const std::string smallFlags = mappingFlags(positions.data());
    ASSERT_FALSE(smallFlags.empty());
    EXPECT_EQ(smallFlags.find(" hg"), std::string::npos) << smallFlags;
}

TEST(SuperQuadricScene, RebuildProducesEveryLayerAndPreset)
{
    SuperQuadricArray positions;
    SuperQuadricArray normals;
    SuperQuadricArray texCoords;
    CoutCapture output;
    ASSERT_TRUE(rebuildSuperQuadricGeometry(positions, normals, texCoords, 4, 4, 2, false));
    const std::string text = output.text();
    EXPECT_EQ(countMatches(text, timingLine), 24);
    EXPECT_TRUE(std::regex_match(text, std::regex("(" + timingLine + "){24}")));

    // Shape m = 12 * layer + preset, scaled by (layer + 1) / 2.
    const size_t perShape = 18 * 4 * 4;
    for (int layer = 0; layer < 2; ++layer)
    {
        for (int preset = 0; preset < 12; ++preset)
        {
            SCOPED_TRACE("layer " + std::to_string(layer) + ", preset " + std::to_string(preset));
            const Arrays alone = produce(preset, 4, 4, (layer + 1) / 2.0, false, numberOfCores());
            const size_t offset = (12 * layer + preset) * perShape;
            EXPECT_EQ(
                std::memcmp(positions.data() + offset, alone.positions.data(), perShape * sizeof(double)), 0);
            EXPECT_EQ(std::memcmp(normals.data() + offset, alone.normals.data(), perShape * sizeof(double)),
                      0);
            EXPECT_EQ(std::memcmp(texCoords.data() + offset / 3 * 2, alone.texCoords.data(),
                                  perShape / 3 * 2 * sizeof(double)),
                      0);
        }
    }
}

TEST(SuperQuadricSceneDeathTest, AllocationFailureLeavesTheGeometryEmpty)
{
    TL_SKIP_UNDER_SANITIZER();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = []()
    {
        SuperQuadricArray positions(1000, 1.0);
        SuperQuadricArray normals(1000, 1.0);
        SuperQuadricArray texCoords(666, 1.0);
        std::ostringstream captured;
        std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
        limitAddressSpace(512u << 20);
        const bool built = rebuildSuperQuadricGeometry(positions, normals, texCoords, 50, 50, 250, false);
        const bool empty =
            positions.empty() && normals.empty() && texCoords.empty() && positions.capacity() == 0;
        // Smaller settings afterwards still work.
        const bool rebuilt = rebuildSuperQuadricGeometry(positions, normals, texCoords, 10, 10, 1, false);
        std::cout.rdbuf(previous);
        const std::string text = captured.str();
        const std::string expectedFirstLine =
            "Not enough memory for the super quadric geometry of 50 x 50 x 250 layers (2880000000 bytes): no "
            "solids are drawn until the settings are lowered.\n";
        const bool ok = !built && empty && rebuilt && positions.size() == 21600 &&
                        text.compare(0, expectedFirstLine.size(), expectedFirstLine) == 0 &&
                        countMatches(text, timingLine) == 12;
        std::cerr << text;
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "Not enough memory for the super quadric geometry");
}

TEST(SuperQuadricSceneDeathTest, ReallocationNeverHoldsTwoCopies)
{
    TL_SKIP_UNDER_SANITIZER();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = []()
    {
        // 20 x 20 x 40 layers: about 61 MB. The limit leaves room for one set
        // of arrays but not for two.
        const size_t bytes = superQuadricSceneCounts(20, 20, 40).bytes;
        SuperQuadricArray positions;
        SuperQuadricArray normals;
        SuperQuadricArray texCoords;
        limitAddressSpace(bytes + bytes / 2);
        const bool first = allocateSuperQuadricArrays(positions, normals, texCoords, 20, 20, 40);
        const bool second = allocateSuperQuadricArrays(positions, normals, texCoords, 20, 20, 40);
        const bool third = allocateSuperQuadricArrays(positions, normals, texCoords, 20, 20, 40);
        std::cerr << "allocations: " << first << second << third << "\n";
        std::exit(first && second && third ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "allocations: 111");
}
