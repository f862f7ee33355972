#include "modelloader/ModelGeometryStore.h"
#include "modelloader/ImportLogFile.h"

#include "modelloader/ImportMemoryLimit.h"
#include "modelloader/LargeBlockReuseScope.h"
#include "modelloader/ModelLoaderDescriptor.h"
#include "modelloader/PlyHeaderCheck.h"
#include "platform/Platform.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <atomic>
#include <iostream>
#include <system_error>
#include <thread>

static_assert(ModelGeometryStore::IMPORT_FLAGS == (aiProcess_ValidateDataStructure | aiProcess_FindInvalidData),
              "import flags");

namespace
{

// A block about to be freed gives its pages back at once: in an import the heap keeps what is freed (see
// LargeBlockReuseScope), so a temporary array would otherwise stay resident until the import ends.
template <typename T> void freeLargeArray(std::vector<T>& array)
{
    platformReleasePages(array.data(), array.data() + array.capacity());
    array = std::vector<T>();
}

// Filling tens of megabytes page by page costs more in page faults than the writing itself.
void adviseHugePages(ModelGeometryStore::FloatArray& array)
{
    platformAdviseHugePages(array.data() + array.size(), array.data() + array.capacity());
}

// A fresh array of count copies of value with room for capacity elements (at least count), in huge pages
// where the kernel grants them.
template <typename T> std::vector<T> largeArray(std::size_t count, const T& value, std::size_t capacity = 0)
{
    std::vector<T> array;
    array.reserve(std::max(count, capacity));
    platformAdviseHugePages(array.data(), array.data() + array.capacity());
    array.assign(count, value);
    return array;
}


constexpr float EMPTY_BOX_MIN = 1e10f;
constexpr float EMPTY_BOX_MAX = -1e10f;

// Corners one import adds to a face size, and how many of them come with normals and colours.
struct GroupGrowth
{
    std::size_t corners = 0;
    std::size_t cornersWithNormals = 0;
    std::size_t cornersWithColors = 0;
};

// Whether the flattening stores normals for the mesh: its own, or smooth ones made here for a mesh with
// triangles or polygons (a mesh of only points and lines has no surface to take them from).
bool meshGetsNormals(const aiMesh* mesh)
{
    return mesh->mNormals != nullptr ||
           (mesh->mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON)) != 0;
}

bool isIdentity(const aiMatrix4x4& m)
{
    return m.a1 == 1.0f && m.a2 == 0.0f && m.a3 == 0.0f && m.a4 == 0.0f && m.b1 == 0.0f && m.b2 == 1.0f &&
           m.b3 == 0.0f && m.b4 == 0.0f && m.c1 == 0.0f && m.c2 == 0.0f && m.c3 == 1.0f && m.c4 == 0.0f &&
           m.d1 == 0.0f && m.d2 == 0.0f && m.d3 == 0.0f && m.d4 == 1.0f;
}

// Runs first and second side by side, first offered to a thread of its own and second on the calling
// thread, and returns when both are done. first runs on whichever thread gets to it first: when second is
// done and the helper has not yet started (a busy machine), first runs here instead of being waited for.
// When the work is too small to pay for a thread, or no thread can be started, both run here. The two must
// share nothing they write.
template <typename First, typename Second>
void runSideBySide(bool worthAThread, const First& first, const Second& second)
{
    std::atomic<bool> firstClaimed{false};
    const auto claimFirst = [&first, &firstClaimed]
    {
        if (!firstClaimed.exchange(true))
        {
            first();
        }
    };
    std::thread helper;
    if (worthAThread)
    {
        try
        {
            helper = std::thread(claimFirst);
        }
        catch (const std::system_error&)
        {
            // no thread to be had: first runs here below
        }
    }
    second();
    claimFirst();
    if (helper.joinable())
    {
        helper.join();
    }
}

// Below this many face corners a mesh is flattened on the calling thread alone.
constexpr std::size_t CORNERS_WORTH_A_THREAD = std::size_t(1) << 16;

constexpr unsigned int EMPTY_SLOT = ~0u;

// Slots of weldVertices's hash table for a mesh: a power of two, at least twice the vertices.
std::size_t weldTableSlots(unsigned int vertexCount)
{
    std::size_t slots = 16;
    while (slots < 2 * std::size_t(vertexCount))
    {
        slots *= 2;
    }
    return slots;
}

