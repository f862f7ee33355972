// The source headers of the surface lighting programs, text for text, at every
// driver level and variant, and the header object's own rules.

#include "shaders/ShaderSourceHeader.h"
#include "shaders/SurfaceLightingHeaders.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessaloom;

namespace
{
// Driver information as detection would leave it at an OpenGL level. Without a
// context, construction detects nothing; the flags are then set by hand.
OpenGLDriverInfo driverAt(double level, bool intel = false)
{
    // Each support flag compares the level with its threshold, so at 4.1 the 3.30 and 4.00 flags
    // are set but the 4.20 flag is not. isIntel comes from the argument alone.
    OpenGLDriverInfo info;
    info.supportsGLSL120 = level >= 2.1;
    info.supportsGLSL330 = level >= 3.3;
    info.supportsGLSL400 = level >= 4.0;
    info.supportsGLSL420 = level >= 4.2;
    info.supportsGLSL430 = level >= 4.3;
    info.isIntel = intel;
    return info;
}

// The extension flags are set by hand, so the expected headers do not follow whatever extensions
// the test machine has.
DriverExtensionFlags extensions(bool gpuShader4, bool gpuShader5, bool fp64)
{
    DriverExtensionFlags flags;
    flags.gpuShader4 = gpuShader4;
    flags.gpuShader5 = gpuShader5;
    flags.gpuShaderFp64 = fp64;
    return flags;
}

// The tests below show g turning on the GS_ defines, and n adding normal geometry only when g is
// also set.
std::string surfaceHeader(const OpenGLDriverInfo& driver, const DriverExtensionFlags& ext, bool g, bool n)
{
    ShaderSourceHeader header(&driver);
    writeSurfaceLightingHeader(header, ext, g, n);
    return header.text();
}

// Works like surfaceHeader but calls the LOD writer, whose header adds the GPU_SHADER5 condition,
// PRECISE and the TS_ names.
std::string lodHeader(const OpenGLDriverInfo& driver, const DriverExtensionFlags& ext, bool g, bool n)
{
    ShaderSourceHeader header(&driver);
    writeSurfaceLightingLODHeader(header, ext, g, n);
    return header.text();
}
} // namespace

TEST(ShaderSourceHeader, VersionLineByDriverLevel)
{
    // Level 4.1 shows that the version line skips 4.00: from 3.3 up to just below 4.2 it stays at
    // 330, and below 3.3 it falls to 120 with no profile.
    const struct
    {
        double level;
        const char* line;
    } levels[] = {
        {4.5, "#version 430 compatibility"},
        {4.3, "#version 430 compatibility"},
        {4.2, "#version 420 compatibility"},
        {4.1, "#version 330 compatibility"},
        {4.0, "#version 330 compatibility"},
        {3.3, "#version 330 compatibility"},
        {3.0, "#version 120"},
        {2.1, "#version 120"},
    };
    for (const auto& l : levels)
    {
        const OpenGLDriverInfo driver = driverAt(l.level);
        // glslVersionLine returns the line without a line end; writeVersionLine appends it with
        // one.
        EXPECT_EQ(l.line, glslVersionLine(&driver)) << l.level;
        ShaderSourceHeader header(&driver);
        header.writeVersionLine();
        EXPECT_EQ(std::string(l.line) + "\n", header.text()) << l.level;
    }
    // With no driver information, the lowest version line is chosen.
    EXPECT_EQ("#version 120", glslVersionLine(nullptr));
}

TEST(ShaderSourceHeader, WritesOneVersionLineOnly)
{
    const OpenGLDriverInfo driver = driverAt(4.3);
    ShaderSourceHeader header(&driver);
    header.writeVersionLine();
    // The second call finds a version line already there and writes nothing.
    header.writeVersionLine();
    EXPECT_EQ("#version 430 compatibility\n", header.text());

    ShaderSourceHeader written(&driver);
    // Any version line already in the text counts, even one that writeVersionLine did not write
    // and that has a lower level.
    written.append("#version 110\n");
    written.writeVersionLine();
    EXPECT_EQ("#version 110\n", written.text());
}

