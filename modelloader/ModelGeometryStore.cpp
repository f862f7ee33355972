#include "modelloader/ModelGeometryStore.h"

#include "modelloader/ImportMemoryLimit.h"
#include "modelloader/ModelLoaderDescriptor.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>

#include <algorithm>
#include <iostream>

namespace
{

// aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals | aiProcess_SplitLargeMeshes |
// aiProcess_ValidateDataStructure | aiProcess_ImproveCacheLocality | aiProcess_FindInvalidData |
// aiProcess_OptimizeMeshes = 0x220CC2. No triangulation: faces keep their corner count.
constexpr unsigned int IMPORT_FLAGS = aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                                      aiProcess_SplitLargeMeshes | aiProcess_ValidateDataStructure |
                                      aiProcess_ImproveCacheLocality | aiProcess_FindInvalidData |
                                      aiProcess_OptimizeMeshes;
static_assert(IMPORT_FLAGS == 0x220CC2, "import flags changed");

constexpr float EMPTY_BOX_MIN = 1e10f;
constexpr float EMPTY_BOX_MAX = -1e10f;

// Corners one import adds to a face size, and how many of them come with normals and colours.
struct GroupGrowth
{
    std::size_t corners = 0;
    std::size_t cornersWithNormals = 0;
    std::size_t cornersWithColors = 0;
};

void countNodeGeometry(const aiScene* scene, const aiNode* node,
                       boost::unordered_map<int, GroupGrowth>& growthByFaceSize)
{
    for (unsigned int m = 0; m < node->mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
        const bool hasNormals = mesh->mNormals != nullptr;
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
    // Assimp's own messages go to standard output and to a log file beside the model.
    aiLogStream standardOutputStream = aiGetPredefinedLogStream(aiDefaultLogStream_STDOUT, nullptr);
    aiAttachLogStream(&standardOutputStream);
    const std::string logFileName = path + "_log.txt";
    aiLogStream fileStream = aiGetPredefinedLogStream(aiDefaultLogStream_FILE, logFileName.c_str());
    aiAttachLogStream(&fileStream);

    if (loadModel(path) && importedScene->mRootNode != nullptr)
    {
        std::cout << "\nloadModel('" << path << "') initialized ok.\n" << std::endl;
        reserveForNodeGeometry(importedScene);
        flattenNodeGeometry(importedScene, importedScene->mRootNode);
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
    {
        // A broken file must not take the whole machine: past the bound the
        // import fails like any other.
        const ImportMemoryLimit memoryLimit;
        importedScene = aiImportFile(path.c_str(), IMPORT_FLAGS);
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

void ModelGeometryStore::reserveForNodeGeometry(const aiScene* scene)
{
    boost::unordered_map<int, GroupGrowth> growthByFaceSize;
    countNodeGeometry(scene, scene->mRootNode, growthByFaceSize);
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
    for (unsigned int m = 0; m < node->mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
        totalFaces += static_cast<std::int32_t>(mesh->mNumFaces);
        const aiColor4D* colors = mesh->mColors[0];
        const aiVector3D* normals = mesh->mNormals;
        const aiVector3D* positions = mesh->mVertices;

        // Faces of one mesh mostly share one size: look the arrays up again only when the size changes.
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
        flattenNodeGeometry(scene, node->mChildren[c]);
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
