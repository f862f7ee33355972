#pragma once
// The worker threads of super quadric production, started once and reused for
// every solid. One run splits a job into bands: the calling thread runs band 0
// itself, the workers claim the other bands one at a time, and the caller waits
// on a countdown of the bands. A band nobody has claimed when the caller is done
// with its own is claimed by the caller, so a worker that the system has not
// scheduled yet (a busy machine) delays nothing. Between runs the workers spin
// briefly (the next solid of a rebuild follows within microseconds), then block
// until the next run or stop().
//
// Each run keeps the workers off the processor the caller is on. After a rebuild's
// idle seconds the scheduler tends to wake a worker onto the waker's processor,
// where it only takes turns with the caller while the other processors idle: a
// two-thread run then took as long as a one-thread run.
//
// Workers are started on demand, when a run has more bands than there are
// workers; stop() joins them all, and the next run starts them again. Runs come
// from one thread at a time (the GLUT main thread); a run must not be started
// from inside a band.

#include <boost/thread/thread.hpp>

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class SuperQuadricProductionPool
{
  public:
    // One band of a job: band index 0 ... bandCount - 1.
    using BandFunction = void (*)(void* context, unsigned band);

    // What a run could not hand to a worker: bands firstUnstartedBand ...
    // bandCount - 1 had no worker (a thread could not be started, for the reason
    // in startError) and were run on the calling thread after its own band.
    struct RunResult
    {
        unsigned firstUnstartedBand = 0;
        std::string startError;
    };

    // The process-wide pool (no threads until the first run).
    static SuperQuadricProductionPool& shared();

    SuperQuadricProductionPool() = default;
    ~SuperQuadricProductionPool();
    SuperQuadricProductionPool(const SuperQuadricProductionPool&) = delete;
    SuperQuadricProductionPool& operator=(const SuperQuadricProductionPool&) = delete;

    // Runs every band of the job and returns when all have finished. Starts the
    // missing workers first; never throws.
    RunResult run(unsigned bandCount, BandFunction function, void* context);

    // The same for more bands than threads: at most threadCount threads (the
    // caller and threadCount - 1 workers) claim the bands in order, so a batch of
    // jobs costs one hand-over instead of one per job. firstUnstartedBand then
    // counts threads: threads firstUnstartedBand ... threadCount - 1 could not be
    // started, and their share was claimed by the others.
    RunResult run(unsigned bandCount, unsigned threadCount, BandFunction function, void* context);

    // Tells the workers that a run follows shortly (a rebuild has begun and has some freeing and
    // preparing to do first): they wake now, so that they are running when the run is published
    // instead of being woken by it, which on a virtual machine takes hundreds of microseconds while
    // the caller works alone. They then wait for the run polling, giving their processor to any other
    // thread that wants it, for at most anticipationTime, and block again if no run came. A no-op
    // while no worker runs (before the first run, after stop(), with one usable processor).
    void expectRun();

    // Joins every worker. Safe to call when none runs.
    void stop();

    // Workers alive now.
    unsigned workerCount() const;

  private:
    void workerLoop(uint64_t seenGeneration);
    // Claims and runs bands of the run `generation` until none is left.
    void runClaimedBands(uint64_t generation);
    void waitForCountdown();
    // Lets the workers run on every processor the caller may use except the one it is on now, when
    // there is another one; a no-op while that set is the one already applied.
    void keepWorkersOffCallersProcessor();

    // The run's state in one word, so that a band is claimed only for the run
    // it belongs to: generation (upper 32 bits), next unclaimed band (16 bits),
    // band count (16 bits).
    static uint64_t packState(uint64_t generation, unsigned nextBand, unsigned bandCount)
    {
        return (generation << 32) | (uint64_t(nextBand) << 16) | uint64_t(bandCount);
    }
    static uint64_t generationOf(uint64_t state) { return state >> 32; }

    std::vector<boost::thread> workers;
    std::atomic<unsigned> aliveWorkers{0};
    // The processors the workers were last allowed (valid while workersSteered holds; a new worker
    // inherits the caller's set, so starting one clears it).
    cpu_set_t workersProcessors{};
    bool workersSteered = false;

    // The job of the current run, written by the caller before the run's state
    // is published and read by a thread after it has claimed a band of it; the
    // next run's job is written only once every band of this one is done.
    BandFunction jobFunction = nullptr;
    void* jobContext = nullptr;

    std::atomic<uint64_t> state{0};
    std::atomic<unsigned> remainingBands{0};
    std::atomic<bool> stopping{false};
    // Counts expectRun calls: a worker that sees it change waits for the run awake.
    std::atomic<uint64_t> expectedRuns{0};

    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable workDone;
};
