#pragma once
// The uniforms the surface lighting programs set each frame, as ordered lists:
// the order and the texturing rule are fixed here, the GL side only sends them.

#include "shaders/UniformValueList.h"

#include <GL/glew.h>

namespace Tessaloom
{
// "texturingMode" of a texture environment mode: GL_MODULATE 0, GL_DECAL 1,
// GL_BLEND 2, GL_REPLACE 3, GL_ADD 4, GL_COMBINE 5, anything else 0.
int texturingModeFromTextureEnvMode(GLenum mode);

// The seventeen uniforms of the surface lighting program, or thirteen when
// texturing is off: "texture", "sphericalMapping", "texturingMode" and
// "environmentMapping" are only set with texturing and otherwise keep their values.
// "gammaCorrection" is 0 unless asked for (the tests' picture of it).
void appendSurfaceLightingUniforms(UniformValueList& list, int lightingModel, bool useOrenNayarDiffuseModel,
                                   float sceneScaleFactor, bool shrinkTriangles, bool normals, bool texturing,
                                   bool sphericalMapping, bool environmentMapping, bool enforceColor,
                                   bool blackOrWhite, bool fog, float opacity, float timer,
                                   bool gammaCorrection = false);

// The seven tessellation uniforms the LOD program sets before the lighting ones.
void appendTessellationLODUniforms(UniformValueList& list, int lodModel, float tessellationAlpha,
                                   float tessellationLevel, bool useAdaptiveTessellation,
                                   bool useTrianglePositionAdaptiveTessellationMetric,
                                   bool useLightAdaptiveTessellationMetric,
                                   bool useContourAdaptiveTessellationMetric);
} // namespace Tessaloom