// Appends to welded the index of the first vertex at exactly the same position, for every vertex of the
// mesh: the vertices that one point of the surface is split into (by an importer that keeps one vertex per
// face corner, or per corner with its own texture coordinate) share one normal. -0 and +0 count as the same
// coordinate. welded comes empty with room for every vertex; table has weldTableSlots slots, each
// EMPTY_SLOT. Returns how many vertices were welded to an earlier one.
std::size_t weldVertices(const aiMesh* mesh, std::vector<unsigned int>& welded, std::vector<unsigned int>& table)
{
    const unsigned int count = mesh->mNumVertices;
    const std::size_t slotMask = table.size() - 1;
    const aiVector3D* positions = mesh->mVertices;
    const auto bitsOf = [](const aiVector3D& p, std::uint32_t bits[3])
    {
        const float values[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
        std::memcpy(bits, values, sizeof(values));
    };
    const auto slotOf = [&](const std::uint32_t bits[3])
    {
        std::uint64_t hash = (std::uint64_t(bits[0]) * 0x9E3779B97F4A7C15ull) ^
                             (std::uint64_t(bits[1]) * 0xC2B2AE3D27D4EB4Full) ^
                             (std::uint64_t(bits[2]) * 0x165667B19E3779F9ull);
        hash ^= hash >> 29;
        return std::size_t(hash) & slotMask;
    };
    // The table is far larger than the caches: the slots of the next vertices are asked for ahead of
    // their turn, so that their misses overlap.
    constexpr unsigned int LOOKAHEAD = 16;
    std::size_t upcomingSlots[LOOKAHEAD];
    for (unsigned int v = 0; v < std::min(count, LOOKAHEAD); ++v)
    {
        std::uint32_t bits[3];
        bitsOf(positions[v], bits);
        upcomingSlots[v] = slotOf(bits);
        __builtin_prefetch(&table[upcomingSlots[v]]);
    }
    std::size_t weldedCount = 0;
    for (unsigned int v = 0; v < count; ++v)
    {
        std::uint32_t bits[3];
        bitsOf(positions[v], bits);
        std::size_t slot = upcomingSlots[v % LOOKAHEAD];
        if (v + LOOKAHEAD < count)
        {
            std::uint32_t aheadBits[3];
            bitsOf(positions[v + LOOKAHEAD], aheadBits);
            const std::size_t aheadSlot = slotOf(aheadBits);
            upcomingSlots[v % LOOKAHEAD] = aheadSlot;
            __builtin_prefetch(&table[aheadSlot]);
        }
        for (;;)
        {
            const unsigned int held = table[slot];
            if (held == EMPTY_SLOT)
            {
                table[slot] = v;
                welded.push_back(v);
                break;
            }
            std::uint32_t heldBits[3];
            bitsOf(positions[held], heldBits);
            if (heldBits[0] == bits[0] && heldBits[1] == bits[1] && heldBits[2] == bits[2])
            {
                welded.push_back(held);
                ++weldedCount;
                break;
            }
            slot = (slot + 1) & slotMask;
        }
    }
    return weldedCount;
}

// Adds every triangle's and polygon's normal to the sums of its corners' vertices (sums start at zero). A
// face's normal comes from Newell's formula, which gives twice its area as length and suits polygons that
// are not quite planar.
void addFaceNormals(const aiMesh* mesh, aiVector3D* sums)
{
    const aiVector3D* positions = mesh->mVertices;
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f)
    {
        const aiFace& face = mesh->mFaces[f];
        const unsigned int n = face.mNumIndices;
        if (n < 3)
        {
            continue;
        }
        aiVector3D normal(0.0f, 0.0f, 0.0f);
        for (unsigned int k = 0; k < n; ++k)
        {
            const aiVector3D& current = positions[face.mIndices[k]];
            const aiVector3D& next = positions[face.mIndices[k + 1 < n ? k + 1 : 0]];
            normal.x += (current.y - next.y) * (current.z + next.z);
            normal.y += (current.z - next.z) * (current.x + next.x);
            normal.z += (current.x - next.x) * (current.y + next.y);
        }
        for (unsigned int k = 0; k < n; ++k)
        {
            sums[face.mIndices[k]] += normal;
        }
    }
}

