// Model import on arbitrary bytes: Assimp reads them from memory with the
// program's import flags and under the program's memory bound, then the
// bounding box, the flattening into per-face-size arrays and the primitive
// report run as in the program.
//
// The first byte picks the format hint (the file extension the program would
// have seen); the rest is the file.
#include "modelloader/ImportMemoryLimit.h"
#include "modelloader/ModelGeometryStore.h"
#include "modelloader/PlyHeaderCheck.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace
{
// The program's own import flags.
constexpr unsigned int IMPORT_FLAGS = ModelGeometryStore::IMPORT_FLAGS;

const char* const FORMAT_HINTS[] = {"ply", "obj", "off", "stl", "3ds", "dae", "x", "ase", "smd", "ac", "nff", ""};
constexpr size_t FORMAT_HINT_COUNT = sizeof(FORMAT_HINTS) / sizeof(FORMAT_HINTS[0]);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const char* hint = FORMAT_HINTS[data[0] % FORMAT_HINT_COUNT];
    // As in the program: a PLY header that never ends is refused before Assimp's
    // reader, which would not return from it, sees it.
    if (!plyHeaderEnds(reinterpret_cast<const char*>(data + 1), size - 1))
        return 0;

    ModelGeometryStore store;
    {
        const ImportMemoryLimit memoryLimit;
        store.importedScene = aiImportFileFromMemory(reinterpret_cast<const char*>(data + 1),
                                                     static_cast<unsigned int>(size - 1), IMPORT_FLAGS, hint);
    }
    if (store.importedScene == nullptr || store.importedScene->mRootNode == nullptr)
    {
        aiReleaseImport(store.importedScene);
        return 0;
    }

    aiVector3D min;
    aiVector3D max;
    store.computeSceneBoundingBox(min, max);
    store.flattenNodeGeometry(store.importedScene, store.importedScene->mRootNode);

    std::streambuf* previous = std::cout.rdbuf(nullptr);
    store.reportPrimitives();
    std::cout.rdbuf(previous);
    std::cout.clear();

    // Every group holds whole corners, and normals and colours never outnumber them.
    int64_t corners = 0;
    for (const auto& group : store.verticesByFaceSize)
    {
        if (group.second.size() % 3 != 0 || group.first <= 0 ||
            ModelGeometryStore::cornerCount(group.second) % static_cast<size_t>(group.first) != 0)
        {
            std::abort();
        }
        corners += static_cast<int64_t>(ModelGeometryStore::cornerCount(group.second));
        const auto normals = store.normalsByFaceSize.find(group.first);
        if (normals != store.normalsByFaceSize.end() && normals->second.size() > group.second.size())
            std::abort();
        const auto colors = store.colorsByFaceSize.find(group.first);
        if (colors != store.colorsByFaceSize.end() && colors->second.size() / 4 > group.second.size() / 3)
            std::abort();
    }
    if (corners != store.totalVertices)
        std::abort();

    aiReleaseImport(store.importedScene);
    store.importedScene = nullptr;
    return 0;
}
