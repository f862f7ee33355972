/*
 * Produces solids into the shared geometry arrays by splitting each solid's rows into bands, one
 * band per worker, and running them on the shared production pool. In the single-solid path, the
 * arguments are checked against the arrays, options, settings and a SuperQuadricShape are built on
 * the stack, and the pool runs one band per worker. Each band reaches createGeometryProcessKernel,
 * which maps the band index to a row range and calls generateRows. The batch path prepares many
 * solids at once and runs workerCount bands per solid in one pool run. It then prints a timing
 * line for each solid, built from per-band tick stamps.
 */
#include "superquadrics/SuperQuadricShapesProducer.h"

#include "platform/Platform.h"
#include "superquadrics/SuperQuadricProductionPool.h"

#include <boost/thread/exceptions.hpp>

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iostream>

// Serialises the error lines of kernels that fail on different threads at the same time, so their
// text does not interleave.
boost::mutex kernelOutputMutex;

// Counts the processors in this thread's affinity mask. If that query fails or reports none, it
// falls back to the platform's logical count, clamped to at least 1.
uint32_t usableProcessorCount()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0)
    {
        const int usable = CPU_COUNT(&mask);
        if (usable > 0)
            return static_cast<uint32_t>(usable);
    }
    return static_cast<uint32_t>(std::max(1, platformLogicalProcessorCount()));
}

uint32_t numberOfCores()
{
    // Computed once, on the first call; later calls return the cached count even if the affinity
    // changes.
    static const uint32_t cores = usableProcessorCount();
    return cores;
}

void stopSuperQuadricProduction()
{
    SuperQuadricProductionPool::shared().stop();
}

// Floor division, so the remainder rows go to the first bands. Example: 10 slices on 4 threads
// gives 2. threadCount must be at least 1; both producers raise 0 to 1 before calling this.
uint32_t superQuadricRowsPerThread(int slices, uint32_t threadCount)
{
    return static_cast<uint32_t>(slices) / threadCount;
}

// The first slices % threadCount bands get one extra row. Example: 10 slices, 4 threads, 2 rows
// per thread gives bands [0,3), [3,6), [6,8), [8,10), which covers every row exactly once. With
// fewer slices than threads, the later bands are empty, and generateRows returns at once for them.
SuperQuadricRowBand superQuadricRowBand(int slices, uint32_t threadIndex, uint32_t rowsPerThread,
                                        uint32_t threadCount)
{
    const uint32_t longerBands = static_cast<uint32_t>(slices) % threadCount;
    const uint32_t firstRow = threadIndex * rowsPerThread + std::min(threadIndex, longerBands);
    const uint32_t rows = rowsPerThread + (threadIndex < longerBands ? 1 : 0);
    return {static_cast<int>(firstRow), static_cast<int>(firstRow + rows)};
}

void createGeometryProcessKernel(SuperQuadricShape* shape, SuperQuadricSettings* settings, double du,
                                 double dv, double ds, double dt, unsigned threadIndex,
                                 unsigned rowsPerThread, unsigned threadCount)
{
    // Only boost thread interruption and thread exceptions are caught and reported here. Any other
    // exception leaves this function.
    try
    {
        const SuperQuadricRowBand band =
            superQuadricRowBand(settings->slices, threadIndex, rowsPerThread, threadCount);
        shape->generateRows(du, dv, ds, dt, band.firstRow, band.lastRow);
    }
    catch (const boost::thread_interrupted&)
    {
        boost::mutex::scoped_lock lock(kernelOutputMutex);
        std::cout << "Problem with pausing the N-Core thread with threadId " << threadIndex
                  << " in createGeometryProcessKernel()!" << std::endl;
    }
    catch (const boost::thread_exception& exception)
    {
        boost::mutex::scoped_lock lock(kernelOutputMutex);
        std::cout << "Problem with the N-Core thread with threadId " << threadIndex
                  << " in createGeometryProcessKernel()!:\n"
                  << exception.what() << std::endl;
    }
}

