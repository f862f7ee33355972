// Model import of meshes large enough for the flattening's helper thread (the weld beside the face-normal
// sums), on files written by the tests and read by the real Assimp. In a process of their own: the imports
// leave large free blocks in the heap, which the heap-setting tests of ModelImportTests do not expect.

#include "ModelImportFixtures.h"
#include "StoredFaces.h"
#include "modelloader/ModelGeometryStore.h"

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{

// A rolling surface of columns x rows cells over the x/y plane, each cell one quad or two triangles, with a
// colour per vertex: large enough for the helper thread, curved so that smooth normals differ from point
// to point.
MeshFixture rollingGrid(int columns, int rows, bool quads)
{
    MeshFixture mesh;
    for (int y = 0; y <= rows; ++y)
    {
        for (int x = 0; x <= columns; ++x)
        {
            // In steps of 1/64, which the fixture's text files hold exactly.
            const float z = std::round(51.2f * std::sin(0.37f * float(x)) * std::cos(0.23f * float(y))) / 64.0f;
            mesh.vertices.push_back({float(x), float(y), z});
            mesh.colors.push_back({static_cast<unsigned char>(x % 256), static_cast<unsigned char>(y % 256),
                                   static_cast<unsigned char>((x + y) % 256), 255});
        }
    }
    const auto at = [columns](int x, int y) { return y * (columns + 1) + x; };
    for (int y = 0; y < rows; ++y)
    {
        for (int x = 0; x < columns; ++x)
        {
            if (quads)
            {
                mesh.faces.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)});
            }
            else
            {
                mesh.faces.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
                mesh.faces.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
            }
        }
    }
    return mesh;
}

// Area-weighted smooth normal at every vertex position of the fixture, in double precision.
std::map<Point3, std::array<double, 3>> smoothNormalsByPosition(const MeshFixture& mesh)
{
    std::map<Point3, std::array<double, 3>> sums;
    for (const auto& face : mesh.faces)
    {
        std::array<double, 3> normal = {0.0, 0.0, 0.0};
        for (std::size_t k = 0; k < face.size(); ++k)
        {
            const Point3& a = mesh.vertices[std::size_t(face[k])];
            const Point3& b = mesh.vertices[std::size_t(face[(k + 1) % face.size()])];
            normal[0] += (double(a[1]) - b[1]) * (double(a[2]) + b[2]);
            normal[1] += (double(a[2]) - b[2]) * (double(a[0]) + b[0]);
            normal[2] += (double(a[0]) - b[0]) * (double(a[1]) + b[1]);
        }
        for (const int i : face)
        {
            auto& sum = sums[mesh.vertices[std::size_t(i)]];
            for (int axis = 0; axis < 3; ++axis)
            {
                sum[std::size_t(axis)] += normal[std::size_t(axis)];
            }
        }
    }
    for (auto& entry : sums)
    {
        auto& n = entry.second;
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& c : n)
        {
            c /= length;
        }
    }
    return sums;
}

// Largest angle, in degrees, between a stored corner normal and the smooth normal at the corner's position.
double worstNormalDegrees(const ModelGeometryStore& store, int faceSize,
                          const std::map<Point3, std::array<double, 3>>& reference)
{
    const auto& positions = store.verticesByFaceSize.at(faceSize);
    const auto& normals = store.normalsByFaceSize.at(faceSize);
    double worst = 0.0;
    for (std::size_t c = 0; c + 3 <= positions.size(); c += 3)
    {
        const auto found = reference.find({positions[c], positions[c + 1], positions[c + 2]});
        if (found == reference.end())
        {
            return 180.0;
        }
        const auto& r = found->second;
        const double dot = (normals[c] * r[0] + normals[c + 1] * r[1] + normals[c + 2] * r[2]) /
                           std::sqrt(double(normals[c]) * normals[c] + double(normals[c + 1]) * normals[c + 1] +
                                     double(normals[c + 2]) * normals[c + 2]);
        worst = std::max(worst, std::acos(std::min(1.0, std::max(-1.0, dot))) * 180.0 / M_PI);
    }
    return worst;
}

} // namespace