TEST(ShaderSourceHeader, DefinesAndLineDirective)
{
    const OpenGLDriverInfo driver = driverAt(3.3);
    ShaderSourceHeader header(&driver);
    header.writeFlagDefine("ON", true);
    header.writeFlagDefine("OFF", false);
    header.writeValueDefine("NAME", "value");
    // An empty value still writes the space after the name.
    header.writeValueDefine("EMPTY", "");
    EXPECT_EQ("#define ON 1\n#define OFF 0\n#define NAME value\n#define EMPTY \n", header.text());

    // ensureLineDirective adds "#line 1" once and keeps it.
    EXPECT_EQ("#define ON 1\n#define OFF 0\n#define NAME value\n#define EMPTY \n#line 1\n",
              header.ensureLineDirective());
    // A second call finds the directive and returns the text unchanged.
    EXPECT_EQ(header.text(), header.ensureLineDirective());

    ShaderSourceHeader builderWrote(&driver);
    builderWrote.writeVersionLine();
    // A directive written by writeLineDirective also counts as present, so no second one is added.
    builderWrote.writeLineDirective();
    EXPECT_EQ("#version 330 compatibility\n#line 1\n", builderWrote.ensureLineDirective());

    // clear empties the text, so the directive is missing again and gets added.
    header.clear();
    EXPECT_EQ("", header.text());
    EXPECT_EQ("#line 1\n", header.ensureLineDirective());
}

TEST(SurfaceLightingHeader, WithoutGeometryStageAtOpenGL43)
{
    // Without a geometry stage the varyings keep the plain names Normal and EyeVector and no GS_
    // define is written. Every condition is 0 because no extension flag is set.
    EXPECT_EQ("#version 430 compatibility\n"
              "#define GPU_VENDOR_INTEL 0\n"
              "#define GPU_SHADER4_COMPATIBILITY_CONDITION 0\n"
              "#define GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION 0\n"
              "#define APPLY_NORMALS_GEOMETRY_CONDITION 0\n"
              "#define GPU_SHADER_FP64_COMPATIBILITY_CONDITION 0\n"
              "#define USE_SPOT_LIGHTS 0\n"
              "#define VS_VARYING out\n"
              "#define FS_VARYING in\n"
              "#define VS_NORMAL Normal\n"
              "#define VS_EYE_VECTOR EyeVector\n"
              "#define FS_COLOR Color\n"
              "#define FS_NORMAL Normal\n"
              "#define FS_EYE_VECTOR EyeVector\n"
              "#line 1\n",
              surfaceHeader(driverAt(4.3), extensions(false, false, false), false, false));
}

TEST(SurfaceLightingHeader, NormalGeometryOnAnIntelOpenGL41WithExtensions)
{
    // At 4.1 the version stays at 330. With a geometry stage the vertex outputs take vs names and
    // the geometry stage maps them to fs names; normal geometry raises the output vertices to 12.
    EXPECT_EQ("#version 330 compatibility\n"
              "#define GPU_VENDOR_INTEL 1\n"
              "#define GPU_SHADER4_COMPATIBILITY_CONDITION 1\n"
              "#define GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION 1\n"
              "#define APPLY_NORMALS_GEOMETRY_CONDITION 1\n"
              "#define GPU_SHADER_FP64_COMPATIBILITY_CONDITION 1\n"
              "#define USE_SPOT_LIGHTS 0\n"
              "#define VS_VARYING out\n"
              "#define FS_VARYING in\n"
              "#define VS_NORMAL vsNormal\n"
              "#define VS_EYE_VECTOR vsEyeVector\n"
              "#define GS_PRIMITIVE_VERTICES_IN 3\n"
              "#define GS_PRIMITIVE_MAX_VERTICES_OUT 12\n"
              "#define GS_VARYING \n"
              "#define GS_VS_NORMAL vsNormal\n"
              "#define GS_VS_EYE_VECTOR vsEyeVector\n"
              "#define GS_VS_COLOR vsColor\n"
              "#define GS_VS_TEX_COORD vsTexCoord\n"
              "#define GS_FS_COLOR fsColor\n"
              "#define GS_FS_NORMAL fsNormal\n"
              "#define GS_FS_EYE_VECTOR fsEyeVector\n"
              "#define FS_COLOR fsColor\n"
              "#define FS_NORMAL fsNormal\n"
              "#define FS_EYE_VECTOR fsEyeVector\n"
              "#line 1\n",
              surfaceHeader(driverAt(4.1, true), extensions(true, true, true), true, true));
}

