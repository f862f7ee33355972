// Model import into the geometry store, on small files written by the tests and read by the real Assimp.

#include "ModelImportFixtures.h"
#include "StoredFaces.h"
#include "modelloader/ModelGeometryStore.h"

#include <assimp/cimport.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

namespace
{

// Expected tail of the output after any failed import, with the path inserted verbatim; tests
// compare it against the last characters of the captured output, so it must be the very last thing
// printed.
std::string failureLines(const std::string& path)
{
    return "Error occurred with loadModel().\nNow aborting loading model '" + path + "'.\n";
}

// What the import printed after its success line: the primitive reports.
std::string reportsOf(const std::string& output, const std::string& path)
{
    // Only the first occurrence of the success line counts. When it is missing, a marker string is
    // returned instead of calling substr with npos, so an equality check fails with a readable
    // value.
    const std::size_t at = output.find(successLine(path));
    return at == std::string::npos ? std::string("<no success line>")
                                   : output.substr(at + successLine(path).size());
}

std::string fileText(const std::string& path)
{
    // Binary mode returns the bytes unchanged. A file that cannot be opened yields an empty
    // string, which the log tests use to detect a missing log file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


// Quads and triangles in one mesh: a box whose bottom quad is split into two triangles.
MeshFixture quadsAndTriangles()
{
    // boxOfQuads gives six quads. Removing the first face and adding two triangles over corners 0,
    // 2, 3 and 0, 3, 1 leaves 5 quads and 2 triangles, which is 26 corners in all.
    MeshFixture mesh = boxOfQuads({0, 0, 0}, {1, 1, 1});
    mesh.faces.erase(mesh.faces.begin());
    mesh.faces.push_back({0, 2, 3});
    mesh.faces.push_back({0, 3, 1});
    return mesh;
}

} // namespace

// The assertions below take this grid to hold 100 triangles. That gives 300 corners and 300 × 3 =
// 900 position floats, all in the face-size-3 group.
TEST(ModelImport, HundredTrianglesGiveOneTriangleGroupWithItsReport)
{
    TemporaryFolder folder;
    const MeshFixture grid = triangleGrid(10, 5);
    const std::string path = folder.write("grid.ply", plyText(grid));
    ModelGeometryStore store;

    const std::string output = importCapturingOutput(store, path);

    EXPECT_THAT(keysOf(store.verticesByFaceSize), ElementsAre(3));
    EXPECT_EQ(store.verticesByFaceSize.at(3).size(), 900u);
    EXPECT_EQ(store.totalFaces, 100);
    EXPECT_EQ(store.totalVertices, 300);
    EXPECT_EQ(storedFaces(store, 3), fixtureFaces(grid, 3));
    // Smooth normals are generated for every corner; the file has no colours.
    EXPECT_EQ(store.normalsByFaceSize.at(3).size(), 900u);
    // No colour group is created at all when the file carries no colours, rather than an empty
    // one.
    EXPECT_THAT(keysOf(store.colorsByFaceSize), IsEmpty());
    // Each figure in the report is derived from the corner count. 300 vertices over a stride of 3
    // gives 100 triangles, and the normal line shows the same 300 / 3 in its parentheses.
    EXPECT_EQ(reportsOf(output, path), "Model has primitives of type GL_TRIANGLES with 300 vertices.\n"
                                       "The vertex stride is 3 (100 triangles).\n\n"
                                       "Model has associated normals with 300 normals.\n"
                                       "The normal stride is 3 (100 normals per primitive).\n\n");
    // The store does not keep the Assimp scene once the import has finished.
    EXPECT_EQ(store.importedScene, nullptr);
}

TEST(ModelImport, QuadsAndTrianglesGiveTwoGroupsAndTheQuadsArePolygons)
{
    TemporaryFolder folder;
    const MeshFixture mesh = quadsAndTriangles();
    const std::string path = folder.write("mixed.obj", objText(mesh));
    ModelGeometryStore store;

    const std::string output = importCapturingOutput(store, path);

    EXPECT_THAT(keysOf(store.verticesByFaceSize), ElementsAre(3, 4));
    EXPECT_EQ(storedFaces(store, 3), fixtureFaces(mesh, 3));
    EXPECT_EQ(storedFaces(store, 4), fixtureFaces(mesh, 4));
    EXPECT_EQ(store.totalFaces, 7);
    // 2 triangles of 3 corners plus 5 quads of 4 corners gives 26 stored corners.
    EXPECT_EQ(store.totalVertices, 2 * 3 + 5 * 4);
    // The normal stride stays 3 (x, y, z) for every group, while the parenthesised count is
    // corners over face size. For the quads that is 20 / 4 = 5, not 20 / 3.
    EXPECT_EQ(reportsOf(output, path), "Model has primitives of type GL_TRIANGLES with 6 vertices.\n"
                                       "The vertex stride is 3 (2 triangles).\n\n"
                                       "Model has associated normals with 6 normals.\n"
                                       "The normal stride is 3 (2 normals per primitive).\n\n"
                                       "Model has primitives of type GL_POLYGON with 20 vertices.\n"
                                       "The vertex stride is 4 (5 polygons).\n\n"
                                       "Model has associated normals with 20 normals.\n"
                                       "The normal stride is 3 (5 normals per primitive).\n\n");
}

TEST(ModelImport, PointsLinesAndHexagonsEachHaveTheirReport)
{
    TemporaryFolder folder;
    MeshFixture mesh;
    for (int i = 0; i < 6; ++i)
    {
        // Six points on the unit circle at angles of 0 to 5 radians. They are not evenly spaced,
        // but a polygon only needs six distinct corners here.
        mesh.vertices.push_back({std::cos(float(i)), std::sin(float(i)), 0.0f});
    }
    mesh.vertices.push_back({0.0f, 0.0f, 2.0f});
    // Vertex 6 is an apex above the circle. The faces are one point, three lines from the circle
    // to the apex, and one six-cornered polygon, which makes groups 1, 2 and 6.
    mesh.faces = {{6}, {0, 6}, {1, 6}, {2, 6}, {0, 1, 2, 3, 4, 5}};
    const std::string path = folder.write("mixed.obj", objText(mesh));
    ModelGeometryStore store;

    const std::string output = importCapturingOutput(store, path);

    EXPECT_THAT(keysOf(store.verticesByFaceSize), ElementsAre(1, 2, 6));
    const std::string reports = reportsOf(output, path);
    // Each report is checked on its own with HasSubstr, so this test does not pin the order of the
    // groups in the output.
    EXPECT_THAT(reports, HasSubstr("Model has primitives of type GL_POINTS with 1 vertices.\n"
                                   "The vertex stride is 1 (1 points).\n\n"));
    EXPECT_THAT(reports, HasSubstr("Model has primitives of type GL_LINES with 6 vertices.\n"
                                   "The vertex stride is 2 (3 lines).\n\n"));
    EXPECT_THAT(reports, HasSubstr("Model has primitives of type GL_POLYGON with 6 vertices.\n"
                                   "The vertex stride is 6 (1 polygons).\n\n"));
    EXPECT_EQ(store.totalFaces, 5);
    // One point corner, three lines of two corners, and one hexagon of six corners: 13 corners
    // over 5 faces.
    EXPECT_EQ(store.totalVertices, 1 + 3 * 2 + 6);
}

TEST(ModelImport, ColoursComeOnlyFromMeshesWithAColourSet)
{
    TemporaryFolder folder;
    MeshFixture plain = boxOfQuads({0, 0, 0}, {1, 1, 1});
    MeshFixture colored = plain;
    for (std::size_t v = 0; v < colored.vertices.size(); ++v)
    {
        // Green steps through 0, 51, …, 255 as v % 6 runs from 0 to 5, so 51 × 5 stays within an
        // unsigned char.
        colored.colors.push_back({255, static_cast<unsigned char>(51 * (v % 6)), 0, 255});
    }

    ModelGeometryStore plainStore;
    const std::string plainPath = folder.write("plain.ply", plyText(plain));
    const std::string plainOutput = importCapturingOutput(plainStore, plainPath);
    EXPECT_THAT(keysOf(plainStore.colorsByFaceSize), IsEmpty());
    // With no colour set in the file, neither a colour group nor a colour report appears.
    EXPECT_THAT(plainOutput, Not(HasSubstr("associated colors")));

    ModelGeometryStore coloredStore;
    const std::string coloredPath = folder.write("colored.ply", plyText(colored));
    const std::string coloredOutput = importCapturingOutput(coloredStore, coloredPath);
    // The 24 box corners give 24 colours. The report's stride is 4 (RGBA), and its parenthesised 6
    // is 24 corners over face size 4.
    ASSERT_THAT(keysOf(coloredStore.colorsByFaceSize), ElementsAre(4));
    EXPECT_THAT(reportsOf(coloredOutput, coloredPath),
                HasSubstr("Model has associated colors with 24 colors.\n"
                          "The color stride is 4 (6 colors per primitive).\n\n"));
    // Each corner's colour is its vertex's colour: find every corner position among the fixture's vertices.
    const auto& positions = coloredStore.verticesByFaceSize.at(4);
    const auto& colors = coloredStore.colorsByFaceSize.at(4);
    // Positions hold 3 floats per corner and colours hold 4, so 72 position floats pair with 96
    // colour floats.
    ASSERT_EQ(colors.size(), positions.size() / 3 * 4);
    for (std::size_t corner = 0; corner < positions.size() / 3; ++corner)
    {
        const Point3 p{positions[3 * corner], positions[3 * corner + 1], positions[3 * corner + 2]};
        // find returns the first fixture vertex at that position. When none matches, it returns
        // end, the difference equals size, and the ASSERT_LT below stops the test.
        const auto v =
            std::find(colored.vertices.begin(), colored.vertices.end(), p) - colored.vertices.begin();
        ASSERT_LT(std::size_t(v), colored.vertices.size());
        const auto& expected = colored.colors[std::size_t(v)];
        for (int c = 0; c < 4; ++c)
        {
            // Stored colours are bytes scaled into 0..1. For example, a green of 51 becomes 51 /
            // 255 = 0.2.
            EXPECT_FLOAT_EQ(colors[4 * corner + std::size_t(c)], float(expected[std::size_t(c)]) / 255.0f)
                << "corner " << corner << " component " << c;
        }
    }
}

TEST(ModelImport, GroupFedWithAndWithoutColoursKeepsAShorterColourArray)
{
    TemporaryFolder folder;
    MeshFixture colored = boxOfQuads({0, 0, 0}, {1, 1, 1});
    colored.colors.assign(colored.vertices.size(), {10, 20, 30, 255});
    const MeshFixture plain = boxOfQuads({2, 0, 0}, {3, 1, 1});
    ModelGeometryStore store;

    // The first import feeds group 4 with 24 coloured corners; the second adds 24 more corners
    // that have no colours.
    importCapturingOutput(store, folder.write("colored.ply", plyText(colored)));
    const std::string secondPath = folder.write("plain.obj", objText(plain));
    const std::string output = importCapturingOutput(store, secondPath);

    // Positions and normals grow to 48 corners, but colours stay at 24. Colours are not padded for
    // the model that lacks them, so the colour array no longer lines up corner for corner past the
    // first model.
    EXPECT_EQ(store.verticesByFaceSize.at(4).size() / 3, 48u);
    EXPECT_EQ(store.normalsByFaceSize.at(4).size() / 3, 48u);
    EXPECT_EQ(store.colorsByFaceSize.at(4).size() / 4, 24u);
    // The reports cover the whole store, so the second import reports the first model's corners too.
    EXPECT_EQ(reportsOf(output, secondPath), "Model has primitives of type GL_POLYGON with 48 vertices.\n"
                                             "The vertex stride is 4 (12 polygons).\n\n"
                                             "Model has associated normals with 48 normals.\n"
                                             "The normal stride is 3 (12 normals per primitive).\n\n"
                                             "Model has associated colors with 24 colors.\n"
                                             "The color stride is 4 (6 colors per primitive).\n\n");
}

TEST(ModelImport, BoxOfTwoByFourByOneScalesToTwoAndAHalfAroundItsMiddle)
{
    TemporaryFolder folder;
    ModelGeometryStore store;

    importCapturingOutput(store, folder.write("box.ply", plyText(boxOfQuads({1, -2, 3}, {3, 2, 4}))));

    // The scale is 10 over the largest side of the box. The sides here are 2, 4 and 1, so 10 / 4 =
    // 2.5, and the centre is the midpoint of min and max.
    EXPECT_EQ(store.modelScale, 2.5f);
    EXPECT_THAT(store.sceneMin, ElementsAre(1.0f, -2.0f, 3.0f));
    EXPECT_THAT(store.sceneMax, ElementsAre(3.0f, 2.0f, 4.0f));
    EXPECT_THAT(store.sceneCenter, ElementsAre(2.0f, 0.0f, 3.5f));
}

TEST(ModelImport, TwoModelsInTurnShareOneBoxAndSumTheirTotals)
{
    TemporaryFolder folder;
    ModelGeometryStore store;

    importCapturingOutput(store, folder.write("a.ply", plyText(boxOfQuads({0, 0, 0}, {1, 1, 1}))));
    // A unit box gives 10 / 1 = 10.
    EXPECT_EQ(store.modelScale, 10.0f);
    importCapturingOutput(store, folder.write("b.obj", objText(triangleGrid(2, 1))));
    importCapturingOutput(store, folder.write("c.ply", plyText(boxOfQuads({3, 1, -1}, {4, 2, 0}))));

    // The box is the union of all three models. The grid spans x 0..2, y 0..1 at z 0, and the last
    // box reaches x 4, y 2 and z -1.
    EXPECT_THAT(store.sceneMin, ElementsAre(0.0f, 0.0f, -1.0f));
    EXPECT_THAT(store.sceneMax, ElementsAre(4.0f, 2.0f, 1.0f));
    EXPECT_THAT(store.sceneCenter, ElementsAre(2.0f, 1.0f, 0.0f));
    // The union's sides are 4, 2 and 2, so the scale becomes 10 / 4 = 2.5. Each import recomputes
    // the scale from the shared box.
    EXPECT_EQ(store.modelScale, 2.5f);
    // Two boxes of 6 quads and 24 corners each, plus a 2 × 1 grid of 4 triangles and 12 corners.
    EXPECT_EQ(store.totalFaces, 6 + 4 + 6);
    EXPECT_EQ(store.totalVertices, 24 + 12 + 24);
    EXPECT_EQ(store.verticesByFaceSize.at(4).size(), 48u * 3);
    EXPECT_EQ(store.verticesByFaceSize.at(3).size(), 12u * 3);
}

TEST(ModelImport, NodeTransformationMovesTheBoxAndTheStoredPositions)
{
    TemporaryFolder folder;
    const MeshFixture triangles = triangleGrid(2, 1);
    ModelGeometryStore store;

    importCapturingOutput(store, folder.write("moved.dae", colladaText(triangles, {{100.0f, 0.0f, 0.0f}})));

    // The grid spans x 0..2, so the node's offset of 100 puts it at 100..102. Its largest side, 2,
    // gives a scale of 10 / 2 = 5.
    EXPECT_THAT(store.sceneMin, ElementsAre(100.0f, 0.0f, 0.0f));
    EXPECT_THAT(store.sceneMax, ElementsAre(102.0f, 1.0f, 0.0f));
    EXPECT_THAT(store.sceneCenter, ElementsAre(101.0f, 0.5f, 0.0f));
    EXPECT_EQ(store.modelScale, 5.0f);
    EXPECT_EQ(storedFaces(store, 3), fixtureFaces(translated(triangles, {100.0f, 0.0f, 0.0f}), 3));
}

TEST(ModelImport, NestedNodeTransformationsApplyParentAfterChild)
{
    TemporaryFolder folder;
    ModelGeometryStore store;

    // The child moves the 2 x 1 grid to x = 100..102, then the parent turns it by 90 degrees about z:
    // (x, y) goes to (-y, x + 100), for the box and for every stored corner.
    importCapturingOutput(
        store, folder.write("nested.dae", colladaNestedText(triangleGrid(2, 1), 90.0f, {100, 0, 0})));

    // A 90 degree turn passes through cos and sin, which are not exact in float, so exact
    // comparisons would fail.
    const float tolerance = 1e-4f;
    // The grid's y range of 0..1 becomes x from -1 to 0, and its x range of 100..102 becomes y.
    EXPECT_NEAR(store.sceneMin[0], -1.0f, tolerance);
    EXPECT_NEAR(store.sceneMax[0], 0.0f, tolerance);
    EXPECT_NEAR(store.sceneMin[1], 100.0f, tolerance);
    EXPECT_NEAR(store.sceneMax[1], 102.0f, tolerance);

    std::vector<Point3> expected;
    for (const Face& face : fixtureFaces(triangleGrid(2, 1), 3))
    {
        for (const Point3& p : face)
        {
            expected.push_back({-p[1], p[0] + 100.0f, p[2]});
        }
    }
    const auto& stored = store.verticesByFaceSize.at(3);
    ASSERT_EQ(stored.size(), expected.size() * 3);
    for (std::size_t c = 0; c < expected.size(); ++c)
    {
        const Point3 corner{stored[3 * c], stored[3 * c + 1], stored[3 * c + 2]};
        // Stored corners are matched against the expected set in any order. Each stored corner
        // only needs to lie near some expected point.
        const bool found = std::any_of(expected.begin(), expected.end(), [&](const Point3& e) {
            return std::fabs(e[0] - corner[0]) < tolerance && std::fabs(e[1] - corner[1]) < tolerance &&
                   std::fabs(e[2] - corner[2]) < tolerance;
        });
        EXPECT_TRUE(found) << "corner " << c << " at " << corner[0] << ", " << corner[1] << ", " << corner[2];
    }
}

TEST(ModelImport, NormalsFollowTheNodeMatrixByItsInverseTranspose)
{
    // A grid on the slanted plane z = x (normal along (-1, 0, 1)) in a node that stretches x by 3 and
    // moves it by 5: the corners go to (3x + 5, y, x), on the plane z = (X - 5) / 3, whose unit normal is
    // (-1, 0, 3) / sqrt(10). The matrix itself would turn the normal to (-3, 0, 1), off the surface.
    MeshFixture slanted = triangleGrid(3, 2);
    for (Point3& v : slanted.vertices)
    {
        v[2] = v[0];
    }
    TemporaryFolder folder;
    ModelGeometryStore store;
    // The matrix is given row by row. Its first row, 3 0 0 5, gives X = 3x + 5, and the other rows
    // leave y and z unchanged.
    importCapturingOutput(store, folder.write("stretched.dae",
                                              colladaMatrixText(slanted, {3, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0,
                                                                          0, 0, 0, 1})));

    const auto& positions = store.verticesByFaceSize.at(3);
    const auto& normals = store.normalsByFaceSize.at(3);
    ASSERT_EQ(normals.size(), positions.size());
    const float expected[3] = {-1.0f / std::sqrt(10.0f), 0.0f, 3.0f / std::sqrt(10.0f)};
    for (std::size_t c = 0; c < positions.size(); c += 3)
    {
        // Each stored corner must lie on the moved plane. For example, a corner from x = 1 lands
        // at X = 8 with z = 1 = (8 - 5) / 3.
        EXPECT_NEAR(positions[c + 2], (positions[c] - 5.0f) / 3.0f, 1e-5f) << "corner " << c / 3;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(normals[c + axis], expected[axis], 1e-5f) << "corner " << c / 3 << ", axis " << axis;
        }
    }
    // The grid's x range of 0..3 maps to 3 × 0 + 5 = 5 through 3 × 3 + 5 = 14.
    EXPECT_NEAR(store.sceneMin[0], 5.0f, 1e-5f);
    EXPECT_NEAR(store.sceneMax[0], 14.0f, 1e-5f);
}

