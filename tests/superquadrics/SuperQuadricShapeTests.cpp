// Super quadric shape evaluation: presets, the signed power, the surface
// formulas at known points, the array layout, the per-triangle step, and the
// row generation against the plain one-vertex-at-a-time loop.

#include "StepByStepGeneration.h"

#include "superquadrics/SuperQuadricMath.h"
#include "superquadrics/SuperQuadricSettings.h"
#include "superquadrics/SuperQuadricShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double floatPi = 3.1415927410125732;
constexpr double floatHalfPi = 1.5707963705062866;
constexpr double unwritten = -999.0; // marker of array elements nobody wrote
constexpr int guard = 36;            // marker elements kept after the shape

// One shape with its own records and arrays (marker-filled, with a guard zone
// after the shape's extent).
struct ShapeUnderTest
{
    SuperQuadricSettings settings;
    SuperQuadricShapeOptions options;
    std::vector<double> positions;
    std::vector<double> normals;
    std::vector<double> texCoords;
    SuperQuadricShape shape;

    ShapeUnderTest(int preset, int slices, int segments, double triangleScale = 1.0, bool explode = false)
        : settings(createSuperQuadricSettings(preset, slices, segments))
    {
        options.triangleScale = triangleScale;
        options.explodeGeometry = explode;
        positions.assign(18 * slices * segments + guard, unwritten);
        normals.assign(18 * slices * segments + guard, unwritten);
        texCoords.assign(12 * slices * segments + guard, unwritten);
        shape.positions = positions.data();
        shape.normals = normals.data();
        shape.texCoords = texCoords.data();
        shape.settings = &settings;
        shape.type = settings.type;
        shape.options = &options;
    }

    ShapeUnderTest(const ShapeUnderTest&) = delete;
    ShapeUnderTest& operator=(const ShapeUnderTest&) = delete;

    void generate(int firstRow, int lastRow)
    {
        const SuperQuadricSteps steps = superQuadricSteps(settings);
        shape.generateRows(steps.du, steps.dv, steps.ds, steps.dt, firstRow, lastRow);
    }
    void generateStepByStep(int firstRow, int lastRow)
    {
        const SuperQuadricSteps steps = superQuadricSteps(settings);
        generateRowsStepByStep(shape, steps.du, steps.dv, steps.ds, steps.dt, firstRow, lastRow);
    }
    void generateAll() { generate(0, settings.slices); }

    const double* position(int vertex) const { return positions.data() + 3 * vertex; }
    const double* normal(int vertex) const { return normals.data() + 3 * vertex; }
    const double* texCoord(int vertex) const { return texCoords.data() + 2 * vertex; }
};

// Vertex of quad (row, segment) at corner slot 0 ... 5 (Q11, Q10, Q00, Q01, Q11, Q00).
int vertexOf(const SuperQuadricSettings& settings, int row, int segment, int slot)
{
    return 6 * (row * settings.segments + segment) + slot;
}
constexpr int slotQ11 = 0;
constexpr int slotQ10 = 1;
constexpr int slotQ00 = 2;
constexpr int slotQ01 = 3;

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

size_t countNaN(const std::vector<double>& values)
{
    size_t count = 0;
    for (double value : values)
        count += std::isnan(value) ? 1 : 0;
    return count;
}

