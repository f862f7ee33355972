#pragma once
// The source headers of the two surface lighting programs: version line, GPU and
// variant flags, varying keywords and the names of the variables that connect the
// stages (which change when a geometry stage sits between them). Written once per
// program before any library is added; plain text building, no GL calls.

#include "gl/OpenGLDriverInfo.h"
#include "shaders/ShaderSourceHeader.h"

namespace Tessaloom
{
// The driver levels and vendor come from the header's driver information; none
// (null) reads as a driver below OpenGL 3.3.

// "out"/"in" at OpenGL 3.3 or 4.2 and later, "varying" for both below.
const char* vertexVaryingKeyword(const OpenGLDriverInfo* driverInfo);
const char* fragmentVaryingKeyword(const OpenGLDriverInfo* driverInfo);

// The surface lighting program's header. Below OpenGL 3.3 it is only the
// version-120 line and "#line 1"; the two flags are then ignored.
void writeSurfaceLightingHeader(ShaderSourceHeader& header, const DriverExtensionFlags& extensions,
                                bool useGeometryShader, bool applyNormalsGeometry);

// The tessellated LOD program's header (the program exists from OpenGL 4.2 on).
void writeSurfaceLightingLODHeader(ShaderSourceHeader& header, const DriverExtensionFlags& extensions,
                                   bool useGeometryShader, bool applyNormalsGeometry);
} // namespace Tessaloom
