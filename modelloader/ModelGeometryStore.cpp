#include "modelloader/ModelGeometryStore.h"

#include "modelloader/ImportMemoryLimit.h"
#include "modelloader/LargeBlockReuseScope.h"
#include "modelloader/ModelLoaderDescriptor.h"
#include "modelloader/PlyHeaderCheck.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

static_assert(ModelGeometryStore::IMPORT_FLAGS == (aiProcess_ValidateDataStructure | aiProcess_FindInvalidData),
              "import flags");

namespace
{

// Asks the kernel to back the untouched memory [begin, end) with transparent huge pages: filling tens of
// megabytes page by page costs more in page faults than the writing itself.
void adviseHugePages(const void* beginPointer, const void* endPointer)
{
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(beginPointer);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(endPointer);
    const std::uintptr_t first = (begin + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t last = end & ~(HUGE_PAGE - 1);
    if (last > first)
    {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // advice only: ignore a refusal
    }
}

void adviseHugePages(ModelGeometryStore::FloatArray& array)
{
    adviseHugePages(array.data() + array.size(), array.data() + array.capacity());
}

// A fresh array of count copies of value, in huge pages where the kernel grants them.
template <typename T> std::vector<T> largeArray(std::size_t count, const T& value)
{
    std::vector<T> array;
    array.reserve(count);
    adviseHugePages(array.data(), array.data() + array.capacity());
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

// Index of the first vertex at exactly the same position, for every vertex of the mesh: the vertices that
// one point of the surface is split into (by an importer that keeps one vertex per face corner, or per
// corner with its own texture coordinate) share one normal. -0 and +0 count as the same coordinate.
std::vector<unsigned int> weldedVertexIndices(const aiMesh* mesh)
{
    const unsigned int count = mesh->mNumVertices;
    std::vector<unsigned int> welded = largeArray(count, 0u);
    std::size_t slots = 16;
    while (slots < 2 * std::size_t(count))
    {
        slots *= 2;
    }
    constexpr unsigned int EMPTY = ~0u;
    std::vector<unsigned int> table = largeArray(slots, EMPTY);
    const auto bitsOf = [](const aiVector3D& p, std::uint32_t bits[3])
    {
        const float values[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
        std::memcpy(bits, values, sizeof(values));
    };
    for (unsigned int v = 0; v < count; ++v)
    {
        std::uint32_t bits[3];
        bitsOf(mesh->mVertices[v], bits);
        std::uint64_t hash = (std::uint64_t(bits[0]) * 0x9E3779B97F4A7C15ull) ^
                             (std::uint64_t(bits[1]) * 0xC2B2AE3D27D4EB4Full) ^
                             (std::uint64_t(bits[2]) * 0x165667B19E3779F9ull);
        hash ^= hash >> 29;
        std::size_t slot = std::size_t(hash) & (slots - 1);
        for (;;)
        {
            const unsigned int held = table[slot];
            if (held == EMPTY)
            {
                table[slot] = v;
                welded[v] = v;
                break;
            }
            std::uint32_t heldBits[3];
            bitsOf(mesh->mVertices[held], heldBits);
            if (heldBits[0] == bits[0] && heldBits[1] == bits[1] && heldBits[2] == bits[2])
            {
                welded[v] = held;
                break;
            }
            slot = (slot + 1) & (slots - 1);
        }
    }
    return welded;
}

// Smooth vertex normals of a mesh without its own: at every point of the surface, the sum of the normals
// of the faces (triangles and polygons) around it weighted by their area, made unit length. A face's
// normal comes from Newell's formula, which gives twice its area as length and suits polygons that are
// not quite planar. Corners of points and lines get the normal of the surface at their position, or a
// zero vector where there is none.
std::vector<aiVector3D> smoothVertexNormals(const aiMesh* mesh)
{
    const std::vector<unsigned int> welded = weldedVertexIndices(mesh);
    std::vector<aiVector3D> sums = largeArray(mesh->mNumVertices, aiVector3D(0.0f, 0.0f, 0.0f));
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
            sums[welded[face.mIndices[k]]] += normal;
        }
    }
    // The sums sit at each point's first vertex (welded[v] <= v): make those unit length, then copy them
    // to the point's other vertices, in place.
    for (unsigned int v = 0; v < mesh->mNumVertices; ++v)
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
    return sums;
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

// Lengthens the array by extraFloats and returns where the new floats start.
float* grow(ModelGeometryStore::FloatArray& array, std::size_t extraFloats)
{
    const std::size_t old = array.size();
    array.resize(old + extraFloats);
    return array.data() + old;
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
    // The importer's and the flattening's large blocks are reused while the import runs, and what they
    // leave free goes back to the system at the end.
    const LargeBlockReuseScope reuse;
    // Assimp's own messages go to standard output and to a log file beside the model.
    aiLogStream standardOutputStream = aiGetPredefinedLogStream(aiDefaultLogStream_STDOUT, nullptr);
    aiAttachLogStream(&standardOutputStream);
    const std::string logFileName = path + "_log.txt";
    aiLogStream fileStream = aiGetPredefinedLogStream(aiDefaultLogStream_FILE, logFileName.c_str());
    aiAttachLogStream(&fileStream);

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
        importModelFile(modelsDirectory + modelFileName);
        return;
    }

    const std::vector<std::string> modelPaths =
        readModelLoaderDescriptor(modelsDirectory + modelLoaderDescriptorFileName, modelsDirectory);
    for (const std::string& modelPath : modelPaths)
    {
        std::cout << "Now loading file: " << modelPath << std::endl << std::endl;
        importModelFile(modelPath);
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
        // Assimp's PLY reader would never return from this header: refused like a file it can't read.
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
            float* colorOut = colors != nullptr ? grow(colorsByFaceSize[n], corners * COLOR_COMPONENTS) : nullptr;
            float* normalOut =
                normals != nullptr ? grow(normalsByFaceSize[n], corners * NORMAL_COMPONENTS) : nullptr;
            float* positionOut = grow(verticesByFaceSize[n], corners * POSITION_COMPONENTS);
            for (unsigned int f = 0; f < mesh->mNumFaces; ++f)
            {
                const unsigned int* indices = mesh->mFaces[f].mIndices;
                for (unsigned int k = 0; k < uniformSize; ++k)
                {
                    const unsigned int i = indices[k];
                    if (colorOut != nullptr)
                    {
                        const aiColor4D& color = colors[i];
                        colorOut[0] = color.r;
                        colorOut[1] = color.g;
                        colorOut[2] = color.b;
                        colorOut[3] = color.a;
                        colorOut += COLOR_COMPONENTS;
                    }
                    if (normalOut != nullptr)
                    {
                        const aiVector3D& normal = normals[i];
                        normalOut[0] = normal.x;
                        normalOut[1] = normal.y;
                        normalOut[2] = normal.z;
                        normalOut += NORMAL_COMPONENTS;
                    }
                    const aiVector3D& position = positions[i];
                    positionOut[0] = position.x;
                    positionOut[1] = position.y;
                    positionOut[2] = position.z;
                    positionOut += POSITION_COMPONENTS;
                }
            }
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
