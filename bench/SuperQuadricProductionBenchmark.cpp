// Super quadric production: the default scene (38 x 38, one layer) and a heavy
// one (50 x 50, 20 layers), each on one worker and on all logical processors,
// against the floor of one vertex: the four trigonometric or hyperbolic calls
// and eight pow calls that the surface and normal formulas need per vertex.
// Production times are wall-clock (the work runs on other threads), its CPU
// column is the whole process's; the timing lines the producer prints go to a
// null buffer while measuring.
//
//   cmake --build <dir> --target bench_superquadric_production
//   <dir>/bench/bench_superquadric_production

#include "../tests/superquadrics/StepByStepGeneration.h"

#include "superquadrics/SuperQuadricSceneGeometry.h"
#include "superquadrics/SuperQuadricSettings.h"
#include "superquadrics/SuperQuadricShapesProducer.h"

#include <benchmark/benchmark.h>
#include <boost/thread/thread.hpp>

#include <cmath>
#include <iostream>
#include <streambuf>
#include <vector>

namespace
{
class NullBuffer : public std::streambuf
{
  protected:
    int overflow(int c) override { return c; }
};

// Sends std::cout to nowhere while alive.
class QuietCout
{
  public:
    QuietCout() : previous(std::cout.rdbuf(&buffer)) {}
    ~QuietCout() { std::cout.rdbuf(previous); }