namespace
{
// Whether the shape fits in the arrays at `offset`, checked in 64 bits.
bool shapeFitsArrays(const SuperQuadricArray& positions, const SuperQuadricArray& normals,
                     const SuperQuadricArray& texCoords, int slices, int segments, int offset)
{
    // The offset must fall on a quad boundary (18 position doubles). This also makes offset / 3 *
    // 2 the exact texture offset: for example, 36 gives 24.
    if (slices < 1 || segments < 1 || offset < 0 || offset % 18 != 0)
        return false;
    // The product and the ends are formed in 64 bits, so large slice and segment counts cannot
    // wrap before the size comparison.
    const uint64_t quads = static_cast<uint64_t>(slices) * static_cast<uint64_t>(segments);
    const uint64_t positionEnd = static_cast<uint64_t>(offset) + 18 * quads;
    const uint64_t texCoordEnd = static_cast<uint64_t>(offset) / 3 * 2 + 12 * quads;
    // An empty normal or texture array passes the check; the producers then switch that output
    // off.
    return positions.size() >= positionEnd && (normals.empty() || normals.size() >= positionEnd) &&
           (texCoords.empty() || texCoords.size() >= texCoordEnd);
}

// One production as the pool's bands see it.
struct ProductionJob
{
    SuperQuadricShape* shape;
    SuperQuadricSettings* settings;
    SuperQuadricSteps steps;
    uint32_t rowsPerThread;
    uint32_t bandCount;
};

// Adapts the pool's (context, band) callback to the kernel. Here the band index is the thread
// index within the solid.
void runProductionBand(void* context, unsigned band)
{
    const ProductionJob& job = *static_cast<const ProductionJob*>(context);
    createGeometryProcessKernel(job.shape, job.settings, job.steps.du, job.steps.dv, job.steps.ds,
                                job.steps.dt, band, job.rowsPerThread, job.bandCount);
}
} // namespace

void SuperQuadricShapesProducer(int presetIndex, SuperQuadricArray& positions, SuperQuadricArray& normals,
                                SuperQuadricArray& texCoords, int slices, int segments,
                                double triangleScale, bool explodeGeometry, int offset)
{
    // Uses one worker per usable processor.
    SuperQuadricShapesProducer(presetIndex, positions, normals, texCoords, slices, segments, triangleScale,
                               explodeGeometry, offset, numberOfCores());
}

void SuperQuadricShapesProducer(int presetIndex, SuperQuadricArray& positions, SuperQuadricArray& normals,
                                SuperQuadricArray& texCoords, int slices, int segments,
                                double triangleScale, bool explodeGeometry, int offset, uint32_t workerCount)
{
    if (!shapeFitsArrays(positions, normals, texCoords, slices, segments, offset))
    {
        std::cout << "SuperQuadricShapesProducer: no room in the geometry arrays for preset " << presetIndex
                  << " (" << slices << " x " << segments << ") at offset " << offset << ", nothing produced."
                  << std::endl;
        return;
    }
    // Zero workers would divide by zero in superQuadricRowsPerThread.
    if (workerCount == 0)
        workerCount = 1;

    SuperQuadricShapeOptions options;
    options.reverseTriangleOrder = true;
    // An empty array means that output is not written at all, and its shape pointer stays null.
    options.computeNormals = !normals.empty();
    options.computeTexCoords = !texCoords.empty();
    options.transformTriangles = true;
    options.triangleScale = triangleScale;
    options.explodeGeometry = explodeGeometry;

    SuperQuadricSettings settings = createSuperQuadricSettings(presetIndex, slices, segments);

    SuperQuadricShape shape;
    // There are three position doubles but two texture doubles per vertex, so the texture start is
    // 2 * offset / 3: an offset of 36 starts the texture coordinates at 24.
    shape.positions = positions.data() + offset;
    shape.normals = options.computeNormals ? normals.data() + offset : nullptr;
    shape.texCoords =
        options.computeTexCoords ? texCoords.data() + (2 * static_cast<std::ptrdiff_t>(offset)) / 3 : nullptr;
    // The shape, job, settings and options all live on this stack frame, and the bands read them
    // through pointers during the run.
    shape.settings = &settings;
    shape.type = settings.type;
    shape.options = &options;

    const SuperQuadricSteps steps = superQuadricSteps(settings);
    const int64_t frequency = platformTickFrequency();

    const uint32_t rowsPerThread = superQuadricRowsPerThread(settings.slices, workerCount);
    ProductionJob job{&shape, &settings, steps, rowsPerThread, workerCount};

    const int64_t start = platformTickCount();
    const SuperQuadricProductionPool::RunResult result =
        SuperQuadricProductionPool::shared().run(workerCount, &runProductionBand, &job);
    const int64_t end = platformTickCount();

    // Lists every band from the first one the pool could not start through the last.
    for (uint32_t threadIndex = result.firstUnstartedBand; threadIndex < workerCount; ++threadIndex)
    {
        // Usually the thread library's resource error: no memory for another
        // stack or a process limit reached. The band was not lost.
        std::cout << "Problem with starting the N-Core thread with threadId " << threadIndex
                  << " in SuperQuadricShapesProducer(), its rows are generated on the calling thread: "
                  << result.startError << std::endl;
    }

    // Each tick count is scaled to microseconds before subtracting, and then multiplied by 0.001
    // for milliseconds. Example: at 1,000,000 ticks per second, 5000 ticks give 5 ms.
    const double microsecondsPerTick = 1000000.0 / static_cast<double>(frequency);
    const double milliseconds =
        (static_cast<double>(end) * microsecondsPerTick - static_cast<double>(start) * microsecondsPerTick) *
        0.001;
    std::cout << "\nTotal SuperQuadricShapesProducer N-CP run time: " << milliseconds << " msecs.\n"
              << std::endl;
}

