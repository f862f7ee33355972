#pragma once
// Creating the surface lighting programs a test draws with: three instances of
// each kind, one per GeometryShaderMode, built at once. The arrays own them; a
// test empties them in its close handler (deleteSurfaceLightingShaders) while
// the GL context still exists.
//
//   initSurfaceLightingShaders(driverInfo, lightingShaders);
//   initSurfaceLightingLODShaders(driverInfo, lightingLODShaders); // false: none made
//   ...
//   lightingShaders[currentGeometryShader]->setUniforms(...); draw; glUseProgram(0);

#include "gl/OpenGLDriverInfo.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"
#include "shaders/ShaderProgramEnumerations.h"

#include <array>
#include <memory>

namespace Tessaloom
{
using SurfaceLightingShaders =
    std::array<std::unique_ptr<OpenGLShaderSurfaceLightingModels>, geometryShaderModeCount>;
using SurfaceLightingLODShaders =
    std::array<std::unique_ptr<OpenGLShaderSurfaceLightingLODModels>, geometryShaderModeCount>;

// OpenGL 3.3 (the GLSL 3.30 programs) and geometry shaders, core or through an
// extension: the PASS_THRU and CREATE_NORMAL_GEOMETRY programs get their
// geometry stage.
bool geometryShaderProgramsSupported(const OpenGLDriverInfo& driverInfo);

// OpenGL 4.2 and GL_ARB_tessellation_shader: the LOD programs exist.
bool tessellationLODSupported(const OpenGLDriverInfo& driverInfo);

// Creates and builds the three surface lighting programs, indexed by
// GeometryShaderMode (NO_USE, PASS_THRU, CREATE_NORMAL_GEOMETRY).
void initSurfaceLightingShaders(const OpenGLDriverInfo* driverInfo, SurfaceLightingShaders& shaders);

// Creates and builds the one of them for `mode` (a GeometryShaderMode), as
// initSurfaceLightingShaders does, for a test that builds them on first use.
void initSurfaceLightingShader(const OpenGLDriverInfo* driverInfo, int mode, SurfaceLightingShaders& shaders);

// Creates and builds the three tessellated programs where tessellationLODSupported;
// returns whether it did (otherwise the slots stay empty).
bool initSurfaceLightingLODShaders(const OpenGLDriverInfo* driverInfo, SurfaceLightingLODShaders& shaders);

// Deletes the programs (GL objects included) and empties the slots.
void deleteSurfaceLightingShaders(SurfaceLightingShaders& shaders);
void deleteSurfaceLightingLODShaders(SurfaceLightingLODShaders& shaders);
} // namespace Tessaloom