TEST(SurfaceLightingHeader, GeometryVariantsAtOpenGL42And33)
{
    // Pass-through geometry: three output vertices, no normal geometry.
    const std::string passThrough =
        surfaceHeader(driverAt(4.2), extensions(false, false, false), true, false);
    // find returning 0 means the header starts with this line.
    EXPECT_EQ(0u, passThrough.find("#version 420 compatibility\n"));
    EXPECT_NE(std::string::npos, passThrough.find("#define GS_PRIMITIVE_MAX_VERTICES_OUT 3\n"));
    EXPECT_NE(std::string::npos, passThrough.find("#define APPLY_NORMALS_GEOMETRY_CONDITION 0\n"));
    // The geometry-shader4 condition follows the geometry stage: it is set here although no
    // extension flag is.
    EXPECT_NE(std::string::npos,
              passThrough.find("#define GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION 1\n"));

    // Normal geometry asked for without a geometry stage changes nothing.
    EXPECT_EQ(surfaceHeader(driverAt(3.3), extensions(false, false, false), false, false),
              surfaceHeader(driverAt(3.3), extensions(false, false, false), false, true));
    const std::string noGeometry = surfaceHeader(driverAt(3.3), extensions(false, false, false), false, true);
    EXPECT_EQ(0u, noGeometry.find("#version 330 compatibility\n"));
    // No define for the geometry stage appears when none is asked for.
    EXPECT_EQ(std::string::npos, noGeometry.find("GS_"));
}

TEST(SurfaceLightingHeader, BelowOpenGL33OnlyVersion120AndLineDirective)
{
    // Below 3.3, none of g, n, Intel or the extensions changes the text: only the version line and
    // the line directive are written.
    for (bool g : {false, true})
        for (bool n : {false, true})
        {
            EXPECT_EQ("#version 120\n#line 1\n",
                      surfaceHeader(driverAt(2.1, true), extensions(true, true, true), g, n));
            EXPECT_EQ("#version 120\n#line 1\n",
                      surfaceHeader(driverAt(3.0), extensions(false, false, false), g, n));
        }
}

TEST(SurfaceLightingLODHeader, WithoutGeometryOrGpuShader5AtOpenGL42)
{
    // n is set, but with no geometry stage APPLY_NORMALS stays 0. PRECISE is empty because
    // gpuShader5 is off, and the TS_ names fall straight through to the fs names.
    EXPECT_EQ("#version 420 compatibility\n"
              "#define GPU_VENDOR_INTEL 0\n"
              "#define GPU_SHADER4_COMPATIBILITY_CONDITION 0\n"
              "#define GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION 0\n"
              "#define GPU_SHADER5_COMPATIBILITY_CONDITION 0\n"
              "#define APPLY_NORMALS_GEOMETRY_CONDITION 0\n"
              "#define GPU_SHADER_FP64_COMPATIBILITY_CONDITION 0\n"
              "#define USE_SPOT_LIGHTS 0\n"
              "#define VS_VARYING out\n"
              "#define FS_VARYING in\n"
              "#define PRECISE \n"
              "#define TS_GS_NORMAL fsNormal\n"
              "#define TS_FS_EYE_VECTOR fsEyeVector\n"
              "#define FS_COLOR fsColor\n"
              "#define FS_NORMAL fsNormal\n"
              "#define FS_EYE_VECTOR fsEyeVector\n"
              "#line 1\n",
              lodHeader(driverAt(4.2), extensions(false, false, false), false, true));
}