TEST(ModelImport, MeshReferencedByTwoNodesIsFlattenedAndCountedTwice)
{
    TemporaryFolder folder;
    const MeshFixture triangles = triangleGrid(2, 1);
    ModelGeometryStore store;

    importCapturingOutput(store, folder.write("twice.dae", colladaText(triangles, {{0, 0, 0}, {0, 0, 8}})));

    // Two references of 4 triangles each give 8 faces and 2 × 12 = 24 corners. The mesh is stored
    // once per reference, not once per mesh.
    EXPECT_EQ(store.totalFaces, 8);
    EXPECT_EQ(store.totalVertices, 24);
    // Each reference where its node puts it.
    std::vector<Face> expected = fixtureFaces(triangles, 3);
    const std::vector<Face> moved = fixtureFaces(translated(triangles, {0, 0, 8}), 3);
    expected.insert(expected.end(), moved.begin(), moved.end());
    // Both references' faces are merged and sorted before being compared with the stored faces.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(storedFaces(store, 3), expected);
    EXPECT_THAT(store.sceneMax, ElementsAre(2.0f, 1.0f, 8.0f));
    // The second reference lifts z to 8, which makes 8 the largest side, so the scale is 10 / 8 =
    // 1.25.
    EXPECT_EQ(store.modelScale, 1.25f);
}

