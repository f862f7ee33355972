/*
 * Builds and drives the untessellated surface lighting program. With GLSL 3.30 support,
 * buildShaderProgram attaches the full lighting sets to a vertex and fragment pipeline, with a
 * geometry stage when asked, and setUniforms on the general instance draws through a cached
 * variant keyed on its settings and the light and material state. Without that support, or with no
 * driver info, the program is built from the simple Phong entries and setUniforms sends the values
 * straight to it, as a variant instance always does.
 */
#include "shaders/OpenGLShaderSurfaceLightingModels.h"

#include "shaders/ProgramVariantDrawing.h"
#include "shaders/ShaderStages.h"
#include "shaders/SurfaceLightingHeaders.h"
#include "shaders/SurfaceLightingUniforms.h"

namespace Tessaloom
{
namespace
{
constexpr int fragmentStage = fragmentStageBit;
constexpr int vertexAndFragmentStages = vertexStageBit | fragmentStageBit;
constexpr int vertexGeometryAndFragmentStages = vertexStageBit | geometryStageBit | fragmentStageBit;
// Without a geometry stage the output-vertex count is not checked.
constexpr int noGeometryOutputVertices = 256;
// The lights whose kind (directional or positional) a variant fixes.
constexpr int maxSpecialisedLights = 8;
} // namespace

OpenGLShaderSurfaceLightingModels::OpenGLShaderSurfaceLightingModels(const OpenGLDriverInfo* driverInfo,
                                                                     bool useGeometryShader,
                                                                     bool applyNormalsGeometry)
    : OpenGLShaderProgram(driverInfo), useGeometryShader(useGeometryShader),
      applyNormalsGeometry(applyNormalsGeometry)
{
}

int OpenGLShaderSurfaceLightingModels::buildShaderProgram()
{
    writeSurfaceLightingHeader(*header, DriverExtensionFlags::fromGLEW(), useGeometryShader,
                               applyNormalsGeometry);
    if (specialised)
        writeVariantDefines(*header, specialisation);

    // A null driverInfo is treated like a driver without GLSL 3.30 and gets the simple Phong sets.
    if (driverInfo != nullptr && driverInfo->supportsGLSL330)
    {
        if (useGeometryShader)
        {
            // 3 passes each triangle through unchanged; 12 leaves room for the normals geometry.
            const int maxOutputVertices = applyNormalsGeometry ? 12 : 3;
            addShaderLibrary("CommonFunctions", "CommonFunctions", vertexGeometryAndFragmentStages);
            addShaderLibrary("SurfaceLightingModels", "SurfaceLightingModels", fragmentStage);
            // Only the fragment stage takes the lighting model functions; CommonFunctions and the
            // Apply set go to every stage the program has.
            addShaderLibrary("SurfaceLightingModels", "ApplySurfaceLightingModels",
                             vertexGeometryAndFragmentStages);
            linkShaderProgram(GL_TRIANGLES, maxOutputVertices);
        }
        else
        {
            addShaderLibrary("CommonFunctions", "CommonFunctions", vertexAndFragmentStages);
            addShaderLibrary("SurfaceLightingModels", "SurfaceLightingModels", fragmentStage);
            addShaderLibrary("SurfaceLightingModels", "ApplySurfaceLightingModels", vertexAndFragmentStages);
            linkShaderProgram(GL_TRIANGLES, noGeometryOutputVertices);
        }
    }
    else
    {
        // The fallback uses CommonFunctions in the fragment stage only, with the simple Phong
        // entries in place of the full lighting models.
        addShaderLibrary("CommonFunctions", "CommonFunctions", fragmentStage);
        addShaderLibrary("SurfaceLightingModels", "SurfaceSimplePhongLightingModel", fragmentStage);
        addShaderLibrary("SurfaceLightingModels", "ApplySurfaceSimplePhongLightingModel",
                         vertexAndFragmentStages);
        linkShaderProgram(GL_TRIANGLES, noGeometryOutputVertices);
    }
    // Reading the error also clears it, so a failed build is reported once, here.
    return static_cast<int>(glGetError());
}

void OpenGLShaderSurfaceLightingModels::setUniforms(int lightingModel, bool useOrenNayarDiffuseModel,
                                                    float sceneScaleFactor, bool shrinkTriangles,
                                                    bool normals, bool texturing, bool sphericalMapping,
                                                    bool environmentMapping, bool enforceColor,
                                                    bool blackOrWhite, bool fog, float opacity, float timer)
{
    UniformValueList values;
    appendSurfaceLightingUniforms(values, lightingModel, useOrenNayarDiffuseModel, sceneScaleFactor,
                                  shrinkTriangles, normals, texturing, sphericalMapping, environmentMapping,
                                  enforceColor, blackOrWhite, fog, opacity, timer, gammaCorrection);
    // Variants are used only from GLSL 3.30 on; below that, and on a variant instance, the values
    // go straight to this program.
    if (driverInfo != nullptr && driverInfo->supportsGLSL330 && !specialised)
        drawWithVariant(values);
    else
    {
        useProgram();
        setUniformValues(values);
    }
    // Forced: the error flag is cleared whatever the uniforms raised.
    glGetError();
}

void OpenGLShaderSurfaceLightingModels::drawWithVariant(const UniformValueList& values)
{
    SurfaceLightingVariant key =
        surfaceLightingVariantOf(values, directionalLightMask(maxSpecialisedLights));
    // The outline's variant (no lighting) stays one for every material.
    readLightingState(key);
    drawSurfaceLightingVariant(*this, variants, key, values);
}
} // namespace Tessaloom
