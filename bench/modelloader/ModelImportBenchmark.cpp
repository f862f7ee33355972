// Import of the default model: Assimp's import alone (with the store's flags) against the whole
// importModelFile (import, bounding box, smooth normals, flattening into the store, reports), and the
// flattening alone. Goal: flattening adds at most 15 % to the import.
//
// Peak memory is measured in separate runs, one import per process:
//   bench_modelimport --peak-memory=assimp [FILE]   aiImportFile alone, the scene kept until the end
//   bench_modelimport --peak-memory=store [FILE]    importModelFile into a store
// Each prints the growth of the peak resident set over the process's own baseline, and the payload it can
// see: Assimp's scene (first run) or the flattened arrays (second run). Goal: the store's peak within
// 1.3 x (scene + arrays).
//
// Every import here runs with the program's heap (large blocks in mappings of their own, set at the start of
// main as the program sets it) and inside a LargeBlockReuseScope, as importModelFile runs its own import:
// both sides of a comparison then pay the same for their memory, and only the work differs.

#include "platform/Platform.h"
#include "modelloader/LargeBlockReuseScope.h"
#include "modelloader/ModelGeometryStore.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace
{

// The store's own flags, so that both sides import alike.
constexpr unsigned int IMPORT_FLAGS = ModelGeometryStore::IMPORT_FLAGS;

std::string modelPath = TL_DEFAULT_MODEL_PATH;

// Sends standard output (the store's reports and Assimp's log) nowhere while alive.
class SilencedStdout
{
  public:
    SilencedStdout() : previous(std::cout.rdbuf(nullptr)) {}
    ~SilencedStdout() { std::cout.rdbuf(previous); }

  private:
    std::streambuf* previous;
};

double peakResidentMegabytes()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Bytes of the data Assimp's scene holds for its meshes (vertices, normals, colours, faces and indices).
double sceneMegabytes(const aiScene* scene)
{
    double bytes = 0.0;
    for (unsigned int m = 0; m < scene->mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene->mMeshes[m];
        bytes += double(mesh->mNumVertices) * sizeof(aiVector3D) * (mesh->mNormals != nullptr ? 2 : 1);
        bytes += mesh->mColors[0] != nullptr ? double(mesh->mNumVertices) * sizeof(aiColor4D) : 0.0;
        bytes += double(mesh->mNumFaces) * sizeof(aiFace);
        for (unsigned int f = 0; f < mesh->mNumFaces; ++f)
        {
            bytes += double(mesh->mFaces[f].mNumIndices) * sizeof(unsigned int);
        }
    }
    return bytes / (1024.0 * 1024.0);
}

double storeMegabytes(const ModelGeometryStore& store)
{
    double bytes = 0.0;
    for (const auto* arrays : {&store.verticesByFaceSize, &store.normalsByFaceSize, &store.colorsByFaceSize})
    {
        for (const auto& entry : *arrays)
        {
            bytes += double(entry.second.capacity()) * sizeof(float);
        }
    }
    return bytes / (1024.0 * 1024.0);
}

void BM_AssimpImportOnly(benchmark::State& state)
{
    for (auto _ : state)
    {
        const aiScene* scene = aiImportFile(modelPath.c_str(), IMPORT_FLAGS);
        if (scene == nullptr)
        {
            state.SkipWithError("the model did not import");
            return;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
        aiReleaseImport(scene);
    }
}

void BM_ImportModelFile(benchmark::State& state)
{
    for (auto _ : state)
    {
        ModelGeometryStore store;
        {
            SilencedStdout silenced;
            store.importModelFile(modelPath);
        }
        if (store.totalFaces == 0)
        {
            state.SkipWithError("the model did not import");
            return;
        }
        benchmark::DoNotOptimize(store.totalFaces);
        state.PauseTiming(); // freeing the arrays is not part of the import
        store.clear();
        state.ResumeTiming();
    }
}

// Flattening of an imported scene into an empty store: what importModelFile adds to Assimp's import.
void BM_FlattenOnly(benchmark::State& state)
{
    const aiScene* scene = aiImportFile(modelPath.c_str(), IMPORT_FLAGS);
    if (scene == nullptr)
    {
        state.SkipWithError("the model did not import");
        return;
    }
    for (auto _ : state)
    {
        ModelGeometryStore store;
        store.importedScene = scene;
        aiVector3D lo, hi;
        store.computeSceneBoundingBox(lo, hi);
        store.flattenNodeGeometry(scene, scene->mRootNode);
        benchmark::DoNotOptimize(store.totalVertices);
        state.PauseTiming();
        store.importedScene = nullptr;
        store.clear();
        state.ResumeTiming();
    }
    aiReleaseImport(scene);
}

double processCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double threadCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// Both imports in every iteration, one after the other, so that on a busy machine the two see much the same
// conditions. The import makes a large mesh's smooth normals on two threads, so the figure is wall time
// (what a user waits for); the processor time of all the process's threads is given beside it (the work
// done). Counters, each
// the median over the iterations: the time of each side and importModelFile / Assimp alone of the same
// iteration, by wall clock and by processor time (on one core, taskset -c 0, the two ratios agree), and
// thread_cpu_ratio: the importing thread's own processor time only (the critical path when the helper
// thread has a core of its own; steadier than wall time on a busy machine, but blind to the helper's
// work). Wall time needs a quiet machine: with more runnable threads than cores, either side waits at
// random, which the medians damp but do not remove.
// importModelFile runs inside a LargeBlockReuseScope (the heap reuses large blocks while it imports); the
// Assimp import alone gets one too, so that both work with the same heap. Without it Assimp alone would run
// with the program's own-mapping threshold (set in main, as the program sets it) and be the slower one.
void BM_ImportModelFileOverAssimp(benchmark::State& state)
{
    std::vector<double> assimpSeconds;
    std::vector<double> storeSeconds;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    std::vector<double> threadCpuRatios;
    for (auto _ : state)
    {
        double t0 = 0.0;
        double t1 = 0.0;
        double c0 = 0.0;
        double c1 = 0.0;
        double h0 = 0.0;
        double h1 = 0.0;
        {
            // Released inside the scope but outside the timing: the scope's end then leaves the heap as
            // importModelFile's own scope leaves it, and each side starts from the same heap.
            const LargeBlockReuseScope reuse;
            c0 = processCpuSeconds();
            h0 = threadCpuSeconds();
            t0 = wallSeconds();
            const aiScene* scene = aiImportFile(modelPath.c_str(), IMPORT_FLAGS);
            t1 = wallSeconds();
            h1 = threadCpuSeconds();
            c1 = processCpuSeconds();
            if (scene == nullptr)
            {
                state.SkipWithError("the model did not import");
                return;
            }
            aiReleaseImport(scene);
        }

        ModelGeometryStore store;
        const double c2 = processCpuSeconds();
        const double h2 = threadCpuSeconds();
        const double t2 = wallSeconds();
        {
            // importModelFile has a scope of its own (this one then changes nothing); an import without
            // one gets the same heap as Assimp alone from this one.
            const LargeBlockReuseScope reuse;
            SilencedStdout silenced;
            store.importModelFile(modelPath);
        }
        const double t3 = wallSeconds();
        const double h3 = threadCpuSeconds();
        const double c3 = processCpuSeconds();
        store.clear();
        assimpSeconds.push_back(t1 - t0);
        storeSeconds.push_back(t3 - t2);
        ratios.push_back((t3 - t2) / (t1 - t0));
        cpuRatios.push_back((c3 - c2) / (c1 - c0));
        threadCpuRatios.push_back((h3 - h2) / (h1 - h0));
    }
    state.counters["assimp_ms"] = 1000.0 * median(assimpSeconds);
    state.counters["store_ms"] = 1000.0 * median(storeSeconds);
    state.counters["ratio"] = median(ratios);
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.counters["thread_cpu_ratio"] = median(threadCpuRatios);
}

BENCHMARK(BM_AssimpImportOnly)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_ImportModelFile)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_FlattenOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImportModelFileOverAssimp)->Unit(benchmark::kMillisecond)->Iterations(15);

