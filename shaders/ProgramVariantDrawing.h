#pragma once
// The one step both surface lighting programs take before a draw: pick the variant of the general program
// that is specialised for a key (building it the first time, ProgramVariantCache.h), or the general program
// itself where that variant did not link.
//
// Whether a variant linked is asked of the driver once, right after it is built, and kept with the
// variant: a frame that repeats its settings makes no glGetProgramiv call.

#include "shaders/ProgramVariantCache.h"
#include "shaders/SurfaceLightingVariant.h"

#include <memory>

namespace Tessaloom
{
// make() returns a std::unique_ptr<Program> holding the built (linked or not) variant for key.
template <typename Program, typename Make>
Program& programToDraw(ProgramVariantCache<Program>& variants, const SurfaceLightingVariant& key,
                       Program& general, Make make)
{
    Program& variant = variants.variantFor(key,
                                           [&]()
                                           {
                                               std::unique_ptr<Program> made = make();
                                               made->rememberLinkStatus();
                                               return made;
                                           });
    return variant.linkedWhenBuilt() ? variant : general;
}

// The draw step of both surface lighting programs: the variant of `general` for key (built the first time
// as a program of the same stages specialised for key), made current with the values. general then names
// the program drawn (getProgramObject).
template <typename Program>
Program& drawSurfaceLightingVariant(Program& general, ProgramVariantCache<Program>& variants,
                                    const SurfaceLightingVariant& key, const UniformValueList& values)
{
    const auto build = [&]()
    {
        auto made = std::make_unique<Program>(general.driverInfo, general.useGeometryShader,
                                              general.applyNormalsGeometry);
        made->specialised = true;
        made->specialisation = key;
        made->buildShaderProgram();
        return made;
    };
    Program& drawn = programToDraw(variants, key, general, build);
    drawn.useProgram();
    drawn.setUniformValues(values);
    general.drawnProgramObject = drawn.programObject;
    return drawn;
}
} // namespace Tessaloom