TEST(ModelImport, AssimpSampleWithInstancedNodesPutsEachInstanceApart)
{
    // Assimp's sample: a root scaled by 0.0254 and turned by -90 degrees about x, two teapot instances
    // far apart. The stored corners fill the box the transformed vertices span, and the two
    // instances are two copies of one teapot side by side.
    const std::string path = "/usr/share/assimp/models/Collada/teapot_instancenodes.DAE";
    // The test is skipped, rather than failed, when the sample model is not on disk.
    if (!std::ifstream(path).good())
    {
        GTEST_SKIP() << path << " is not installed (assimp-testmodels)";
    }
    ModelGeometryStore store;
    importCapturingOutput(store, path);
    ASSERT_EQ(store.verticesByFaceSize.count(3), 1u);
    const auto& positions = store.verticesByFaceSize.at(3);
    // The starting bounds are the same ±1e10 that an empty store holds, so the first corner
    // replaces them.
    float lo[3] = {1e10f, 1e10f, 1e10f};
    float hi[3] = {-1e10f, -1e10f, -1e10f};
    for (std::size_t c = 0; c < positions.size(); c += 3)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            lo[axis] = std::min(lo[axis], positions[c + axis]);
            hi[axis] = std::max(hi[axis], positions[c + axis]);
        }
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(lo[axis], store.sceneMin[axis], 1e-4f) << "axis " << axis;
        EXPECT_NEAR(hi[axis], store.sceneMax[axis], 1e-4f) << "axis " << axis;
    }
    // The second instance is the first moved as a whole: its node instances the first one's node inside
    // a further 120.80132 units along x, 120.80132 x 0.0254 after the root's scale.
    const std::size_t half = positions.size() / 2;
    // half must fall on a corner boundary so that positions[half] starts a corner's x. Otherwise
    // the offset would mix axes.
    ASSERT_EQ(half % 3, 0u);
    const float offset[3] = {positions[half] - positions[0], positions[half + 1] - positions[1],
                             positions[half + 2] - positions[2]};
    // 120.80132 × 0.0254 is about 3.068 units between matching corners of the two instances.
    EXPECT_NEAR(std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]), 120.80132f * 0.0254f,
                1e-3f);
    for (std::size_t c = 0; c < half; c += 3)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            // Every corner of the second half must sit at the same offset from its counterpart.
            // That holds only if the instances are stored in the same corner order, one after the
            // other.
            ASSERT_NEAR(positions[half + c + axis] - positions[c + axis], offset[axis], 1e-4f)
                << "corner " << c / 3 << ", axis " << axis;
        }
    }
}