double triangleArea(const double* a, const double* b, const double* c)
{
    const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double f[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double cross[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
    return 0.5 * std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
}
} // namespace

// ---------------------------------------------------------------------------
// Settings and presets

TEST(SuperQuadricSettings, PiIsTheSinglePrecisionValue)
{
    EXPECT_EQ(superQuadricPi, floatPi);
    EXPECT_EQ(superQuadricHalfPi, floatHalfPi);
    const SuperQuadricSettings defaults;
    EXPECT_EQ(defaults.uStart, -floatHalfPi);
    EXPECT_EQ(defaults.uEnd, floatHalfPi);
    EXPECT_EQ(defaults.vStart, -floatPi);
    EXPECT_EQ(defaults.vEnd, floatPi);
    // The reason it matters: cos at both ends of the u range is negative.
    EXPECT_LT(std::cos(defaults.uStart), 0.0);
    EXPECT_LT(std::cos(defaults.uEnd), 0.0);
}

TEST(SuperQuadricSettings, PresetTable)
{
    struct Row
    {
        int32_t type;
        double scale, alpha, e1, e2, uFrom, uTo, vFrom, vTo;
    };
    const double h = floatHalfPi;
    const double p = floatPi;
    const Row table[12] = {
        {SUPER_ELLIPSOID, 1.2, 2.0, 1, 1, -h, h, -p, p},
        {SUPER_ELLIPSOID, 1, 2.0, 0, 1, -h, h, -p, p},
        {SUPER_ELLIPSOID, 1, 2.0, 4, 4, -h, h, -p, p},
        {SUPER_ELLIPSOID, 1, 2.0, 2, 2, -h, h, -p, p},
        {SUPER_TOROID, 0.25, 1.5, 1, 1, -p, p, -p, p},
        {SUPER_TOROID, 1, 1.0, 0, 1, -p, p, -p, p},
        {SUPER_ELLIPSOID, 1, 2.0, 1, 0, -h, h, -p, p},
        {SUPER_TOROID, 1, 1.0, 0.2, 0.2, -p, p, -p, p},
        {SUPER_TOROID, 1, 1.0, 1, 4, -p, p, -p, p},
        {SUPER_ELLIPSOID, 1, 2.0, 0.2, 0.2, -h, h, -p, p},
        {SUPER_HYPERBOLOID_ONE_SHEET, 0.45, 2.0, 1, 1, -h, h, -p, p},
        {SUPER_HYPERBOLOID_TWO_SHEETS, 0.25, 2.0, 1, 1, -h, h, -h, h},
    };
    for (int preset = 0; preset < 12; ++preset)
    {
        SCOPED_TRACE("preset " + std::to_string(preset));
        const Row& row = table[preset];
        const SuperQuadricSettings s = createSuperQuadricSettings(preset, 17, 23);
        EXPECT_EQ(s.type, row.type);
        EXPECT_EQ(s.scaleX, row.scale);
        EXPECT_EQ(s.scaleY, row.scale);
        EXPECT_EQ(s.scaleZ, row.scale);
        EXPECT_EQ(s.toroidOffset, row.alpha);
        EXPECT_EQ(s.exponentU, row.e1);
        EXPECT_EQ(s.exponentV, row.e2);
        EXPECT_EQ(s.uStart, row.uFrom);
        EXPECT_EQ(s.uEnd, row.uTo);
        EXPECT_EQ(s.vStart, row.vFrom);
        EXPECT_EQ(s.vEnd, row.vTo);
        EXPECT_EQ(s.slices, 17);
        EXPECT_EQ(s.segments, 23);
        EXPECT_EQ(s.sStart, 0.0);
        EXPECT_EQ(s.sEnd, 1.0);
        EXPECT_EQ(s.tStart, 0.0);
        EXPECT_EQ(s.tEnd, 1.0);
    }
}

TEST(SuperQuadricSettings, UnknownPresetIndexGivesPresetZero)
{
    const SuperQuadricSettings expected = createSuperQuadricSettings(0, 5, 6);
    for (int preset : {12, -1, 13, 1000, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE("preset " + std::to_string(preset));
        const SuperQuadricSettings s = createSuperQuadricSettings(preset, 5, 6);
        EXPECT_EQ(s.type, expected.type);
        EXPECT_EQ(s.scaleX, 1.2);
        EXPECT_EQ(s.scaleY, 1.2);
        EXPECT_EQ(s.scaleZ, 1.2);
        EXPECT_EQ(s.toroidOffset, expected.toroidOffset);
        EXPECT_EQ(s.exponentU, expected.exponentU);
        EXPECT_EQ(s.exponentV, expected.exponentV);
        EXPECT_EQ(s.uStart, expected.uStart);
        EXPECT_EQ(s.uEnd, expected.uEnd);
        EXPECT_EQ(s.vStart, expected.vStart);
        EXPECT_EQ(s.vEnd, expected.vEnd);
        EXPECT_EQ(s.slices, 5);
        EXPECT_EQ(s.segments, 6);
    }
}

// ---------------------------------------------------------------------------
// Signed power and random numbers

TEST(SuperQuadricMath, SignedPower)
{
    struct Case
    {
        double x, e, expected;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {0.0, 0.0, 0.0},    // S(0, 0) is 0, not 1
        {-0.0, 0.0, 0.0},   // negative zero is zero as well
        {0.0, 1.0, 0.0},    //
        {2.0, 0.0, 1.0},    // S(x, 0) = +-1 for x != 0
        {-2.0, 0.0, -1.0},  //
        {4.0, 0.5, 2.0},    // |x|^e with the sign of x
        {-4.0, 0.5, -2.0},  //
        {-3.0, 2.0, -9.0},  //
        {-0.5, -1.0, -2.0}, // negative exponents keep the sign
        {0.0, -2.0, nan},   // sgn 0 * infinity
        {nan, 1.0, nan},    //
        {nan, 0.0, 0.0},    // sgn(NaN) is 0 and NaN^0 is 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("S(" + std::to_string(c.x) + ", " + std::to_string(c.e) + ")");
        const double result = signedPower(c.x, c.e);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(result)) << result;
        else
            EXPECT_EQ(result, c.expected);
    }
}

TEST(SuperQuadricMath, RandomNumbersCoverZeroTo32767)
{
    int lowest = INT_MAX;
    int highest = INT_MIN;
    std::vector<int> histogram(8, 0);
    for (int i = 0; i < 100000; ++i)
    {
        const int r = superQuadricRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, superQuadricRandomMax);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        ++histogram[r / 4096];
    }
    EXPECT_LT(lowest, 50);
    EXPECT_GT(highest, 32717);
    for (int bucket : histogram)
        EXPECT_NEAR(bucket, 12500, 1000);
}

