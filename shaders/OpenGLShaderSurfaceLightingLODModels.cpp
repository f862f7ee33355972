#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"

#include "shaders/SurfaceLightingHeaders.h"
#include "shaders/SurfaceLightingUniforms.h"

namespace Tessaloom
{
namespace
{
// Stage masks: vertex 1, tessellation control 2, tessellation evaluation 4,
// geometry 8, fragment 16.
constexpr int fragmentStage = 16;
constexpr int tessellationStages = 23;
constexpr int tessellationAndGeometryStages = 31;
// Without a geometry stage the output-vertex count is not checked.
constexpr int noGeometryOutputVertices = 256;
} // namespace

OpenGLShaderSurfaceLightingLODModels::OpenGLShaderSurfaceLightingLODModels(const OpenGLDriverInfo* driverInfo,
                                                                           bool useGeometryShader,
                                                                           bool applyNormalsGeometry)
    : OpenGLShaderProgram(driverInfo), useGeometryShader(useGeometryShader),
      applyNormalsGeometry(applyNormalsGeometry)
{
}

int OpenGLShaderSurfaceLightingLODModels::buildShaderProgram()
{
    writeSurfaceLightingLODHeader(*header, DriverExtensionFlags::fromGLEW(), useGeometryShader,
                                  applyNormalsGeometry);
    if (useGeometryShader)
    {
        // The geometry stage receives the triangles the tessellator produces.
        const int maxOutputVertices = applyNormalsGeometry ? 12 : 3;
        addShaderLibrary("CommonFunctions", "CommonFunctions", tessellationAndGeometryStages);
        addShaderLibrary("SurfaceLightingModels", "SurfaceLightingModels", fragmentStage);
        addShaderLibrary("SurfaceLightingLODModels", "ApplySurfaceLightingLODModels",
                         tessellationAndGeometryStages);
        linkShaderProgram(GL_TRIANGLES, maxOutputVertices);
    }
    else
    {
        addShaderLibrary("CommonFunctions", "CommonFunctions", tessellationStages);
        addShaderLibrary("SurfaceLightingModels", "SurfaceLightingModels", fragmentStage);
        addShaderLibrary("SurfaceLightingLODModels", "ApplySurfaceLightingLODModels", tessellationStages);
        linkShaderProgram(GL_TRIANGLES, noGeometryOutputVertices);
    }
    return static_cast<int>(glGetError());
}

void OpenGLShaderSurfaceLightingLODModels::setUniforms(
    int lodModel, float tessellationAlpha, float tessellationLevel, bool useAdaptiveTessellation,
    bool useTrianglePositionAdaptiveTessellationMetric, bool useLightAdaptiveTessellationMetric,
    bool useContourAdaptiveTessellationMetric, int lightingModel, bool useOrenNayarDiffuseModel,
    float sceneScaleFactor, bool shrinkTriangles, bool normals, bool texturing, bool sphericalMapping,
    bool environmentMapping, bool enforceColor, bool blackOrWhite, bool fog, float opacity, float timer)
{
    useProgram();
    UniformValueList values;
    appendTessellationLODUniforms(values, lodModel, tessellationAlpha, tessellationLevel,
                                  useAdaptiveTessellation, useTrianglePositionAdaptiveTessellationMetric,
                                  useLightAdaptiveTessellationMetric, useContourAdaptiveTessellationMetric);
    appendSurfaceLightingUniforms(values, lightingModel, useOrenNayarDiffuseModel, sceneScaleFactor,
                                  shrinkTriangles, normals, texturing, sphericalMapping, environmentMapping,
                                  enforceColor, blackOrWhite, fog, opacity, timer);
    setUniformValues(values);
    glGetError();
}
} // namespace Tessaloom
