// Merging identical corners into indexed vertices: the indices must give back every corner bit for bit,
// in order, and only bitwise-equal corners may share a vertex.

#include "modelloader/CornerIndexing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace
{
// memcmp compares the stored bits, so 0 and -0 differ and two copies of the same NaN match, which
// == would not give.
bool sameBits(const float* a, const float* b, std::size_t n)
{
    return std::memcmp(a, b, n * sizeof(float)) == 0;
}

// Every corner read back through its index equals the corner given, attribute by attribute.
void expectCornersRestored(const IndexedCorners& indexed, std::size_t corners, const float* positions,
                           const float* normals, const float* colours)
{
    // An assertion rather than an expectation, because the loop below indexes indices up to
    // corners - 1.
    ASSERT_EQ(corners, indexed.indices.size());
    // The normals array holds 3 floats per vertex, like positions, so the two sizes match. Without
    // normals it must be empty.
    EXPECT_EQ(normals == nullptr ? 0u : indexed.positions.size(), indexed.normals.size());
    // The colours array holds 4 floats per vertex. For example, 8 vertices mean 24 position floats
    // and 32 colour floats.
    EXPECT_EQ(colours == nullptr ? 0u : indexed.positions.size() / 3 * 4, indexed.colours.size());
    for (std::size_t k = 0; k < corners; ++k)
    {
        const std::uint32_t v = indexed.indices[k];
        // Asserted first, so the attribute reads below never go past the end of the vertex arrays.
        ASSERT_LT(v, indexed.vertexCount()) << "corner " << k;
        EXPECT_TRUE(sameBits(&indexed.positions[3 * v], positions + 3 * k, 3)) << "corner " << k;
        if (normals != nullptr)
        {
            EXPECT_TRUE(sameBits(&indexed.normals[3 * v], normals + 3 * k, 3)) << "corner " << k;
        }
        if (colours != nullptr)
        {
            EXPECT_TRUE(sameBits(&indexed.colours[4 * v], colours + 4 * k, 4)) << "corner " << k;
        }
    }
}

// The 12 triangles of a unit cube, 36 corners over its 8 corner points.
std::vector<float> cubeCorners()
{
    // The cube's corner points, indexed 0 to 7.
    const float p[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                           {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Each face lists four point indices, and the loop below splits it into the triangles (f0, f1,
    // f2) and (f0, f2, f3). That gives 6 corners per face, 36 in all.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::vector<float> corners;
    for (const auto& f : faces)
        for (int c : {f[0], f[1], f[2], f[0], f[2], f[3]})
            corners.insert(corners.end(), p[c], p[c] + 3);
    return corners;
}
} // namespace

TEST(CornerIndexingTest, ClosedCubeSharesItsCornerPoints)
{
    const std::vector<float> positions = cubeCorners();
    // Null normal and colour arrays mean the corners are told apart by position alone.
    const IndexedCorners indexed = indexCorners(36, positions.data(), nullptr, nullptr);
    // The 36 corners use only the 8 distinct points, so 8 vertices remain.
    EXPECT_EQ(8u, indexed.vertexCount());
    expectCornersRestored(indexed, 36, positions.data(), nullptr, nullptr);
    // First seen, first numbered: the first corners get 0, 1, 2.
    EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}),
              std::vector<std::uint32_t>(indexed.indices.begin(), indexed.indices.begin() + 6));

    // With a normal per face, corners of different faces differ: 4 vertices per face.
    std::vector<float> normals;
    // Each face normal is repeated for that face's 6 corners, matching the face order of
    // cubeCorners.
    const float faceNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (const auto& n : faceNormals)
        for (int k = 0; k < 6; ++k)
            normals.insert(normals.end(), n, n + 3);
    const IndexedCorners faceted = indexCorners(36, positions.data(), normals.data(), nullptr);
    // Corners now merge only within a face, so each of the 6 faces keeps its 4 points: 6 * 4 = 24
    // vertices.
    EXPECT_EQ(24u, faceted.vertexCount());
    expectCornersRestored(faceted, 36, positions.data(), normals.data(), nullptr);
}

