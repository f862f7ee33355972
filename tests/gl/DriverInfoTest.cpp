// The driver report and the video-memory block on the real driver, and the
// vendor-specific memory texts with fields set by hand.
#include "gl/OpenGLDriverInfo.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
// Each piece between line feeds becomes one entry; a final line feed adds no empty entry, so
// counts against lines.size() below are exact.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

TEST(DriverInfo, DetectsTheRealDriverOnce)
{
    OpenGLDriverInfo info;
    ASSERT_TRUE(info.detected);
    // The vendor is compared with what the current GL context itself reports, so detection must
    // have stored that string unchanged.
    EXPECT_EQ(reinterpret_cast<const char*>(glGetString(GL_VENDOR)), info.vendor);
    EXPECT_FALSE(info.extensions.empty());
    // Extensions are kept sorted, which later lets the report's first and last extension lines be
    // checked against front() and back().
    EXPECT_TRUE(std::is_sorted(info.extensions.begin(), info.extensions.end()));
    EXPECT_GT(info.maxTextureSize, 0);
    EXPECT_GE(info.stencilBits, 8);

    // A second detection is a no-op: changes made since stay.
    info.vendor = "changed";
    EXPECT_TRUE(info.detect());
    EXPECT_EQ("changed", info.vendor);
}

// The level asked for with MESA_GL_VERSION_OVERRIDE ("3.1COMPAT" -> 3.1), or 0 for the driver's own.
float requestedGLLevel()
{
    // substr(0, 3) keeps only the leading "major.minor": "3.2FC" gives 3.2, "4.50" gives 4.5, and
    // unset gives 0, meaning the driver's own level.
    const char* value = std::getenv("MESA_GL_VERSION_OVERRIDE");
    return value == nullptr ? 0.0f : static_cast<float>(std::atof(std::string(value).substr(0, 3).c_str()));
}

TEST(DriverInfo, DetectionRaisesNoGLErrorAtAnyLevel)
{
    // Pending errors from earlier tests are drained first, so the check after construction sees
    // only errors raised by detection itself.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    OpenGLDriverInfo info;
    ASSERT_TRUE(info.detected);
    // GL 2.x has no GL_MAX_TEXTURE_BUFFER_SIZE: asking for it would leave
    // GL_INVALID_ENUM for the first frame's report.
    EXPECT_EQ(GL_NO_ERROR, glGetError()) << info.version;
    // The 2.1 run also takes both texture-buffer extensions away (Mesa keeps
    // them at any reported version): a GL 2.x driver without texture buffers.
    const float level = requestedGLLevel();
    const char* removed = std::getenv("MESA_EXTENSION_OVERRIDE");
    const bool noBufferExtensions =
        removed != nullptr && std::string(removed).find("-GL_ARB_texture_buffer_object") != std::string::npos;
    // An override below 3.1 with the texture-buffer extension removed, such as "2.1", takes this
    // branch; "3.1COMPAT" gives exactly 3.1f, which is not below 3.1f, so it expects texture
    // buffers.
    if (level != 0.0f && level < 3.1f && noBufferExtensions)
    {
        EXPECT_FALSE(info.supportsTextureBuffers);
        EXPECT_EQ(0, info.maxTextureBufferSize);
    }
    else
    {
        EXPECT_TRUE(info.supportsTextureBuffers);
        EXPECT_GT(info.maxTextureBufferSize, 0);
    }
}

TEST(DriverInfo, GeometryShadersFromGL32OnThisDriver)
{
    OpenGLDriverInfo info;
    const float level = requestedGLLevel();
    EXPECT_FALSE(info.shadingLanguageVersion.empty());
    // Mesa has no GL_ARB_geometry_shader4: core geometry shaders from 3.2 only.
    EXPECT_FALSE(info.hasGeometryShaderExtension);
    // No override counts as a level of 3.2 or higher; "3.2" parses to 3.2f and passes the >= test,
    // while "3.1" does not.
    const bool expected = level == 0.0f || level >= 3.2f;
    EXPECT_EQ(expected, info.supportsGeometryShaders) << info.version << " / " << info.shadingLanguageVersion;
    if (expected)
    {
        EXPECT_GE(info.maxGeometryOutputVertices, 12);
    }
}

