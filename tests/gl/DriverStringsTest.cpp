/*
 * Tests the string parsers that classify a GL driver, with no GL context: vendor strings become
 * family flags, version strings become a number and a set of GLSL levels, the extension string
 * becomes a sorted list, and versions plus extensions become feature flags. Each test is
 * table-driven, so one loop feeds every row to the parser and compares each returned field. The
 * rows pin down the edges the parsers rely on: case folding, trailing spaces in patterns, a
 * one-digit minor version, whitespace-only input and whole-name extension matching.
 */
#include "gl/DriverStrings.h"

#include <gtest/gtest.h>

namespace
{
// Each row gives one vendor string and the four family flags it must yield. The rows show a
// case-insensitive substring match whose patterns for some families end in a space, so a name that
// ends the string (the upper-case family name on its own) matches nothing. Different spellings can
// still land in the same family, as the two Intel rows and the two Mesa rows show.
TEST(DriverStrings, VendorFamilies)
{
    struct
    {
        const char* vendor;
        bool nvidia, amdati, intel, mesa;
    } cases[] = {
        {"NVIDIA Corporation", true, false, false, false},
        {"ATI Technologies Inc.", false, true, false, false},
        {"Intel", false, false, true, false},
        {"Intel Open Source Technology Center", false, false, true, false},
        // Neither "AMD " nor "ATI " appears in its upper-case form.
        {"Advanced Micro Devices, Inc.", false, false, false, false},
        {"AMD Radeon", false, true, false, false},
        {"nvidia corp", true, false, false, false}, // compared upper-cased
        {"NVIDIA", false, false, false, false},     // the pattern needs the trailing space
        {"Mesa/X.org", false, false, false, true},
        {"Brian Paul", false, false, false, true},
        {"VMware, Inc.", false, false, false, false},
        {"", false, false, false, false},
    };
    // The four expectations share this loop, so each one streams the vendor string to name the row
    // that failed.
    for (const auto& c : cases)
    {
        const DriverVendorFlags f = parseVendorFlags(c.vendor);
        EXPECT_EQ(c.nvidia, f.isNvidia) << c.vendor;
        EXPECT_EQ(c.amdati, f.isAMDATI) << c.vendor;
        EXPECT_EQ(c.intel, f.isIntel) << c.vendor;
        EXPECT_EQ(c.mesa, f.isMesa) << c.vendor;
    }
}

TEST(DriverStrings, GLSLLevelsFromTheGLVersion)
{
    struct
    {
        const char* version;
        bool l120, l330, l400, l420, l430;
    } cases[] = {
        {"3.3.0", true, true, false, false, false},
        {"4.2.12002 Compatibility Profile Context", true, true, true, true, false},
        {"2.1 Mesa 9.0", true, false, false, false, false},
        {"1.4", false, false, false, false, false},
        {"4.3.0 NVIDIA 320.49", true, true, true, true, true},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true, true, true, true, true},
        // Only one digit of the minor version counts: 4.10 reads as 4.1.
        {"4.10", true, true, true, false, false},
        {"4", true, true, true, false, false}, // no '.': the first character alone
        {"", false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        const DriverGLSLLevels l = parseGLSLLevels(c.version);
        EXPECT_EQ(c.l120, l.supportsGLSL120) << c.version;
        EXPECT_EQ(c.l330, l.supportsGLSL330) << c.version;
        EXPECT_EQ(c.l400, l.supportsGLSL400) << c.version;
        EXPECT_EQ(c.l420, l.supportsGLSL420) << c.version;
        EXPECT_EQ(c.l430, l.supportsGLSL430) << c.version;
    }
    // The number the levels come from. The trailing release text is dropped, and "4.10" giving 4.1
    // confirms the one-digit minor version.
    EXPECT_FLOAT_EQ(4.3f, parseGLVersionNumber("4.3.0 NVIDIA 320.49"));
    EXPECT_FLOAT_EQ(4.1f, parseGLVersionNumber("4.10"));
}

// Runs of spaces and tabs separate names, and blanks at either end are dropped. The sort is by
// byte value, so upper-case "GL_ARB_Z" comes before "GL_ARB_a" and "GL_ARB_z".
TEST(DriverStrings, ExtensionListIsTrimmedSplitAndSortedBytewise)
{
    const std::vector<std::string> names =
        parseExtensionList("  \tGL_EXT_b  GL_ARB_z GL_ARB_a   GL_EXT_a GL_ARB_Z\t ");
    const std::vector<std::string> expected = {"GL_ARB_Z", "GL_ARB_a", "GL_ARB_z", "GL_EXT_a", "GL_EXT_b"};
    EXPECT_EQ(expected, names);
    // A string of only blanks yields no names at all, not one empty name.
    EXPECT_TRUE(parseExtensionList(" \t  ").empty());
}

// Geometry shaders need either GL 3.2 or later together with GLSL 1.50 or later, or one of the ARB
// or EXT geometry extensions. geometryShaderExtension is set only by such an extension. Texture
// buffers need GL 3.1 or later, or a texture-buffer extension. The rows at GL 3.1 with GLSL 4.50,
// and at GL 3.2 with GLSL 1.40, show that neither version alone is enough for geometry shaders.
TEST(DriverStrings, FeaturesFromVersionsAndExtensions)
{
    const std::vector<std::string> none;
    const std::vector<std::string> arbGeometry = {"GL_ARB_geometry_shader4", "GL_ARB_multitexture"};
    const std::vector<std::string> extGeometry = {"GL_EXT_geometry_shader4"};
    const std::vector<std::string> arbBuffers = {"GL_ARB_texture_buffer_object"};
    const std::vector<std::string> extBuffers = {"GL_EXT_gpu_shader4", "GL_EXT_texture_buffer_object"};
    struct
    {
        const char* gl;
        const char* glsl;
        const std::vector<std::string>* extensions;
        bool geometry, geometryExtension, textureBuffers;
    } cases[] = {
        // Mesa llvmpipe: core geometry shaders, no geometry extension.
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "4.50", &none, true, false, true},
        {"3.3 (Compatibility Profile) Mesa 22.3.6", "3.30", &none, true, false, true},
        // Core geometry shaders need both GL 3.2 and GLSL 1.50.
        {"3.2.0 NVIDIA 190.00", "1.50 NVIDIA via Cg compiler", &none, true, false, true},
        {"3.2", "1.40", &none, false, false, true},
        {"3.1 Mesa 22.3.6", "1.40", &none, false, false, true},
        {"3.1 Mesa 22.3.6", "4.50", &none, false, false, true},
        // GL 2.x: only through the extensions.
        {"2.1 Mesa 22.3.6", "1.20", &none, false, false, false},
        {"2.1.2 NVIDIA 180.00", "1.20 NVIDIA via Cg compiler", &arbGeometry, true, true, false},
        {"2.1", "1.20", &extGeometry, true, true, false},
        {"2.1", "1.20", &arbBuffers, false, false, true},
        {"2.1", "1.20", &extBuffers, false, false, true},
        // A driver with both core and the extension keeps the extension's parameters.
        {"3.3.0", "3.30", &arbGeometry, true, true, true},
        // No shading-language string (GL 1.x).
        {"1.5", "", &none, false, false, false},
        {"3.0", "1.30", &none, false, false, false},
    };
    for (const auto& c : cases)
    {
        // The three expectations carry no message of their own, so this trace tags any failure
        // with both version strings.
        SCOPED_TRACE(std::string(c.gl) + " / " + c.glsl);
        const DriverFeatures f = parseDriverFeatures(c.gl, c.glsl, *c.extensions);
        EXPECT_EQ(c.geometry, f.geometryShaders);
        EXPECT_EQ(c.geometryExtension, f.geometryShaderExtension);
        EXPECT_EQ(c.textureBuffers, f.textureBuffers);
    }
    // Names must match whole: a longer name sharing the prefix is another extension.
    EXPECT_FALSE(hasExtension({"GL_ARB_geometry_shader4x"}, "GL_ARB_geometry_shader4"));
    // The list here comes from parseExtensionList, so it is sorted, and the wanted name is neither
    // first nor last.
    EXPECT_TRUE(hasExtension(parseExtensionList("GL_Z GL_ARB_geometry_shader4 GL_A"), "GL_ARB_geometry_shader4"));
}

// Only ' ' and '\t' are stripped, and only from the two ends. Newlines are kept, an all-blank
// string becomes empty, and inner spaces stay.
TEST(DriverStrings, TrimsOnlySpacesAndTabs)
{
    EXPECT_EQ("Mesa", trimSpacesAndTabs(" \tMesa\t "));
    EXPECT_EQ("\nMesa\n", trimSpacesAndTabs("\nMesa\n"));
    EXPECT_EQ("", trimSpacesAndTabs(" \t "));
    EXPECT_EQ("a b", trimSpacesAndTabs("a b"));
}
} // namespace
