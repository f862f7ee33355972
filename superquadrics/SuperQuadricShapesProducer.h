#pragma once
// Fills the arrays of one super quadric shape on all logical processors at once:
// the shape's rows are cut into one contiguous band per worker thread, every
// worker is started, and all are joined before the producer returns. Each call
// prints its run time as one line on standard output.

#include "superquadrics/SuperQuadricSettings.h"
#include "superquadrics/SuperQuadricShape.h"

#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <vector>

// Number of worker threads of every production run: the logical processors of
// the machine, read from the platform layer on the first call and never changed.
// The entry point calls it once at start-up, before any test exists.
uint32_t numberOfCores();

// Keeps the workers' error lines from interleaving on standard output; the only
// lock of the production.
extern boost::mutex kernelOutputMutex;

// Rows firstRow ... lastRow - 1 of one worker.
struct SuperQuadricRowBand
{
    int firstRow;
    int lastRow;
};

// Rows of every band but the last: slices / threadCount (integer division).
uint32_t superQuadricRowsPerThread(int slices, uint32_t threadCount);

// Band of worker threadIndex out of threadCount for a shape of `slices` rows:
// rowsPerThread rows each, the last worker also takes the remainder
// slices mod threadCount. With 38 rows and 8 workers: [0, 4), [4, 8), ...,
// [24, 28), [28, 38). With 3 rows and 8 workers only the last band has rows.
SuperQuadricRowBand superQuadricRowBand(int slices, uint32_t threadIndex, uint32_t rowsPerThread,
                                        uint32_t threadCount);

// Body of one worker thread: computes its band and generates those rows.
// Thread errors are caught here and reported as one line; the band is then left
// as it is.
void createGeometryProcessKernel(SuperQuadricShape* shape, SuperQuadricSettings* settings, double du,
                                 double dv, double ds, double dt, unsigned threadIndex,
                                 unsigned rowsPerThread, unsigned threadCount);

// Produces preset presetIndex (slices x segments quads, every triangle scaled by
// triangleScale, exploded or not) into the caller's arrays, whose first position
// double for this shape is `offset` (a multiple of 18); its normals start at
// `offset` and its texture coordinates at 2 * offset / 3. Normals and texture
// coordinates are written only when their array is not empty. The arrays must
// already have their final size: the producer never resizes them. When they are
// too small for the shape (for instance left empty because they could not be
// allocated) it prints one line and writes nothing.
//
// With workerCount threads (numberOfCores() by default). A worker that cannot
// be started is reported with one line and its band is generated on the
// calling thread. Returns after every worker has been joined, having printed
// "\nTotal SuperQuadricShapesProducer N-CP run time: <ms> msecs.\n" and a line end.
void SuperQuadricShapesProducer(int presetIndex, std::vector<double>& positions, std::vector<double>& normals,
                                std::vector<double>& texCoords, int slices, int segments,
                                double triangleScale, bool explodeGeometry, int offset);
void SuperQuadricShapesProducer(int presetIndex, std::vector<double>& positions, std::vector<double>& normals,
                                std::vector<double>& texCoords, int slices, int segments,
                                double triangleScale, bool explodeGeometry, int offset, uint32_t workerCount);