TEST(ModelImport, SmoothNormalsWeighFacesByTheirArea)
{
    // Two triangles share corner 0: one in the z = 0 plane of area 2 (normal +z), one in the x = 0 plane
    // of area 0.5 (normal +x). The shared corner's normal leans four times more to +z: (1, 0, 4) / sqrt(17).
    MeshFixture mesh;
    // The triangle (0,0,0), (2,0,0), (0,2,0) has area 2 with normal +z. The triangle (0,0,0),
    // (0,1,0), (0,0,1) has area 0.5 with normal +x.
    mesh.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh.faces = {{0, 1, 2}, {0, 3, 4}};
    TemporaryFolder folder;
    ModelGeometryStore store;
    importCapturingOutput(store, folder.write("corner.ply", plyText(mesh)));

    const auto& positions = store.verticesByFaceSize.at(3);
    const auto& normals = store.normalsByFaceSize.at(3);
    // Two triangles give 6 corners, which is 18 normal floats.
    ASSERT_EQ(normals.size(), 18u);
    // The area-weighted sum is 2 × (0,0,1) + 0.5 × (1,0,0) = (0.5, 0, 2). Normalised, that is (1,
    // 0, 4) / sqrt(17), hence s.
    const float s = 1.0f / std::sqrt(17.0f);
    for (std::size_t c = 0; c < 18; c += 3)
    {
        const Point3 p{positions[c], positions[c + 1], positions[c + 2]};
        Point3 expected;
        // Corners are told apart by position, as the stored order is not assumed. The origin is
        // the shared corner, and an x or y of 2 marks the larger triangle.
        if (p == Point3{0, 0, 0})
            expected = {s, 0, 4 * s};
        else if (p[0] == 2.0f || p[1] == 2.0f)
            expected = {0, 0, 1}; // corners 1 and 2
        else
            expected = {1, 0, 0}; // corners 3 and 4
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(normals[c + axis], expected[axis], 1e-6f) << "corner " << c / 3 << ", axis " << axis;
        }
    }
}