TEST(DriverInfo, ReportLinesInOrderOnTheRealDriver)
{
    OpenGLDriverInfo info;
    std::ostringstream out;
    info.print(out);
    const std::vector<std::string> lines = splitLines(out.str());

    // More than 60 lines are required before the fixed positions up to 32, and the head, are
    // indexed.
    ASSERT_GT(lines.size(), 60u);
    const std::vector<std::string> head = {
        "",
        "OpenGL Driver Info",
        "==================",
        "vendor:   " + info.vendor,
        "version:  " + info.version,
        "renderer: " + info.renderer,
        "",
        "isNvidia: false",
        "isAMDATI: false",
        "isIntel:  false",
        "isMesa:   true",
        "",
    };
    for (size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(head[i], lines[i]) << "line " << i;
    // The flag lines sit at fixed positions: the shader line at 12, extension flags from 18 to 30,
    // an empty line at 31, and the colour bits at 32.
    EXPECT_EQ("120 GLSL Shaders: true", lines[12]);
    EXPECT_EQ("GL_ARB_texture_rectangle:\t\ttrue", lines[18]);
    EXPECT_EQ("GL_EXT_framebuffer_object:\t\ttrue", lines[20]);
    EXPECT_EQ("GL_ARB_geometry_shader4:\t\tfalse", lines[23]);
    EXPECT_EQ("GL_ATI_meminfo:\t\t\t\tfalse", lines[30]);
    EXPECT_EQ("", lines[31]);
    EXPECT_EQ(0u, lines[32].find("Color Bits(R,G,B,A): ("));

    // Limits: the GLSL 3.30 and 4.20 lines are there on this 4.5 driver.
    auto find = [&lines](const std::string& prefix)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, prefix.size(), prefix) == 0)
                return static_cast<int>(i);
        return -1;
    };
    const int textureSize = find("Max Texture Size:\t\t\t\t");
    ASSERT_GE(textureSize, 0);
    EXPECT_EQ("Max Texture Size:\t\t\t\t" + std::to_string(info.maxTextureSize) + "x" +
                  std::to_string(info.maxTextureSize),
              lines[textureSize]);
    const int geometry = find("Max Geometry Output Vertices:\t\t\t");
    const int tessellation = find("Max Tessellation Generation Level:\t\t");
    // The geometry and tessellation limits must both appear, and after the texture size, in that
    // order.
    ASSERT_GT(geometry, textureSize);
    ASSERT_GT(tessellation, geometry);

    // The extension list follows its count, then the memory block closes the report.
    const int total = find("Total Number of extensions: ");
    ASSERT_GT(total, tessellation);
    EXPECT_EQ("Total Number of extensions: " + std::to_string(info.extensions.size()), lines[total]);
    EXPECT_EQ(std::string(30, '='), lines[total + 1]);
    EXPECT_EQ(info.extensions.front(), lines[total + 2]);
    // The extension names start at total + 2, so n names end at total + 1 + n; with 3 extensions
    // they fill total + 2 to total + 4.
    const size_t last = total + 1 + info.extensions.size();
    EXPECT_EQ(info.extensions.back(), lines[last]);
    // One more end of line after the report, then the memory block: an empty line and 70 '='.
    ASSERT_EQ(last + 5, lines.size());
    EXPECT_EQ("", lines[last + 1]);
    EXPECT_EQ("", lines[last + 2]);
    EXPECT_EQ(std::string(70, '='), lines[last + 3]);
    EXPECT_EQ("", lines[last + 4]);
}

TEST(DriverInfo, ReportLeavesOutLimitsOfMissingLevels)
{
    OpenGLDriverInfo info;
    // With both GLSL levels off, the limits of those levels must be left out while the texture
    // size is still printed as width x height.
    info.supportsGLSL330 = false;
    info.supportsGLSL420 = false;
    info.maxTextureSize = 16384;
    const std::string text = info.reportText(DriverExtensionFlags());
    EXPECT_EQ(std::string::npos, text.find("Max Geometry Output Vertices"));
    EXPECT_EQ(std::string::npos, text.find("Max Tessellation"));
    EXPECT_NE(std::string::npos, text.find("Max Texture Size:\t\t\t\t16384x16384\n"));
}

