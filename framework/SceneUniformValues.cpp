/*
 * Copies the shaded-scene settings into the two argument bundles of the lighting programs, turning
 * the int32 switches into bools with != 0.
 */
#include "framework/SceneUniformValues.h"

SurfaceLightingValues surfaceLightingValues(const ShadedSceneSettings& settings, bool blackOrWhiteBackground,
                                            float timer, bool enforceColor)
{
    SurfaceLightingValues values;
    values.lightingModel = settings.currentLightingModel;
    values.useOrenNayarDiffuseModel = settings.useOrenNayarDiffuseModel != 0;
    values.sceneScaleFactor = 1.0f;
    // Both flags come from one geometry-shader mode, so at most one of them is true; any other
    // mode leaves both false.
    values.shrinkTriangles = settings.currentGeometryShader == Tessaloom::PASS_THRU;
    values.normals = settings.currentGeometryShader == Tessaloom::CREATE_NORMAL_GEOMETRY;
    values.texturing = settings.useTexturing != 0;
    values.sphericalMapping = settings.useSphericalMapping != 0;
    values.environmentMapping = false;
    values.enforceColor = enforceColor;
    values.blackOrWhite = blackOrWhiteBackground;
    values.fog = settings.useFog != 0;
    // Opacity is always 1 here; a caller that wants another value overwrites the returned field.
    values.opacity = 1.0f;
    values.timer = timer;
    return values;
}

TessellationLODValues tessellationLODValues(const ShadedSceneSettings& settings)
{
    TessellationLODValues values;
    // Copied field for field, with no clamping of alpha or level to their ranges.
    values.lodModel = settings.currentLODModel;
    values.tessellationAlpha = settings.tessellationAlpha;
    values.tessellationLevel = settings.tessellationLevel;
    values.useAdaptiveTessellation = settings.useAdaptiveTessellation;
    values.useTrianglePositionAdaptiveTessellationMetric =
        settings.useTrianglePositionAdaptiveTessellationMetric;
    values.useLightAdaptiveTessellationMetric = settings.useLightAdaptiveTessellationMetric;
    values.useContourAdaptiveTessellationMetric = settings.useContourAdaptiveTessellationMetric;
    return values;
}