  private:
    NullBuffer buffer;
    std::streambuf* previous;
};

void setVertexCounters(benchmark::State& state, double verticesPerIteration)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * verticesPerIteration));
    state.counters["per_vertex"] = benchmark::Counter(
        verticesPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Whole scene: 12 x layers producer calls into arrays allocated once.
void produceScene(benchmark::State& state)
{
    const int slices = static_cast<int>(state.range(0));
    const int layers = static_cast<int>(state.range(1));
    const uint32_t workers = static_cast<uint32_t>(state.range(2));
    SuperQuadricArray positions;
    SuperQuadricArray normals;
    SuperQuadricArray texCoords;
    if (!allocateSuperQuadricArrays(positions, normals, texCoords, slices, slices, layers))
    {
        state.SkipWithError("arrays could not be allocated");
        return;
    }
    {
        QuietCout quiet;
        // The arrays are allocated unwritten: the first production takes the page faults of their first
        // touch. Measure productions into resident arrays, as a rebuild with unchanged sizes does.
        produceSuperQuadricLayers(positions, normals, texCoords, slices, slices, layers, false, workers);
        for (auto _ : state)
        {
            produceSuperQuadricLayers(positions, normals, texCoords, slices, slices, layers, false, workers);
            benchmark::ClobberMemory();
        }
    }
    setVertexCounters(state, static_cast<double>(superQuadricSceneCounts(slices, slices, layers).vertices));
}

// The floor: per vertex of one layer (same u, v as the row loop visits, six
// corners per quad), the trigonometric or hyperbolic functions of u and v and
// the eight pow calls of position and normal, with each preset's exponents.
void trigonometricAndPowFloor(benchmark::State& state)
{
    const int slices = static_cast<int>(state.range(0));
    std::vector<SuperQuadricSettings> presets;
    for (int preset = 0; preset < superQuadricPresetCount; ++preset)
        presets.push_back(createSuperQuadricSettings(preset, slices, slices));

    for (auto _ : state)
    {
        double sum = 0.0;
        for (const SuperQuadricSettings& settings : presets)
        {
            const SuperQuadricSteps steps = superQuadricSteps(settings);
            const bool hyperbolicU =
                settings.type == SUPER_HYPERBOLOID_ONE_SHEET || settings.type == SUPER_HYPERBOLOID_TWO_SHEETS;
            const bool hyperbolicV = settings.type == SUPER_HYPERBOLOID_TWO_SHEETS;
            const double e1 = settings.exponentU;
            const double e2 = settings.exponentV;
            double u = settings.uStart;
            for (int row = 0; row < slices; ++row)
            {
                double v = settings.vStart;
                for (int segment = 0; segment < slices; ++segment)
                {
                    const double corners[6][2] = {{u + steps.du, v + steps.dv},
                                                  {u + steps.du, v},
                                                  {u, v},
                                                  {u, v + steps.dv},
                                                  {u + steps.du, v + steps.dv},
                                                  {u, v}};
                    for (const auto& corner : corners)
                    {
                        // Opaque copies, so no call is shared between corners.
                        double cu = corner[0];
                        double cv = corner[1];
                        benchmark::DoNotOptimize(cu);
                        benchmark::DoNotOptimize(cv);
                        const double a = hyperbolicU ? std::cosh(cu) : std::cos(cu);
                        const double b = hyperbolicU ? std::sinh(cu) : std::sin(cu);
                        const double c = hyperbolicV ? std::cosh(cv) : std::cos(cv);
                        const double d = hyperbolicV ? std::sinh(cv) : std::sin(cv);
                        sum += std::pow(std::fabs(a), e1) + std::pow(std::fabs(b), e1) +
                               std::pow(std::fabs(c), e2) + std::pow(std::fabs(d), e2) +
                               std::pow(std::fabs(a), 2.0 - e1) + std::pow(std::fabs(b), 2.0 - e1) +
                               std::pow(std::fabs(c), 2.0 - e2) + std::pow(std::fabs(d), 2.0 - e2);
                    }
                    v += steps.dv;
                }
                u += steps.du;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    setVertexCounters(state, 12.0 * 6.0 * slices * slices);
}

// For comparison: the scene generated one vertex at a time (every corner
// evaluated afresh, as the surface formulas read), with fresh threads per
// shape: one Boost thread per band, started and joined for every solid, as the
// producer did before its workers became persistent. Shows what the per-shape
// thread start and join cost when the work per vertex is that of the formulas.
void vertexByVertexScene(benchmark::State& state)
{
    const int slices = static_cast<int>(state.range(0));
    const int layers = static_cast<int>(state.range(1));
    const uint32_t workers = static_cast<uint32_t>(state.range(2));
    SuperQuadricArray positions;
    SuperQuadricArray normals;
    SuperQuadricArray texCoords;
    if (!allocateSuperQuadricArrays(positions, normals, texCoords, slices, slices, layers))
    {
        state.SkipWithError("arrays could not be allocated");
        return;
    }
    SuperQuadricShapeOptions options;
    std::vector<boost::thread> threads(workers);
    for (auto _ : state)
    {
        for (int layer = 0; layer < layers; ++layer)
        {
            options.triangleScale = superQuadricLayerScale(layer, layers);
            for (int preset = 0; preset < superQuadricPresetCount; ++preset)
            {
                SuperQuadricSettings settings = createSuperQuadricSettings(preset, slices, slices);
                const size_t offset = superQuadricShapeOffset(slices, slices, layer, preset);
                SuperQuadricShape shape;
                shape.positions = positions.data() + offset;
                shape.normals = normals.data() + offset;
                shape.texCoords = texCoords.data() + offset / 3 * 2;
                shape.settings = &settings;
                shape.type = settings.type;
                shape.options = &options;
                const SuperQuadricSteps steps = superQuadricSteps(settings);
                const uint32_t rowsPerThread = superQuadricRowsPerThread(slices, workers);
                for (uint32_t index = 0; index < workers; ++index)
                {
                    const SuperQuadricRowBand band =
                        superQuadricRowBand(slices, index, rowsPerThread, workers);
                    threads[index] = boost::thread(
                        [&shape, steps, band]() {
                            generateRowsStepByStep(shape, steps.du, steps.dv, steps.ds, steps.dt,
                                                   band.firstRow, band.lastRow);
                        });
                }
                for (boost::thread& thread : threads)
                    thread.join();
            }
        }
        benchmark::ClobberMemory();
    }
    setVertexCounters(state, static_cast<double>(superQuadricSceneCounts(slices, slices, layers).vertices));
}
} // namespace

BENCHMARK(produceScene)
    ->ArgNames({"slices", "layers", "workers"})
    ->Args({38, 1, 1})
    ->Args({38, 1, static_cast<int64_t>(numberOfCores())})
    ->Args({50, 20, 1})
    ->Args({50, 20, static_cast<int64_t>(numberOfCores())})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(trigonometricAndPowFloor)->ArgNames({"slices"})->Arg(38)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(vertexByVertexScene)
    ->ArgNames({"slices", "layers", "workers"})
    ->Args({38, 1, 1})
    ->Args({38, 1, static_cast<int64_t>(numberOfCores())})
    ->Args({50, 20, 1})
    ->Args({50, 20, static_cast<int64_t>(numberOfCores())})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
