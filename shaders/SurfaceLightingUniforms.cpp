/*
 * Appends the per-frame uniform values of the surface lighting and tessellated programs to a
 * UniformValueList in a fixed order. It also maps a texture environment mode to the integer the
 * shader's texturingMode uniform takes. No GL state is read or written here.
 */
#include "shaders/SurfaceLightingUniforms.h"

namespace Tessaloom
{
int texturingModeFromTextureEnvMode(GLenum mode)
{
    switch (mode)
    {
    case GL_MODULATE:
        return 0;
    case GL_DECAL:
        return 1;
    case GL_BLEND:
        return 2;
    case GL_REPLACE:
        return 3;
    case GL_ADD:
        return 4;
    case GL_COMBINE:
        return 5;
    default:
        // An unknown mode gets 0, the same value as GL_MODULATE.
        return 0;
    }
}

void appendSurfaceLightingUniforms(UniformValueList& list, int lightingModel, bool useOrenNayarDiffuseModel,
                                   float sceneScaleFactor, bool shrinkTriangles, bool normals, bool texturing,
                                   bool sphericalMapping, bool environmentMapping, bool enforceColor,
                                   bool blackOrWhite, bool fog, float opacity, float timer,
                                   bool gammaCorrection)
{
    // The light count is always 2, whatever the caller draws with.
    list.addInt("numberOfLights", 2);
    list.addInt("lightingModel", lightingModel);
    list.addFlag("useOrenNayarDiffuseModel", useOrenNayarDiffuseModel);
    list.addFloat("sceneScaleFactor", sceneScaleFactor);
    list.addFlag("shrinkTriangles", shrinkTriangles);
    list.addFlag("normals", normals);
    list.addFlag("texturing", texturing);
    if (texturing)
    {
        // Sphere-mapped environment reflections modulate the surface; every other
        // texturing replaces its colour.
        const GLenum environmentMode = (sphericalMapping && environmentMapping) ? GL_MODULATE : GL_DECAL;
        list.addInt("texture", 0);
        list.addFlag("sphericalMapping", sphericalMapping);
        list.addInt("texturingMode", texturingModeFromTextureEnvMode(environmentMode));
        list.addFlag("environmentMapping", environmentMapping);
    }
    list.addFlag("enforceColor", enforceColor);
    list.addFlag("blackOrWhite", blackOrWhite);
    list.addFlag("fog", fog);
    // Sent as an int rather than through addFlag; true gives 1.
    list.addInt("gammaCorrection", gammaCorrection ? 1 : 0);
    list.addFloat("opacity", opacity);
    list.addFloat("timer", timer);
}

void appendTessellationLODUniforms(UniformValueList& list, int lodModel, float tessellationAlpha,
                                   float tessellationLevel, bool useAdaptiveTessellation,
                                   bool useTrianglePositionAdaptiveTessellationMetric,
                                   bool useLightAdaptiveTessellationMetric,
                                   bool useContourAdaptiveTessellationMetric)
{
    // surfaceLightingLODVariantOf reads this back and treats only the value 1 as 1.
    list.addInt("LODModel", lodModel);
    list.addFloat("tessellationAlpha", tessellationAlpha);
    list.addFloat("tessellationLevel", tessellationLevel);
    list.addFlag("useAdaptiveTessellation", useAdaptiveTessellation);
    list.addFlag("useTrianglePositionAdaptiveTessellationMetric",
                 useTrianglePositionAdaptiveTessellationMetric);
    list.addFlag("useLightAdaptiveTessellationMetric", useLightAdaptiveTessellationMetric);
    list.addFlag("useContourAdaptiveTessellationMetric", useContourAdaptiveTessellationMetric);
}
} // namespace Tessaloom
