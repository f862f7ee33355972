#pragma once
// The surface lighting program with hardware tessellation in front of it: triangle
// patches are refined into PN triangles or by Phong tessellation, to a uniform or
// adaptive level, then lit per pixel like OpenGLShaderSurfaceLightingModels.
// Create it only where the driver reports OpenGL 4.2 and GL_ARB_tessellation_shader.

#include "shaders/OpenGLShaderProgram.h"

namespace Tessaloom
{
class OpenGLShaderSurfaceLightingLODModels : public OpenGLShaderProgram
{
  public:
    // Call buildShaderProgram right after construction.
    OpenGLShaderSurfaceLightingLODModels(const OpenGLDriverInfo* driverInfo, bool useGeometryShader,
                                         bool applyNormalsGeometry);

    int buildShaderProgram() override;

    // Makes the program current (it stays current) and sets the seven
    // tessellation uniforms, then the lighting uniforms of the surface program.
    void setUniforms(int lodModel, float tessellationAlpha, float tessellationLevel,
                     bool useAdaptiveTessellation, bool useTrianglePositionAdaptiveTessellationMetric,
                     bool useLightAdaptiveTessellationMetric, bool useContourAdaptiveTessellationMetric,
                     int lightingModel, bool useOrenNayarDiffuseModel, float sceneScaleFactor,
                     bool shrinkTriangles, bool normals, bool texturing, bool sphericalMapping,
                     bool environmentMapping, bool enforceColor, bool blackOrWhite, bool fog, float opacity,
                     float timer);

    bool getUseGeometryShader() const { return useGeometryShader; }
    bool getApplyNormalsGeometry() const { return applyNormalsGeometry; }

  private:
    bool useGeometryShader;
    bool applyNormalsGeometry;
};
} // namespace Tessaloom
