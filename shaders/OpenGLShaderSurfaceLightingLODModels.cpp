/*
 * Builds and drives the tessellated surface lighting program. buildShaderProgram writes the
 * header, plus the variant defines when this instance is itself a specialised variant, attaches
 * the library sets for a tessellation pipeline with or without a geometry stage, and links. On the
 * general instance, setUniforms turns its settings, the light and material state and the current
 * patch size into a variant key and draws through the variant cache; a variant instance just sends
 * the values to itself. The values and patch size last drawn are kept so matchPatchSize can switch
 * variants when only the patch size changes.
 */
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"

#include "shaders/ProgramVariantDrawing.h"
#include "shaders/ShaderStages.h"
#include "shaders/SurfaceLightingHeaders.h"
#include "shaders/SurfaceLightingUniforms.h"

#include <algorithm>

namespace Tessaloom
{
namespace
{
constexpr int fragmentStage = fragmentStageBit;
// Every stage of the pipeline without a geometry shader; CommonFunctions is attached to all of
// them.
constexpr int tessellationStages =
    vertexStageBit | tessellationControlStageBit | tessellationEvaluationStageBit | fragmentStageBit;
constexpr int tessellationAndGeometryStages = tessellationStages | geometryStageBit;
// The stages of the tessellated library itself; its fragment (and geometry) stage is the untessellated
// program's, which reads its inputs by the names the header gives.
constexpr int tessellatedLibraryStages = vertexStageBit | tessellationControlStageBit | tessellationEvaluationStageBit;
// Without a geometry stage the output-vertex count is not checked.
constexpr int noGeometryOutputVertices = 256;
// The lights whose kind (directional or positional) a variant fixes.
constexpr int maxSpecialisedLights = 8;
} // namespace

OpenGLShaderSurfaceLightingLODModels::OpenGLShaderSurfaceLightingLODModels(const OpenGLDriverInfo* driverInfo,
                                                                           bool useGeometryShader,
                                                                           bool applyNormalsGeometry)
    : OpenGLShaderProgram(driverInfo), useGeometryShader(useGeometryShader),
      applyNormalsGeometry(applyNormalsGeometry)
{
}


bool OpenGLShaderSurfaceLightingLODModels::setFacingFromNormal(bool on)
{
    const bool previous = facingFromNormal;
    facingFromNormal = on;
    return previous;
}

OpenGLShaderSurfaceLightingLODModels::~OpenGLShaderSurfaceLightingLODModels() = default;

int OpenGLShaderSurfaceLightingLODModels::buildShaderProgram()
{
    // The header text goes in front of every stage source, so it and the variant defines are
    // written before any set is added and compiled.
    writeSurfaceLightingLODHeader(*header, DriverExtensionFlags::fromGLEW(), useGeometryShader,
                                  applyNormalsGeometry);
    if (specialised)
        writeVariantDefines(*header, specialisation);
    if (useGeometryShader)
    {
        // The geometry stage receives the triangles the tessellator produces.
        const int maxOutputVertices = applyNormalsGeometry ? 12 : 3;
        // With a geometry stage CommonFunctions reaches all five stages, and the surface Apply set
        // serves the geometry stage as well as the fragment stage.
        addShaderLibrary("CommonFunctions", "CommonFunctions", tessellationAndGeometryStages);
        addShaderLibrary("SurfaceLightingModels", "SurfaceLightingModels", fragmentStage);
        addShaderLibrary("SurfaceLightingLODModels", "ApplySurfaceLightingLODModels", tessellatedLibraryStages);
        addShaderLibrary("SurfaceLightingModels", "ApplySurfaceLightingModels", geometryStageBit | fragmentStage);
        // 3 passes each tessellated triangle through unchanged; 12 leaves room for the normals
        // geometry added around it.
        linkShaderProgram(GL_TRIANGLES, maxOutputVertices);
    }
    else
    {
        // The same sets without a geometry stage; only the fragment stage takes the surface Apply
        // set.
        addShaderLibrary("CommonFunctions", "CommonFunctions", tessellationStages);
        addShaderLibrary("SurfaceLightingModels", "SurfaceLightingModels", fragmentStage);
        addShaderLibrary("SurfaceLightingLODModels", "ApplySurfaceLightingLODModels", tessellatedLibraryStages);
        addShaderLibrary("SurfaceLightingModels", "ApplySurfaceLightingModels", fragmentStage);
        linkShaderProgram(GL_TRIANGLES, noGeometryOutputVertices);
    }
    // glGetError also clears the flag, so a build error is reported once here and not left for the
    // next GL call.
    return static_cast<int>(glGetError());
}

void OpenGLShaderSurfaceLightingLODModels::setUniforms(
    int lodModel, float tessellationAlpha, float tessellationLevel, bool useAdaptiveTessellation,
    bool useTrianglePositionAdaptiveTessellationMetric, bool useLightAdaptiveTessellationMetric,
    bool useContourAdaptiveTessellationMetric, int lightingModel, bool useOrenNayarDiffuseModel,
    float sceneScaleFactor, bool shrinkTriangles, bool normals, bool texturing, bool sphericalMapping,
    bool environmentMapping, bool enforceColor, bool blackOrWhite, bool fog, float opacity, float timer)
{
    UniformValueList values;
    appendTessellationLODUniforms(values, lodModel, tessellationAlpha, tessellationLevel,
                                  useAdaptiveTessellation, useTrianglePositionAdaptiveTessellationMetric,
                                  useLightAdaptiveTessellationMetric, useContourAdaptiveTessellationMetric);
    appendSurfaceLightingUniforms(values, lightingModel, useOrenNayarDiffuseModel, sceneScaleFactor,
                                  shrinkTriangles, normals, texturing, sphericalMapping, environmentMapping,
                                  enforceColor, blackOrWhite, fog, opacity, timer, gammaCorrection);
    // A variant instance is already the specialised program: it binds itself and sends the values,
    // and only the general instance picks a variant.
    if (specialised)
    {
        useProgram();
        setUniformValues(values);
    }
    else
    {
        // 3, the GL default patch size, remains if the query writes nothing.
        GLint patchVertices = 3;
        glGetIntegerv(GL_PATCH_VERTICES, &patchVertices);
        drawWithVariant(values, patchVertices);
    }
    // Forced: the error flag is cleared whatever the uniforms raised.
    glGetError();
}

void OpenGLShaderSurfaceLightingLODModels::drawWithVariant(const UniformValueList& values, int patchVertices)
{
    SurfaceLightingVariant key =
        surfaceLightingLODVariantOf(values, directionalLightMask(maxSpecialisedLights), patchVertices);
    // The outline's variant (no lighting) stays one for every material.
    readLightingState(key);
    // Normal-based facing applies only to lit variants, so a fixed-colour variant keeps one key
    // whether the switch is on or off.
    key.facingFromNormal = !key.enforceColor && facingFromNormal;
    drawSurfaceLightingVariant(*this, variants, key, values);
    // Kept for matchPatchSize, which draws again with these same values at a new patch size.
    lastValues = values;
    // Stored clamped the same way matchPatchSize compares: 0 becomes 1, and anything above
    // maxPatchCorners becomes maxPatchCorners.
    lastPatchVertices = std::clamp(patchVertices, 1, maxPatchCorners);
}

void OpenGLShaderSurfaceLightingLODModels::matchPatchSize(int patchVertices)
{
    OpenGLShaderSurfaceLightingLODModels* program = this;
    // No variant drawn yet, or the clamped size equals the one last drawn: nothing to switch.
    // Example: last drawn at 3, a call with 3 returns here and a call with 4 goes on.
    if (program->drawnProgramObject == 0 || std::clamp(patchVertices, 1, maxPatchCorners) == program->lastPatchVertices)
        return;
    GLint listIndex = 0;
    glGetIntegerv(GL_LIST_INDEX, &listIndex);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // While a display list is compiled, the program current when the list runs is what counts; and
    // a different current program means another draw has taken over since setUniforms. Either way
    // the binding is left alone.
    if (listIndex != 0 || static_cast<GLuint>(current) != program->drawnProgramObject)
        return;
    // Goes through drawWithVariant again, so the key is rebuilt from the light and material state
    // as it is now, not as it was at setUniforms.
    program->drawWithVariant(program->lastValues, patchVertices);
    // Clears the error flag, as setUniforms does.
    glGetError();
}
} // namespace Tessaloom