// ---------------------------------------------------------------------------
// Surface formulas at known points

TEST(SuperQuadricShape, PresetZeroAtUVZero)
{
    ShapeUnderTest s(0, 2, 2);
    s.shape.evaluateVertex(0.0, 0.0, 3, 0.25, 0.75, 2);
    EXPECT_EQ(s.position(1)[0], 1.2);
    EXPECT_EQ(s.position(1)[1], 0.0);
    EXPECT_EQ(s.position(1)[2], 0.0);
    EXPECT_EQ(s.normal(1)[0], 1.0 / 1.2);
    EXPECT_EQ(s.normal(1)[1], 0.0);
    EXPECT_EQ(s.normal(1)[2], 0.0);
    // Texture coordinate (t, 1 - s).
    EXPECT_EQ(s.texCoord(1)[0], 0.75);
    EXPECT_EQ(s.texCoord(1)[1], 0.75);

    // The same point as the Q00 corner of quad (1, 1) of a 2 x 2 grid: the
    // steps land exactly on u = 0, v = 0, s = t = 0.5.
    ShapeUnderTest grid(0, 2, 2);
    grid.options.transformTriangles = false;
    grid.generateAll();
    const int vertex = vertexOf(grid.settings, 1, 1, slotQ00);
    EXPECT_EQ(grid.position(vertex)[0], 1.2);
    EXPECT_EQ(grid.position(vertex)[1], 0.0);
    EXPECT_EQ(grid.position(vertex)[2], 0.0);
    EXPECT_NEAR(grid.normal(vertex)[0], 0.8333333333333334, 1e-15);
    EXPECT_EQ(grid.texCoord(vertex)[0], 0.5);
    EXPECT_EQ(grid.texCoord(vertex)[1], 0.5);
}

