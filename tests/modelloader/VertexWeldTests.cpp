// The weld of vertices at the same position, on meshes built in memory. No display.

#include "modelloader/VertexWeld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// A mesh of the given vertices and no faces (the weld reads positions only).
std::unique_ptr<aiMesh> pointsMesh(const std::vector<aiVector3D>& positions)
{
    // The positions go into an array from new[], which the aiMesh destructor releases with
    // delete[] when the unique_ptr drops the mesh.
    auto mesh = std::make_unique<aiMesh>();
    mesh->mNumVertices = static_cast<unsigned int>(positions.size());
    mesh->mVertices = new aiVector3D[positions.size()];
    std::copy(positions.begin(), positions.end(), mesh->mVertices);
    return mesh;
}

struct WeldOutcome
{
    std::vector<unsigned int> welded;
    // How many vertices were mapped to an earlier vertex: the vertex count minus the number of
    // distinct positions, so six vertices over three positions give 3.
    std::size_t weldedCount;
};

WeldOutcome weld(const aiMesh& mesh)
{
    WeldOutcome outcome;
    outcome.welded.reserve(mesh.mNumVertices);
    // The weld gets its table from the caller, sized by weldTableSlots and filled with
    // WELD_EMPTY_SLOT before the call.
    std::vector<unsigned int> table(weldTableSlots(mesh.mNumVertices), WELD_EMPTY_SLOT);
    outcome.weldedCount = weldVertices(&mesh, outcome.welded, table);
    return outcome;
}

float withBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

struct WeldCase
{
    std::string name;
    std::vector<aiVector3D> positions;
    std::vector<unsigned int> welded;
    std::size_t weldedCount;
};

TEST(VertexWeld, EveryVertexNamesTheFirstVertexAtItsPosition)
{
    // Two floats built from different bit patterns stay apart in the weld, while -0.0f and 0.0f,
    // whose bits also differ, are welded.
    const float nan = withBits(0x7fc00001u);
    const float otherNan = withBits(0x7fc00002u);
    // The next float after 1.0f, one unit in the last place away, shows that the weld uses no
    // tolerance.
    const float justAboveOne = std::nextafter(1.0f, 2.0f);
    const std::vector<WeldCase> cases = {
        {"no vertex", {}, {}, 0},
        {"all apart", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 3}, 0},
        {"repeats",
         {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {7, 8, 9}, {4, 5, 6}, {1, 2, 3}},
         {0, 1, 0, 3, 1, 0},
         3},
        {"minus zero is zero", {{0, 0, 0}, {-0.0f, 0, 0}, {0, -0.0f, -0.0f}}, {0, 0, 0}, 2},
        {"one bit apart stays apart", {{1, 0, 0}, {justAboveOne, 0, 0}, {1, 0, 0}}, {0, 1, 0}, 1},
        {"coordinates in another order stay apart", {{1, 2, 3}, {3, 2, 1}, {2, 1, 3}}, {0, 1, 2}, 0},
        {"a NaN matches its own bits only", {{nan, 0, 0}, {otherNan, 0, 0}, {nan, 0, 0}}, {0, 1, 0}, 1},
    };
    for (const WeldCase& c : cases)
    {
        // The temporary mesh lives until the end of this statement, which is long enough for the
        // weld; its results come back by value.
        const WeldOutcome outcome = weld(*pointsMesh(c.positions));
        EXPECT_EQ(outcome.welded, c.welded) << c.name;
        EXPECT_EQ(outcome.weldedCount, c.weldedCount) << c.name;
    }
}

// Many vertices, so that the look-ahead wraps and slots collide: the result is the first index of each
// position, as a map from position to first index says.
TEST(VertexWeld, ManyVerticesAgreeWithAMapOfFirstIndices)
{
    std::vector<aiVector3D> positions;
    for (unsigned int i = 0; i < 5000; ++i)
    {
        const unsigned int point = (i * 7919u) % 1300u; // every point comes back, in a scrambled order
        // The 1300 values of point give 13 x 10 x 10 distinct positions. Since 7919 shares no
        // factor with 1300, each run of 1300 indices visits all of them, so 5000 vertices leave
        // 3700 welded.
        positions.push_back({float(point % 13), float(point / 13 % 10), float(point / 130) * 0.25f});
    }
    const WeldOutcome outcome = weld(*pointsMesh(positions));

    std::map<std::tuple<float, float, float>, unsigned int> firstIndex;
    std::vector<unsigned int> expected;
    for (unsigned int v = 0; v < positions.size(); ++v)
    {
        const auto key = std::make_tuple(positions[v].x, positions[v].y, positions[v].z);
        // emplace keeps the first index stored for a key, so each vertex expects the earliest
        // vertex at its position.
        expected.push_back(firstIndex.emplace(key, v).first->second);
    }
    EXPECT_EQ(outcome.welded, expected);
    EXPECT_EQ(outcome.weldedCount, positions.size() - firstIndex.size());
}

TEST(VertexWeld, TableSlotsAreAPowerOfTwoAtLeastTwiceTheVertices)
{
    // Each count is doubled and rounded up to a power of two, never below 16. For example 9
    // doubles to 18 and rounds to 32, and 1025 doubles to 2050 and rounds to 4096, while 8 and
    // 1024 double to exactly 16 and 2048.
    const std::vector<std::pair<unsigned int, std::size_t>> cases = {
        {0, 16}, {1, 16}, {8, 16}, {9, 32}, {16, 32}, {17, 64}, {1000, 2048}, {1024, 2048}, {1025, 4096},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(weldTableSlots(c.first), c.second) << c.first << " vertices";
    }
}

} // namespace
