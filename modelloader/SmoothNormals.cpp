#include "modelloader/SmoothNormals.h"

#include "modelloader/VertexWeld.h"
#include "platform/LargeArrays.h"
#include "platform/SideBySide.h"

#include <cstddef>

namespace
{
// Below this many face corners a mesh gets its normals on the calling thread alone.
constexpr std::size_t CORNERS_WORTH_A_THREAD = std::size_t(1) << 16;
} // namespace

bool meshGetsNormals(const aiMesh* mesh)
{
    return mesh->mNormals != nullptr ||
           (mesh->mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON)) != 0;
}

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
    std::vector<unsigned int> table = largeArray(0, WELD_EMPTY_SLOT, slots);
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
            table.assign(slots, WELD_EMPTY_SLOT);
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
