// Merging the identical corners of the default model (or a model given as the first argument) into the
// indexed vertices the VBO method uploads: the CPU part of a buffer rebuild. Reports corners, merged
// vertices and corners per second for each face-size group, with and without normals.

#include "modelloader/CornerIndexing.h"
#include "modelloader/ModelGeometryStore.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <string>

namespace
{
ModelGeometryStore store;

void indexGroup(benchmark::State& state, int faceSize, bool withNormals)
{
    const std::vector<float>& positions = store.verticesByFaceSize.at(faceSize);
    const std::size_t corners = positions.size() / 3;
    const auto normals = store.normalsByFaceSize.find(faceSize);
    const float* normalData =
        withNormals && normals != store.normalsByFaceSize.end() && normals->second.size() >= 3 * corners
            ? normals->second.data()
            : nullptr;
    std::size_t vertices = 0;
    for (auto _ : state)
    {
        const IndexedCorners indexed = indexCorners(corners, positions.data(), normalData, nullptr);
        vertices = indexed.vertexCount();
        benchmark::DoNotOptimize(indexed.indices.data());
    }
    state.counters["corners"] = static_cast<double>(corners);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["corners/s"] =
        benchmark::Counter(static_cast<double>(corners), benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::string path = argc > 1 ? argv[1] : TL_DEFAULT_MODEL_PATH;
    {
        // The store's reports are not wanted here.
        std::streambuf* previous = std::cout.rdbuf(nullptr);
        store.importModelFile(path);
        std::cout.rdbuf(previous);
    }
    for (const auto& group : store.verticesByFaceSize)
    {
        const int faceSize = group.first;
        benchmark::RegisterBenchmark(
            ("IndexCorners/faceSize:" + std::to_string(faceSize) + "/normals").c_str(),
            [faceSize](benchmark::State& state) { indexGroup(state, faceSize, true); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("IndexCorners/faceSize:" + std::to_string(faceSize) + "/positions").c_str(),
            [faceSize](benchmark::State& state) { indexGroup(state, faceSize, false); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