// Smooth vertex normals of a mesh without its own: at every point of the surface, the sum of the normals
// of the faces (triangles and polygons) around it weighted by their area, made unit length. Corners of
// points and lines get the normal of the surface at their position, or a zero vector where there is none.
// Finding the vertices that share a position and summing the face normals per vertex don't depend on each
// other: for a large mesh they run side by side.
std::vector<aiVector3D> smoothVertexNormals(const aiMesh* mesh)
{
    const unsigned int count = mesh->mNumVertices;
    // Everything is allocated here; each side fills its own arrays (their first touch) with the room they
    // already have.
    std::vector<aiVector3D> sums = largeArray(0, aiVector3D(0.0f, 0.0f, 0.0f), count);
    std::vector<unsigned int> welded = largeArray(0, 0u, count);
    const std::size_t slots = weldTableSlots(count);
    std::vector<unsigned int> table = largeArray(0, EMPTY_SLOT, slots);
    std::size_t weldedCount = 0;
    runSideBySide(
        std::size_t(mesh->mNumFaces) * 3 >= CORNERS_WORTH_A_THREAD,
        [mesh, count, &sums]
        {
            sums.assign(count, aiVector3D(0.0f, 0.0f, 0.0f));
            addFaceNormals(mesh, sums.data());
        },
        [mesh, slots, &welded, &table, &weldedCount]
        {
            table.assign(slots, EMPTY_SLOT);
            weldedCount = weldVertices(mesh, welded, table);
        });
    freeLargeArray(table);

    // Every point's sum goes to its first vertex (welded[v] <= v); those are made unit length and copied to
    // the point's other vertices, in place.
    if (weldedCount > 0)
    {
        for (unsigned int v = 0; v < count; ++v)
        {
            if (welded[v] != v)
            {
                sums[welded[v]] += sums[v];
            }
        }
    }
    for (unsigned int v = 0; v < count; ++v)
    {
        if (welded[v] == v)
        {
            aiVector3D& sum = sums[v];
            const float length = sum.Length();
            sum = length > 0.0f ? sum / length : aiVector3D(0.0f, 0.0f, 0.0f);
        }
        else
        {
            sums[v] = sums[welded[v]];
        }
    }
    freeLargeArray(welded);
    return sums;
}

void putValue(float* out, const aiVector3D& value)
{
    out[0] = value.x;
    out[1] = value.y;
    out[2] = value.z;
}

void putValue(float* out, const aiColor4D& value)
{
    out[0] = value.r;
    out[1] = value.g;
    out[2] = value.b;
    out[3] = value.a;
}

// Appends the value of every corner of faces [first, last) (COMPONENTS floats, from the vertex the corner
// names) to an array with room for them. The corners go through a buffer that stays in the first-level cache,
// so the array's new floats are written once, instead of being filled with zeros and then overwritten.
template <int COMPONENTS, typename Value>
void appendCornerValues(ModelGeometryStore::FloatArray& array, const aiFace* faces, unsigned int first,
                        unsigned int last, const Value* values)
{
    constexpr unsigned int BUFFER_CORNERS = 512;
    float buffer[BUFFER_CORNERS * COMPONENTS];
    unsigned int buffered = 0;
    for (unsigned int f = first; f < last; ++f)
    {
        const aiFace& face = faces[f];
        for (unsigned int k = 0; k < face.mNumIndices; ++k)
        {
            putValue(buffer + buffered * COMPONENTS, values[face.mIndices[k]]);
            if (++buffered == BUFFER_CORNERS)
            {
                array.insert(array.end(), buffer, buffer + BUFFER_CORNERS * COMPONENTS);
                buffered = 0;
            }
        }
    }
    array.insert(array.end(), buffer, buffer + buffered * COMPONENTS);
}

// Faces per step of the writing: a step's faces are still in the caches for their next pass.
constexpr unsigned int FACES_PER_STEP = 4096;

