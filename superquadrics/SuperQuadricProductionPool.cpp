#include "superquadrics/SuperQuadricProductionPool.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include <pthread.h>

namespace
{
// How long a waiting thread polls before it blocks. A rebuild hands out the next
// solid within a few microseconds of the last one, so a short poll saves the
// futex wake-up of most solids; a longer one only burns the time slice that a
// worker then lacks for its band on a busy machine.
constexpr std::chrono::microseconds spinTime(50);

// How long a worker told to expect a run waits for it awake. A rebuild first frees the old geometry's
// lists and buffers (milliseconds in the driver for a large scene); a bound keeps a run that never comes
// from holding a processor.
constexpr std::chrono::milliseconds anticipationTime(50);

inline void relaxWhileSpinning()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Polls `done` until it holds or `limit` has passed; true when it held. With yieldBetween the thread gives
// its processor to any other thread that wants it between rounds of polls.
template <typename Condition>
bool pollUntil(Condition done, std::chrono::steady_clock::duration limit, bool yieldBetween)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        for (int i = 0; i < 64; ++i)
        {
            if (done())
                return true;
            relaxWhileSpinning();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        if (yieldBetween)
            std::this_thread::yield();
    }
}

// Polls `done` for the short spin time; true when it held.
template <typename Condition> bool spinUntil(Condition done)
{
    return pollUntil(done, spinTime, false);
}
} // namespace

SuperQuadricProductionPool& SuperQuadricProductionPool::shared()
{
    static SuperQuadricProductionPool pool;
    return pool;
}

SuperQuadricProductionPool::~SuperQuadricProductionPool()
{
    stop();
}

unsigned SuperQuadricProductionPool::workerCount() const
{
    return aliveWorkers.load(std::memory_order_acquire);
}

SuperQuadricProductionPool::RunResult SuperQuadricProductionPool::run(unsigned bandCount, BandFunction function,
                                                                      void* context)
{
    return run(bandCount, bandCount, function, context);
}

SuperQuadricProductionPool::RunResult SuperQuadricProductionPool::run(unsigned bandCount, unsigned threadCount,
                                                                      BandFunction function, void* context)
{
    RunResult result;
    if (bandCount == 0)
        return result;
    // The band fields of the state word hold up to 65535 bands.
    bandCount = std::min(bandCount, 65535u);
    const unsigned threadsWanted = std::max(1u, std::min(threadCount, bandCount));

    // Start the workers this run lacks. A new worker has already "seen" the
    // current generation, so it waits for the run published below.
    const uint64_t generation = generationOf(state.load(std::memory_order_acquire)) + 1;
    while (workers.size() + 1 < threadsWanted)
    {
        try
        {
            workers.reserve(workers.size() + 1);
            workers.emplace_back(&SuperQuadricProductionPool::workerLoop, this, generation - 1);
            aliveWorkers.store(static_cast<unsigned>(workers.size()), std::memory_order_release);
            workersSteered = false;
        }
        catch (const std::exception& exception)
        {
            result.startError = exception.what();
            break;
        }
    }
    result.firstUnstartedBand = std::min(threadsWanted, static_cast<unsigned>(workers.size()) + 1);

    if (threadsWanted > 1 && !workers.empty())
        keepWorkersOffCallersProcessor();

    jobFunction = function;
    jobContext = context;
    remainingBands.store(bandCount, std::memory_order_relaxed);
    // Band 0 is the caller's own; bands 1 and up are there to be claimed.
    state.store(packState(generation, 1, bandCount), std::memory_order_seq_cst);
    if (bandCount > 1 && !workers.empty())
    {
        {
            // Taking the lock orders this wake-up after a worker's last check.
            std::lock_guard<std::mutex> lock(mutex);
        }
        workAvailable.notify_all();
    }

    function(context, 0);
    remainingBands.fetch_sub(1, std::memory_order_acq_rel);
    runClaimedBands(generation);
    waitForCountdown();
    return result;
}

