#include "superquadrics/SuperQuadricShapesProducer.h"

#include "framework/Platform.h"
#include "superquadrics/SuperQuadricProductionPool.h"

#include <boost/thread/exceptions.hpp>

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iostream>

boost::mutex kernelOutputMutex;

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
    static const uint32_t cores = usableProcessorCount();
    return cores;
}

void stopSuperQuadricProduction()
{
    SuperQuadricProductionPool::shared().stop();
}

uint32_t superQuadricRowsPerThread(int slices, uint32_t threadCount)
{
    return static_cast<uint32_t>(slices) / threadCount;
}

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
    if (slices < 1 || segments < 1 || offset < 0 || offset % 18 != 0)
        return false;
    const uint64_t quads = static_cast<uint64_t>(slices) * static_cast<uint64_t>(segments);
    const uint64_t positionEnd = static_cast<uint64_t>(offset) + 18 * quads;
    const uint64_t texCoordEnd = static_cast<uint64_t>(offset) / 3 * 2 + 12 * quads;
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
    if (workerCount == 0)
        workerCount = 1;

    SuperQuadricShapeOptions options;
    options.reverseTriangleOrder = true;
    options.computeNormals = !normals.empty();
    options.computeTexCoords = !texCoords.empty();
    options.transformTriangles = true;
    options.triangleScale = triangleScale;
    options.explodeGeometry = explodeGeometry;

    SuperQuadricSettings settings = createSuperQuadricSettings(presetIndex, slices, segments);

    SuperQuadricShape shape;
    shape.positions = positions.data() + offset;
    shape.normals = options.computeNormals ? normals.data() + offset : nullptr;
    shape.texCoords =
        options.computeTexCoords ? texCoords.data() + (2 * static_cast<std::ptrdiff_t>(offset)) / 3 : nullptr;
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

    for (uint32_t threadIndex = result.firstUnstartedBand; threadIndex < workerCount; ++threadIndex)
    {
        // Usually the thread library's resource error: no memory for another
        // stack or a process limit reached. The band was not lost.
        std::cout << "Problem with starting the N-Core thread with threadId " << threadIndex
                  << " in SuperQuadricShapesProducer(), its rows are generated on the calling thread: "
                  << result.startError << std::endl;
    }

    const double microsecondsPerTick = 1000000.0 / static_cast<double>(frequency);
    const double milliseconds =
        (static_cast<double>(end) * microsecondsPerTick - static_cast<double>(start) * microsecondsPerTick) *
        0.001;
    std::cout << "\nTotal SuperQuadricShapesProducer N-CP run time: " << milliseconds << " msecs.\n"
              << std::endl;
}
