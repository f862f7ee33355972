#pragma once
// Parameters of one super quadric solid and the twelve presets of the test scene.

#include "superquadrics/SuperQuadricMath.h"

#include <cstdint>

// Family of a solid. Evaluation treats every value other than 0, 1 and 2 as a toroid.
enum SuperQuadricType : int32_t
{
    SUPER_ELLIPSOID = 0,
    SUPER_HYPERBOLOID_ONE_SHEET = 1,
    SUPER_HYPERBOLOID_TWO_SHEETS = 2, // one of the two sheets is generated
    SUPER_TOROID = 3,
};

// Number of preset solids in one layer of the scene.
constexpr int superQuadricPresetCount = 12;

// Parameters of one solid. Angles are in radians; u runs north-south over the
// rows (slices), v east-west over the segments.
struct SuperQuadricSettings
{
    int32_t type = SUPER_ELLIPSOID;
    double scaleX = 1.0;       // a1
    double scaleY = 1.0;       // a2
    double scaleZ = 1.0;       // a3
    double toroidOffset = 2.0; // alpha, the ring offset; read by toroids only
    double exponentU = 1.0;    // e1, exponent of the u terms
    double exponentV = 1.0;    // e2, exponent of the v terms
    double uStart = -superQuadricHalfPi;
    double uEnd = superQuadricHalfPi;
    double vStart = -superQuadricPi;
    double vEnd = superQuadricPi;
    int32_t slices = 8;   // steps along u
    int32_t segments = 8; // steps along v
    double sStart = 0.0;  // texture parameter at uStart
    double sEnd = 1.0;    // texture parameter at uEnd
    double tStart = 0.0;  // texture parameter at vStart
    double tEnd = 1.0;    // texture parameter at vEnd
};

// The defaults above with the row of presetIndex applied (any index outside
// 0 ... 11 gives preset 0, a sphere of radius 1.2), then slices and segments
// stored and both texture ranges set to 0 ... 1.
SuperQuadricSettings createSuperQuadricSettings(int presetIndex, int slices, int segments);

// Parameter steps of one row (du, ds) and one segment (dv, dt). Every band of
// rows of a shape uses the same steps.
struct SuperQuadricSteps
{
    double du;
    double dv;
    double ds;
    double dt;
};

SuperQuadricSteps superQuadricSteps(const SuperQuadricSettings& settings);