// Writes the corners of a mesh whose faces all have the same size, step by step: positions, normals and
// colours of a step's faces one after the other. Each array was reserved for what it gets here, so
// nothing here allocates.
void writeUniformMesh(const aiMesh* mesh, const aiVector3D* positions, const aiVector3D* normals,
                      const aiColor4D* colors, ModelGeometryStore::FloatArray& positionArray,
                      ModelGeometryStore::FloatArray* normalArray, ModelGeometryStore::FloatArray* colorArray)
{
    constexpr int P = ModelGeometryStore::POSITION_COMPONENTS;
    constexpr int N = ModelGeometryStore::NORMAL_COMPONENTS;
    constexpr int C = ModelGeometryStore::COLOR_COMPONENTS;
    const aiFace* const faces = mesh->mFaces;
    const unsigned int faceCount = mesh->mNumFaces;
    for (unsigned int first = 0; first < faceCount; first += FACES_PER_STEP)
    {
        const unsigned int last = std::min(faceCount, first + FACES_PER_STEP);
        appendCornerValues<P>(positionArray, faces, first, last, positions);
        if (normalArray != nullptr)
        {
            appendCornerValues<N>(*normalArray, faces, first, last, normals);
        }
        if (colorArray != nullptr)
        {
            appendCornerValues<C>(*colorArray, faces, first, last, colors);
        }
    }
}

void countNodeGeometry(const aiScene* scene, const aiNode* node,
                       boost::unordered_map<int, GroupGrowth>& growthByFaceSize)
{
    for (unsigned int m = 0; m < node->mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
        const bool hasNormals = meshGetsNormals(mesh);
        const bool hasColors = mesh->mColors[0] != nullptr;
        unsigned int cachedFaceSize = 0;
        GroupGrowth* growth = nullptr;
        for (unsigned int f = 0; f < mesh->mNumFaces; ++f)
        {
            const unsigned int n = mesh->mFaces[f].mNumIndices;
            if (growth == nullptr || n != cachedFaceSize)
            {
                cachedFaceSize = n;
                growth = &growthByFaceSize[static_cast<int>(n)];
            }
            growth->corners += n;
            growth->cornersWithNormals += hasNormals ? n : 0;
            growth->cornersWithColors += hasColors ? n : 0;
        }
    }
    for (unsigned int c = 0; c < node->mNumChildren; ++c)
    {
        countNodeGeometry(scene, node->mChildren[c], growthByFaceSize);
    }
}

void reserveMore(ModelGeometryStore::FloatArray& array, std::size_t extraFloats)
{
    array.reserve(array.size() + extraFloats);
    adviseHugePages(array);
}

} // namespace

ModelGeometryStore::ModelGeometryStore()
    : importedScene(nullptr), sceneMin{EMPTY_BOX_MIN, EMPTY_BOX_MIN, EMPTY_BOX_MIN},
      sceneMax{EMPTY_BOX_MAX, EMPTY_BOX_MAX, EMPTY_BOX_MAX}, sceneCenter{0.0f, 0.0f, 0.0f}, modelScale(0.0f),
      totalFaces(0), totalVertices(0)
{
}

void ModelGeometryStore::clear()
{
    *this = ModelGeometryStore();
}

void ModelGeometryStore::importModelFile(const std::string& path)
{
    importModelFile(path, IMPORT_FLAGS);
}

void ModelGeometryStore::importModelFile(const std::string& path, unsigned int importFlags)
{
    importModelFile(path, importFlags, path + "_log.txt");
}

void ModelGeometryStore::importModelFile(const std::string& path, unsigned int importFlags,
                                         const std::string& logPath)
{
    // The importer's and the flattening's large blocks are reused while the import runs, and what they
    // leave free goes back to the system at the end.
    const LargeBlockReuseScope reuse;
    const bool tooLong = fileNameTooLong(path);
    if (tooLong)
        std::cout << "Model file name too long (" << path.size() << " characters): '" << path.substr(0, 60)
                  << "...'" << std::endl;
    // Assimp's own messages go to standard output and to the log file.
    aiLogStream standardOutputStream = aiGetPredefinedLogStream(aiDefaultLogStream_STDOUT, nullptr);
    aiAttachLogStream(&standardOutputStream);
    const ImportLogFile logFile(logPath);
    if (!logFile.isOpen() && !tooLong)
        std::cout << "Import log not written to '" << logPath << "': " << logFile.error() << std::endl;

    if (loadModel(path, importFlags) && importedScene->mRootNode != nullptr)
    {
        std::cout << "\nloadModel('" << path << "') initialized ok.\n" << std::endl;
        flattenNodeGeometry(importedScene, importedScene->mRootNode);
        // Nothing reads the scene after the flattening: give its memory back before anything else runs.
        aiReleaseImport(importedScene);
        importedScene = nullptr;
        reportPrimitives();
    }
    else
    {
        std::cout << "Error occurred with loadModel().\nNow aborting loading model '" << path << "'."
                  << std::endl;
        ++failedImports;
    }

    aiReleaseImport(importedScene);
    importedScene = nullptr;
    aiDetachAllLogStreams();
}