TEST(ModelImport, SmoothNormalsOfASphereAreRadialIndexedOrNot)
{
    // A UV sphere as indexed PLY (one vertex per point) and as OBJ (the importer makes one vertex per
    // face corner). On the equator and at the poles the faces around a point are symmetric about the
    // radius, so there the smooth normal is radial whatever the weights, while each facet's own normal
    // is 7.5 degrees off it. Either file gives radial normals there.
    MeshFixture sphere;
    const int rings = 12;
    const int sectors = 24;
    for (int r = 0; r <= rings; ++r)
    {
        // Twelve rings step the polar angle by 180 / 12 = 15 degrees. Half of that step is the 7.5
        // degree tilt of a facet's own normal.
        const double polar = M_PI * r / rings;
        // Exactly one point at each pole.
        const double ringRadius = r == 0 || r == rings ? 0.0 : std::sin(polar);
        for (int s = 0; s < sectors; ++s)
        {
            const double azimuth = 2.0 * M_PI * s / sectors;
            sphere.vertices.push_back({float(ringRadius * std::cos(azimuth)), float(ringRadius * std::sin(azimuth)),
                                       float(std::cos(polar))});
        }
    }
    for (int r = 0; r < rings; ++r)
    {
        for (int s = 0; s < sectors; ++s)
        {
            const int a = r * sectors + s;
            const int b = r * sectors + (s + 1) % sectors;
            // 12 rings × 24 sectors gives 288 quads. b wraps to sector 0 after sector 23, closing
            // each ring.
            sphere.faces.push_back({a, a + sectors, b + sectors, b});
        }
    }
    TemporaryFolder folder;
    for (const std::string& name : {std::string("sphere.ply"), std::string("sphere.obj")})
    {
        SCOPED_TRACE(name);
        const std::string text = name == "sphere.ply" ? plyText(sphere) : objText(sphere);
        ModelGeometryStore store;
        importCapturingOutput(store, folder.write(name, text));
        const auto& positions = store.verticesByFaceSize.at(4);
        const auto& normals = store.normalsByFaceSize.at(4);
        ASSERT_EQ(normals.size(), positions.size());
        double worst = 0.0;
        int symmetricCorners = 0;
        for (std::size_t c = 0; c < positions.size(); c += 3)
        {
            // The equator's z is cos(pi / 2), which is a tiny non-zero value in floating point,
            // hence the 1e-6 threshold. The poles use cos(0) and cos(pi), which come out as
            // exactly 1 and -1.
            if (std::fabs(positions[c + 2]) > 1e-6f && std::fabs(positions[c + 2]) != 1.0f)
            {
                continue;
            }
            ++symmetricCorners;
            const double dot = positions[c] * normals[c] + positions[c + 1] * normals[c + 1] +
                               positions[c + 2] * normals[c + 2];
            const double lengths = std::sqrt(positions[c] * positions[c] + positions[c + 1] * positions[c + 1] +
                                             positions[c + 2] * positions[c + 2]) *
                                   std::sqrt(normals[c] * normals[c] + normals[c + 1] * normals[c + 1] +
                                             normals[c + 2] * normals[c + 2]);
            // dot / lengths can round to just above 1, and acos would then return NaN, so it is
            // clamped. The angle is in degrees.
            worst = std::max(worst, std::acos(std::min(1.0, dot / lengths)) * 180.0 / M_PI);
        }
        // There are 24 equator points in 4 quads each, which is 96 corners. Each pole's 24
        // coincident points are each in 2 quads, giving 2 × 48. The total is 192.
        EXPECT_EQ(symmetricCorners, 4 * sectors + 2 * sectors * 2); // 4 quads at each equator point
        EXPECT_LT(worst, 0.01);
    }
}