namespace
{
// A solid of a batch with everything its bands read, made before the run.
struct PreparedSolid
{
    SuperQuadricSettings settings;
    SuperQuadricShapeOptions options;
    SuperQuadricShape shape;
    SuperQuadricSteps steps{};
    uint32_t rowsPerThread = 0;
    bool fits = false;
};

// Fills `solid` in place (its shape points at its own settings and options).
void prepareSolid(PreparedSolid& solid, const SuperQuadricSolidRequest& request, SuperQuadricArray& positions,
                  SuperQuadricArray& normals, SuperQuadricArray& texCoords, int slices, int segments,
                  bool explodeGeometry, uint32_t workerCount)
{
    // A solid that does not fit keeps fits false and nothing else set. Its bands in the batch then
    // do no work.
    solid.fits = shapeFitsArrays(positions, normals, texCoords, slices, segments, request.offset);
    if (!solid.fits)
        return;
    solid.options.reverseTriangleOrder = true;
    solid.options.computeNormals = !normals.empty();
    solid.options.computeTexCoords = !texCoords.empty();
    solid.options.transformTriangles = true;
    solid.options.triangleScale = request.triangleScale;
    solid.options.explodeGeometry = explodeGeometry;
    solid.settings = createSuperQuadricSettings(request.presetIndex, slices, segments);
    solid.shape.positions = positions.data() + request.offset;
    solid.shape.normals = solid.options.computeNormals ? normals.data() + request.offset : nullptr;
    solid.shape.texCoords = solid.options.computeTexCoords
                                ? texCoords.data() + (2 * static_cast<std::ptrdiff_t>(request.offset)) / 3
                                : nullptr;
    // These pointers refer to members of the same PreparedSolid. The solids vector therefore must
    // not grow or move between prepareSolid and the end of the run.
    solid.shape.settings = &solid.settings;
    solid.shape.type = solid.settings.type;
    solid.shape.options = &solid.options;
    solid.steps = superQuadricSteps(solid.settings);
    solid.rowsPerThread = superQuadricRowsPerThread(solid.settings.slices, workerCount);
}

// One run of a batch as the pool's bands see it. Each band writes only its own
// start and end ticks; they are read after the run.
struct BatchJob
{
    PreparedSolid* solids;
    uint32_t workerCount;
    int64_t* bandStart;
    int64_t* bandEnd;
};

void runBatchBand(void* context, unsigned band)
{
    const BatchJob& job = *static_cast<const BatchJob*>(context);
    // Consecutive groups of workerCount bands belong to one solid. Example: with 4 workers, band 9
    // is solid 2, thread index 1.
    PreparedSolid& solid = job.solids[band / job.workerCount];
    job.bandStart[band] = platformTickCount();
    if (solid.fits)
        createGeometryProcessKernel(&solid.shape, &solid.settings, solid.steps.du, solid.steps.dv, solid.steps.ds,
                                    solid.steps.dt, band % job.workerCount, solid.rowsPerThread, job.workerCount);
    job.bandEnd[band] = platformTickCount();
}
} // namespace

