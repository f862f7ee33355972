#pragma once
// The settings whose values the surface lighting programs fix: the values travel
// to the GLSL code as uniforms or select one of three program instances. They live
// in the Tessaloom namespace with the programs (NO_USE is a common enumerator name).

#include <cstdint>

namespace Tessaloom
{
// The "lightingModel" uniform. FIXED_PIPELINE means no program is used.
enum LightingModel : int32_t
{
    FIXED_PIPELINE = 0,
    PHONG = 1,
    BLINN_PHONG = 2,
    GAUSSIAN = 3,
    TOON = 4,
    GOOCH = 5
};

// Index of the program instance: no geometry stage, a pass-through geometry stage
// that shrinks triangles, or one that adds normal geometry.
enum GeometryShaderMode : int32_t
{
    NO_USE = 0,
    PASS_THRU = 1,
    CREATE_NORMAL_GEOMETRY = 2
};

constexpr int geometryShaderModeCount = 3;

// The "LODModel" uniform: the curved surface the tessellator places vertices on.
enum LODModel : int32_t
{
    PN_TRIANGLES = 0,
    PHONG_TESSELLATION = 1
};

// Which adaptive metrics scale the tessellation levels.
enum AdaptiveTesselationMode : int32_t
{
    NO_ADAPTIVE_TESSELLATION = 0,
    ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC = 1,
    ADAPTIVE_TESSELLATION_LIGHT_METRIC = 2,
    ADAPTIVE_TESSELLATION_CONTOUR_METRIC = 3,
    ADAPTIVE_TESSELLATION_ALL_METRICS = 4
};

// The four adaptive-tessellation uniforms that follow from a mode.
struct AdaptiveTessellationSwitches
{
    bool useAdaptiveTessellation;
    bool useTrianglePositionAdaptiveTessellationMetric;
    bool useLightAdaptiveTessellationMetric;
    bool useContourAdaptiveTessellationMetric;
};

constexpr AdaptiveTessellationSwitches adaptiveTessellationSwitches(AdaptiveTesselationMode mode)
{
    return {mode != NO_ADAPTIVE_TESSELLATION,
            mode == ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC ||
                mode == ADAPTIVE_TESSELLATION_ALL_METRICS,
            mode == ADAPTIVE_TESSELLATION_LIGHT_METRIC || mode == ADAPTIVE_TESSELLATION_ALL_METRICS,
            mode == ADAPTIVE_TESSELLATION_CONTOUR_METRIC || mode == ADAPTIVE_TESSELLATION_ALL_METRICS};
}
} // namespace Tessaloom