TEST(ModelImport, PointsAndLinesGetNoNormalsBesideASurfaceTheyTakeItsNormal)
{
    // A mesh of points and lines alone has no normals (and no normal report); in a mesh with faces,
    // a line's corners take the surface's normal where they lie on it, and a zero vector elsewhere.
    TemporaryFolder folder;
    {
        MeshFixture lines;
        lines.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        lines.faces = {{0, 1}, {1, 2}, {2}};
        ModelGeometryStore store;
        const std::string output = importCapturingOutput(store, folder.write("lines.obj", objText(lines)));
        // A mesh with no faces of three or more corners gets no normal group at all.
        EXPECT_TRUE(store.normalsByFaceSize.empty());
        EXPECT_THAT(output, Not(HasSubstr("normals")));
    }
    {
        MeshFixture mixed;
        // The triangle lies in the z = 0 plane with normal +z. The line runs from its corner at
        // the origin to the off-surface point (5,5,5).
        mixed.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
        mixed.faces = {{0, 1, 2}, {0, 3}};
        ModelGeometryStore store;
        importCapturingOutput(store, folder.write("mixed.ply", plyText(mixed)));
        const auto& positions = store.verticesByFaceSize.at(2);
        const auto& normals = store.normalsByFaceSize.at(2);
        ASSERT_EQ(normals.size(), 6u);
        for (std::size_t c = 0; c < 6; c += 3)
        {
            // Only the line's origin end has x = 0; the other end has x = 5.
            const bool onSurface = positions[c] == 0.0f;
            EXPECT_EQ(normals[c + 2], onSurface ? 1.0f : 0.0f) << "corner " << c / 3;
            EXPECT_EQ(normals[c], 0.0f);
            EXPECT_EQ(normals[c + 1], 0.0f);
        }
    }
}

