#pragma once
// What an import left in the geometry store, in forms the model-import tests compare: the store's face
// sizes, its faces and a fixture's faces as corner positions (turned so the smallest corner comes first,
// sorted), and the import's output.

#include "ModelImportFixtures.h"
#include "modelloader/ModelGeometryStore.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

using Face = std::vector<Point3>;

inline std::string successLine(const std::string& path)
{
    return "\nloadModel('" + path + "') initialized ok.\n\n";
}

inline std::vector<int> keysOf(const ModelGeometryStore::FloatArraysByFaceSize& arrays)
{
    std::vector<int> keys;
    for (const auto& entry : arrays)
    {
        keys.push_back(entry.first);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// A face as its corner positions, turned so that the smallest corner comes first (winding kept).
inline Face canonical(Face face)
{
    std::rotate(face.begin(), std::min_element(face.begin(), face.end()), face.end());
    return face;
}

// The faces held by one group of the store, in canonical form, sorted.
inline std::vector<Face> storedFaces(const ModelGeometryStore& store, int faceSize)
{
    const auto& floats = store.verticesByFaceSize.at(faceSize);
    std::vector<Face> faces;
    for (std::size_t f = 0; f + 3 * faceSize <= floats.size(); f += 3 * std::size_t(faceSize))
    {
        Face face;
        for (int c = 0; c < faceSize; ++c)
        {
            face.push_back({floats[f + 3 * c], floats[f + 3 * c + 1], floats[f + 3 * c + 2]});
        }
        faces.push_back(canonical(face));
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

// The fixture's faces of one size, in the same form.
inline std::vector<Face> fixtureFaces(const MeshFixture& mesh, std::size_t faceSize)
{
    std::vector<Face> faces;
    for (const auto& indices : mesh.faces)
    {
        if (indices.size() != faceSize)
        {
            continue;
        }
        Face face;
        for (const int i : indices)
        {
            face.push_back(mesh.vertices[std::size_t(i)]);
        }
        faces.push_back(canonical(face));
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

inline std::string importCapturingOutput(ModelGeometryStore& store, const std::string& path)
{
    StdoutCapture capture;
    store.importModelFile(path);
    return capture.text();
}

// The fixture with every vertex moved by offset.
inline MeshFixture translated(MeshFixture mesh, const Point3& offset)
{
    for (Point3& v : mesh.vertices)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            v[axis] += offset[axis];
        }
    }
    return mesh;
}