void ModelGeometryStore::loadModels(const std::string& modelsDirectory, const std::string& modelFileName,
                                    const std::string& modelLoaderDescriptorFileName)
{
    if (modelLoaderDescriptorFileName.empty())
    {
        const std::string path = modelsDirectory + modelFileName;
        importModelFile(path, IMPORT_FLAGS, importLogPath(modelsDirectory, path));
        return;
    }

    const std::vector<std::string> modelPaths =
        readModelLoaderDescriptor(modelsDirectory + modelLoaderDescriptorFileName, modelsDirectory);
    for (const std::string& modelPath : modelPaths)
    {
        std::cout << "Now loading file: " << modelPath << std::endl << std::endl;
        importModelFile(modelPath, IMPORT_FLAGS, importLogPath(modelsDirectory, modelPath));
    }
}

bool ModelGeometryStore::loadModel(const std::string& path)
{
    return loadModel(path, IMPORT_FLAGS);
}

bool ModelGeometryStore::loadModel(const std::string& path, unsigned int importFlags)
{
    if (!plyFileHeaderEnds(path))
    {
        // Assimp's PLY reader would never return from this header, or would corrupt the heap reading it:
        // refused like a file it can't read.
        importedScene = nullptr;
        return false;
    }
    {
        // A broken file must not take the whole machine: past the bound the
        // import fails like any other.
        const ImportMemoryLimit memoryLimit;
        importedScene = aiImportFile(path.c_str(), importFlags);
    }
    if (importedScene == nullptr)
    {
        return false;
    }

    aiVector3D newMin;
    aiVector3D newMax;
    computeSceneBoundingBox(newMin, newMax);
    const float keptMin[3] = {sceneMin[0], sceneMin[1], sceneMin[2]};
    const float keptMax[3] = {sceneMax[0], sceneMax[1], sceneMax[2]};
    const float importedMin[3] = {newMin.x, newMin.y, newMin.z};
    const float importedMax[3] = {newMax.x, newMax.y, newMax.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        sceneMin[axis] = std::min(keptMin[axis], importedMin[axis]);
        sceneMax[axis] = std::max(keptMax[axis], importedMax[axis]);
        sceneCenter[axis] = (sceneMax[axis] + sceneMin[axis]) * 0.5f;
    }

    float largestExtent = std::max(sceneMax[0] - sceneMin[0], sceneMax[1] - sceneMin[1]);
    largestExtent = std::max(largestExtent, sceneMax[2] - sceneMin[2]);
    // A scene without vertices leaves the box empty (negative extent), a single point gives a zero
    // extent: neither has a size to scale to, so the scale keeps its value (0 while nothing has any).
    if (largestExtent > 0.0f)
    {
        modelScale = (1.0f / largestExtent) * 10.0f;
    }
    return true;
}

void ModelGeometryStore::computeSceneBoundingBox(aiVector3D& min, aiVector3D& max) const
{
    min = aiVector3D(EMPTY_BOX_MIN, EMPTY_BOX_MIN, EMPTY_BOX_MIN);
    max = aiVector3D(EMPTY_BOX_MAX, EMPTY_BOX_MAX, EMPTY_BOX_MAX);
    if (importedScene == nullptr || importedScene->mRootNode == nullptr)
    {
        return;
    }
    aiMatrix4x4 matrix;
    aiIdentityMatrix4(&matrix);
    accumulateNodeBoundingBox(importedScene->mRootNode, matrix, min, max);
}

void ModelGeometryStore::accumulateNodeBoundingBox(const aiNode* node, aiMatrix4x4& matrix, aiVector3D& min,
                                                   aiVector3D& max) const
{
    const aiMatrix4x4 saved = matrix;
    aiMultiplyMatrix4(&matrix, &node->mTransformation);

    for (unsigned int m = 0; m < node->mNumMeshes; ++m)
    {
        const aiMesh* mesh = importedScene->mMeshes[node->mMeshes[m]];
        for (unsigned int v = 0; v < mesh->mNumVertices; ++v)
        {
            aiVector3D position = mesh->mVertices[v];
            aiTransformVecByMatrix4(&position, &matrix);
            min.x = std::min(min.x, position.x);
            min.y = std::min(min.y, position.y);
            min.z = std::min(min.z, position.z);
            max.x = std::max(max.x, position.x);
            max.y = std::max(max.y, position.y);
            max.z = std::max(max.z, position.z);
        }
    }

    for (unsigned int c = 0; c < node->mNumChildren; ++c)
    {
        accumulateNodeBoundingBox(node->mChildren[c], matrix, min, max);
    }
    matrix = saved;
}

