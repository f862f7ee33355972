#pragma once
// The surface lighting program with hardware tessellation in front of it: triangle
// patches are refined into PN triangles or by Phong tessellation, to a uniform or
// adaptive level, then lit per pixel like OpenGLShaderSurfaceLightingModels.
// Create it only where the driver reports OpenGL 4.2 and GL_ARB_tessellation_shader.
//
// setUniforms draws with a variant specialised for the settings it is given and
// for the patch size (GL_PATCH_VERTICES when it is called), built on first use
// and kept while it is among the variants drawn most recently
// (ProgramVariantCache.h). A caller that changes the patch size after
// setUniforms calls matchPatchSize on it, which moves to the variant for that size.

#include "shaders/OpenGLShaderProgram.h"
#include "shaders/ProgramVariantCache.h"
#include "shaders/SurfaceLightingVariant.h"

#include <map>
#include <memory>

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

    // Gamma correction of the final colour: off wherever the program draws, on
    // in a picture test. setUniforms sends it and picks the variant by it, so
    // the variants drawn have it compiled out.
    bool gammaCorrection = false;

    bool getUseGeometryShader() const { return useGeometryShader; }
    bool getApplyNormalsGeometry() const { return applyNormalsGeometry; }

    // The specialised variants kept (see ProgramVariantCache), and built so far.
    std::size_t variantCount() const { return variants.size(); }
    std::size_t variantsBuilt() const { return variants.builtCount(); }

    // After glPatchParameteri(GL_PATCH_VERTICES, patchVertices): if this program
    // is still current from its last setUniforms, it moves to its variant for
    // that patch size with the same values. Nothing happens while a display
    // list is being compiled (the list keeps whatever program is current when it runs).
    void matchPatchSize(int patchVertices);

    // While on, this program draws lit surfaces with variants whose fragment stage tells a
    // polygon's side from its normal and the view, not from gl_FrontFacing
    // (SurfaceLightingVariant::facingFromNormal). The scenes switch it on around polygons drawn
    // as lines on drivers that fail when such a stage asks them for the facing of lines of
    // tessellated patches. Returns the previous setting.
    bool setFacingFromNormal(bool on);
    bool getFacingFromNormal() const { return facingFromNormal; }

    ~OpenGLShaderSurfaceLightingLODModels() override;

  private:
    template <typename Program>
    friend Program& drawSurfaceLightingVariant(Program& general, ProgramVariantCache<Program>& variants,
                                               const SurfaceLightingVariant& key, const UniformValueList& values);
    void drawWithVariant(const UniformValueList& values, int patchVertices);

    bool useGeometryShader;
    bool applyNormalsGeometry;
    bool specialised = false; // this instance is a variant of another
    SurfaceLightingVariant specialisation;
    ProgramVariantCache<OpenGLShaderSurfaceLightingLODModels> variants;
    UniformValueList lastValues;
    int lastPatchVertices = 0;

    bool facingFromNormal = false;
};
} // namespace Tessaloom