TEST(SuperQuadricShape, SurfaceFormulasOfEachFamily)
{
    // One generic point per family, against the formulas written out here.
    const double u = 0.4;
    const double v = -1.1;
    const auto S = [](double x, double e) { return signedPower(x, e); };
    struct Case
    {
        int preset;
        double x, y, z, nx, ny, nz;
    };
    // Preset 3: ellipsoid a = 1, e1 = e2 = 2.
    // Preset 8: toroid a = 1, alpha = 1, e1 = 1, e2 = 4.
    // Preset 10: hyperboloid of one sheet a = 0.45, e = 1.
    // Preset 11: hyperboloid of two sheets a = 0.25, e = 1.
    const Case cases[] = {
        {3, S(std::cos(u), 2) * S(std::cos(v), 2), S(std::cos(u), 2) * S(std::sin(v), 2), S(std::sin(u), 2),
         S(std::cos(u), 0) * S(std::cos(v), 0), S(std::cos(u), 0) * S(std::sin(v), 0), S(std::sin(u), 0)},
        {8, (std::cos(u) + 1) * S(std::cos(v), 4) / 2, (std::cos(u) + 1) * S(std::sin(v), 4) / 2,
         std::sin(u) / 2, std::cos(u) * S(std::cos(v), -2) * 2, std::cos(u) * S(std::sin(v), -2) * 2,
         std::sin(u) * 2},
        {10, 0.45 * std::cosh(u) * std::cos(v), 0.45 * std::cosh(u) * std::sin(v), 0.45 * std::sinh(u),
         std::cosh(u) * std::cos(v) / 0.45, std::cosh(u) * std::sin(v) / 0.45, std::sinh(u) / 0.45},
        {11, 0.25 * std::cosh(u) * std::cosh(v), 0.25 * std::cosh(u) * std::sinh(v), 0.25 * std::sinh(u),
         std::cosh(u) * std::cosh(v) / 0.25, std::cosh(u) * std::sinh(v) / 0.25, std::sinh(u) / 0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("preset " + std::to_string(c.preset));
        ShapeUnderTest s(c.preset, 1, 1);
        s.shape.evaluateVertex(u, v, 0, 0.0, 0.0, 0);
        EXPECT_NEAR(s.position(0)[0], c.x, 1e-14);
        EXPECT_NEAR(s.position(0)[1], c.y, 1e-14);
        EXPECT_NEAR(s.position(0)[2], c.z, 1e-14);
        EXPECT_NEAR(s.normal(0)[0], c.nx, 1e-13);
        EXPECT_NEAR(s.normal(0)[1], c.ny, 1e-13);
        EXPECT_NEAR(s.normal(0)[2], c.nz, 1e-13);
    }
}

TEST(SuperQuadricShape, UnknownTypeIsEvaluatedAsToroid)
{
    ShapeUnderTest toroid(7, 6, 9);
    toroid.generateAll();
    ShapeUnderTest other(7, 6, 9);
    other.shape.type = 42;
    other.generateAll();
    EXPECT_TRUE(sameBits(toroid.positions, other.positions));
    EXPECT_TRUE(sameBits(toroid.normals, other.normals));
}

TEST(SuperQuadricShape, ZeroBaseWithZeroExponentGivesZero)
{
    // Preset 6 has e2 = 0: at v = 0, S(sin v, 0) = S(0, 0) = 0, so y is 0 while
    // x is a1 * cos u * S(1, 0) = cos u.
    ShapeUnderTest preset6(6, 1, 1);
    preset6.shape.evaluateVertex(0.3, 0.0, 0, 0.0, 0.0, 0);
    EXPECT_EQ(preset6.position(0)[1], 0.0);
    EXPECT_EQ(preset6.position(0)[0], std::cos(0.3));
    // Preset 1 has e1 = 0: at u = 0, z = a3 * S(0, 0) = 0.
    ShapeUnderTest preset1(1, 1, 1);
    preset1.shape.evaluateVertex(0.0, 0.7, 0, 0.0, 0.0, 0);
    EXPECT_EQ(preset1.position(0)[2], 0.0);
    EXPECT_EQ(preset1.position(0)[0], std::cos(0.7));
}

TEST(SuperQuadricShape, NormalsWithZeroBaseAndNegativeExponentAreStoredAsNaN)
{
    // Preset 2: e1 = e2 = 4, so the normal exponents are -2; at u = v = 0 the
    // bases sin u and sin v are 0.
    ShapeUnderTest preset2(2, 1, 1);
    preset2.shape.evaluateVertex(0.0, 0.0, 0, 0.0, 0.0, 0);
    EXPECT_EQ(preset2.position(0)[0], 1.0);
    EXPECT_EQ(preset2.normal(0)[0], 1.0);
    EXPECT_TRUE(std::isnan(preset2.normal(0)[1]));
    EXPECT_TRUE(std::isnan(preset2.normal(0)[2]));
    // Preset 8: e2 = 4, so ny is NaN at v = 0.
    ShapeUnderTest preset8(8, 1, 1);
    preset8.shape.evaluateVertex(0.3, 0.0, 0, 0.0, 0.0, 0);
    EXPECT_TRUE(std::isnan(preset8.normal(0)[1]));
    EXPECT_FALSE(std::isnan(preset8.normal(0)[0]));

    // In a whole shape the 8 x 8 grid hits u = 0 and v = 0 exactly: the NaN
    // normals are stored, the positions stay finite.
    for (int preset : {2, 8})
    {
        SCOPED_TRACE("preset " + std::to_string(preset));
        ShapeUnderTest s(preset, 8, 8);
        s.generateAll();
        EXPECT_GT(countNaN(s.normals), 0u);
        EXPECT_EQ(countNaN(s.positions), 0u);
    }
}

TEST(SuperQuadricShape, EndRingsOfPresetOneCloseTheSolid)
{
    // e1 = 0 and cos(+-pi/2) slightly negative: each end ring is the next ring
    // turned by half a turn, in the plane z = -+a3, and the quads of the first
    // and last rows span that disc instead of having no area.
    ShapeUnderTest s(1, 8, 8);
    s.options.transformTriangles = false;
    s.generateAll();
    const SuperQuadricSettings& settings = s.settings;
    for (int segment = 0; segment < settings.segments; ++segment)
    {
        SCOPED_TRACE("segment " + std::to_string(segment));
        // Bottom: Q00 of row 0 lies on the end ring, Q00 of row 1 on the next ring.
        const double* bottomEnd = s.position(vertexOf(settings, 0, segment, slotQ00));
        const double* bottomNext = s.position(vertexOf(settings, 1, segment, slotQ00));
        EXPECT_EQ(bottomEnd[0], -bottomNext[0]);
        EXPECT_EQ(bottomEnd[1], -bottomNext[1]);
        EXPECT_EQ(bottomEnd[2], -1.0);
        EXPECT_EQ(bottomNext[2], -1.0);
        // Top: Q10 of the last row lies on the end ring, its Q00 on the ring below.
        const double* topEnd = s.position(vertexOf(settings, 7, segment, slotQ10));
        const double* topNext = s.position(vertexOf(settings, 7, segment, slotQ00));
        EXPECT_EQ(topEnd[0], -topNext[0]);
        EXPECT_EQ(topEnd[1], -topNext[1]);
        EXPECT_EQ(topEnd[2], 1.0);
        EXPECT_EQ(topNext[2], 1.0);

        for (int row : {0, 7})
        {
            const int first = vertexOf(settings, row, segment, 0);
            const double area =
                triangleArea(s.position(first), s.position(first + 1), s.position(first + 2)) +
                triangleArea(s.position(first + 3), s.position(first + 4), s.position(first + 5));
            EXPECT_GT(area, 0.1) << "row " << row;
        }
    }
}

// ---------------------------------------------------------------------------
// Layout

TEST(SuperQuadricShape, ThreeByThreeFillsExactlyItsExtent)
{
    // 18 triangles, 54 vertices: 162 position and normal doubles, 108
    // texture-coordinate doubles, and not one more.
    ShapeUnderTest s(0, 3, 3);
    s.generateAll();
    for (size_t i = 0; i < s.positions.size(); ++i)
    {
        EXPECT_EQ(s.positions[i] == unwritten, i >= 162) << "position double " << i;
        EXPECT_EQ(s.normals[i] == unwritten, i >= 162) << "normal double " << i;
    }
    for (size_t i = 0; i < s.texCoords.size(); ++i)
        EXPECT_EQ(s.texCoords[i] == unwritten, i >= 108) << "texture double " << i;
}

TEST(SuperQuadricShape, QuadCornersAndTextureCoordinates)
{
    // Quad (row 1, segment 2) of a 4 x 5 grid: corners in the order Q11, Q10,
    // Q00, Q01, Q11, Q00, texture coordinates (t, 1 - s).
    ShapeUnderTest s(3, 4, 5);
    s.options.transformTriangles = false;
    s.generateAll();
    const SuperQuadricSteps steps = superQuadricSteps(s.settings);
    const double u0 = s.settings.uStart + steps.du; // row 1 of a band that starts at row 0
    const double u1 = u0 + steps.du;
    double v0 = s.settings.vStart;
    v0 = v0 + steps.dv;
    v0 = v0 + steps.dv;
    const double v1 = v0 + steps.dv;
    const double corners[6][2] = {{u1, v1}, {u1, v0}, {u0, v0}, {u0, v1}, {u1, v1}, {u0, v0}};
    const double texture[6][2] = {{0.6, 0.5}, {0.4, 0.5}, {0.4, 0.75}, {0.6, 0.75}, {0.6, 0.5}, {0.4, 0.75}};
    ShapeUnderTest single(3, 1, 1);
    for (int slot = 0; slot < 6; ++slot)
    {
        SCOPED_TRACE("slot " + std::to_string(slot));
        single.shape.evaluateVertex(corners[slot][0], corners[slot][1], 0, 0.0, 0.0, 0);
        const int vertex = vertexOf(s.settings, 1, 2, slot);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_EQ(s.position(vertex)[axis], single.position(0)[axis]);
            EXPECT_EQ(s.normal(vertex)[axis], single.normal(0)[axis]);
        }
        EXPECT_NEAR(s.texCoord(vertex)[0], texture[slot][0], 1e-15);
        EXPECT_NEAR(s.texCoord(vertex)[1], texture[slot][1], 1e-15);
    }
}

