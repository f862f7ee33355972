#include "superquadrics/SuperQuadricShapesProducer.h"

#include "framework/Platform.h"

#include <boost/bind/bind.hpp>
#include <boost/thread/exceptions.hpp>
#include <boost/thread/thread.hpp>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iostream>

boost::mutex kernelOutputMutex;

uint32_t numberOfCores()
{
    static const uint32_t cores = static_cast<uint32_t>(std::max(1, platformLogicalProcessorCount()));
    return cores;
}

uint32_t superQuadricRowsPerThread(int slices, uint32_t threadCount)
{
    return static_cast<uint32_t>(slices) / threadCount;
}

SuperQuadricRowBand superQuadricRowBand(int slices, uint32_t threadIndex, uint32_t rowsPerThread,
                                        uint32_t threadCount)
{
    uint32_t lastRow = (threadIndex + 1) * rowsPerThread;
    if (threadIndex == threadCount - 1)
        lastRow += static_cast<uint32_t>(slices) % threadCount;
    return {static_cast<int>(threadIndex * rowsPerThread), static_cast<int>(lastRow)};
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
bool shapeFitsArrays(const std::vector<double>& positions, const std::vector<double>& normals,
                     const std::vector<double>& texCoords, int slices, int segments, int offset)
{
    if (slices < 1 || segments < 1 || offset < 0 || offset % 18 != 0)
        return false;
    const uint64_t quads = static_cast<uint64_t>(slices) * static_cast<uint64_t>(segments);
    const uint64_t positionEnd = static_cast<uint64_t>(offset) + 18 * quads;
    const uint64_t texCoordEnd = static_cast<uint64_t>(offset) / 3 * 2 + 12 * quads;
    return positions.size() >= positionEnd && (normals.empty() || normals.size() >= positionEnd) &&
           (texCoords.empty() || texCoords.size() >= texCoordEnd);
}
} // namespace

void SuperQuadricShapesProducer(int presetIndex, std::vector<double>& positions, std::vector<double>& normals,
                                std::vector<double>& texCoords, int slices, int segments,
                                double triangleScale, bool explodeGeometry, int offset)
{
    SuperQuadricShapesProducer(presetIndex, positions, normals, texCoords, slices, segments, triangleScale,
                               explodeGeometry, offset, numberOfCores());
}

void SuperQuadricShapesProducer(int presetIndex, std::vector<double>& positions, std::vector<double>& normals,
                                std::vector<double>& texCoords, int slices, int segments,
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

    std::vector<boost::thread> threads(workerCount);
    std::vector<char> runOnCaller(workerCount, 0);
    const uint32_t rowsPerThread = superQuadricRowsPerThread(settings.slices, workerCount);

    const int64_t start = platformTickCount();
    for (uint32_t threadIndex = 0; threadIndex < workerCount; ++threadIndex)
    {
        try
        {
            threads[threadIndex] =
                boost::thread(boost::bind(&createGeometryProcessKernel, &shape, &settings, steps.du, steps.dv,
                                          steps.ds, steps.dt, threadIndex, rowsPerThread, workerCount));
        }
        catch (const std::exception& exception)
        {
            // Usually the thread library's resource error: no memory for another
            // stack or a process limit reached. The band is not lost.
            boost::mutex::scoped_lock lock(kernelOutputMutex);
            std::cout << "Problem with starting the N-Core thread with threadId " << threadIndex
                      << " in SuperQuadricShapesProducer(), its rows are generated on the calling thread: "
                      << exception.what() << std::endl;
            runOnCaller[threadIndex] = 1;
        }
    }
    // Bands whose thread could not start, on this thread while the others run.
    for (uint32_t threadIndex = 0; threadIndex < workerCount; ++threadIndex)
    {
        if (runOnCaller[threadIndex])
            createGeometryProcessKernel(&shape, &settings, steps.du, steps.dv, steps.ds, steps.dt,
                                        threadIndex, rowsPerThread, workerCount);
    }
    for (boost::thread& thread : threads)
    {
        if (thread.joinable())
            thread.join();
    }
    const int64_t end = platformTickCount();

    const double microsecondsPerTick = 1000000.0 / static_cast<double>(frequency);
    const double milliseconds =
        (static_cast<double>(end) * microsecondsPerTick - static_cast<double>(start) * microsecondsPerTick) *
        0.001;
    std::cout << "\nTotal SuperQuadricShapesProducer N-CP run time: " << milliseconds << " msecs.\n"
              << std::endl;
}