void ModelGeometryStore::reserveForNodeGeometry(const aiScene* scene, const aiNode* node)
{
    boost::unordered_map<int, GroupGrowth> growthByFaceSize;
    countNodeGeometry(scene, node, growthByFaceSize);
    for (const auto& entry : growthByFaceSize)
    {
        const GroupGrowth& growth = entry.second;
        if (growth.corners == 0)
        {
            continue;
        }
        reserveMore(verticesByFaceSize[entry.first], growth.corners * POSITION_COMPONENTS);
        if (growth.cornersWithNormals > 0)
        {
            reserveMore(normalsByFaceSize[entry.first], growth.cornersWithNormals * NORMAL_COMPONENTS);
        }
        if (growth.cornersWithColors > 0)
        {
            reserveMore(colorsByFaceSize[entry.first], growth.cornersWithColors * COLOR_COMPONENTS);
        }
    }
}

void ModelGeometryStore::flattenNodeGeometry(const aiScene* scene, const aiNode* node)
{
    reserveForNodeGeometry(scene, node);
    aiMatrix4x4 identity;
    aiIdentityMatrix4(&identity);
    flattenNodeGeometry(scene, node, identity);
}

void ModelGeometryStore::flattenNodeGeometry(const aiScene* scene, const aiNode* node,
                                             const aiMatrix4x4& parentMatrix)
{
    aiMatrix4x4 matrix = parentMatrix;
    aiMultiplyMatrix4(&matrix, &node->mTransformation);
    const bool transformed = !isIdentity(matrix);
    // Normals go through the inverse transpose of the matrix's linear part, which keeps them perpendicular
    // to their surface under any scaling or shear; each keeps its length. A singular matrix flattens the
    // surface, its normals then go through the linear part itself.
    aiMatrix3x3 normalMatrix(matrix);
    if (transformed && normalMatrix.Determinant() != 0.0f)
    {
        normalMatrix.Inverse().Transpose();
    }

    std::vector<aiVector3D> movedPositions;
    std::vector<aiVector3D> ownNormals;
    for (unsigned int m = 0; m < node->mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
        totalFaces += static_cast<std::int32_t>(mesh->mNumFaces);
        const aiColor4D* colors = mesh->mColors[0];
        const aiVector3D* normals = mesh->mNormals;
        const aiVector3D* positions = mesh->mVertices;

        if (normals == nullptr && meshGetsNormals(mesh))
        {
            ownNormals = smoothVertexNormals(mesh);
            normals = ownNormals.data();
        }
        if (transformed)
        {
            movedPositions.assign(positions, positions + mesh->mNumVertices);
            for (aiVector3D& position : movedPositions)
            {
                position = matrix * position;
            }
            positions = movedPositions.data();
            if (normals != nullptr)
            {
                if (normals != ownNormals.data())
                {
                    ownNormals.assign(normals, normals + mesh->mNumVertices);
                }
                for (aiVector3D& normal : ownNormals)
                {
                    const float length = normal.Length();
                    const aiVector3D turned = normalMatrix * normal;
                    const float turnedLength = turned.Length();
                    normal = turnedLength > 0.0f ? turned * (length / turnedLength) : turned;
                }
                normals = ownNormals.data();
            }
        }

        // Most meshes have faces of one size only: then each array grows once for the whole mesh and the
        // corners are written straight into it.
        const unsigned int uniformSize = mesh->mNumFaces > 0 ? mesh->mFaces[0].mNumIndices : 0;
        bool uniform = uniformSize > 0;
        for (unsigned int f = 1; uniform && f < mesh->mNumFaces; ++f)
        {
            uniform = mesh->mFaces[f].mNumIndices == uniformSize;
        }
        if (uniform)
        {
            const int n = static_cast<int>(uniformSize);
            const std::size_t corners = std::size_t(mesh->mNumFaces) * uniformSize;
            totalVertices += static_cast<std::int32_t>(corners);
            writeUniformMesh(mesh, positions, normals, colors, verticesByFaceSize[n],
                             normals != nullptr ? &normalsByFaceSize[n] : nullptr,
                             colors != nullptr ? &colorsByFaceSize[n] : nullptr);
            continue;
        }

        // Faces of mixed sizes: look the arrays up again only when the size changes.
        int cachedFaceSize = -1;
        FloatArray* colorArray = nullptr;
        FloatArray* normalArray = nullptr;
        FloatArray* positionArray = nullptr;

        for (unsigned int f = 0; f < mesh->mNumFaces; ++f)
        {
            const aiFace& face = mesh->mFaces[f];
            const int n = static_cast<int>(face.mNumIndices);
            totalVertices += n;
            if (n == 0)
            {
                continue; // no corner to store (Assimp's validation rejects such faces anyway)
            }
            if (n != cachedFaceSize)
            {
                cachedFaceSize = n;
                colorArray = colors != nullptr ? &colorsByFaceSize[n] : nullptr;
                normalArray = normals != nullptr ? &normalsByFaceSize[n] : nullptr;
                positionArray = &verticesByFaceSize[n];
            }
            for (int k = 0; k < n; ++k)
            {
                const unsigned int i = face.mIndices[k];
                if (colorArray != nullptr)
                {
                    const aiColor4D& color = colors[i];
                    colorArray->insert(colorArray->end(), {color.r, color.g, color.b, color.a});
                }
                if (normalArray != nullptr)
                {
                    const aiVector3D& normal = normals[i];
                    normalArray->insert(normalArray->end(), {normal.x, normal.y, normal.z});
                }
                const aiVector3D& position = positions[i];
                positionArray->insert(positionArray->end(), {position.x, position.y, position.z});
            }
        }
    }

    for (unsigned int c = 0; c < node->mNumChildren; ++c)
    {
        flattenNodeGeometry(scene, node->mChildren[c], matrix);
    }
}