TEST(CornerIndexingTest, OnlyBitwiseEqualCornersAreMerged)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<float> positions; // two corners
        std::vector<float> normals;   // empty: none
        std::vector<float> colours;   // empty: none
        std::size_t vertices;
    };
    // Each case holds exactly two corners, and vertices is 1 when they must merge and 2 when they
    // must stay apart.
    const Case cases[] = {
        {"equal positions", {1, 2, 3, 1, 2, 3}, {}, {}, 1},
        {"zero and negative zero", {0, 0, 0, -0.0f, 0, 0}, {}, {}, 2},
        {"the same NaN", {nan, 0, 0, nan, 0, 0}, {}, {}, 1},
        {"one ulp apart", {1, 0, 0, std::nextafter(1.0f, 2.0f), 0, 0}, {}, {}, 2},
        {"normals differ", {1, 2, 3, 1, 2, 3}, {0, 0, 1, 0, 1, 0}, {}, 2},
        {"normals equal", {1, 2, 3, 1, 2, 3}, {0, 0, 1, 0, 0, 1}, {}, 1},
        {"alpha differs", {1, 2, 3, 1, 2, 3}, {0, 0, 1, 0, 0, 1}, {1, 0, 0, 1, 1, 0, 0, 0.5f}, 2},
        {"colours equal", {1, 2, 3, 1, 2, 3}, {}, {1, 0, 0, 1, 1, 0, 0, 1}, 1},
    };
    for (const Case& c : cases)
    {
        // An empty vector stands for an absent attribute and is passed as null, matching how
        // indexCorners is called elsewhere.
        const float* normals = c.normals.empty() ? nullptr : c.normals.data();
        const float* colours = c.colours.empty() ? nullptr : c.colours.data();
        const IndexedCorners indexed = indexCorners(2, c.positions.data(), normals, colours);
        EXPECT_EQ(c.vertices, indexed.vertexCount()) << c.name;
        expectCornersRestored(indexed, 2, c.positions.data(), normals, colours);
    }
}

TEST(CornerIndexingTest, RandomCornersFromASmallPool)
{
    // Corners drawn from 500 distinct vertices that share positions (they differ in normal or colour
    // only), so the table sees many equal hashes of position alone.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<std::vector<float>> pool(500);
    for (std::size_t i = 0; i < pool.size(); ++i)
    {
        // The position depends only on i % 10, so only 10 positions occur. The 7 random floats
        // added after it are the normal (3 floats) and the colour (4 floats).
        pool[i] = {static_cast<float>(i % 10), 0.0f, 1.0f};
        for (int k = 0; k < 7; ++k)
            pool[i].push_back(value(random));
    }
    const std::size_t corners = 20000;
    std::vector<float> positions, normals, colours;
    // The map serves as a set of pool entries picked at least once, so its size is the number of
    // distinct corners used.
    std::map<std::size_t, int> used;
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    for (std::size_t k = 0; k < corners; ++k)
    {
        const std::size_t i = pick(random);
        used[i] = 1;
        positions.insert(positions.end(), pool[i].begin(), pool[i].begin() + 3);
        normals.insert(normals.end(), pool[i].begin() + 3, pool[i].begin() + 6);
        colours.insert(colours.end(), pool[i].begin() + 6, pool[i].end());
    }
    const IndexedCorners indexed = indexCorners(corners, positions.data(), normals.data(), colours.data());
    // The random normals and colours make every pool entry distinct, so the expected vertex count
    // is the number of distinct entries picked.
    EXPECT_EQ(used.size(), indexed.vertexCount());
    expectCornersRestored(indexed, corners, positions.data(), normals.data(), colours.data());
}

TEST(CornerIndexingTest, ShortIndicesUpTo65536Vertices)
{
    // 65536 vertices need indices up to 65535, the largest 16-bit value. 65537 need index 65536,
    // which no longer fits.
    for (std::size_t distinct : {std::size_t{1}, std::size_t{65536}, std::size_t{65537}})
    {
        // distinct different points, then the first one again.
        std::vector<float> positions;
        for (std::size_t i = 0; i < distinct; ++i)
            positions.insert(positions.end(), {static_cast<float>(i), 0.0f, 0.0f});
        // The repeated first point adds a corner but no vertex, so the last index must be 0.
        positions.insert(positions.end(), {0.0f, 0.0f, 0.0f});
        const IndexedCorners indexed = indexCorners(distinct + 1, positions.data(), nullptr, nullptr);
        ASSERT_EQ(distinct, indexed.vertexCount());
        EXPECT_EQ(distinct <= 65536, fitsShortIndices(indexed)) << distinct;
        if (fitsShortIndices(indexed))
        {
            const std::vector<std::uint16_t> shorts = shortIndices(indexed);
            ASSERT_EQ(indexed.indices.size(), shorts.size());
            // With first-seen numbering, the last distinct corner gets index distinct - 1. For
            // example, 65535 when distinct is 65536, which checks the top 16-bit value survives
            // the narrowing.
            EXPECT_EQ(distinct - 1, shorts[distinct - 1]);
            EXPECT_EQ(0u, shorts.back());
        }
    }
}

TEST(CornerIndexingTest, NoCorners)
{
    // With zero corners, the arrays are never read, so null pointers are allowed, and the result
    // has no vertices and no indices.
    const IndexedCorners indexed = indexCorners(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(0u, indexed.vertexCount());
    EXPECT_TRUE(indexed.indices.empty());
}
