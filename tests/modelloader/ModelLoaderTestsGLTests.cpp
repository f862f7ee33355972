// The model loader test on the real driver: the real class built on small models the tests write, driven
// through its keyboard and special-key operations, its frames read back before the buffer swap.

#include "framework/ScenePasses.h"
#include "modelloader/ModelLoaderTests.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"

#include "SanitizerSkip.h"
#include "SettledHeap.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int width = 640;
constexpr int height = 480;

using Pixel = std::array<int, 3>;
const Pixel white = {255, 255, 255};
const Pixel black = {0, 0, 0};

// The last frame, read from the back buffer right before the swap.
std::vector<unsigned char> lastFrame;

void captureFrame()
{
    lastFrame.assign(static_cast<std::size_t>(width) * height * 4, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, lastFrame.data());
}

Pixel pixelAt(int x, int y)
{
    const unsigned char* p = &lastFrame[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
}

int differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
            ++count;
    return count;
}

struct Vertex
{
    float x, y, z;
};

// Writes an ASCII PLY file with the given faces (any corner count).
void writePly(const std::string& path, const std::vector<Vertex>& vertices,
              const std::vector<std::vector<int>>& faces)
{
    std::ofstream out(path);
    out << "ply\nformat ascii 1.0\nelement vertex " << vertices.size()
        << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << faces.size()
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const Vertex& v : vertices)
        out << v.x << " " << v.y << " " << v.z << "\n";
    for (const auto& face : faces)
    {
        out << face.size();
        for (int index : face)
            out << " " << index;
        out << "\n";
    }
}

// A 2 x 2 square in the xy plane facing +z, as two counter-clockwise triangles.
void writeSquare(const std::string& path)
{
    writePly(path, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

class ModelLoaderTestsGL : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessaloom-modelloader-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        directory = std::string(pattern) + "/";
        writeSquare(directory + "square.ply");
        savedBuffer = std::cout.rdbuf(output.rdbuf());
    }

    void TearDown() override
    {
        if (test)
        {
            test->close();
            test.reset();
        }
        std::cout.rdbuf(savedBuffer);
        std::system(("rm -rf '" + directory + "'").c_str());
    }

    // Builds the test as the factory does and resizes it as GLUT does before the first frame.
    void start(const std::string& modelFile, const std::string& descriptor = "")
    {
        test = std::make_unique<ModelLoaderTests>(width, height, "Textures/", "texture.png", directory,
                                                  modelFile, descriptor, false);
        test->changeSize(width, height);
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    // Everything printed since the last call.
    std::string newOutput()
    {
        const std::string all = output.str();
        const std::string fresh = all.substr(consumed);
        consumed = all.size();
        return fresh;
    }

    std::string key(unsigned char k)
    {
        newOutput();
        test->keyboard(k, 0, 0);
        return newOutput();
    }

    std::string special(int k)
    {
        newOutput();
        test->specialKeys(k, 0, 0);
        return newOutput();
    }

    // Renders one frame and keeps its picture.
    // Pictures are compared across frames. The frame-rate text would appear in the corner once a
    // second has passed since the first frame (sooner in wall time on a slow or sanitized run), so
    // each frame starts a fresh interval and draws none.
    void frame()
    {
        test->timerStartCount = 0;
        test->frameRateText.clear();
        beforeBufferSwap = captureFrame;
        test->renderScene();
        beforeBufferSwap = nullptr;
    }

    // Whether the 21 x 21 block around (x, y) holds a pixel that is not white.
    bool anyModelPixelNear(int x, int y)
    {
        for (int dy = -10; dy <= 10; ++dy)
            for (int dx = -10; dx <= 10; ++dx)
                if (pixelAt(x + dx, y + dy) != white)
                    return true;
        return false;
    }

    // The first column from the left in row y that is not the background.
    int firstModelColumn(int y, const Pixel& background)
    {
        for (int x = 0; x < width; ++x)
            if (pixelAt(x, y) != background)
                return x;
        return -1;
    }

    std::string directory;
    std::unique_ptr<ModelLoaderTests> test;
    std::ostringstream output;
    std::size_t consumed = 0;
    std::streambuf* savedBuffer = nullptr;
};
} // namespace

