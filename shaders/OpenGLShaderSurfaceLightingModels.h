#pragma once
// The per-pixel surface lighting program: two fixed-function lights shaded by one
// of five lighting models, with texturing, sphere and environment mapping, fog
// and an optional geometry stage that shrinks triangles or adds normal geometry.
// Below OpenGL 3.3 it is a simple Phong program from other library entries.
//
// From OpenGL 3.3 on, setUniforms draws with a variant of the program
// specialised for the settings it is given (SurfaceLightingVariant), built on
// first use and kept while it is among the variants drawn most recently
// (ProgramVariantCache.h); the program built by buildShaderProgram serves where a
// variant fails to link.

#include "shaders/OpenGLShaderProgram.h"
#include "shaders/ProgramVariantCache.h"
#include "shaders/SurfaceLightingVariant.h"

#include <map>
#include <memory>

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

    // Gamma correction of the final colour: off wherever the program draws, on
    // in a picture test. setUniforms sends it and picks the variant by it, so
    // the variants drawn have it compiled out.
    bool gammaCorrection = false;

    bool getUseGeometryShader() const { return useGeometryShader; }
    bool getApplyNormalsGeometry() const { return applyNormalsGeometry; }

    // The specialised variants kept (see ProgramVariantCache), and built so far.
    std::size_t variantCount() const { return variants.size(); }
    std::size_t variantsBuilt() const { return variants.builtCount(); }

  private:
    template <typename Program>
    friend Program& drawSurfaceLightingVariant(Program& general, ProgramVariantCache<Program>& variants,
                                               const SurfaceLightingVariant& key, const UniformValueList& values);
    // Makes the variant for these values current (building it the first time)
    // and sends them to it.
    void drawWithVariant(const UniformValueList& values);

    bool useGeometryShader;
    bool applyNormalsGeometry;
    bool specialised = false; // this instance is a variant of another
    SurfaceLightingVariant specialisation;
    ProgramVariantCache<OpenGLShaderSurfaceLightingModels> variants;
};
} // namespace Tessaloom