TEST(SuperQuadricShape, EmptyBandWritesNothing)
{
    ShapeUnderTest s(4, 6, 6);
    s.generate(3, 3);
    s.generate(5, 2);
    EXPECT_EQ(std::count(s.positions.begin(), s.positions.end(), unwritten), (long)s.positions.size());
    EXPECT_EQ(std::count(s.normals.begin(), s.normals.end(), unwritten), (long)s.normals.size());
    EXPECT_EQ(std::count(s.texCoords.begin(), s.texCoords.end(), unwritten), (long)s.texCoords.size());
}

TEST(SuperQuadricShape, BandWritesOnlyItsOwnRows)
{
    ShapeUnderTest s(9, 10, 7);
    s.generate(4, 6);
    const size_t first = 18 * 7 * 4;
    const size_t last = 18 * 7 * 6;
    for (size_t i = 0; i < s.positions.size(); ++i)
        EXPECT_EQ(s.positions[i] == unwritten, i < first || i >= last) << "position double " << i;
    for (size_t i = 0; i < s.texCoords.size(); ++i)
        EXPECT_EQ(s.texCoords[i] == unwritten, i < first / 3 * 2 || i >= last / 3 * 2)
            << "texture double " << i;
}

// ---------------------------------------------------------------------------
// Per-triangle step