int measurePeakMemory(const std::string& mode)
{
    const double baseline = peakResidentMegabytes();
    double scene = 0.0;
    double arrays = 0.0;
    if (mode == "assimp")
    {
        // The same heap as importModelFile's import.
        const LargeBlockReuseScope reuse;
        const aiScene* imported = aiImportFile(modelPath.c_str(), IMPORT_FLAGS);
        if (imported == nullptr)
        {
            std::cout << "The model did not import: " << modelPath << std::endl;
            return 1;
        }
        scene = sceneMegabytes(imported);
        aiReleaseImport(imported);
    }
    else if (mode == "store")
    {
        // The scene's payload is what the assimp run prints: importing it here too would add to the peak.
        ModelGeometryStore store;
        {
            SilencedStdout silenced;
            store.importModelFile(modelPath);
        }
        arrays = storeMegabytes(store);
    }
    else
    {
        std::cout << "Unknown mode: " << mode << std::endl;
        return 2;
    }
    const double peak = peakResidentMegabytes() - baseline;
    std::cout << "mode=" << mode << " model=" << modelPath << " peakGrowthMB=" << peak << " sceneMB=" << scene
              << " arraysMB=" << arrays << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The program's heap, set as the program's main sets it: huge pages (by executing itself again
    // with glibc's tunable) and every block of PLATFORM_MAPPED_BLOCK_BYTES or more in its own mapping.
    platformRestartWithHugePageHeap(argv);
    platformKeepLargeBlocksMapped();
    // In the program the GL driver's threads are running before any import, and glibc's heap takes its
    // locks from the first thread on: one thread started and joined here puts every import measured below in
    // the same state, whether or not the import starts threads of its own.
    std::thread([] {}).join();
    const std::string peakOption = "--peak-memory=";
    if (argc >= 2 && std::strncmp(argv[1], peakOption.c_str(), peakOption.size()) == 0)
    {
        if (argc >= 3)
        {
            modelPath = argv[2];
        }
        return measurePeakMemory(argv[1] + peakOption.size());
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
