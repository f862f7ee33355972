// Newell face normals and smooth vertex normals, on meshes built in memory. No display.

#include "modelloader/SmoothNormals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using Faces = std::vector<std::vector<unsigned int>>;

// A mesh of the given vertices and faces; its primitive types follow the face sizes, as Assimp sets them.
std::unique_ptr<aiMesh> meshOf(const std::vector<aiVector3D>& positions, const Faces& faces)
{
    // The mesh is owned by the unique_ptr, and the arrays are made with new[] because the aiMesh
    // destructor frees them, the face indices included.
    auto mesh = std::make_unique<aiMesh>();
    mesh->mNumVertices = static_cast<unsigned int>(positions.size());
    mesh->mVertices = new aiVector3D[positions.size()];
    std::copy(positions.begin(), positions.end(), mesh->mVertices);
    mesh->mNumFaces = static_cast<unsigned int>(faces.size());
    mesh->mFaces = new aiFace[faces.size()];
    for (std::size_t f = 0; f < faces.size(); ++f)
    {
        aiFace& face = mesh->mFaces[f];
        face.mNumIndices = static_cast<unsigned int>(faces[f].size());
        face.mIndices = new unsigned int[faces[f].size()];
        std::copy(faces[f].begin(), faces[f].end(), face.mIndices);
        const std::size_t n = faces[f].size();
        // The types of all faces are ORed together. For faces {{0, 1}, {2}, {1, 2, 3}} the mesh
        // gets LINE | POINT | TRIANGLE, and a face of four or more indices counts as a polygon.
        mesh->mPrimitiveTypes |= n == 1   ? aiPrimitiveType_POINT
                                 : n == 2 ? aiPrimitiveType_LINE
                                 : n == 3 ? aiPrimitiveType_TRIANGLE
                                          : aiPrimitiveType_POLYGON;
    }
    return mesh;
}

void expectNear(const std::vector<aiVector3D>& actual, const std::vector<aiVector3D>& expected,
                const std::string& name)
{
    // An ASSERT in this helper returns only from the helper, so the calling test goes on with its
    // next case.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t v = 0; v < expected.size(); ++v)
    {
        // The tolerance is absolute, per component.
        EXPECT_NEAR(actual[v].x, expected[v].x, 1e-6f) << name << ", vertex " << v;
        EXPECT_NEAR(actual[v].y, expected[v].y, 1e-6f) << name << ", vertex " << v;
        EXPECT_NEAR(actual[v].z, expected[v].z, 1e-6f) << name << ", vertex " << v;
    }
}

// S is the z component of the unit vector halfway between +z and -x, (-S, 0, S). R normalises (-1,
// 0, 4), whose length is sqrt(17).
const float S = 1.0f / std::sqrt(2.0f);
const float R = 1.0f / std::sqrt(17.0f);

// Counter-clockwise seen from +z, so its Newell normal points along +z.
const std::vector<aiVector3D> SQUARE = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Two unit quads meeting at a right angle along the y axis, each with vertices of its own: the floor
// (normal +z) and a wall (normal -x).
const std::vector<aiVector3D> ROOF = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}};
// Each quad uses only its own four indices, so the two origins and the two (0, 1, 0) corners are
// joined by position alone.
const Faces ROOF_FACES = {{0, 1, 2, 3}, {4, 5, 6, 7}};

// A triangle of area 2 in the z = 0 plane and one of area 0.5 in the x = 0 plane, with corners of their
// own that meet at the origin.
const std::vector<aiVector3D> UNEQUAL = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
const Faces UNEQUAL_FACES = {{0, 1, 2}, {3, 4, 5}};

// The expected vector holds one entry per vertex, in vertex order.
struct NormalsCase
{
    std::string name;
    std::vector<aiVector3D> positions;
    Faces faces;
    std::vector<aiVector3D> expected;
};