void SuperQuadricProductionPool::expectRun()
{
    if (workers.empty())
        return;
    // Woken where the run will want them: off the caller's processor.
    keepWorkersOffCallersProcessor();
    expectedRuns.fetch_add(1, std::memory_order_seq_cst);
    {
        // Taking the lock orders this wake-up after a worker's last check.
        std::lock_guard<std::mutex> lock(mutex);
    }
    workAvailable.notify_all();
}

void SuperQuadricProductionPool::keepWorkersOffCallersProcessor()
{
    const int callerProcessor = sched_getcpu();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (callerProcessor < 0 || callerProcessor >= CPU_SETSIZE ||
        sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || !CPU_ISSET(callerProcessor, &allowed) ||
        CPU_COUNT(&allowed) < 2)
        return;
    CPU_CLR(callerProcessor, &allowed);
    if (workersSteered && CPU_EQUAL(&allowed, &workersProcessors))
        return;
    // A worker whose set cannot be changed keeps the one it has: it is only slower.
    for (boost::thread& worker : workers)
        pthread_setaffinity_np(worker.native_handle(), sizeof(allowed), &allowed);
    workersProcessors = allowed;
    workersSteered = true;
}

void SuperQuadricProductionPool::runClaimedBands(uint64_t generation)
{
    uint64_t current = state.load(std::memory_order_acquire);
    for (;;)
    {
        const unsigned next = unsigned(current >> 16) & 0xFFFFu;
        const unsigned count = unsigned(current) & 0xFFFFu;
        if (generationOf(current) != generation || next >= count)
            return;
        if (!state.compare_exchange_weak(current, packState(generation, next + 1, count),
                                         std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        jobFunction(jobContext, next);
        if (remainingBands.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            std::lock_guard<std::mutex> lock(mutex);
            workDone.notify_one();
            return;
        }
        current = state.load(std::memory_order_acquire);
    }
}

void SuperQuadricProductionPool::waitForCountdown()
{
    if (spinUntil([this]() { return remainingBands.load(std::memory_order_acquire) == 0; }))
        return;
    std::unique_lock<std::mutex> lock(mutex);
    workDone.wait(lock, [this]() { return remainingBands.load(std::memory_order_acquire) == 0; });
}

void SuperQuadricProductionPool::workerLoop(uint64_t seenGeneration)
{
    uint64_t seenExpectedRuns = expectedRuns.load(std::memory_order_acquire);
    for (;;)
    {
        const auto newRun = [this, &seenGeneration]()
        {
            return generationOf(state.load(std::memory_order_acquire)) != seenGeneration ||
                   stopping.load(std::memory_order_acquire);
        };
        const auto newRunOrExpected = [this, &newRun, &seenExpectedRuns]()
        { return newRun() || expectedRuns.load(std::memory_order_acquire) != seenExpectedRuns; };
        if (!spinUntil(newRunOrExpected))
        {
            std::unique_lock<std::mutex> lock(mutex);
            workAvailable.wait(lock, newRunOrExpected);
        }
        if (stopping.load(std::memory_order_acquire))
            return;
        if (!newRun())
        {
            // Told that a run follows: wait for it awake, then as after any run.
            seenExpectedRuns = expectedRuns.load(std::memory_order_acquire);
            pollUntil(newRun, anticipationTime, true);
            continue;
        }
        seenExpectedRuns = expectedRuns.load(std::memory_order_acquire);
        seenGeneration = generationOf(state.load(std::memory_order_acquire));
        runClaimedBands(seenGeneration);
    }
}

void SuperQuadricProductionPool::stop()
{
    if (workers.empty())
        return;
    stopping.store(true, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(mutex);
    }
    workAvailable.notify_all();
    for (boost::thread& worker : workers)
    {
        if (worker.joinable())
            worker.join();
    }
    workers.clear();
    aliveWorkers.store(0, std::memory_order_release);
    stopping.store(false, std::memory_order_release);
}