TEST(SuperQuadricShape, TriangleStep)
{
    const double triangle[9] = {1.0, 0.0, 2.0, 4.0, -3.0, 0.5, -2.0, 6.0, 1.0};
    const double centroid[3] = {1.0, 1.0, 3.5 / 3.0};
    struct Case
    {
        bool explode;
        double scale;
        double centreFactor; // the centre M is this times the centroid
    };
    const Case cases[] = {{false, 1.0, 1.0}, {false, 0.5, 1.0}, {false, 0.0, 1.0},
                          {true, 0.0, 1.5},  {true, 1.0, 1.5},  {true, 0.25, 1.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.explode ? "exploding" : "plain") + " scale " + std::to_string(c.scale));
        ShapeUnderTest s(0, 1, 1, c.scale, c.explode);
        std::copy(triangle, triangle + 9, s.positions.begin());
        const std::vector<double> normalsBefore = s.normals;
        s.shape.transformTriangle(0, 3, 6);

        std::vector<double> jitter;
        for (int corner = 0; corner < 3; ++corner)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                const double centre = c.centreFactor * centroid[axis];
                const double expected = (triangle[3 * corner + axis] - centre) * c.scale + centre;
                const double offset = s.positions[3 * corner + axis] - expected;
                if (c.explode)
                {
                    EXPECT_GE(offset, -1e-12);
                    EXPECT_LE(offset, 0.1 + 1e-12);
                    jitter.push_back(offset);
                }
                else
                {
                    EXPECT_NEAR(offset, 0.0, 1e-12);
                }
            }
        }
        if (c.explode)
        {
            const auto range = std::minmax_element(jitter.begin(), jitter.end());
            EXPECT_GT(*range.second - *range.first, 1e-3) << "the nine coordinates get their own jitter";
        }
        EXPECT_TRUE(sameBits(s.normals, normalsBefore)) << "normals are not touched";
    }
}

