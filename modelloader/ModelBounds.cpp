// ModelGeometryStore's bounding box: the box of an imported scene's vertices after their node
// transformations, merged into the box of everything imported so far, which sets the centre and scale.

#include "modelloader/ModelGeometryStore.h"

#include <assimp/cimport.h>

#include <algorithm>

void ModelGeometryStore::mergeSceneBoundingBox()
{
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