TEST(ModelImport, FailuresPrintTheFailureLinesAndLeaveTheStoreAsItWas)
{
    struct Case
    {
        const char* name;
        // For a case with no content, the path is built without writing a file.
        const char* content; // null: the file is not written
    };
    const Case cases[] = {
        {"missing.ply", nullptr},
        {"empty.ply", ""},
        {"garbage.obj", "\x01\x02 this is not a model \xff\n"},
        {"bad_index.ply",
         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
         "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
         "0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n"},
    };
    TemporaryFolder folder;
    ModelGeometryStore store;
    importCapturingOutput(store, folder.write("good.ply", plyText(boxOfQuads({0, 0, 0}, {2, 1, 1}))));
    // A copy is taken after a good import, so every failure below can be compared against a
    // non-empty store.
    const ModelGeometryStore before = store;

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path =
            c.content != nullptr ? folder.write(c.name, c.content) : folder.path() + c.name;

        const std::string output = importCapturingOutput(store, path);

        ASSERT_GE(output.size(), failureLines(path).size());
        // The failure lines must close the output, with nothing printed after them.
        EXPECT_EQ(output.substr(output.size() - failureLines(path).size()), failureLines(path));
        EXPECT_THAT(output, Not(HasSubstr("initialized ok")));
        EXPECT_EQ(store.verticesByFaceSize, before.verticesByFaceSize);
        EXPECT_EQ(store.normalsByFaceSize, before.normalsByFaceSize);
        EXPECT_EQ(store.colorsByFaceSize, before.colorsByFaceSize);
        EXPECT_EQ(store.totalFaces, before.totalFaces);
        EXPECT_EQ(store.totalVertices, before.totalVertices);
        EXPECT_EQ(store.modelScale, before.modelScale);
        // The bounds stay those of the good 2 × 1 × 1 box. A failed import neither extends them
        // nor resets them.
        EXPECT_THAT(store.sceneMin, ElementsAre(0.0f, 0.0f, 0.0f));
        EXPECT_THAT(store.sceneMax, ElementsAre(2.0f, 1.0f, 1.0f));
        EXPECT_EQ(store.importedScene, nullptr);
    }
}

// The files that hung Assimp's PLY reader (found by fuzzing the import), through the real import: refused
// with the failure lines. Each import runs in a child process that an alarm ends should it hang.
TEST(ModelImport, PlyHeadersThatNeverEndAreRefusedWithTheFailureLines)
{
    for (const std::string name : {"end_header_inside_a_property_line.ply", "header_without_end_header.ply"})
    {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        // The file is copied into a temporary folder so that the log file written beside the model
        // lands there too.
        const std::string path = folder.write(name, fileText(TL_MODELLOADER_TEST_DATA_DIR "/" + name));
        const auto importInChild = [&path]()
        {
            // SIGALRM's default action ends the child after 30 seconds. A hang then becomes a
            // death that ExitedWithCode(0) does not accept.
            alarm(30);
            ModelGeometryStore store;
            const std::string output = importCapturingOutput(store, path);
            // Refusal needs both the failure lines at the very end of the output and a store that
            // is still empty.
            const bool refused = output.size() >= failureLines(path).size() &&
                                 output.substr(output.size() - failureLines(path).size()) == failureLines(path) &&
                                 store.totalFaces == 0 && store.verticesByFaceSize.empty();
            // The message goes to standard error, which is the stream EXPECT_EXIT matches against
            // its pattern.
            std::cerr << (refused ? "refused with the failure lines" : "not refused:\n" + output) << std::endl;
            std::exit(refused ? 0 : 1);
        };
        EXPECT_EXIT(importInChild(), ::testing::ExitedWithCode(0), "refused with the failure lines");
    }
}

TEST(ModelImport, OnlyFailedImportsLeaveAnEmptySceneWithScaleZero)
{
    TemporaryFolder folder;
    ModelGeometryStore store;

    // The folder is empty, so this import fails on a store that never held anything.
    importCapturingOutput(store, folder.path() + "nothing_here.obj");

    EXPECT_EQ(store.modelScale, 0.0f);
    EXPECT_TRUE(store.verticesByFaceSize.empty());
    // The bounds keep their starting values of +1e10 for min and -1e10 for max, so the first real
    // corner will replace both.
    EXPECT_THAT(store.sceneMin, ElementsAre(1e10f, 1e10f, 1e10f));
    EXPECT_THAT(store.sceneMax, ElementsAre(-1e10f, -1e10f, -1e10f));
}