TEST(SuperQuadricShape, ExplosionMovesOnlyPositions)
{
    // Scale 0 with explosion: each corner of a triangle lands on 1.5 times the
    // triangle's centroid plus a jitter of 0 ... 0.1; normals and texture
    // coordinates are those of the plain shape.
    ShapeUnderTest plain(5, 6, 6);
    plain.options.transformTriangles = false;
    plain.generateAll();
    ShapeUnderTest exploded(5, 6, 6, 0.0, true);
    exploded.generateAll();
    EXPECT_TRUE(sameBits(plain.normals, exploded.normals));
    EXPECT_TRUE(sameBits(plain.texCoords, exploded.texCoords));
    for (int triangle = 0; triangle < 2 * 6 * 6; ++triangle)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            const double* p = plain.positions.data() + 9 * triangle + axis;
            const double centre = (p[0] + p[3] + p[6]) / 2.0;
            for (int corner = 0; corner < 3; ++corner)
            {
                const double offset = exploded.positions[9 * triangle + 3 * corner + axis] - centre;
                ASSERT_GE(offset, 0.0) << "triangle " << triangle;
                ASSERT_LE(offset, 0.1) << "triangle " << triangle;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// generateRows against the one-vertex-at-a-time loop, bit for bit

TEST(SuperQuadricShape, RowsMatchTheVertexByVertexLoop)
{
    struct Size
    {
        int slices, segments;
    };
    // 150 segments is wider than one batch of columns in generateRows.
    const Size sizes[] = {{3, 3}, {38, 38}, {7, 150}, {50, 50}};
    for (int preset = 0; preset < 12; ++preset)
    {
        for (const Size& size : sizes)
        {
            for (bool reverse : {true, false})
            {
                SCOPED_TRACE("preset " + std::to_string(preset) + ", " + std::to_string(size.slices) + " x " +
                             std::to_string(size.segments) + (reverse ? "" : ", forward order"));
                // Bands [0, k) and [k, slices) as two workers would cut them.
                const int split = size.slices / 2;
                ShapeUnderTest fast(preset, size.slices, size.segments, 0.6);
                fast.options.reverseTriangleOrder = reverse;
                fast.generate(split, size.slices);
                fast.generate(0, split);
                ShapeUnderTest reference(preset, size.slices, size.segments, 0.6);
                reference.options.reverseTriangleOrder = reverse;
                reference.generateStepByStep(0, split);
                reference.generateStepByStep(split, size.slices);
                EXPECT_TRUE(sameBits(fast.positions, reference.positions));
                EXPECT_TRUE(sameBits(fast.normals, reference.normals));
                EXPECT_TRUE(sameBits(fast.texCoords, reference.texCoords));
            }
        }
    }
}

TEST(SuperQuadricShape, SwitchedOffOutputsAreNotWritten)
{
    ShapeUnderTest reference(10, 5, 5);
    reference.generateAll();

    ShapeUnderTest s(10, 5, 5);
    s.options.computeNormals = false;
    s.options.computeTexCoords = false;
    s.generateAll();
    EXPECT_TRUE(sameBits(s.positions, reference.positions));
    EXPECT_EQ(std::count(s.normals.begin(), s.normals.end(), unwritten), (long)s.normals.size());
    EXPECT_EQ(std::count(s.texCoords.begin(), s.texCoords.end(), unwritten), (long)s.texCoords.size());

    ShapeUnderTest untransformed(10, 5, 5, 0.0);
    untransformed.options.transformTriangles = false;
    untransformed.generateAll();
    ShapeUnderTest stepByStep(10, 5, 5, 0.0);
    stepByStep.options.transformTriangles = false;
    stepByStep.generateStepByStep(0, 5);
    EXPECT_TRUE(sameBits(untransformed.positions, stepByStep.positions));
    ShapeUnderTest collapsed(10, 5, 5, 0.0);
    collapsed.generateAll();
    EXPECT_FALSE(sameBits(untransformed.positions, collapsed.positions));
}
