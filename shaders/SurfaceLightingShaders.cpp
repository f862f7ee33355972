#include "shaders/SurfaceLightingShaders.h"

#include <GL/glew.h>

namespace Tessaloom
{
bool geometryShaderProgramsSupported(const OpenGLDriverInfo& driverInfo)
{
    // The geometry GLSL is written for the 3.30 headers (below 3.3 the programs
    // fall back to GLSL 1.20 without a geometry stage) and declares its own
    // input and output layouts, so core geometry shaders (GL 3.2) serve as
    // well as the old extensions.
    return driverInfo.supportsGLSL330 && driverInfo.supportsGeometryShaders;
}

bool tessellationLODSupported(const OpenGLDriverInfo& driverInfo)
{
    return driverInfo.supportsGLSL420 && GLEW_ARB_tessellation_shader;
}

void initSurfaceLightingShaders(const OpenGLDriverInfo* driverInfo, SurfaceLightingShaders& shaders)
{
    const bool geometry = driverInfo != nullptr && geometryShaderProgramsSupported(*driverInfo);
    const bool applyNormals[geometryShaderModeCount] = {false, false, true};
    const bool useGeometry[geometryShaderModeCount] = {false, geometry, geometry};
    for (int mode = NO_USE; mode < geometryShaderModeCount; ++mode)
    {
        shaders[mode] = std::make_unique<OpenGLShaderSurfaceLightingModels>(driverInfo, useGeometry[mode],
                                                                            applyNormals[mode]);
        shaders[mode]->buildShaderProgram();
    }
}

bool initSurfaceLightingLODShaders(const OpenGLDriverInfo* driverInfo, SurfaceLightingLODShaders& shaders)
{
    if (driverInfo == nullptr || !tessellationLODSupported(*driverInfo))
        return false;
    const bool geometry = geometryShaderProgramsSupported(*driverInfo);
    const bool applyNormals[geometryShaderModeCount] = {false, false, true};
    const bool useGeometry[geometryShaderModeCount] = {false, geometry, geometry};
    for (int mode = NO_USE; mode < geometryShaderModeCount; ++mode)
    {
        shaders[mode] = std::make_unique<OpenGLShaderSurfaceLightingLODModels>(driverInfo, useGeometry[mode],
                                                                               applyNormals[mode]);
        shaders[mode]->buildShaderProgram();
    }
    return true;
}

void deleteSurfaceLightingShaders(SurfaceLightingShaders& shaders)
{
    for (auto& shader : shaders)
        shader.reset();
}

void deleteSurfaceLightingLODShaders(SurfaceLightingLODShaders& shaders)
{
    for (auto& shader : shaders)
        shader.reset();
}
} // namespace Tessaloom