void ModelGeometryStore::reportPrimitives() const
{
    std::vector<int> faceSizes;
    faceSizes.reserve(verticesByFaceSize.size());
    for (const auto& entry : verticesByFaceSize)
    {
        faceSizes.push_back(entry.first);
    }
    std::sort(faceSizes.begin(), faceSizes.end());

    for (const int n : faceSizes)
    {
        const std::uint64_t vertices = verticesByFaceSize.at(n).size() / POSITION_COMPONENTS;
        const std::uint64_t faceSize = static_cast<std::uint64_t>(n);
        switch (n)
        {
        case 1:
            std::cout << "Model has primitives of type GL_POINTS with " << vertices
                      << " vertices.\nThe vertex stride is " << 1 << " (" << vertices << " points).\n"
                      << std::endl;
            break;
        case 2:
            std::cout << "Model has primitives of type GL_LINES with " << vertices
                      << " vertices.\nThe vertex stride is " << 2 << " (" << vertices / 2 << " lines).\n"
                      << std::endl;
            break;
        case 3:
            std::cout << "Model has primitives of type GL_TRIANGLES with " << vertices
                      << " vertices.\nThe vertex stride is " << 3 << " (" << vertices / 3 << " triangles).\n"
                      << std::endl;
            break;
        default:
            std::cout << "Model has primitives of type GL_POLYGON with " << vertices
                      << " vertices.\nThe vertex stride is " << n << " (" << vertices / faceSize
                      << " polygons).\n"
                      << std::endl;
            break;
        }

        const auto normalsEntry = normalsByFaceSize.find(n);
        if (normalsEntry != normalsByFaceSize.end())
        {
            const std::uint64_t normals = normalsEntry->second.size() / NORMAL_COMPONENTS;
            std::cout << "Model has associated normals with " << normals
                      << " normals.\nThe normal stride is 3 (" << normals / faceSize
                      << " normals per primitive).\n"
                      << std::endl;
        }
        const auto colorsEntry = colorsByFaceSize.find(n);
        if (colorsEntry != colorsByFaceSize.end())
        {
            const std::uint64_t colors = colorsEntry->second.size() / COLOR_COMPONENTS;
            std::cout << "Model has associated colors with " << colors << " colors.\nThe color stride is 4 ("
                      << colors / faceSize << " colors per primitive).\n"
                      << std::endl;
        }
    }
}