TEST(ModelImportLargeMesh, MeshesKeepEveryCornerTheirColourAndSmoothNormals)
{
    struct Case
    {
        const char* name;
        bool quads;
        bool obj; // Assimp's OBJ reader keeps one vertex per corner: the normals then need the welding
    };
    const Case cases[] = {
        {"triangles.ply", false, false},
        {"quads.ply", true, false},
        {"triangles.obj", false, true},
        {"quads.obj", true, true},
    };
    TemporaryFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MeshFixture mesh = rollingGrid(160, 160, c.quads);
        const int faceSize = c.quads ? 4 : 3;
        const std::string path = folder.write(c.name, c.obj ? objText(mesh) : plyText(mesh));
        ModelGeometryStore store;
        const std::string output = importCapturingOutput(store, path);

        ASSERT_THAT(output, HasSubstr(successLine(path)));
        ASSERT_THAT(keysOf(store.verticesByFaceSize), ElementsAre(faceSize));
        EXPECT_EQ(store.totalFaces, static_cast<std::int32_t>(mesh.faces.size()));
        EXPECT_EQ(store.totalVertices, static_cast<std::int32_t>(mesh.faces.size()) * faceSize);
        EXPECT_EQ(storedFaces(store, faceSize), fixtureFaces(mesh, std::size_t(faceSize)));
        EXPECT_LT(worstNormalDegrees(store, faceSize, smoothNormalsByPosition(mesh)), 0.01);
        if (!c.obj)
        {
            // Every corner carries its vertex's colour.
            std::map<Point3, std::array<float, 4>> colourAt;
            for (std::size_t v = 0; v < mesh.vertices.size(); ++v)
            {
                const auto& rgba = mesh.colors[v];
                colourAt[mesh.vertices[v]] = {rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f,
                                              rgba[3] / 255.0f};
            }
            const auto& positions = store.verticesByFaceSize.at(faceSize);
            const auto& colours = store.colorsByFaceSize.at(faceSize);
            ASSERT_EQ(colours.size(), positions.size() / 3 * 4);
            std::size_t wrong = 0;
            for (std::size_t corner = 0; corner < positions.size() / 3; ++corner)
            {
                const auto& expected =
                    colourAt.at({positions[3 * corner], positions[3 * corner + 1], positions[3 * corner + 2]});
                wrong += std::equal(expected.begin(), expected.end(), colours.begin() + 4 * corner) ? 0 : 1;
            }
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST(ModelImportLargeMesh, MeshReferencedByTwoNodesIsFlattenedTwice)
{
    // A mesh the tree references twice is flattened (and its smooth normals made) once per reference.
    TemporaryFolder folder;
    const MeshFixture triangles = rollingGrid(160, 160, false);
    ModelGeometryStore store;
    const std::string path = folder.write("twice.dae", colladaText(triangles, {{0, 0, 0}, {0, 0, 8}}));
    const std::string output = importCapturingOutput(store, path);

    ASSERT_THAT(output, HasSubstr(successLine(path)));
    EXPECT_EQ(store.totalFaces, 2 * static_cast<std::int32_t>(triangles.faces.size()));
    std::vector<Face> expected = fixtureFaces(triangles, 3);
    const std::vector<Face> moved = fixtureFaces(translated(triangles, {0, 0, 8}), 3);
    expected.insert(expected.end(), moved.begin(), moved.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(storedFaces(store, 3), expected);
}

TEST(ModelImportLargeMesh, FlatteningAKeptSceneLeavesItWhole)
{
    // flattenNodeGeometry on a scene the caller keeps: twice the same arrays, and the scene still complete.
    TemporaryFolder folder;
    const MeshFixture mesh = rollingGrid(160, 160, false);
    const std::string path = folder.write("kept.ply", plyText(mesh));
    const aiScene* scene = aiImportFile(path.c_str(), ModelGeometryStore::IMPORT_FLAGS);
    ASSERT_NE(scene, nullptr);
    ModelGeometryStore first;
    ModelGeometryStore second;
    first.flattenNodeGeometry(scene, scene->mRootNode);
    second.flattenNodeGeometry(scene, scene->mRootNode);

    EXPECT_EQ(first.verticesByFaceSize.at(3), second.verticesByFaceSize.at(3));
    EXPECT_EQ(first.normalsByFaceSize.at(3), second.normalsByFaceSize.at(3));
    EXPECT_EQ(first.colorsByFaceSize.at(3), second.colorsByFaceSize.at(3));
    EXPECT_EQ(storedFaces(second, 3), fixtureFaces(mesh, 3));
    ASSERT_EQ(scene->mNumMeshes, 1u);
    ASSERT_NE(scene->mMeshes[0], nullptr);
    ASSERT_EQ(scene->mMeshes[0]->mNumFaces, mesh.faces.size());
    EXPECT_EQ(scene->mMeshes[0]->mFaces[0].mNumIndices, 3u);
    EXPECT_NE(scene->mMeshes[0]->mFaces[0].mIndices, nullptr);
    aiReleaseImport(scene);
}
