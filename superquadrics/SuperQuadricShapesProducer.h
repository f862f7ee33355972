#pragma once
// Fills the arrays of one super quadric shape on all usable logical processors
// at once: the shape's rows are cut into one contiguous band per processor; the
// calling thread generates band 0 while the persistent workers of the production
// pool generate the others, and the producer returns when every band is done.
// Each call prints its wall time as one line on standard output.

#include "superquadrics/SuperQuadricSettings.h"
#include "superquadrics/SuperQuadricShape.h"
#include "superquadrics/UninitialisedAllocator.h"

#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <vector>

// One array of the scene's geometry: doubles that `resize` leaves unwritten
// (the producer writes every element of a shape).
using SuperQuadricArray = std::vector<double, UninitialisedAllocator<double>>;

// Logical processors this process may run on: those of its affinity mask
// (`taskset -c 0` gives 1), or all online ones where the mask can't be read.
uint32_t usableProcessorCount();

// Number of bands of every production run: usableProcessorCount() read on the
// first call and never changed.
uint32_t numberOfCores();

// Joins the production pool's worker threads (the test's close calls it). The
// next production starts them again.
void stopSuperQuadricProduction();

// Keeps the workers' error lines from interleaving on standard output; the only
// lock of the production.
extern boost::mutex kernelOutputMutex;

// Rows firstRow ... lastRow - 1 of one worker.
struct SuperQuadricRowBand
{
    int firstRow;
    int lastRow;
};

// Rows every band has at least: slices / threadCount (integer division).
uint32_t superQuadricRowsPerThread(int slices, uint32_t threadCount);

// Band threadIndex out of threadCount for a shape of `slices` rows:
// rowsPerThread rows each, and the first slices mod threadCount bands one row
// more, so no band has more than one row over another. With 38 rows and 8
// bands: [0, 5), [5, 10), ..., [25, 30), [30, 34), [34, 38). With 3 rows and 8
// bands the first three have one row each.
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
// In workerCount bands (numberOfCores() by default): band 0 on the calling
// thread, the others on the pool's workers. A worker that cannot be started is
// reported with one line per band it would have had, and those bands are
// generated on the calling thread. Returns after every band is done, having printed
// "\nTotal SuperQuadricShapesProducer N-CP run time: <ms> msecs.\n" and a line end.
void SuperQuadricShapesProducer(int presetIndex, SuperQuadricArray& positions, SuperQuadricArray& normals,
                                SuperQuadricArray& texCoords, int slices, int segments,
                                double triangleScale, bool explodeGeometry, int offset);
void SuperQuadricShapesProducer(int presetIndex, SuperQuadricArray& positions, SuperQuadricArray& normals,
                                SuperQuadricArray& texCoords, int slices, int segments,
                                double triangleScale, bool explodeGeometry, int offset, uint32_t workerCount);

// One solid of a batch: what SuperQuadricShapesProducer takes besides the arrays
// and sizes shared by the whole batch.
struct SuperQuadricSolidRequest
{
    int presetIndex;
    double triangleScale;
    int offset;
};

// Produces the solids in order, each exactly as SuperQuadricShapesProducer
// produces it (the same rows in the same bands), with the same lines, but in one
// run of the production pool: band k is row band k mod workerCount of solid
// k / workerCount, and the threads claim bands in order, so they work on the same
// solid at once and nobody waits between solids. Each solid's timing line gives
// its wall time: from the first of its bands starting, or from the end of the
// solid before it if that came later, to the last of its bands ending. So the
// lines add up to the wall time of the whole batch. They are printed after the
// run, solid by solid, in order.
void SuperQuadricShapesProducer(const std::vector<SuperQuadricSolidRequest>& solids, SuperQuadricArray& positions,
                                SuperQuadricArray& normals, SuperQuadricArray& texCoords, int slices,
                                int segments, bool explodeGeometry, uint32_t workerCount);
