#pragma once
// The values the shaded scenes hand to the surface lighting programs'
// setUniforms, in their argument order, built from the settings without GL.
// A test adjusts the fields that differ (test 3's scene scale, texturing and
// environment mapping) before sending them (framework/ScenePasses.h).

#include "framework/ShadedSceneSettings.h"

// The thirteen arguments of the surface lighting program's setUniforms.
struct SurfaceLightingValues
{
    int lightingModel = 0;
    bool useOrenNayarDiffuseModel = false;
    float sceneScaleFactor = 1.0f;
    bool shrinkTriangles = false; // the PASS_THRU program shrinks triangles
    bool normals = false;         // the CREATE_NORMAL_GEOMETRY program adds normal geometry
    bool texturing = false;
    bool sphericalMapping = false;
    bool environmentMapping = false;
    bool enforceColor = false; // the outline pass: the current colour, unlit
    bool blackOrWhite = true;
    bool fog = false;
    float opacity = 1.0f;
    float timer = 0.0f;
};

// The seven tessellation arguments that the LOD program's setUniforms takes
// in front of the thirteen above.
struct TessellationLODValues
{
    int lodModel = 0;
    float tessellationAlpha = 1.0f;
    float tessellationLevel = 32.0f;
    bool useAdaptiveTessellation = true;
    bool useTrianglePositionAdaptiveTessellationMetric = true;
    bool useLightAdaptiveTessellationMetric = false;
    bool useContourAdaptiveTessellationMetric = false;
};

// Lighting values of a scene at scale 1 without environment mapping:
// texturing and sphere mapping as set, fog, background and the timer as given.
SurfaceLightingValues surfaceLightingValues(const ShadedSceneSettings& settings, bool blackOrWhiteBackground,
                                            float timer, bool enforceColor);

// The tessellation values as set.
TessellationLODValues tessellationLODValues(const ShadedSceneSettings& settings);