TEST(DriverInfo, NvidiaMemoryFigures)
{
    OpenGLDriverInfo info;
    info.isNvidia = true;
    info.isMesa = false;
    // Figures are in kilobytes and shown in whole megabytes by integer division: 2097152 + 1023 KB
    // still shows as 2048 Mb, and 1023 KB evicted shows as 0 Mb.
    info.dedicatedVideoMemory = 2097152;
    info.totalAvailableMemory = 2097152 + 1023;
    info.currentAvailableVideoMemory = 1048576;
    info.evictionCount = 3;
    info.evictedMemory = 1023;

    DriverExtensionFlags flags;
    flags.nvxGpuMemoryInfo = true;
    const std::string expected = "\n" + std::string(70, '=') +
                                 "\n"
                                 "NVX GPU Dedicated Video Memory: 2048 Mb\n"
                                 "NVX GPU Total Available Memory: 2048 Mb\n"
                                 "NVX GPU Currently Available Memory: 1024 Mb\n"
                                 "NVX GPU Eviction Count: 3\n"
                                 "NVX GPU Evicted Memory: 0 Mb\n" +
                                 std::string(70, '=') + "\n";
    EXPECT_EQ(expected, info.memoryReportText(flags));
    // The available figure follows the currently available memory, 1048576 KB / 1024 = 1024, not
    // the dedicated or total amounts.
    EXPECT_EQ(1024, info.availableVideoMemoryMegabytes());
    EXPECT_EQ("1024 Mb VRAM", info.videoMemoryText());

    // Without the extension no NVX lines are printed.
    EXPECT_EQ("\n" + std::string(70, '=') + "\n", info.memoryReportText(DriverExtensionFlags()));

    // 1023 KB is 0 MB: no information.
    info.currentAvailableVideoMemory = 1023;
    // 1023 / 1024 is 0, and a zero figure gives the no-information text instead of "0 Mb VRAM".
    EXPECT_EQ(0, info.availableVideoMemoryMegabytes());
    EXPECT_EQ("No information available for this GL vendor", info.videoMemoryText());
}

TEST(DriverInfo, AtiMemoryFiguresUseTheLargestFreeBufferBlock)
{
    OpenGLDriverInfo info;
    info.isAMDATI = true;
    // Each pool holds four kilobyte values, printed in order as total free, largest free block,
    // auxiliary total and largest auxiliary block: 4096 * 1024 KB shows as 4096 Mb, 1023 KB as 0
    // Mb.
    const int32_t vbo[4] = {4096 * 1024, 512 * 1024, 3 * 1024, 2 * 1024};
    const int32_t texture[4] = {1024, 2048, 3072, 4096};
    const int32_t renderbuffer[4] = {10240, 0, 0, 1023};
    std::copy(vbo, vbo + 4, info.vboFreeMemory);
    std::copy(texture, texture + 4, info.textureFreeMemory);
    std::copy(renderbuffer, renderbuffer + 4, info.renderbufferFreeMemory);

    DriverExtensionFlags flags;
    flags.atiMeminfo = true;
    const std::string expected = "\n" + std::string(70, '=') +
                                 "\n"
                                 "VBO_FREE_MEMORY_ATI report:\n"
                                 "  Total memory free in the pool: 4096 Mb\n"
                                 "  Largest available free block in the pool: 512 Mb\n"
                                 "  Total auxiliary memory free: 3 Mb\n"
                                 "  Largest auxiliary free block: 2 Mb\n"
                                 "\n"
                                 "TEXTURE_FREE_MEMORY_ATI report:\n"
                                 "  Total memory free in the pool: 1 Mb\n"
                                 "  Largest available free block in the pool: 2 Mb\n"
                                 "  Total auxiliary memory free: 3 Mb\n"
                                 "  Largest auxiliary free block: 4 Mb\n"
                                 "\n"
                                 "RENDERBUFFER_FREE_MEMORY_ATI report:\n"
                                 "  Total memory free in the pool: 10 Mb\n"
                                 "  Largest available free block in the pool: 0 Mb\n"
                                 "  Total auxiliary memory free: 0 Mb\n"
                                 "  Largest auxiliary free block: 0 Mb\n" +
                                 std::string(70, '=') + "\n";
    EXPECT_EQ(expected, info.memoryReportText(flags));
    // The available figure is the second VBO entry, the largest free block, 512 * 1024 KB = 512
    // Mb, not the pool total of 4096 Mb.
    EXPECT_EQ(512, info.availableVideoMemoryMegabytes());
    EXPECT_EQ("512 Mb VRAM", info.videoMemoryText());
}

TEST(DriverInfo, MesaHasNoMemoryFigures)
{
    // On this driver detection sets neither the Nvidia nor the AMD/ATI flag, as the report test
    // shows, so no vendor memory figure is available.
    OpenGLDriverInfo info;
    EXPECT_EQ(0, info.availableVideoMemoryMegabytes());
    EXPECT_EQ("No information available for this GL vendor", info.videoMemoryText());
}
} // namespace