// For the unit square the Newell sum is (0, 0, 2), twice its area. Two half-square triangles add
// (0, 0, 1) each, so vertices 0 and 2, which are in both triangles, get (0, 0, 2).
TEST(SmoothNormals, FaceNormalsAreNewellSumsAsLongAsTwiceTheArea)
{
    const std::vector<NormalsCase> cases = {
        {"counter-clockwise square", SQUARE, {{0, 1, 2, 3}}, {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}}},
        {"clockwise square", SQUARE, {{0, 3, 2, 1}}, {{0, 0, -2}, {0, 0, -2}, {0, 0, -2}, {0, 0, -2}}},
        {"two triangles sum at shared vertices",
         SQUARE,
         {{0, 1, 2}, {0, 2, 3}},
         {{0, 0, 2}, {0, 0, 1}, {0, 0, 2}, {0, 0, 1}}},
        {"split vertices are not summed",
         UNEQUAL,
         UNEQUAL_FACES,
         {{0, 0, 4}, {0, 0, 4}, {0, 0, 4}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
        {"points and lines add nothing",
         SQUARE,
         {{0, 1}, {2}, {1, 2, 3}},
         {{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
    };
    for (const NormalsCase& c : cases)
    {
        const auto mesh = meshOf(c.positions, c.faces);
        // The sums start at zero because addFaceNormals adds into them. There is one entry per
        // vertex of the mesh.
        std::vector<aiVector3D> sums(c.positions.size(), aiVector3D(0, 0, 0));
        addFaceNormals(mesh.get(), sums.data());
        expectNear(sums, c.expected, c.name);
    }
}

// Vertices at the same position share one normal. On ROOF the floor's (0, 0, 2) and the wall's
// (-2, 0, 0) add up to (-2, 0, 2), which normalises to (-S, 0, S). On UNEQUAL the origin gets (0,
// 0, 4) + (-1, 0, 0) = (-1, 0, 4), times R.
TEST(SmoothNormals, EveryPointGetsTheUnitAreaWeightedSumOfTheFacesAroundIt)
{
    // In the points and lines case, vertex 3 lies where vertex 2 does and takes the triangle's
    // normal. Vertices 4 and 5 lie on no face and stay zero. The collinear face gives zero rather
    // than dividing by a zero length.
    const std::vector<NormalsCase> cases = {
        {"flat square", SQUARE, {{0, 1, 2}, {0, 2, 3}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"flat square, clockwise",
         SQUARE,
         {{0, 2, 1}, {0, 3, 2}},
         {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}},
        {"split vertices along a crease share one normal",
         ROOF,
         ROOF_FACES,
         {{-S, 0, S}, {0, 0, 1}, {0, 0, 1}, {-S, 0, S}, {-S, 0, S}, {-1, 0, 0}, {-1, 0, 0}, {-S, 0, S}}},
        {"larger faces weigh more",
         UNEQUAL,
         UNEQUAL_FACES,
         {{-R, 0, 4 * R}, {0, 0, 1}, {0, 0, 1}, {-R, 0, 4 * R}, {-1, 0, 0}, {-1, 0, 0}}},
        {"points and lines take the surface's normal at their position, or none",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {5, 5, 5}, {9, 9, 9}},
         {{0, 1, 2}, {3, 4}, {5}},
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}}},
        {"a face without area gives no normal",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         {{0, 1, 2}},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const NormalsCase& c : cases)
    {
        // The temporary mesh lives until the end of the full expression, so it outlives the call.
        // The returned vector is compared after that.
        expectNear(smoothVertexNormals(meshOf(c.positions, c.faces).get()), c.expected, c.name);
    }
}

// A mesh gets normals when it has a triangle or a polygon, or when it already carries normals.
TEST(SmoothNormals, MeshesWithASurfaceOrOwnNormalsGetNormals)
{
    const struct
    {
        unsigned int primitiveTypes;
        bool ownNormals;
        bool expected;
    } cases[] = {
        {aiPrimitiveType_POINT, false, false},
        {aiPrimitiveType_LINE, false, false},
        {aiPrimitiveType_POINT | aiPrimitiveType_LINE, false, false},
        {aiPrimitiveType_TRIANGLE, false, true},
        {aiPrimitiveType_POLYGON, false, true},
        {aiPrimitiveType_LINE | aiPrimitiveType_TRIANGLE, false, true},
        {aiPrimitiveType_POINT, true, true},
        {aiPrimitiveType_LINE, true, true},
    };
    for (const auto& c : cases)
    {
        // The mesh lives on the stack, and its destructor frees the arrays at the end of each
        // iteration.
        aiMesh mesh;
        mesh.mPrimitiveTypes = c.primitiveTypes;
        mesh.mNumVertices = 1;
        mesh.mVertices = new aiVector3D[1];
        // Only whether mNormals is null matters here: the one normal is left uninitialised.
        mesh.mNormals = c.ownNormals ? new aiVector3D[1] : nullptr;
        EXPECT_EQ(meshGetsNormals(&mesh), c.expected)
            << "types " << c.primitiveTypes << (c.ownNormals ? " with" : " without") << " normals";
    }
}

// A curved grid large enough for the weld and the face sums to run on two threads, every triangle with
// corners of its own: the normals agree with sums per position made here in double precision.
TEST(SmoothNormals, ALargeMeshAgreesWithSumsPerPosition)
{
    // 120 × 100 cells × 2 triangles × 3 corners gives 72000 corners, which the check below
    // requires to be at least 65536.
    const int columns = 120;
    const int rows = 100;
    std::vector<aiVector3D> positions;
    Faces faces;
    const auto at = [](int x, int y)
    {
        // Rounding keeps z a multiple of 1/32 with |z| ≤ 1.25. The float differences in the
        // reference sums are then exact, and equal grid points give equal floats.
        return aiVector3D(float(x), float(y),
                          std::round(40.0f * std::sin(0.3f * x) * std::cos(0.2f * y)) / 32.0f);
    };
    for (int y = 0; y < rows; ++y)
    {
        for (int x = 0; x < columns; ++x)
        {
            // Both triangles of a cell are counter-clockwise seen from +z. Each triangle pushes
            // three new positions, so no index is shared.
            for (const auto& corners : {std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}},
                                        std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {0, 1}}})
            {
                const unsigned int first = static_cast<unsigned int>(positions.size());
                for (const auto& corner : corners)
                {
                    positions.push_back(at(x + corner.first, y + corner.second));
                }
                faces.push_back({first, first + 1, first + 2});
            }
        }
    }
    ASSERT_GE(faces.size() * 3, std::size_t(1) << 16);

    using Key = std::tuple<float, float, float>;
    // The map compares keys by exact float equality, lexicographically. Corners at identical
    // positions are therefore grouped, just as the weld groups them.
    std::map<Key, std::array<double, 3>> sums;
    for (const auto& face : faces)
    {
        const aiVector3D& a = positions[face[0]];
        const aiVector3D& b = positions[face[1]];
        const aiVector3D& c = positions[face[2]];
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        // The cross product u × v is twice the triangle's area along its normal. This is the same
        // length as the Newell sum, so the sums are area weighted in the same way.
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (const unsigned int corner : face)
        {
            auto& sum = sums[Key(positions[corner].x, positions[corner].y, positions[corner].z)];
            for (int i = 0; i < 3; ++i)
            {
                sum[i] += n[i];
            }
        }
    }

    const std::vector<aiVector3D> normals = smoothVertexNormals(meshOf(positions, faces).get());
    ASSERT_EQ(normals.size(), positions.size());
    int mismatches = 0;
    // The scan stops once 5 mismatches are counted. It checks the limit only per vertex, so up to
    // 7 failures can be reported.
    for (std::size_t v = 0; v < positions.size() && mismatches < 5; ++v)
    {
        const auto& sum = sums.at(Key(positions[v].x, positions[v].y, positions[v].z));
        // Every triangle's normal has a positive z component here, so the length is never zero.
        const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        const double expected[3] = {sum[0] / length, sum[1] / length, sum[2] / length};
        const double actual[3] = {normals[v].x, normals[v].y, normals[v].z};
        for (int i = 0; i < 3; ++i)
        {
            // This tolerance is looser than expectNear's, to allow for float sums set against
            // double ones.
            if (std::abs(actual[i] - expected[i]) > 1e-5)
            {
                ADD_FAILURE() << "vertex " << v << " component " << i << ": " << actual[i] << " instead of "
                              << expected[i];
                ++mismatches;
            }
        }
    }
}

} // namespace
