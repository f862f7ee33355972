/*
 * Creates and builds the surface lighting programs in arrays indexed by geometry shader mode. For
 * each mode it decides from the driver's capabilities whether the program gets a geometry stage
 * and whether that stage draws normals. Assigning a new unique_ptr destroys any program already in
 * the slot, and the delete functions reset every slot.
 */
#include "shaders/SurfaceLightingShaders.h"

#include <GL/glew.h>

namespace Tessaloom
{
bool geometryShaderProgramsSupported(const OpenGLDriverInfo& driverInfo)
{
    return driverInfo.geometryShaderProgramsSupported();
}

bool tessellationLODSupported(const OpenGLDriverInfo& driverInfo)
{
    return driverInfo.tessellationSupported();
}

void initSurfaceLightingShader(const OpenGLDriverInfo* driverInfo, int mode, SurfaceLightingShaders& shaders)
{
    // Out-of-range modes are ignored and leave the array unchanged.
    if (mode < NO_USE || mode >= geometryShaderModeCount)
        return;
    // A geometry stage for PASS_THRU and CREATE_NORMAL_GEOMETRY where the driver has one; the normals drawn
    // by CREATE_NORMAL_GEOMETRY.
    const bool geometry = driverInfo != nullptr && geometryShaderProgramsSupported(*driverInfo);
    // NO_USE never gets a geometry stage. The normals flag is passed for CREATE_NORMAL_GEOMETRY
    // even where no geometry stage is available.
    shaders[mode] = std::make_unique<OpenGLShaderSurfaceLightingModels>(driverInfo, geometry && mode != NO_USE,
                                                                        mode == CREATE_NORMAL_GEOMETRY);
    shaders[mode]->buildShaderProgram();
}

void initSurfaceLightingShaders(const OpenGLDriverInfo* driverInfo, SurfaceLightingShaders& shaders)
{
    for (int mode = NO_USE; mode < geometryShaderModeCount; ++mode)
        initSurfaceLightingShader(driverInfo, mode, shaders);
}

bool initSurfaceLightingLODShaders(const OpenGLDriverInfo* driverInfo, SurfaceLightingLODShaders& shaders)
{
    if (driverInfo == nullptr || !tessellationLODSupported(*driverInfo))
        return false;
    const bool geometry = geometryShaderProgramsSupported(*driverInfo);
    // Both tables are in mode order NO_USE, PASS_THRU, CREATE_NORMAL_GEOMETRY; for example,
    // PASS_THRU gets (geometry, false).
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
