// ModelGeometryStore's flattening: every face of every mesh reached from a node, written corner by corner
// into the arrays of its face size, each array grown once by what the walk will add.

#include "modelloader/ModelGeometryStore.h"

#include "modelloader/SmoothNormals.h"
#include "platform/LargeArrays.h"

#include <assimp/cimport.h>

#include <algorithm>

namespace
{

// Corners one import adds to a face size, and how many of them come with normals and colours.
struct GroupGrowth
{
    std::size_t corners = 0;
    std::size_t cornersWithNormals = 0;
    std::size_t cornersWithColors = 0;
};

bool isIdentity(const aiMatrix4x4& m)
{
    return m.a1 == 1.0f && m.a2 == 0.0f && m.a3 == 0.0f && m.a4 == 0.0f && m.b1 == 0.0f && m.b2 == 1.0f &&
           m.b3 == 0.0f && m.b4 == 0.0f && m.c1 == 0.0f && m.c2 == 0.0f && m.c3 == 1.0f && m.c4 == 0.0f &&
           m.d1 == 0.0f && m.d2 == 0.0f && m.d3 == 0.0f && m.d4 == 1.0f;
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

// Adds to growthByFaceSize the corners that flattenNodeGeometry will write for node and its children.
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

// Room for extraFloats more, the new room advised to huge pages.
void reserveMore(ModelGeometryStore::FloatArray& array, std::size_t extraFloats)
{
    array.reserve(array.size() + extraFloats);
    adviseHugePagesForGrowth(array);
}

} // namespace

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
