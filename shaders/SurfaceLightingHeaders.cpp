/*
 * Builds the GLSL header of the two surface lighting programs into a ShaderSourceHeader: a version
 * line, #defines in a fixed order and a closing line directive. The driver information stored in
 * the header chooses the version line, the Intel flag and whether varyings are spelled in/out or
 * varying. With a geometry stage, writeGeometryStageDefines adds the names that stage reads and
 * writes, and the neighbouring stages' names change to match, so the same library text links with
 * or without it.
 */
#include "shaders/SurfaceLightingHeaders.h"

#include <string>

namespace Tessaloom
{
namespace
{
bool usesInOutVaryings(const OpenGLDriverInfo* driverInfo)
{
    // Null driver information counts as neither level, so both keywords fall back to "varying".
    return driverInfo != nullptr && (driverInfo->supportsGLSL330 || driverInfo->supportsGLSL420);
}

bool isIntelGPU(const OpenGLDriverInfo* driverInfo)
{
    return driverInfo != nullptr && driverInfo->isIntel;
}

// The geometry stage's own block: its primitive sizes and the names it reads
// (from the stage before it) and writes (to the fragment stage).
// The input names differ only in their prefix: "vs" after the vertex stage, "tsGs" after the
// tessellator, so that both programs link the same geometry-stage text.
void writeGeometryStageDefines(ShaderSourceHeader& header, bool applyNormalsGeometry, const std::string& producerPrefix)
{
    header.writeValueDefine("GS_PRIMITIVE_VERTICES_IN", "3");
    header.writeValueDefine("GS_PRIMITIVE_MAX_VERTICES_OUT", applyNormalsGeometry ? "12" : "3");
    // The empty value makes GS_VARYING expand to nothing wherever the library uses it.
    header.writeValueDefine("GS_VARYING", "");
    header.writeValueDefine("GS_VS_NORMAL", producerPrefix + "Normal");
    header.writeValueDefine("GS_VS_EYE_VECTOR", producerPrefix + "EyeVector");
    header.writeValueDefine("GS_VS_COLOR", producerPrefix + "Color");
    header.writeValueDefine("GS_VS_TEX_COORD", producerPrefix + "TexCoord");
    header.writeValueDefine("GS_FS_COLOR", "fsColor");
    header.writeValueDefine("GS_FS_NORMAL", "fsNormal");
    header.writeValueDefine("GS_FS_EYE_VECTOR", "fsEyeVector");
}
} // namespace

const char* vertexVaryingKeyword(const OpenGLDriverInfo* driverInfo)
{
    return usesInOutVaryings(driverInfo) ? "out" : "varying";
}

const char* fragmentVaryingKeyword(const OpenGLDriverInfo* driverInfo)
{
    return usesInOutVaryings(driverInfo) ? "in" : "varying";
}

void writeSurfaceLightingHeader(ShaderSourceHeader& header, const DriverExtensionFlags& extensions,
                                bool useGeometryShader, bool applyNormalsGeometry)
{
    const OpenGLDriverInfo* driverInfo = header.getDriverInfo();
    // Null driver information takes this branch too, so the extension and geometry flags never
    // reach the text.
    if (driverInfo == nullptr || !driverInfo->supportsGLSL330)
    {
        // The simple Phong fallback: its version line is written as is.
        header.append("#version 120\n");
        header.writeLineDirective();
        return;
    }

    const bool g = useGeometryShader;
    header.writeVersionLine();
    header.writeFlagDefine("GPU_VENDOR_INTEL", isIntelGPU(driverInfo));
    header.writeFlagDefine("GPU_SHADER4_COMPATIBILITY_CONDITION", extensions.gpuShader4);
    header.writeFlagDefine("GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION", g);
    // Normals geometry needs the geometry stage, so this is 0 whenever g is false, even if
    // applyNormalsGeometry is set.
    header.writeFlagDefine("APPLY_NORMALS_GEOMETRY_CONDITION", g && applyNormalsGeometry);
    header.writeFlagDefine("GPU_SHADER_FP64_COMPATIBILITY_CONDITION", extensions.gpuShaderFp64);
    header.writeFlagDefine("USE_SPOT_LIGHTS", false);
    header.writeValueDefine("VS_VARYING", vertexVaryingKeyword(driverInfo));
    header.writeValueDefine("FS_VARYING", fragmentVaryingKeyword(driverInfo));
    // With a geometry stage the vertex stage writes vsNormal, which the geometry stage reads and
    // passes on as fsNormal. Without one, the vertex and fragment stages share the name Normal
    // directly.
    header.writeValueDefine("VS_NORMAL", g ? "vsNormal" : "Normal");
    header.writeValueDefine("VS_EYE_VECTOR", g ? "vsEyeVector" : "EyeVector");
    if (g)
        writeGeometryStageDefines(header, applyNormalsGeometry, "vs");
    header.writeValueDefine("FS_COLOR", g ? "fsColor" : "Color");
    header.writeValueDefine("FS_NORMAL", g ? "fsNormal" : "Normal");
    header.writeValueDefine("FS_EYE_VECTOR", g ? "fsEyeVector" : "EyeVector");
    header.writeLineDirective();
}

void writeSurfaceLightingLODHeader(ShaderSourceHeader& header, const DriverExtensionFlags& extensions,
                                   bool useGeometryShader, bool applyNormalsGeometry)
{
    const OpenGLDriverInfo* driverInfo = header.getDriverInfo();
    const bool g = useGeometryShader;
    // There is no level check here: writeVersionLine picks the version from the driver's levels,
    // and null driver information gives the 120 line.
    header.writeVersionLine();
    header.writeFlagDefine("GPU_VENDOR_INTEL", isIntelGPU(driverInfo));
    header.writeFlagDefine("GPU_SHADER4_COMPATIBILITY_CONDITION", extensions.gpuShader4);
    header.writeFlagDefine("GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION", g);
    header.writeFlagDefine("GPU_SHADER5_COMPATIBILITY_CONDITION", extensions.gpuShader5);
    header.writeFlagDefine("APPLY_NORMALS_GEOMETRY_CONDITION", g && applyNormalsGeometry);
    header.writeFlagDefine("GPU_SHADER_FP64_COMPATIBILITY_CONDITION", extensions.gpuShaderFp64);
    header.writeFlagDefine("USE_SPOT_LIGHTS", false);
    header.writeValueDefine("VS_VARYING", vertexVaryingKeyword(driverInfo));
    header.writeValueDefine("FS_VARYING", fragmentVaryingKeyword(driverInfo));
    // Without gpuShader5, PRECISE expands to nothing and the qualifier disappears from the library
    // text.
    header.writeValueDefine("PRECISE", extensions.gpuShader5 ? "precise" : "");
    // The tessellation evaluation stage writes tsGs names for a geometry stage to read, or the fs
    // names the fragment stage reads when there is none. The FS_ names below are fs names either
    // way.
    header.writeValueDefine("TS_GS_NORMAL", g ? "tsGsNormal" : "fsNormal");
    header.writeValueDefine("TS_FS_EYE_VECTOR", g ? "tsGsEyeVector" : "fsEyeVector");
    if (g)
        writeGeometryStageDefines(header, applyNormalsGeometry, "tsGs");
    header.writeValueDefine("FS_COLOR", "fsColor");
    header.writeValueDefine("FS_NORMAL", "fsNormal");
    header.writeValueDefine("FS_EYE_VECTOR", "fsEyeVector");
    header.writeLineDirective();
}
} // namespace Tessaloom
