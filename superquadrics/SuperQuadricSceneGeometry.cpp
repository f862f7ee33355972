#include "superquadrics/SuperQuadricSceneGeometry.h"

#include "platform/Platform.h"

#include "superquadrics/SuperQuadricSettings.h"
#include "superquadrics/SuperQuadricShapesProducer.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <new>
#include <stdexcept>
#include <vector>

namespace
{
// a * b into result, false on overflow.
bool multiply(size_t a, size_t b, size_t& result)
{
    return !__builtin_mul_overflow(a, b, &result);
}

void release(SuperQuadricArray& array)
{
    SuperQuadricArray().swap(array);
}

// Whether an array's storage is kept for a scene of `needed` doubles: it holds them and is at most
// twice as large.
bool keepsStorage(const SuperQuadricArray& array, size_t needed)
{
    return needed <= array.capacity() && array.capacity() / 2 <= needed;
}

// The producer's workers are the arrays' first writers: in huge pages a large rebuild
// takes one page fault per huge page instead of one per small page.
void adviseHugePages(SuperQuadricArray& array)
{
    platformAdviseHugePages(array.data(), array.data() + array.size());
}
} // namespace

SuperQuadricSceneCounts superQuadricSceneCounts(int slices, int segments, int repetition)
{
    SuperQuadricSceneCounts counts{};
    if (slices < 1 || segments < 1 || repetition < 1)
        return counts;
    size_t quads = 0;
    size_t positionDoubles = 0;
    size_t allDoubles = 0;
    size_t bytes = 0;
    if (!multiply(static_cast<size_t>(slices), static_cast<size_t>(segments), quads) ||
        !multiply(quads, 18 * superQuadricPresetCount, positionDoubles) ||
        !multiply(positionDoubles, static_cast<size_t>(repetition), positionDoubles) ||
        !multiply(positionDoubles / 3, 8, allDoubles) || !multiply(allDoubles, sizeof(double), bytes))
        return counts;

    counts.verticesPerShape = 6 * quads;
    counts.positionDoublesPerShape = 18 * quads;
    counts.positionDoubles = positionDoubles;
    counts.texCoordDoubles = positionDoubles / 3 * 2;
    counts.vertices = positionDoubles / 3;
    counts.triangles = positionDoubles / 9;
    counts.bytes = bytes;
    return counts;
}

size_t superQuadricShapeOffset(int slices, int segments, int layer, int preset)
{
    return 18 * static_cast<size_t>(slices) * static_cast<size_t>(segments) *
           (static_cast<size_t>(superQuadricPresetCount) * static_cast<size_t>(layer) +
            static_cast<size_t>(preset));
}

double superQuadricLayerScale(int layer, int repetition)
{
    return static_cast<double>(layer + 1) / static_cast<double>(repetition);
}

bool allocateSuperQuadricArrays(SuperQuadricArray& positions, SuperQuadricArray& normals,
                                SuperQuadricArray& texCoords, int slices, int segments, int repetition)
{
    // The producer addresses shapes by an int offset.
    const SuperQuadricSceneCounts counts = superQuadricSceneCounts(slices, segments, repetition);
    if (counts.positionDoubles == 0 || counts.positionDoubles > static_cast<size_t>(INT_MAX))
    {
        release(positions);
        release(normals);
        release(texCoords);
        return false;
    }
    // A rebuild of about the same size (a layer more or less, a few slices) writes into the storage
    // the last one made resident: fresh storage would be first touched by the producer's workers,
    // and on a virtual machine those page faults cost more than producing the solids. Storage much
    // larger than the scene needs is given back, and storage too small is replaced.
    if (keepsStorage(positions, counts.positionDoubles) && keepsStorage(normals, counts.positionDoubles) &&
        keepsStorage(texCoords, counts.texCoordDoubles))
    {
        positions.resize(counts.positionDoubles);
        normals.resize(counts.positionDoubles);
        texCoords.resize(counts.texCoordDoubles);
        return true;
    }
    release(positions);
    release(normals);
    release(texCoords);
    try
    {
        positions.resize(counts.positionDoubles);
        normals.resize(counts.positionDoubles);
        texCoords.resize(counts.texCoordDoubles);
        adviseHugePages(positions);
        adviseHugePages(normals);
        adviseHugePages(texCoords);
    }
    catch (const std::bad_alloc&)
    {
        release(positions);
        release(normals);
        release(texCoords);
        return false;
    }
    catch (const std::length_error&)
    {
        release(positions);
        release(normals);
        release(texCoords);
        return false;
    }
    return true;
}

void produceSuperQuadricLayers(SuperQuadricArray& positions, SuperQuadricArray& normals,
                               SuperQuadricArray& texCoords, int slices, int segments, int repetition,
                               bool explodeGeometry)
{
    produceSuperQuadricLayers(positions, normals, texCoords, slices, segments, repetition, explodeGeometry,
                              numberOfCores());
}

void produceSuperQuadricLayers(SuperQuadricArray& positions, SuperQuadricArray& normals,
                               SuperQuadricArray& texCoords, int slices, int segments, int repetition,
                               bool explodeGeometry, uint32_t workerCount)
{
    // All solids in one batch: the production threads go from one solid to the next without a hand-over.
    std::vector<SuperQuadricSolidRequest> solids;
    solids.reserve(static_cast<std::size_t>(std::max(0, repetition)) * superQuadricPresetCount);
    for (int layer = 0; layer < repetition; ++layer)
    {
        const double triangleScale = superQuadricLayerScale(layer, repetition);
        for (int preset = 0; preset < superQuadricPresetCount; ++preset)
        {
            const size_t offset = superQuadricShapeOffset(slices, segments, layer, preset);
            solids.push_back({preset, triangleScale, static_cast<int>(offset)});
        }
    }
    SuperQuadricShapesProducer(solids, positions, normals, texCoords, slices, segments, explodeGeometry,
                               workerCount);
}

bool rebuildSuperQuadricGeometry(SuperQuadricArray& positions, SuperQuadricArray& normals,
                                 SuperQuadricArray& texCoords, int slices, int segments, int repetition,
                                 bool explodeGeometry)
{
    if (!allocateSuperQuadricArrays(positions, normals, texCoords, slices, segments, repetition))
    {
        const SuperQuadricSceneCounts counts = superQuadricSceneCounts(slices, segments, repetition);
        if (counts.positionDoubles == 0)
        {
            std::cout << "Super quadric geometry of " << slices << " x " << segments << " x " << repetition
                      << " layers not built: sizes out of range." << std::endl;
            return false;
        }
        std::cout << "Not enough memory for the super quadric geometry of " << slices << " x " << segments
                  << " x " << repetition << " layers (" << counts.bytes
                  << " bytes): no solids are drawn until the settings are lowered." << std::endl;
        return false;
    }
    produceSuperQuadricLayers(positions, normals, texCoords, slices, segments, repetition, explodeGeometry);
    return true;
}