TEST(SurfaceLightingLODHeader, PassThroughGeometryWithGpuShader5AtOpenGL43)
{
    // With gpuShader5 set, PRECISE becomes the precise qualifier and the SHADER5 condition is 1.
    // The TS_ names become tsGs names, which the pass-through geometry stage reads while emitting
    // 3 vertices.
    EXPECT_EQ("#version 430 compatibility\n"
              "#define GPU_VENDOR_INTEL 0\n"
              "#define GPU_SHADER4_COMPATIBILITY_CONDITION 1\n"
              "#define GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION 1\n"
              "#define GPU_SHADER5_COMPATIBILITY_CONDITION 1\n"
              "#define APPLY_NORMALS_GEOMETRY_CONDITION 0\n"
              "#define GPU_SHADER_FP64_COMPATIBILITY_CONDITION 0\n"
              "#define USE_SPOT_LIGHTS 0\n"
              "#define VS_VARYING out\n"
              "#define FS_VARYING in\n"
              "#define PRECISE precise\n"
              "#define TS_GS_NORMAL tsGsNormal\n"
              "#define TS_FS_EYE_VECTOR tsGsEyeVector\n"
              "#define GS_PRIMITIVE_VERTICES_IN 3\n"
              "#define GS_PRIMITIVE_MAX_VERTICES_OUT 3\n"
              "#define GS_VARYING \n"
              "#define GS_VS_NORMAL tsGsNormal\n"
              "#define GS_VS_EYE_VECTOR tsGsEyeVector\n"
              "#define GS_VS_COLOR tsGsColor\n"
              "#define GS_VS_TEX_COORD tsGsTexCoord\n"
              "#define GS_FS_COLOR fsColor\n"
              "#define GS_FS_NORMAL fsNormal\n"
              "#define GS_FS_EYE_VECTOR fsEyeVector\n"
              "#define FS_COLOR fsColor\n"
              "#define FS_NORMAL fsNormal\n"
              "#define FS_EYE_VECTOR fsEyeVector\n"
              "#line 1\n",
              lodHeader(driverAt(4.3), extensions(true, true, false), true, false));
}

TEST(SurfaceLightingLODHeader, NormalGeometryOnIntelAndVaryingsBelow33)
{
    // Intel, fp64 and normal geometry each switch on their own define, and the output count is 12
    // as in the surface header.
    const std::string normals = lodHeader(driverAt(4.2, true), extensions(false, false, true), true, true);
    EXPECT_NE(std::string::npos, normals.find("#define GPU_VENDOR_INTEL 1\n"));
    EXPECT_NE(std::string::npos, normals.find("#define APPLY_NORMALS_GEOMETRY_CONDITION 1\n"));
    EXPECT_NE(std::string::npos, normals.find("#define GPU_SHADER_FP64_COMPATIBILITY_CONDITION 1\n"));
    EXPECT_NE(std::string::npos, normals.find("#define GS_PRIMITIVE_MAX_VERTICES_OUT 12\n"));

    // Unlike the surface header, the LOD header below 3.3 still writes defines, using the GLSL
    // 1.20 keyword varying in place of out and in.
    const std::string old = lodHeader(driverAt(2.1), extensions(false, false, false), false, false);
    EXPECT_EQ(0u, old.find("#version 120\n"));
    EXPECT_NE(std::string::npos, old.find("#define VS_VARYING varying\n#define FS_VARYING varying\n"));
}
