#pragma once
// The per-pixel surface lighting program: two fixed-function lights shaded by one
// of five lighting models, with texturing, sphere and environment mapping, fog
// and an optional geometry stage that shrinks triangles or adds normal geometry.
// Below OpenGL 3.3 it is a simple Phong program from other library entries.

#include "shaders/OpenGLShaderProgram.h"

namespace Tessaloom
{
class OpenGLShaderSurfaceLightingModels : public OpenGLShaderProgram
{
  public:
    // Call buildShaderProgram right after construction. A geometry stage must only
    // be asked for where the driver offers one.
    OpenGLShaderSurfaceLightingModels(const OpenGLDriverInfo* driverInfo, bool useGeometryShader,
                                      bool applyNormalsGeometry);

    int buildShaderProgram() override;

    // Makes the program current (it stays current) and sets its uniforms.
    // lightingModel is a LightingModel other than FIXED_PIPELINE.
    void setUniforms(int lightingModel, bool useOrenNayarDiffuseModel, float sceneScaleFactor,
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
