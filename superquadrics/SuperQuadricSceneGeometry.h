#pragma once
// The arrays that hold every solid of the super quadric scene: R layers of the
// twelve presets, one after the other, in the layout of SuperQuadricShape.
// Shape m = 12 * layer + preset starts at position double 18 * slices * segments * m.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "superquadrics/SuperQuadricShapesProducer.h"

// Sizes of the scene arrays for slices x segments quads per solid and R layers.
struct SuperQuadricSceneCounts
{
    size_t verticesPerShape;        // 6 * slices * segments
    size_t positionDoublesPerShape; // 18 * slices * segments, also the offset step between shapes
    size_t positionDoubles;         // n = 216 * slices * segments * R, as many normal doubles
    size_t texCoordDoubles;         // 2n / 3
    size_t vertices;                // n / 3
    size_t triangles;               // n / 9
    size_t bytes;                   // of the three arrays together
};

// Counts for the given sizes; all zero unless slices, segments and repetition
// are at least 1 and the byte count fits in size_t.
SuperQuadricSceneCounts superQuadricSceneCounts(int slices, int segments, int repetition);

// Position double where preset `preset` of layer `layer` starts.
size_t superQuadricShapeOffset(int slices, int segments, int layer, int preset);

// Scale of the triangles of layer `layer` (0 ... R - 1): (layer + 1) / R, so
// the last layer is full size and the others shrink inside it.
double superQuadricLayerScale(int layer, int repetition);

// Sizes the three arrays to the counts above without writing them (their contents are undefined until
// produced). Storage that already holds the new size and is at most twice as large is kept, so a
// rebuild of about the same size writes into pages already resident; otherwise the old storage is
// released before the new is allocated, so a rebuild never holds two copies.
// Returns false, with all three arrays empty and their memory released, when the
// memory cannot be had or the sizes are not valid. Throws nothing.
bool allocateSuperQuadricArrays(SuperQuadricArray& positions, SuperQuadricArray& normals,
                                SuperQuadricArray& texCoords, int slices, int segments, int repetition);

// Runs the producer for every layer (0 first) and preset (0 to 11) into arrays
// already sized by allocateSuperQuadricArrays: one timing line per solid.
void produceSuperQuadricLayers(SuperQuadricArray& positions, SuperQuadricArray& normals,
                               SuperQuadricArray& texCoords, int slices, int segments, int repetition,
                               bool explodeGeometry);
void produceSuperQuadricLayers(SuperQuadricArray& positions, SuperQuadricArray& normals,
                               SuperQuadricArray& texCoords, int slices, int segments, int repetition,
                               bool explodeGeometry, uint32_t workerCount);

// The whole geometry rebuild: allocate, then produce every layer. When the
// arrays cannot be allocated it prints one line, leaves them empty and returns
// false; the scene then has no solids until a rebuild with smaller settings.
bool rebuildSuperQuadricGeometry(SuperQuadricArray& positions, SuperQuadricArray& normals,
                                 SuperQuadricArray& texCoords, int slices, int segments, int repetition,
                                 bool explodeGeometry);