TEST_F(ModelLoaderTestsGL, StartsWithTheModelAndTheInitialSettings)
{
    start("square.ply");
    EXPECT_NE(std::string::npos,
              output.str().find("loadModel('" + directory + "square.ply') initialized ok."));
    EXPECT_EQ(2, test->model.totalFaces);
    EXPECT_EQ(6, test->model.totalVertices);
    EXPECT_FLOAT_EQ(5.0f, test->model.modelScale);
    EXPECT_FLOAT_EQ(5.0f, test->sceneScaleFactor());
    EXPECT_EQ(USE_DISPLAY_LISTS, test->currentVBOTest);
    EXPECT_TRUE(test->caches.submission.outOfDate());
    ASSERT_NE(nullptr, test->lightingShaders[0]);
    // The programs of the modes that start off wait for the first pass that uses one.
    EXPECT_EQ(nullptr, test->lightingShaders[Tessaloom::PASS_THRU]);
    EXPECT_EQ(nullptr, test->lightingShaders[Tessaloom::CREATE_NORMAL_GEOMETRY]);
    EXPECT_EQ(nullptr, test->lightingLODShaders[0]);
    EXPECT_EQ(test->capabilities.frameBufferObject, static_cast<bool>(test->environmentMappingFBO));
    if (test->environmentMappingFBO)
    {
        EXPECT_EQ(640, test->environmentMappingFBO->width);
    }
    EXPECT_EQ(test->capabilities.highQualityOutline(), static_cast<bool>(test->depthStencilFBO));
    if (test->depthStencilFBO)
    {
        EXPECT_EQ(1280, test->depthStencilFBO->width);
    }

    frame();
    EXPECT_TRUE(glIsList(test->caches.submission.firstDisplayList));
    EXPECT_FALSE(test->caches.submission.outOfDate());
    EXPECT_EQ(nullptr, test->lightingLODShaders[0]) << "a frame without LOD builds no LOD program";
    EXPECT_EQ(nullptr, test->lightingShaders[Tessaloom::PASS_THRU]);
    // F9: the needle program, built by its first frame.
    special(GLUT_KEY_F9);
    frame();
    EXPECT_NE(nullptr, test->lightingShaders[Tessaloom::CREATE_NORMAL_GEOMETRY]);
    EXPECT_EQ(nullptr, test->lightingShaders[Tessaloom::PASS_THRU]);
    // F10: no geometry stage, LOD on; its first frame builds the LOD programs, where the driver tessellates.
    special(GLUT_KEY_F10);
    frame();
    for (const auto& program : test->lightingLODShaders)
        EXPECT_EQ(test->capabilities.tessellation, program != nullptr);
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

TEST_F(ModelLoaderTestsGL, LargeModelsKeepLightingScaleOne)
{
    writePly(directory + "long.ply", {{0, 0, 0}, {40, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    start("long.ply");
    EXPECT_FLOAT_EQ(0.25f, test->model.modelScale);
    EXPECT_FLOAT_EQ(1.0f, test->sceneScaleFactor());
}

TEST_F(ModelLoaderTestsGL, ResizeRecreatesBothTargets)
{
    start("square.ply");
    if (!test->capabilities.highQualityOutline())
        GTEST_SKIP() << "the driver lacks the framebuffer extensions";
    newOutput();
    test->changeSize(800, 600);
    const std::string log = newOutput();
    EXPECT_NE(std::string::npos, log.find("Environment Mapping FBO Render-to-texture ratioFactor: 1\n"));
    EXPECT_NE(std::string::npos, log.find("Depth Stencil FBO Render-to-texture ratioFactor:\t  1\n"
                                          "Depth Stencil FBO Render-to-texture multiplicationFactor: 2\n"));
    EXPECT_EQ(800, test->environmentMappingFBO->width);
    EXPECT_EQ(600, test->environmentMappingFBO->height);
    EXPECT_EQ(1600, test->depthStencilFBO->width);
    EXPECT_EQ(1200, test->depthStencilFBO->height);
    test->changeSize(width, height);
}

TEST_F(ModelLoaderTestsGL, TargetsAreBuiltByTheFirstPassThatRendersIntoThem)
{
    start("square.ply");
    if (!test->capabilities.highQualityOutline())
        GTEST_SKIP() << "the driver lacks the framebuffer extensions";
    FrameBufferObject& environment = *test->environmentMappingFBO;
    FrameBufferObject& outline = *test->depthStencilFBO;
    // The resize recorded both sizes and built nothing.
    EXPECT_TRUE(environment.creationPending());
    EXPECT_TRUE(outline.creationPending());
    EXPECT_EQ(0u, environment.frameBuffer);
    EXPECT_EQ(0u, outline.colourTexture);
    newOutput();
    frame();
    EXPECT_EQ(std::string::npos, newOutput().find("FBO STATUS")) << "no pass renders into a target";
    EXPECT_TRUE(environment.creationPending());

    key('e');
    frame();
    std::string log = newOutput();
    EXPECT_NE(std::string::npos, log.find("Framebuffer initialization is complete.\n"
                                          "checkFrameBufferStatus() reported all ok.\n"));
    EXPECT_NE(std::string::npos, log.find("Color Attachment 0: GL_TEXTURE, 640x480, GL_RGBA8\n"));
    EXPECT_EQ(std::string::npos, log.find("1280x960")) << "the outline target waits for its own pass";
    EXPECT_NE(0u, environment.frameBuffer);
    EXPECT_FALSE(environment.creationPending());
    EXPECT_TRUE(outline.creationPending());

    key('k');
    frame();
    log = newOutput();
    EXPECT_NE(std::string::npos, log.find("Color Attachment 0: GL_TEXTURE, 1280x960, GL_RGBA8\n"));
    EXPECT_NE(std::string::npos, log.find("Stencil Attachment: GL_RENDERBUFFER, 1280x960, GL_DEPTH_STENCIL\n"));
    EXPECT_NE(0u, outline.frameBuffer);
    frame();
    EXPECT_EQ(std::string::npos, newOutput().find("FBO STATUS")) << "built once";

    // A resize frees both at once; the next frame, which uses both, builds them at the new size.
    test->changeSize(800, 600);
    EXPECT_EQ(0u, environment.frameBuffer);
    EXPECT_EQ(0u, outline.frameBuffer);
    newOutput();
    frame();
    log = newOutput();
    EXPECT_NE(std::string::npos, log.find("Color Attachment 0: GL_TEXTURE, 800x600, GL_RGBA8\n"));
    EXPECT_NE(std::string::npos, log.find("Color Attachment 0: GL_TEXTURE, 1600x1200, GL_RGBA8\n"));
    EXPECT_FALSE(environment.creationPending() || outline.creationPending());
    test->changeSize(width, height);
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

// ---- Keys ----

TEST_F(ModelLoaderTestsGL, TessellationKeyEdgeCases)
{
    start("square.ply");
    if (!test->capabilities.tessellation)
        GTEST_SKIP() << "the driver offers no tessellation";

    // Alpha: refused before F10, then 1.0 -> 0.95 with '7', and '8' gives 1 again.
    EXPECT_EQ("", key('7'));
    EXPECT_EQ("currentGeometryShader: NO_USE with LOD turned on.\n", special(GLUT_KEY_F10));
    EXPECT_EQ("tessellationAlpha: 0.95\n", key('7'));
    EXPECT_EQ("tessellationAlpha: 1\n", key('8'));
    EXPECT_EQ(1.0f, test->tessellationAlpha);

    // 'm' at 64 stays 64 and still logs.
    test->tessellationLevel = 64.0f;
    EXPECT_EQ("tessellationLevel: 64\n", key('m'));
    EXPECT_EQ(64.0f, test->tessellationLevel);

    // Space from mode 1: 2, 3, 4, 0, 1.
    std::string spaces;
    for (int i = 0; i < 5; ++i)
        spaces += key(' ');
    EXPECT_EQ("currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_LIGHT_METRIC\n"
              "currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_CONTOUR_METRIC\n"
              "currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_ALL_METRICS\n"
              "currentAdaptiveTesselationMode: NO_ADAPTIVE_TESSELLATION\n"
              "currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC\n",
              spaces);
}

TEST_F(ModelLoaderTestsGL, KeyEdgeCases)
{
    start("square.ply");

    // ']' seven times from 0.6, and once more.
    std::string blur;
    for (int i = 0; i < 8; ++i)
        blur += key(']');
    EXPECT_EQ("motionBlurSize: 0.65\nmotionBlurSize: 0.7\nmotionBlurSize: 0.75\nmotionBlurSize: 0.8\n"
              "motionBlurSize: 0.85\nmotionBlurSize: 0.9\nmotionBlurSize: 0.95\nmotionBlurSize: 0.95\n",
              blur);

    // '5' with no outline switches it on, '2' switches it off again.
    EXPECT_EQ("currentLightingModel: TOON\n", key('5'));
    EXPECT_EQ(1, test->useOutline);
    EXPECT_EQ("currentLightingModel: PHONG\n", key('2'));
    EXPECT_EQ(0, test->useOutline);

    // Every key marks the HUD for rebuilding, known or not.
    test->updateHUD = false;
    EXPECT_EQ("", key('x'));
    EXPECT_TRUE(test->updateHUD);
    test->updateHUD = false;
    special(GLUT_KEY_HOME);
    EXPECT_TRUE(test->updateHUD);

    // The camera reset keeps the mouse position.
    test->cameraAngleX = 12.0;
    test->cameraDistance = 3.0;
    test->mouseX = 7.0;
    EXPECT_EQ("Camera reset.\n", key('r'));
    EXPECT_EQ(0.0, test->cameraAngleX);
    EXPECT_EQ(0.0, test->cameraDistance);
    EXPECT_EQ(7.0, test->mouseX);

    // The base's toggles.
    EXPECT_EQ("Toggle UI Information: off\n", key('u'));
    EXPECT_EQ(0, test->showUIInformation);
    EXPECT_EQ("useMotionBlurForScene: ACCUM BUFFER\n", special(GLUT_KEY_F6));
    EXPECT_TRUE(test->useMotionBlurForScene);
    EXPECT_TRUE(test->resetAccumulationBuffer);

    // 'e', then 't', then 't'.
    if (!test->capabilities.frameBufferObject)
        GTEST_SKIP() << "the rest needs GL_EXT_framebuffer_object";
    EXPECT_EQ("Toggle Environment Mapping:on\n", key('e'));
    EXPECT_EQ(1, test->useSphericalMapping);
    EXPECT_EQ(1, test->useTexturing);
    EXPECT_EQ("Toggle Texturing:on\n", key('t'));
    EXPECT_EQ(0, test->useEnvironmentMapping);
    EXPECT_EQ(0, test->useSphericalMapping);
    EXPECT_EQ("Toggle Texturing:off\n", key('T'));
    EXPECT_EQ(0, test->useTexturing);
}

TEST_F(ModelLoaderTestsGL, WithoutTessellationTheLODKeysAreRefused)
{
    start("square.ply");
    if (test->capabilities.tessellation)
        GTEST_SKIP() << "the driver tessellates (run again under MESA_GL_VERSION_OVERRIDE=4.1COMPAT)";
    EXPECT_EQ(nullptr, test->lightingLODShaders[0]);
    for (int k : {GLUT_KEY_F10, GLUT_KEY_F11, GLUT_KEY_F12})
        EXPECT_EQ("", special(k));
    EXPECT_FALSE(test->useTessellationLOD);
    for (unsigned char k : {'7', '8', '9', '0', 'n', 'm', ' '})
        EXPECT_EQ("", key(k)) << k;
    bool found = false;
    for (const HUDLine& line : test->hudLines())
        if (line.y == height - 220)
        {
            found = true;
            EXPECT_EQ("CurrentLODModel: Not Supported!", line.text);
        }
    EXPECT_TRUE(found);
    frame();
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

TEST_F(ModelLoaderTestsGL, WithoutFramebufferObjectsTheirKeysAreRefused)
{
    start("square.ply");
    if (test->capabilities.frameBufferObject)
        GTEST_SKIP() << "the driver has GL_EXT_framebuffer_object (run again with MESA_EXTENSION_OVERRIDE)";
    EXPECT_FALSE(test->environmentMappingFBO);
    EXPECT_FALSE(test->depthStencilFBO);
    newOutput();
    test->changeSize(width, height);
    EXPECT_EQ(std::string::npos, newOutput().find("FBO Render-to-texture"));
    EXPECT_EQ("", key('e'));
    EXPECT_EQ("", key('k'));
    EXPECT_EQ(0, test->useEnvironmentMapping);
    EXPECT_EQ(0, test->useHighQualityOutline);
    int offered = 0;
    for (const HUDLine& line : test->hudLines())
        if (line.text == "Press 'e' key to toggle Environment Mapping on" ||
            line.text == "Press 'k' key to toggle High Quality Outline on")
            ++offered;
    EXPECT_EQ(2, offered) << "the HUD still offers both keys";

    // The plain outline is drawn in the window's own stencil buffer.
    key('u');
    key('1');
    frame();
    const int edge = firstModelColumn(height / 2, white);
    ASSERT_GT(edge, 20);
    key('j');
    frame();
    EXPECT_EQ(black, pixelAt(edge - 2, height / 2));
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

TEST_F(ModelLoaderTestsGL, HUDLinesAreDrawnAtTheirPositions)
{
    start("square.ply");
    const std::vector<HUDLine> lines = test->hudLines();
    const int centre = (width - 297) / 2;
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ((HUDLine{centre, height - 15, "Total Number of Rendered Faces: 2"}), lines[0]);
    EXPECT_EQ((HUDLine{centre, height - 30, "Total Number of Rendered Vertices:  6"}), lines[1]);
    EXPECT_EQ((HUDLine{centre, height - 45,
                       "Current Video Memory Usage:   No information available for this GL vendor"}),
              lines[2]);
    EXPECT_EQ((HUDLine{width - 144, 25, "VSynch: on"}), lines[4]);
    bool sawGeometry = false, sawLOD = false;
    for (const HUDLine& line : lines)
    {
        if (line.y == height - 185)
        {
            sawGeometry = true;
            // Core geometry shaders with the GLSL 3.30 programs; the 2.1 run has neither.
            EXPECT_EQ(test->driverInfo->supportsGLSL330 ? "CurrentGeometryShader: NO USE"
                                                        : "CurrentGeometryShader: Not Supported!",
                      line.text);
            EXPECT_EQ(test->driverInfo->supportsGLSL330, test->capabilities.geometryShader);
        }
        if (line.y == height - 220)
        {
            sawLOD = true;
            EXPECT_EQ(test->capabilities.tessellation ? "CurrentLODModel: NO USE"
                                                      : "CurrentLODModel: Not Supported!",
                      line.text);
        }
    }
    EXPECT_TRUE(sawGeometry);
    EXPECT_TRUE(sawLOD);

    // The first left line is drawn in dark text at its place; without the HUD the place stays white.
    key('1');
    frame();
    auto darkPixelsInFirstLine = [&]()
    {
        int dark = 0;
        for (int y = height - 18; y < height - 3; ++y)
            for (int x = 1; x < 380; ++x)
                if (pixelAt(x, y)[0] < 100)
                    ++dark;
        return dark;
    };
    EXPECT_GT(darkPixelsInFirstLine(), 100);
    key('u');
    frame();
    EXPECT_EQ(0, darkPixelsInFirstLine());
}

TEST_F(ModelLoaderTestsGL, HUDShowsTheMemoryOfTheLastRebuild)
{
    start("square.ply");
    frame();
    // A driver that reports its video memory: 1024 MB free when the buffers are built.
    test->driverInfo->isNvidia = true;
    test->driverInfo->currentAvailableVideoMemory = 1024 * 1024;
    special(GLUT_KEY_F5);
    frame();
    EXPECT_EQ(1024, test->memoryAtLastRebuild);
    test->driverInfo->currentAvailableVideoMemory = 1000 * 1024;
    key('x');
    bool found = false;
    for (const HUDLine& line : test->hudLines())
        if (line.text == "Memory difference from last Test Scenario: 24")
            found = true;
    EXPECT_TRUE(found);
    test->driverInfo->isNvidia = false;
}

// Without a key: the snapshot two frames after the rebuild draws the HUD again,
// so it shows this scenario's difference rather than the previous one's.
TEST_F(ModelLoaderTestsGL, HUDIsDrawnAgainWhenTheMemorySnapshotIsTaken)
{
    start("square.ply");
    frame();
    test->driverInfo->isNvidia = true;
    test->driverInfo->currentAvailableVideoMemory = 1024 * 1024;
    special(GLUT_KEY_F5);
    frame(); // the buffers are built: the snapshot before them is 1024 MB
    const int renders = test->hudTextCache.renderCount();
    test->driverInfo->currentAvailableVideoMemory = 1000 * 1024;
    frame();
    frame(); // the memory snapshot
    std::string shown;
    for (const HUDLine& line : test->hudTextCache.lines())
        if (line.text.rfind("Memory difference from last Test Scenario: ", 0) == 0)
            shown = line.text;
    EXPECT_EQ("Memory difference from last Test Scenario: 24", shown);
    EXPECT_EQ(test->hudLines(), test->hudTextCache.lines());
    EXPECT_EQ(renders + 1, test->hudTextCache.renderCount());
    frame();
    EXPECT_EQ(renders + 1, test->hudTextCache.renderCount());
    test->driverInfo->isNvidia = false;
}

// ---- Caches driven by the keys ----

TEST_F(ModelLoaderTestsGL, StartThenF1ThenF5BuildsTheBuffers)
{
    start("square.ply");
    frame();
    ASSERT_TRUE(glIsList(test->caches.submission.firstDisplayList));
    special(GLUT_KEY_F1);
    frame();
    EXPECT_FALSE(glIsList(test->caches.submission.firstDisplayList)) << "leaving the display list frees it";
    EXPECT_EQ(nullptr, test->caches.buffersOf(3));
    special(GLUT_KEY_F5);
    EXPECT_FALSE(test->caches.submission.outOfDate()) << "F5 from an immediate method asks for no rebuild";
    frame();
    ASSERT_NE(nullptr, test->caches.buffersOf(3));
    EXPECT_TRUE(glIsBuffer(test->caches.buffersOf(3)->positions));
    EXPECT_EQ(0, test->framesSinceRebuild);
}

TEST_F(ModelLoaderTestsGL, DisplayListToBuffersAndTheMemoryReport)
{
    start("square.ply");
    frame();
    const GLuint list = test->caches.submission.firstDisplayList;
    special(GLUT_KEY_F5);
    frame();
    EXPECT_FALSE(glIsList(list));
    ASSERT_NE(nullptr, test->caches.buffersOf(3));
    EXPECT_TRUE(glIsBuffer(test->caches.buffersOf(3)->positions));
    EXPECT_TRUE(glIsBuffer(test->caches.buffersOf(3)->normals));
    EXPECT_EQ(0u, test->caches.buffersOf(3)->colours);
    // The memory block comes on the second frame after the rebuild.
    newOutput();
    frame();
    EXPECT_EQ(std::string::npos, newOutput().find("======"));
    frame();
    EXPECT_NE(std::string::npos, newOutput().find(std::string(70, '=')));
}

TEST_F(ModelLoaderTestsGL, TessellationKeysRecompileTheDisplayList)
{
    start("square.ply");
    frame();
    // F7 to F9 recompile it as well; without tessellation F10 to F12 are refused.
    std::vector<int> keys = {GLUT_KEY_F8, GLUT_KEY_F9, GLUT_KEY_F7};
    if (test->capabilities.tessellation)
        keys = {GLUT_KEY_F10, GLUT_KEY_F11, GLUT_KEY_F12, GLUT_KEY_F7};
    for (int key : keys)
    {
        frame();
        special(key);
        EXPECT_TRUE(test->caches.submission.outOfDate()) << key;
        frame();
        EXPECT_FALSE(test->caches.submission.outOfDate()) << key;
        EXPECT_EQ(0, test->framesSinceRebuild) << key;
        EXPECT_TRUE(glIsList(test->caches.submission.firstDisplayList));
    }
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

// ---- Pictures ----

TEST_F(ModelLoaderTestsGL, EveryMethodAndLightingModelDrawsTheModel)
{
    start("square.ply");
    key('u');
    for (int method = GLUT_KEY_F1; method <= GLUT_KEY_F5; ++method)
    {
        special(method);
        for (unsigned char model : {'1', '2', '3', '4', '5', '6'})
        {
            key(model);
            frame();
            EXPECT_NE(white, pixelAt(width / 2, height / 2)) << "method F" << method << " model " << model;
            EXPECT_EQ(white, pixelAt(10, 10)) << "method F" << method << " model " << model;
        }
    }
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

TEST_F(ModelLoaderTestsGL, TessellatedModelIsDrawnByEveryMethod)
{
    // Triangles (patches of 3) and a quad (a patch of 4).
    writePly(directory + "mixed.ply",
             {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {2, -1, 0}, {3, -1, 0}, {3, 1, 0}, {2, 1, 0}},
             {{0, 1, 2}, {0, 2, 3}, {4, 5, 6, 7}});
    start("mixed.ply");
    if (!test->capabilities.tessellation)
        GTEST_SKIP() << "the driver offers no tessellation";
    key('u');
    for (int program : {GLUT_KEY_F10, GLUT_KEY_F11, GLUT_KEY_F12})
    {
        special(program);
        for (int method = GLUT_KEY_F1; method <= GLUT_KEY_F5; ++method)
        {
            special(method);
            frame();
            EXPECT_TRUE(test->isTessellationActive());
            // F11 shrinks every triangle toward its centre: probe a small
            // block around each point rather than one pixel.
            EXPECT_TRUE(anyModelPixelNear(width / 2 - 100, height / 2 - 20))
                << "triangles, F" << program << " F" << method;
            EXPECT_TRUE(anyModelPixelNear(width / 2 + 140, height / 2 - 20))
                << "quad, F" << program << " F" << method;
        }
    }
    // The fixed pipeline draws no patches even with LOD on.
    key('1');
    EXPECT_FALSE(test->isTessellationActive());
    frame();
    EXPECT_NE(white, pixelAt(width / 2 - 100, height / 2 - 20));
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

namespace
{
int nonBackgroundPixels(const std::vector<unsigned char>& frame)
{
    int count = 0;
    for (std::size_t i = 0; i + 3 < frame.size(); i += 4)
        if (frame[i] != 255 || frame[i + 1] != 255 || frame[i + 2] != 255)
            ++count;
    return count;
}
} // namespace

class ModelLoaderGeometryStageGL : public ModelLoaderTestsGL, public ::testing::WithParamInterface<const char*>
{
};

// Two triangles, and one quad (drawn face by face as a polygon, which a geometry stage does not take).
INSTANTIATE_TEST_SUITE_P(Faces, ModelLoaderGeometryStageGL, ::testing::Values("triangles", "quad"));

TEST_P(ModelLoaderGeometryStageGL, GeometryStageModesWorkFromTheKeys)
{
    const std::string faces = GetParam();
    if (faces == "quad")
        writePly(directory + "quad.ply", {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2, 3}});
    start(faces == "quad" ? "quad.ply" : "square.ply");
    key('u');
    // Tilted, so the needles along the square's normal are seen from the side.
    test->cameraAngleX = 50.0;
    const bool geometry = test->capabilities.geometryShader;
    // The geometry-stage programs are built by their first frames (below).
    auto programHasGeometryStage = [&](int mode)
    {
        const auto& program = test->lightingShaders[mode];
        return program != nullptr && program->hasGeometryShader();
    };
    // Each frame with the lights where they were, so only the geometry differs.
    const float lightAngle = test->lightAngle;
    auto frameAt = [&](int fKey)
    {
        EXPECT_NE("", special(fKey)) << "F" << fKey - GLUT_KEY_F1 + 1 << " is accepted";
        test->lightAngle = lightAngle;
        frame();
        return lastFrame;
    };
    // Untessellated (F7-F9), then tessellated (F10-F12) where the driver can.
    for (int first : {GLUT_KEY_F7, GLUT_KEY_F10})
    {
        if (first == GLUT_KEY_F10 && !test->capabilities.tessellation)
            continue;
        SCOPED_TRACE(first == GLUT_KEY_F7 ? "LOD off" : "LOD on");
        const std::vector<unsigned char> plain = frameAt(first);
        const int plainCount = nonBackgroundPixels(plain);
        ASSERT_GT(plainCount, 5000);

        // Shrinking triangles: the square loses pixels to the background.
        const std::vector<unsigned char> shrunk = frameAt(first + 1);
        if (first == GLUT_KEY_F7)
        {
            EXPECT_EQ(geometry, programHasGeometryStage(Tessaloom::PASS_THRU));
        }
        const int shrunkCount = nonBackgroundPixels(shrunk);
        if (geometry)
            EXPECT_LT(shrunkCount, plainCount * 95 / 100) << shrunkCount << " of " << plainCount;
        else
            EXPECT_EQ(0, differingPixels(plain, shrunk)) << "no geometry stage: the same picture";

        // Normal needles: the square stays whole and needles are drawn over and beside it.
        const std::vector<unsigned char> needles = frameAt(first + 2);
        if (first == GLUT_KEY_F7)
        {
            EXPECT_EQ(geometry, programHasGeometryStage(Tessaloom::CREATE_NORMAL_GEOMETRY));
        }
        if (geometry)
        {
            EXPECT_GE(nonBackgroundPixels(needles), plainCount);
            EXPECT_GT(differingPixels(plain, needles), 20);
        }
        else
            EXPECT_EQ(0, differingPixels(plain, needles)) << "no geometry stage: the same picture";
    }
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

TEST_F(ModelLoaderTestsGL, EnvironmentMappingChangesThePicture)
{
    start("square.ply");
    if (!test->capabilities.frameBufferObject)
        GTEST_SKIP() << "the driver lacks GL_EXT_framebuffer_object";
    key('u');
    for (unsigned char model : {'1', '2'})
    {
        key(model);
        frame();
        const std::vector<unsigned char> plain = lastFrame;
        const float angleBefore = test->lightAngle;
        key('e');
        frame();
        EXPECT_GT(differingPixels(plain, lastFrame), 1000) << "lighting model " << model;
        // The environment pass is a second scene pass: the lights move two steps in the frame.
        const float step = 0.7853982f / 75.0f;
        EXPECT_NEAR(angleBefore + 2 * step, test->lightAngle, 1e-5f);

        // The environment target holds the scene: the model on the background.
        std::vector<unsigned char> environment(static_cast<std::size_t>(width) * height * 4);
        glBindTexture(GL_TEXTURE_2D, test->environmentMappingFBO->colourTexture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, environment.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const unsigned char* centre =
            &environment[(static_cast<std::size_t>(height / 2) * width + width / 2) * 4];
        EXPECT_FALSE(centre[0] == 255 && centre[1] == 255 && centre[2] == 255) << "lighting model " << model;
        EXPECT_EQ(255, environment[0]) << "a corner shows the white background";
        key('e');
    }
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

TEST_F(ModelLoaderTestsGL, OutlineTakesTheHUDTextColour)
{
    start("square.ply");
    key('u');
    key('1');
    frame();
    const int row = height / 2;
    const int edge = firstModelColumn(row, white);
    ASSERT_GT(edge, 20);

    struct Case
    {
        unsigned char model;
        bool highQuality;
    };
    for (const Case& c : {Case{'1', false}, Case{'5', false}, Case{'2', true}})
    {
        if (c.highQuality && !test->capabilities.highQualityOutline())
            continue;
        key(c.model);
        if (c.highQuality)
            key('k');
        else if (test->useOutline == 0)
            key('j');
        frame();
        EXPECT_EQ(black, pixelAt(edge - 2, row)) << "model " << c.model << " on white";
        EXPECT_EQ(white, pixelAt(edge - 15, row)) << "model " << c.model;
        key('b');
        frame();
        EXPECT_EQ(white, pixelAt(edge - 2, row)) << "model " << c.model << " on black";
        EXPECT_EQ(black, pixelAt(edge - 15, row)) << "model " << c.model;
        key('b');
    }
}

TEST_F(ModelLoaderTestsGL, CameraPanMovesTheModelInViewUnitsWhateverItsScale)
{
    start("square.ply"); // scale 5
    key('u');
    key('1');
    frame();
    const int edge = firstModelColumn(height / 2, white);
    // One view unit at the model's depth (15 units in front of the eye, 45 degree field of view).
    const double pixelsPerUnit = (height / 2.0) / (15.0 * std::tan(22.5 * 3.14159265358979 / 180.0));
    test->cameraPanX = 1.0;
    frame();
    EXPECT_NEAR(edge + pixelsPerUnit, firstModelColumn(height / 2, white), 2.0);
    // Moving the camera away shrinks the model towards the centre.
    test->cameraPanX = 0.0;
    test->cameraDistance = 15.0;
    frame();
    EXPECT_NEAR(width / 2 - (width / 2 - edge) / 2.0, firstModelColumn(height / 2, white), 2.0);
}

TEST_F(ModelLoaderTestsGL, WireframeSwitchesCullingOff)
{
    start("square.ply");
    key('u');
    key('1');
    // Seen from behind, the square shows its back face.
    test->cameraAngleY = 180.0;
    frame();
    EXPECT_NE(white, pixelAt(width / 2, height / 2));
    key('q');
    frame();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(white, pixelAt(width / 2, height / 2)) << "the back face is culled";
    key('w');
    frame();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "no culling in wireframe";
    const int edge = firstModelColumn(height / 2, white);
    EXPECT_GT(edge, 0) << "the wire edges of the back face are drawn";
    EXPECT_EQ(white, pixelAt(width / 2 + 30, height / 2 - 60)) << "wireframe leaves the inside empty";
}

TEST_F(ModelLoaderTestsGL, EveryImportFailedGivesAnEmptyScene)
{
    start("missing.ply");
    EXPECT_NE(std::string::npos,
              output.str().find("Error occurred with loadModel().\nNow aborting loading model '" + directory +
                                "missing.ply'."));
    EXPECT_EQ(0, test->model.totalFaces);
    EXPECT_EQ(0.0f, test->model.modelScale);
    key('u');
    for (int method = GLUT_KEY_F1; method <= GLUT_KEY_F5; ++method)
    {
        special(method);
        for (unsigned char k : {'1', '2', 'e', 'j'})
            key(k);
        frame();
        for (int y = 0; y < height; y += 40)
            for (int x = 0; x < width - 100; x += 40)
                ASSERT_EQ(white, pixelAt(x, y)) << "F" << method << " at " << x << ", " << y;
        key('e');
        key('j');
    }
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

TEST_F(ModelLoaderTestsGL, DescriptorModelsAreDrawnTogether)
{
    // A quad on the left and a triangle on the right, from two files.
    writePly(directory + "quad.ply", {{-3, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {-3, 1, 0}}, {{0, 1, 2, 3}});
    writePly(directory + "triangle.ply", {{1, -1, 0}, {3, -1, 0}, {2, 1, 0}}, {{0, 1, 2}});
    {
        std::ofstream descriptor(directory + "list.tsr");
        descriptor << "# two models\nquad.ply\n\ntriangle.ply";
    }
    start("unused.ply", "list.tsr");
    EXPECT_NE(std::string::npos, output.str().find("Now loading file: " + directory + "quad.ply\n\n"));
    EXPECT_EQ(2, test->model.totalFaces);
    EXPECT_EQ(1u, test->model.verticesByFaceSize.count(4));
    key('u');
    key('1');
    for (int method = GLUT_KEY_F1; method <= GLUT_KEY_F5; ++method)
    {
        special(method);
        frame();
        // Scale 10 / 6: the quad spans x from -5 to -1.67, the triangle from 1.67 to 5 (window units).
        EXPECT_NE(white, pixelAt(width / 2 - 100, height / 2)) << "quad, F" << method;
        EXPECT_NE(white, pixelAt(width / 2 + 110, height / 2 - 40)) << "triangle, F" << method;
        EXPECT_EQ(white, pixelAt(width / 2, height / 2)) << "gap, F" << method;
    }
}

TEST_F(ModelLoaderTestsGL, IndexedBuffersDrawTheDescriptorModelsAsTheOtherMethodsDo)
{
    // The committed descriptor scene: polygon groups of 5 and 6 corners, coloured quads, triangles.
    ASSERT_EQ(0, std::system(("cp -r Models/descriptor Models/ModelLoaderDescriptor.tsr '" + directory + "'").c_str()));
    start("unused.ply", "ModelLoaderDescriptor.tsr");
    ASSERT_EQ(1u, test->model.verticesByFaceSize.count(4));
    ASSERT_EQ(1u, test->model.colorsByFaceSize.count(4));
    key('u');
    for (unsigned char lighting : {'1', '2'})
    {
        key(lighting);
        std::vector<unsigned char> reference;
        // F3 vertex arrays twice (the picture is stable), then F5 indexed buffers. The immediate methods
        // are left out here: after the coloured ring they leave its last colour current for the groups
        // drawn after it, where an array draw does not.
        for (int method : {GLUT_KEY_F3, GLUT_KEY_F3, GLUT_KEY_F5})
        {
            special(method);
            // The lights circle a step every frame: start every frame from the same angle.
            test->lightAngle = 0.0f;
            frame();
            if (reference.empty())
            {
                reference = lastFrame;
                int covered = 0;
                for (int y = 0; y < height; y += 4)
                    for (int x = 0; x < width; x += 4)
                        covered += pixelAt(x, y) != white ? 1 : 0;
                EXPECT_GT(covered, 500) << "the scene covers a good part of the window";
                continue;
            }
            EXPECT_EQ(0, differingPixels(reference, lastFrame)) << "model " << lighting << " F" << method;
        }
        const SubmissionCaches::BlockBuffers* indexing = test->caches.buffersOf(3);
        ASSERT_NE(nullptr, indexing);
        EXPECT_LT(indexing->vertices, indexing->indexCount) << "the plinth shares corners";
    }
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

// ---- Every method draws the same picture in every pass ----

namespace
{
int pixelsOf(const std::vector<unsigned char>& frame, const Pixel& colour)
{
    int count = 0;
    for (std::size_t i = 0; i + 3 < frame.size(); i += 4)
        if (frame[i] == colour[0] && frame[i + 1] == colour[1] && frame[i + 2] == colour[2])
            ++count;
    return count;
}
} // namespace

TEST_F(ModelLoaderTestsGL, OutlineOfAVertexColouredModelTakesTheOutlineColourByEveryMethod)
{
    // The committed ring alone: quads with a colour per vertex.
    ASSERT_EQ(0, std::system(("cp -r Models/descriptor '" + directory + "'").c_str()));
    {
        std::ofstream descriptor(directory + "ring.tsr");
        descriptor << "descriptor/ring.ply\n";
    }
    start("unused.ply", "ring.tsr");
    ASSERT_EQ(1u, test->model.colorsByFaceSize.count(4));
    key('u');
    for (unsigned char lighting : {'1', '2'})
    {
        key(lighting);
        std::vector<unsigned char> reference;
        for (int method : {GLUT_KEY_F5, GLUT_KEY_F1, GLUT_KEY_F2, GLUT_KEY_F3, GLUT_KEY_F4})
        {
            special(method);
            test->useOutline = 0;
            test->lightAngle = 0.0f;
            frame(); // builds the caches in the colour pass
            const int darkWithout = pixelsOf(lastFrame, black);
            test->useOutline = 1;
            test->lightAngle = 0.0f;
            test->timer = 0.0f;
            frame();
            EXPECT_GT(pixelsOf(lastFrame, black), darkWithout + 2000)
                << "model " << lighting << " F" << method << ": black edges around the ring";
            if (reference.empty())
                reference = lastFrame;
            else
                EXPECT_EQ(0, differingPixels(reference, lastFrame)) << "model " << lighting << " F" << method;
        }
    }
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

TEST_F(ModelLoaderTestsGL, KeysAfterTheListIsCompiledChangeThePictureAsWithBuffers)
{
    ASSERT_EQ(0, std::system(("cp -r Models/descriptor Models/ModelLoaderDescriptor.tsr '" + directory + "'").c_str()));
    struct Case
    {
        const char* name;
        std::vector<int> setup; // special keys before the first frame, which compiles the list
        std::string keys;       // after it
        bool needsTessellation;
    };
    const Case cases[] = {
        {"colours", {}, "c", false},
        {"colours, outline", {}, "jc", false},
        {"colours, tessellation", {GLUT_KEY_F10}, "c", true},
        {"tessellation level", {GLUT_KEY_F10}, "nnn", true},
        {"tessellation alpha", {GLUT_KEY_F10}, "77777777", true},
        {"LOD model", {GLUT_KEY_F10}, "0", true},
        {"Oren-Nayar", {GLUT_KEY_F10}, "d", true},
        {"fog", {GLUT_KEY_F10}, "f", true},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> before[2];
        std::vector<unsigned char> after[2];
        const int methods[2] = {GLUT_KEY_F5, GLUT_KEY_F4};
        bool skipped = false;
        for (int m = 0; m < 2; ++m)
        {
            if (!test)
                start("unused.ply", "ModelLoaderDescriptor.tsr");
            // The starting settings, drawn from rebuilt caches.
            static_cast<ShadedSceneSettings&>(*test) = ShadedSceneSettings(USE_DISPLAY_LISTS);
            test->caches.submission.markOutOfDate();
            if (c.needsTessellation && !test->capabilities.tessellation)
            {
                skipped = true;
                break;
            }
            test->showUIInformation = 0;
            // Light tessellation, so that frames stay quick on a software rasteriser.
            test->useAdaptiveTessellation = false;
            test->tessellationLevel = 6.0f;
            special(methods[m]);
            for (int k : c.setup)
                special(k);
            test->lightAngle = 0.0f;
            test->timer = 0.0f;
            frame();
            before[m] = lastFrame;
            ASSERT_FALSE(test->caches.submission.outOfDate());
            for (char k : c.keys)
                key(static_cast<unsigned char>(k));
            EXPECT_FALSE(test->caches.submission.outOfDate())
                << c.name << ": the key must act without a rebuild";
            test->lightAngle = 0.0f;
            test->timer = 0.0f;
            frame();
            after[m] = lastFrame;
        }
        if (skipped)
            continue;
        EXPECT_GT(differingPixels(before[0], after[0]), 5000) << c.name << ": the key changes the picture";
        // Patches drawn from a list and from indexed buffers may differ by a few edge pixels on this
        // rasteriser (its lists share identical vertices, as the buffers do, but not always the same way);
        // without tessellation the pictures are the same.
        const int tolerance = c.needsTessellation ? 250 : 0;
        EXPECT_LE(differingPixels(before[0], before[1]), tolerance) << c.name << ": before the key";
        EXPECT_LE(differingPixels(after[0], after[1]), tolerance) << c.name << ": after the key";
    }
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

// Polygons of five and six corners, tessellated and drawn as lines (wireframe, then the stencil outline)
// by every submission method from twelve angles. On Mesa's software drivers the lit wireframe frames
// corrupted the heap (under AddressSanitizer an abort at a later allocation, often the outline's first
// variant): the frames must come out with the model's edges drawn, and the line smoothing and the
// programs' facing switch must be as they were after each frame.
TEST_F(ModelLoaderTestsGL, TessellatedPolygonsDrawnAsLinesLeaveTheHeapWhole)
{
    {
        std::ifstream in("Models/descriptor/ball.obj", std::ios::binary);
        ASSERT_TRUE(in.good()) << "run from the repository root";
        std::ofstream out(directory + "ball.obj", std::ios::binary);
        out << in.rdbuf();
    }
    start("ball.obj");
    if (!test->capabilities.tessellation)
        GTEST_SKIP() << "the driver offers no tessellation";
    key('u');
    special(GLUT_KEY_F10);
    for (int i = 0; i < 24; ++i)
        key('n');
    ASSERT_TRUE(test->isTessellationActive());
    ASSERT_EQ(8.0f, test->tessellationLevel);

    const bool lineSmoothing = glIsEnabled(GL_LINE_SMOOTH) != GL_FALSE;
    for (unsigned char mode : {'w', 'j'})
    {
        key(mode);
        for (int method : {GLUT_KEY_F3, GLUT_KEY_F4, GLUT_KEY_F5})
        {
            special(method);
            for (int angle = 0; angle < 360; angle += 30)
            {
                test->cameraAngleX = angle / 2.0;
                test->cameraAngleY = angle;
                frame();
                EXPECT_EQ(lineSmoothing, glIsEnabled(GL_LINE_SMOOTH) != GL_FALSE)
                    << mode << " F" << method << " " << angle;
                for (const auto& program : test->lightingLODShaders)
                    EXPECT_FALSE(program && program->getFacingFromNormal()) << mode << " F" << method << " " << angle;
                EXPECT_GT(nonBackgroundPixels(lastFrame), 500) << mode << " F" << method << " " << angle;
            }
        }
        key(mode);
    }
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

// The environment target is remade at every resize. The scene pass leaves its colour texture bound, the
// HUD leaves 2D texturing on, and the frame-rate text was drawn into its cache with both still so: Mesa
// then kept the texture's storage after it was deleted, so every resize with environment mapping on left
// a window-sized texture behind for the rest of the session (the soak's model viewer grew by megabytes a
// minute). Resizes with the environment on and a new frame-rate text each frame, in both lighting
// pipelines, leave the heap where the first ones left it.
TEST_F(ModelLoaderTestsGL, ResizesWithEnvironmentMappingLeaveNoTargetsBehind)
{
    if (TL_UNDER_SANITIZER)
        GTEST_SKIP() << "the sanitizer's allocator does not report the heap in use through mallinfo2";
    start("square.ply");
    if (!test->capabilities.frameBufferObject)
        GTEST_SKIP() << "the driver lacks GL_EXT_framebuffer_object";
    for (unsigned char model : {'1', '2'})
    {
        SCOPED_TRACE(std::string("lighting model ") + static_cast<char>(model));
        key(model);
        key('e');
        constexpr int rounds = 10;
        std::size_t afterFirstRounds = 0;
        for (int round = 0; round < rounds; ++round)
        {
            // Sizes within the window, so every frame is drawn in full; each a different size.
            test->changeSize(width - 8 * round, height - 6 * round);
            for (int f = 0; f < 2; ++f)
            {
                // A new frame-rate text each frame, as the program shows every second.
                test->frameRateText = std::to_string(round * 2 + f) + ".0 FPS";
                test->renderScene();
            }
            if (round == 1)
                afterFirstRounds = settledHeapInUse();
        }
        const std::size_t afterAllRounds = settledHeapInUse();
        key('e');
        // Each target kept would add over 1 MB (a 600 x 450 RGBA texture), 8 MB over the last eight rounds.
        EXPECT_LT(static_cast<double>(afterAllRounds), static_cast<double>(afterFirstRounds) + 2.0 * width * height * 4)
            << "heap in use after 2 resizes " << afterFirstRounds << " B, after " << rounds << " resizes "
            << afterAllRounds << " B";
    }
    test->changeSize(width, height);
    EXPECT_EQ(std::string::npos, output.str().find("glGetError() returned"));
}

namespace
{
// The GL state a pass of the scene may touch, as the caller sees it.
struct PassState
{
    std::vector<GLboolean> enables;
    std::vector<GLint> values;
    GLfloat lineWidth = 0.0f;

    bool operator==(const PassState& other) const
    {
        return enables == other.enables && values == other.values && lineWidth == other.lineWidth;
    }
};

// The enables of PassState, in order; the lighting states and the stencil test last (the outline forces them).
const GLenum passEnables[] = {GL_TEXTURE_2D,  GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_CULL_FACE, GL_FOG,
                              GL_LINE_SMOOTH, GL_DEPTH_TEST,    GL_LIGHTING,      GL_NORMALIZE, GL_LIGHT0,
                              GL_LIGHT1,      GL_COLOR_MATERIAL, GL_VERTEX_PROGRAM_TWO_SIDE, GL_STENCIL_TEST};
constexpr std::size_t outlineForcedEnables = 7;

PassState passState(bool tessellation)
{
    PassState state;
    for (GLenum cap : passEnables)
        state.enables.push_back(glIsEnabled(cap));
    for (GLenum name : {GL_ACTIVE_TEXTURE, GL_CURRENT_PROGRAM, GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING})
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        state.values.push_back(value);
    }
    // Unit 0's texture and environment mode.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    GLint binding = 0, environmentMode = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environmentMode);
    glActiveTexture(static_cast<GLenum>(active));
    state.values.push_back(binding);
    state.values.push_back(environmentMode);
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    state.values.push_back(polygonMode[0]);
    state.values.push_back(polygonMode[1]);
    GLint patchVertices = 0;
    if (tessellation)
        glGetIntegerv(GL_PATCH_VERTICES, &patchVertices);
    state.values.push_back(patchVertices);
    glGetFloatv(GL_LINE_WIDTH, &state.lineWidth);
    return state;
}

std::string describe(const PassState& state)
{
    std::ostringstream text;
    text << "enables";
    for (GLboolean on : state.enables)
        text << " " << int(on);
    text << " | active texture, program, array buffer, index buffer, unit-0 texture, env mode, polygon modes, "
            "patch size:";
    for (GLint value : state.values)
        text << " " << value;
    text << " | line width " << state.lineWidth;
    return text.str();
}
} // namespace

// Every pass of test 3 leaves the caller's GL state as it found it, across a table of settings: texturing,
// sphere and environment mapping (in the environment pass and the scene pass), tessellated patches of two
// sizes, wireframe, the outline pass and the stencil outline helper. The caller's state is set to values
// no pass uses (a patch size of 5, 2D texturing and S/T generation on, GL_REPLACE, another texture, line
// width 2). The stencil outline forces what its steps say: line width 1, filled polygons, the stencil test
// off and the six lighting states on.
TEST_F(ModelLoaderTestsGL, PassesPutBackTheStateTheyChange)
{
    writePly(directory + "mixed.ply",
             {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {2, -1, 0}, {3, -1, 0}, {3, 1, 0}, {2, 1, 0}},
             {{0, 1, 2}, {0, 2, 3}, {4, 5, 6, 7}});
    start("mixed.ply");
    const bool tessellation = test->capabilities.tessellation;
    frame();
    GLuint callerTexture = 0;
    glGenTextures(1, &callerTexture);

    struct Case
    {
        const char* name;
        std::vector<int> specialKeys;
        std::string keys;
    } cases[] = {
        {"plain, fixed pipeline", {}, "1"},
        {"texturing, phong", {}, "2t"},
        {"sphere mapping, fixed pipeline", {}, "1s"},
        {"environment mapping, fixed pipeline", {}, "1e"},
        {"environment mapping, phong", {}, "2e"},
        {"tessellation, texturing", {GLUT_KEY_F10}, "2t"},
        {"tessellation with a geometry stage, environment mapping", {GLUT_KEY_F11}, "2e"},
        {"wireframe, outline", {}, "2wj"},
        {"high-quality outline, tessellation", {GLUT_KEY_F10}, "2k"},
        {"motion blur, texturing", {GLUT_KEY_F6}, "1t"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (test)
        {
            test->close(); // a fresh test per case
            test.reset();
        }
        start("mixed.ply");
        for (int k : c.specialKeys)
            special(k);
        for (char k : c.keys)
            key(static_cast<unsigned char>(k));
        frame(); // builds the caches and targets the pass uses

        for (bool environmentPass : {true, false})
            for (bool outlinePass : {false, true})
            {
                if (environmentPass && outlinePass)
                    continue;
                glEnable(GL_TEXTURE_2D);
                glEnable(GL_TEXTURE_GEN_S);
                glEnable(GL_TEXTURE_GEN_T);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, callerTexture);
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
                glLineWidth(2.0f);
                if (tessellation)
                    glPatchParameteri(GL_PATCH_VERTICES, 5);
                const PassState before = passState(tessellation);
                test->renderModelPass(environmentPass, outlinePass);
                const PassState after = passState(tessellation);
                EXPECT_EQ(describe(before), describe(after))
                    << "renderModelPass(" << environmentPass << ", " << outlinePass << ")";
            }

        PassState before = passState(tessellation);
        const float outlineColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        drawWithStencilOutline(*test, test->capabilities, test->lightingLODShaders, outlineColour,
                               [this](bool outlinePass) { test->renderModelPass(false, outlinePass); });
        PassState after = passState(tessellation);
        // Forced by the outline's steps: line width, polygon mode, the stencil test and the lighting states.
        after.lineWidth = before.lineWidth;
        after.values[6] = before.values[6];
        after.values[7] = before.values[7];
        for (std::size_t i = std::size(passEnables) - outlineForcedEnables; i < std::size(passEnables); ++i)
            after.enables[i] = before.enables[i];
        EXPECT_EQ(describe(before), describe(after)) << "drawWithStencilOutline";
        EXPECT_EQ(GL_NO_ERROR, glGetError());
    }
    glDeleteTextures(1, &callerTexture);
}
