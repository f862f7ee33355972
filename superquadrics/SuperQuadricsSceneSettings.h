#pragma once
// The settings of the super quadrics scene (test 2): the shared settings of the
// shaded scenes plus the size of the geometry, its explosion and the rebuild
// flag. Plain data, no GL: SuperQuadricsTests derives from it, and the key and
// HUD logic (SuperQuadricsControls) works on it directly.

#include "framework/ShadedSceneSettings.h"

#include <cstdint>

// Bounds of the keys 'z' 'x' (u and v steps of every solid) and 'o' 'p' (layers).
constexpr int32_t minimumSuperQuadricSlices = 3;
constexpr int32_t maximumSuperQuadricSlices = 50;
constexpr int32_t minimumGeometryRepetition = 1;
constexpr int32_t maximumGeometryRepetition = 250;

struct SuperQuadricsSceneSettings : ShadedSceneSettings
{
    int32_t useGeometryExplosion = 0;
    int32_t slices = 38;              // u steps of every solid, 3 to 50
    int32_t segments = 38;            // v steps of every solid, always equal to slices
    int32_t geometryRepetition = 1;   // nested layers, 1 to 250
    bool geometryNeedsRebuild = true; // the next draw produces the geometry and rebuilds the caches

    SuperQuadricsSceneSettings() : ShadedSceneSettings(USE_VBOS) {}
};