void SuperQuadricShapesProducer(const std::vector<SuperQuadricSolidRequest>& requests, SuperQuadricArray& positions,
                                SuperQuadricArray& normals, SuperQuadricArray& texCoords, int slices,
                                int segments, bool explodeGeometry, uint32_t workerCount)
{
    if (workerCount == 0)
        workerCount = 1;
    // Clamped so that at least one whole solid fits in the 65535 bands of a run.
    if (workerCount > 65535u)
        workerCount = 65535u;
    const double microsecondsPerTick = 1000000.0 / static_cast<double>(platformTickFrequency());
    // The pool's state word counts up to 65535 bands a run: whole solids per run.
    const std::size_t solidsPerRun = 65535u / workerCount;
    // Sized once for the largest run and reused by every run, so later runs never reallocate the
    // solids under their shape pointers.
    std::vector<PreparedSolid> solids(std::min(requests.size(), solidsPerRun));
    std::vector<int64_t> bandStart(solids.size() * workerCount);
    std::vector<int64_t> bandEnd(solids.size() * workerCount);

    int64_t previousEnd = 0;
    bool havePreviousEnd = false;
    for (std::size_t first = 0; first < requests.size(); first += solidsPerRun)
    {
        const std::size_t count = std::min(solidsPerRun, requests.size() - first);
        for (std::size_t i = 0; i < count; ++i)
        {
            // Resetting first means a solid that does not fit cannot keep the prepared state of
            // the solid that used this slot in the previous run.
            solids[i] = PreparedSolid();
            prepareSolid(solids[i], requests[first + i], positions, normals, texCoords, slices, segments,
                         explodeGeometry, workerCount);
        }
        BatchJob job{solids.data(), workerCount, bandStart.data(), bandEnd.data()};
        // Launches count * workerCount bands on at most workerCount threads. The tick arrays are
        // read only after this returns.
        const SuperQuadricProductionPool::RunResult result = SuperQuadricProductionPool::shared().run(
            static_cast<unsigned>(count * workerCount), workerCount, &runBatchBand, &job);

        for (std::size_t i = 0; i < count; ++i)
        {
            const SuperQuadricSolidRequest& request = requests[first + i];
            if (!solids[i].fits)
            {
                std::cout << "SuperQuadricShapesProducer: no room in the geometry arrays for preset "
                          << request.presetIndex << " (" << slices << " x " << segments << ") at offset "
                          << request.offset << ", nothing produced." << std::endl;
                continue;
            }
            // The same start errors of the run are printed again for each solid that fits in it.
            for (uint32_t threadIndex = result.firstUnstartedBand; threadIndex < workerCount; ++threadIndex)
            {
                std::cout << "Problem with starting the N-Core thread with threadId " << threadIndex
                          << " in SuperQuadricShapesProducer(), its rows are generated on the calling thread: "
                          << result.startError << std::endl;
            }
            // A solid's raw wall time runs from the earliest start among its bands to the latest
            // end.
            int64_t start = bandStart[i * workerCount];
            int64_t end = bandEnd[i * workerCount];
            for (uint32_t band = 1; band < workerCount; ++band)
            {
                start = std::min(start, bandStart[i * workerCount + band]);
                end = std::max(end, bandEnd[i * workerCount + band]);
            }
            // A thread starts on the next solid while another finishes this one: the wall time counted for a
            // solid starts where the previous solid's ended, so the lines add up to the production's wall time.
            if (havePreviousEnd)
                start = std::max(start, previousEnd);
            // This keeps the time non-negative when the previous solid ended after this one.
            end = std::max(end, start);
            // previousEnd only moves forward, so a solid that ends early cannot pull the next
            // solid's start back.
            previousEnd = havePreviousEnd ? std::max(previousEnd, end) : end;
            havePreviousEnd = true;
            const double milliseconds = (static_cast<double>(end) * microsecondsPerTick -
                                         static_cast<double>(start) * microsecondsPerTick) *
                                        0.001;
            std::cout << "\nTotal SuperQuadricShapesProducer N-CP run time: " << milliseconds << " msecs.\n"
                      << std::endl;
        }
    }
}