TEST(ModelImport, ASinglePointHasNoSizeToScaleTo)
{
    TemporaryFolder folder;
    MeshFixture point;
    point.vertices = {{1.0f, 2.0f, 3.0f}};
    point.faces = {{0}};
    ModelGeometryStore store;

    importCapturingOutput(store, folder.write("point.ply", plyText(point)));

    // A single point has sides of 0. The scale is left at 0 rather than computed as 10 / 0.
    EXPECT_EQ(store.modelScale, 0.0f); // not infinity
    EXPECT_THAT(store.sceneCenter, ElementsAre(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(store.totalFaces, 1);

    // The point is the box's min corner, so the union's sides are 0.5, 0.5 and 2, giving 10 / 2 =
    // 5.
    importCapturingOutput(store, folder.write("box.ply", plyText(boxOfQuads({1, 2, 3}, {1.5f, 2.5f, 5}))));
    EXPECT_EQ(store.modelScale, 5.0f);
}

TEST(ModelImport, AssimpLogGoesToStandardOutputAndToAFileBesideTheModel)
{
    TemporaryFolder folder;
    const std::string good = folder.write("good.ply", plyText(triangleGrid(1, 1)));
    // A file with a PLY header but no valid content, so the import fails yet still writes a log.
    const std::string bad = folder.write("bad.ply", "ply\nnonsense\n");

    for (const std::string& path : {good, bad})
    {
        SCOPED_TRACE(path);
        ModelGeometryStore store;
        const std::string output = importCapturingOutput(store, path);

        // The log is named after the model, with "_log.txt" appended in the same folder.
        const std::string log = fileText(path + "_log.txt");
        ASSERT_FALSE(log.empty()) << "no log file beside the model";
        // The same messages reach both streams.
        std::istringstream lines(log);
        std::string line;
        while (std::getline(lines, line))
        {
            // Each log line must appear whole, with its newline, somewhere in the captured
            // standard output.
            EXPECT_THAT(output, HasSubstr(line + "\n"));
        }
    }
}

TEST(ModelImport, LogStreamsAreDetachedAfterEachImport)
{
    TemporaryFolder folder;
    const std::string path = folder.write("grid.ply", plyText(triangleGrid(1, 1)));
    ModelGeometryStore store;
    const std::string first = importCapturingOutput(store, path);
    const std::string second = importCapturingOutput(store, path);

    // Attached streams from the first import would make every message of the second appear twice.
    std::istringstream lines(fileText(path + "_log.txt"));
    std::string line;
    while (std::getline(lines, line))
    {
        std::size_t count = 0;
        // Occurrences are counted with find from at + 1. A line found twice would mean the first
        // import's streams were still attached.
        for (std::size_t at = second.find(line); at != std::string::npos; at = second.find(line, at + 1))
        {
            ++count;
        }
        EXPECT_EQ(count, 1u) << line;
    }

    // And an import outside the store logs nowhere.
    StdoutCapture capture;
    // The Assimp C API is called directly with no flags. It must print nothing once the store's
    // import has detached its log streams.
    aiReleaseImport(aiImportFile(path.c_str(), 0));
    EXPECT_EQ(capture.text(), "");
}

TEST(ModelImport, ArraysAreSizedOnceForAllTheFacesOfAnImport)
{
    TemporaryFolder folder;
    MeshFixture mesh = quadsAndTriangles();
    // Every vertex gets a colour, so the colour arrays have both a group 3 and a group 4 to check.
    mesh.colors.assign(mesh.vertices.size(), {1, 2, 3, 4});
    ModelGeometryStore store;

    importCapturingOutput(store, folder.write("mixed.ply", plyText(mesh)));

    for (const auto* arrays : {&store.verticesByFaceSize, &store.normalsByFaceSize, &store.colorsByFaceSize})
    {
        ASSERT_THAT(keysOf(*arrays), ElementsAre(3, 4));
        for (const auto& entry : *arrays)
        {
            // Capacity equal to size means each array was reserved once to its final length rather
            // than grown by push_back.
            EXPECT_EQ(entry.second.capacity(), entry.second.size()) << "face size " << entry.first;
        }
    }
}

TEST(ModelImport, ClearEmptiesTheStore)
{
    TemporaryFolder folder;
    ModelGeometryStore store;
    importCapturingOutput(store, folder.write("box.ply", plyText(boxOfQuads({0, 0, 0}, {1, 1, 1}))));

    // clear is checked after a real import, so every field has something to undo.
    store.clear();

    EXPECT_TRUE(store.verticesByFaceSize.empty());
    EXPECT_TRUE(store.normalsByFaceSize.empty());
    EXPECT_EQ(store.totalFaces, 0);
    EXPECT_EQ(store.modelScale, 0.0f);
    // clear restores the same +1e10 minimum that a store which never imported anything holds.
    EXPECT_THAT(store.sceneMin, ElementsAre(1e10f, 1e10f, 1e10f));
}
