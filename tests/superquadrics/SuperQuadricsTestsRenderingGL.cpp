// The super quadrics scene's frames on the real driver: the lights of the first
// frame, the double-size target of the high-quality outline after a resize,
// the memory report's timing, the outline and fog colours on both
// backgrounds, motion blur, and pictures that agree across the submission
// methods and differ where a setting should change them.

#include "SuperQuadricsTestsGLFixture.h"
#include "framework/ScenePasses.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace Tessaloom;

namespace
{
const std::string memoryReportRule(70, '=');

// Rows at the top that hold the frame-rate text.
constexpr int frameRateRows = 20;

class SuperQuadricsRenderingTest : public SuperQuadricsGLTest
{
  protected:
    void SetUp() override
    {
        SuperQuadricsGLTest::SetUp();
        test->showUIInformation = 0;
        // The first frame builds the geometry; later frames only draw.
        renderFrames(1);
    }

    // One frame with the lights held still, so two frames differ only by the settings.
    FramePixels still()
    {
        holdLights();
        renderFrames(1);
        return lastFrame();
    }

    static bool isSceneRow(int y) { return y < gltest::windowHeight - frameRateRows; }

    // Pixels of the scene area that differ between two frames.
    static int differingPixels(const FramePixels& a, const FramePixels& b)
    {
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (isSceneRow(y) && a.at(x, y) != b.at(x, y))
                    ++count;
        return count;
    }

    static int pixelsOf(const FramePixels& frame, std::array<int, 3> colour)
    {
        int count = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (isSceneRow(y) && frame.at(x, y) == colour)
                    ++count;
        return count;
    }
};

TEST_F(SuperQuadricsRenderingTest, FirstFrameMovesTheLightsOffTheirStartingPlaces)
{
    // A fresh test: its first frame.
    makeFreshTest();
    renderFrames(1);

    // Read in eye coordinates; the viewing transform only moves along z.
    float light0[4];
    float light1[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, light0);
    glGetLightfv(GL_LIGHT1, GL_POSITION, light1);
    const float expected0[4] = {2.0105f, 2.99995f, -1.9895f, 0.0f};
    const float expected1[4] = {-1.00005f, -1.9895f, 2.99995f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(expected0[i], light0[i], 1e-4) << i;
        EXPECT_NEAR(expected1[i], light1[i], 1e-4) << i;
    }

    // Positional lights: w = 1, and the eye sits 15 units away.
    press('l');
    renderFrames(1);
    glGetLightfv(GL_LIGHT0, GL_POSITION, light0);
    EXPECT_EQ(1.0f, light0[3]);
    EXPECT_NEAR(-2.0f + std::sin(test->lightSinAngle) - 15.0f, light0[2], 1e-4);
}

TEST_F(SuperQuadricsRenderingTest, EveryResizeRecreatesTheDoubleSizeTarget)
{
    ASSERT_NE(nullptr, test->depthStencilFBO);
    EXPECT_EQ(2 * gltest::windowWidth, test->depthStencilFBO->width);

    const std::string output = capture([&] { test->changeSize(320, 200); });
    const std::string expectedStart = "New screenWidth: 320\n"
                                      "New screenHeight: 200\n\n"
                                      "Depth Stencil FBO Render-to-texture ratioFactor:\t  1\n"
                                      "Depth Stencil FBO Render-to-texture multiplicationFactor: 2\n"
                                      "Framebuffer initialization is complete.\n"
                                      "checkFrameBufferStatus() reported all ok.\n"
                                      "\n===== FBO STATUS =====\n";
    EXPECT_EQ(expectedStart, output.substr(0, expectedStart.size()));
    EXPECT_NE(std::string::npos, output.find("Color Attachment 0: GL_TEXTURE, 640x400, GL_RGBA8\n"));
    EXPECT_NE(std::string::npos,
              output.find("Depth Attachment:   GL_RENDERBUFFER, 640x400, GL_DEPTH_STENCIL\n"
                          "Stencil Attachment: GL_RENDERBUFFER, 640x400, GL_DEPTH_STENCIL\n"));
    EXPECT_EQ(std::string::npos, output.find("glGetError"));
    EXPECT_EQ(640, test->depthStencilFBO->width);
    EXPECT_EQ(400, test->depthStencilFBO->height);
    EXPECT_TRUE(glIsFramebufferEXT(test->depthStencilFBO->frameBuffer));
    EXPECT_TRUE(glIsTexture(test->depthStencilFBO->colourTexture));

    // The high-quality outline draws into it and shows it over the window.
    capture([&] { test->changeSize(gltest::windowWidth, gltest::windowHeight); });
    test->currentLightingModel = FIXED_PIPELINE;
    press('k');
    const std::string frameOutput = renderFrames(1);
    EXPECT_EQ(std::string::npos, frameOutput.find("glGetError")) << frameOutput;
    EXPECT_GT(pixelsOf(lastFrame(), {0, 0, 0}), 1000);
    GLint boundFramebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &boundFramebuffer);
    EXPECT_EQ(0, boundFramebuffer);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(gltest::windowWidth, viewport[2]);
}

TEST_F(SuperQuadricsRenderingTest, ADoubleSizeTargetBeyondTheDriverLimitsFallsBackToTheWindowSize)
{
    ASSERT_NE(nullptr, test->depthStencilFBO);
    const OutlineTargetLimits limits = queryOutlineTargetLimits();
    const int limit = std::min({limits.maxRenderbufferSize, limits.maxTextureSize, limits.maxViewportWidth});
    ASSERT_GT(limit, 0);
    // Twice this width is just beyond the limit; the width itself fits.
    const int wide = limit / 2 + 4;
    const std::string output = capture([&] { test->changeSize(wide, 100); });
    const std::string expected = "Depth Stencil FBO Render-to-texture multiplicationFactor lowered from 2 to 1: " +
                                 std::to_string(2 * wide) + "x200 exceeds the driver's size limit of " +
                                 std::to_string(limit) +
                                 ".\n"
                                 "Depth Stencil FBO Render-to-texture ratioFactor:\t  1\n"
                                 "Depth Stencil FBO Render-to-texture multiplicationFactor: 1\n"
                                 "Framebuffer initialization is complete.\n";
    EXPECT_NE(std::string::npos, output.find(expected)) << output;
    EXPECT_EQ(std::string::npos, output.find("glGetError")) << output;
    EXPECT_EQ(wide, test->depthStencilFBO->width);
    EXPECT_EQ(100, test->depthStencilFBO->height);

    // Back at the window size, twice the window again, with no lowered-factor line.
    const std::string back = capture([&] { test->changeSize(gltest::windowWidth, gltest::windowHeight); });
    EXPECT_EQ(std::string::npos, back.find("lowered")) << back;
    EXPECT_NE(std::string::npos, back.find("multiplicationFactor: 2\n"));
    EXPECT_EQ(2 * gltest::windowWidth, test->depthStencilFBO->width);
}

TEST_F(SuperQuadricsRenderingTest, MemoryReportComesOnTheSecondFrameAfterEachRebuild)
{
    // A fresh test reports on its third frame: the first one rebuilds.
    makeFreshTest();
    test->currentLightingModel = FIXED_PIPELINE;
    const bool expectedReport[] = {false, false, true, false, false};
    for (bool expected : expectedReport)
        EXPECT_EQ(expected, renderFrames(1).find(memoryReportRule) != std::string::npos);

    press('z'); // rebuild on the next frame
    const bool afterRebuild[] = {false, false, true, false};
    for (bool expected : afterRebuild)
        EXPECT_EQ(expected, renderFrames(1).find(memoryReportRule) != std::string::npos);
}

// The HUD shows the memory difference of the scenario on screen, not the one
// before: the snapshot two frames after a rebuild draws the HUD again.
TEST_F(SuperQuadricsRenderingTest, HUDShowsTheMemoryDifferenceOfTheCurrentScenario)
{
    test->currentLightingModel = FIXED_PIPELINE;
    test->showUIInformation = 1;
    // Mesa reports no video memory; the driver object takes NVIDIA's figures as the
    // NVX query would give them (kilobytes), and the query itself changes nothing here.
    test->driverInfo->isNvidia = true;
    const std::string label = "Memory difference from last Test Scenario: ";
    auto shownDifference = [&]
    {
        for (const HUDLine& line : test->hudTextCache.lines())
            if (line.text.rfind(label, 0) == 0)
                return line.text.substr(label.size());
        return std::string("no such line");
    };
    struct Scenario
    {
        unsigned char key;
        int availableBefore; // megabytes when the rebuild takes its snapshot
        int availableAfter;  // megabytes the snapshot two frames later reads
        const char* difference;
    };
    const Scenario scenarios[] = {{'x', 1000, 960, "40"}, {'p', 960, 900, "60"}, {'z', 900, 905, "5"}};
    for (const Scenario& scenario : scenarios)
    {
        test->driverInfo->currentAvailableVideoMemory = scenario.availableBefore * 1024;
        press(scenario.key);
        renderFrames(1); // rebuilds; the HUD shows the key's new settings
        EXPECT_EQ("0", shownDifference()) << scenario.key;
        test->driverInfo->currentAvailableVideoMemory = scenario.availableAfter * 1024;
        const int renders = test->hudTextCache.renderCount();
        EXPECT_NE(std::string::npos, renderFrames(2).find(memoryReportRule)) << scenario.key;
        EXPECT_EQ(scenario.difference, shownDifference()) << scenario.key;
        EXPECT_EQ(test->hudLines(), test->hudTextCache.lines()) << scenario.key;
        EXPECT_EQ(renders + 1, test->hudTextCache.renderCount()) << scenario.key;
        // Later frames show it from the cache.
        renderFrames(2);
        EXPECT_EQ(renders + 1, test->hudTextCache.renderCount()) << scenario.key;
    }
    test->driverInfo->isNvidia = false;
}

TEST_F(SuperQuadricsRenderingTest, OutlineTakesTheHUDTextColourOnEitherBackground)
{
    test->currentLightingModel = FIXED_PIPELINE;
    struct Case
    {
        bool whiteBackground;
        std::array<int, 3> outline;
    };
    const Case cases[] = {{true, {0, 0, 0}}, {false, {255, 255, 255}}};
    for (const Case& c : cases)
    {
        test->blackOrWhiteBackground = c.whiteBackground;
        test->useOutline = 0;
        const FramePixels plain = still();
        test->useOutline = 1;
        const FramePixels outlined = still();

        // Only pixels outside the silhouettes change, all towards the outline colour.
        int towardsOutline = 0;
        int awayFromOutline = 0;
        for (int y = 0; y < plain.height; ++y)
            for (int x = 0; x < plain.width; ++x)
            {
                if (!isSceneRow(y) || plain.at(x, y) == outlined.at(x, y))
                    continue;
                const int before = plain.at(x, y)[0] + plain.at(x, y)[1] + plain.at(x, y)[2];
                const int after = outlined.at(x, y)[0] + outlined.at(x, y)[1] + outlined.at(x, y)[2];
                ((after < before) == c.whiteBackground ? towardsOutline : awayFromOutline)++;
            }
        EXPECT_GT(towardsOutline, 2000) << (c.whiteBackground ? "white" : "black");
        EXPECT_EQ(0, awayFromOutline) << (c.whiteBackground ? "white" : "black");
        EXPECT_GT(pixelsOf(outlined, c.outline), 1000) << (c.whiteBackground ? "white" : "black");
    }
}

TEST_F(SuperQuadricsRenderingTest, MotionBlurBlendsEachFrameIntoThePreviousOnes)
{
    test->currentLightingModel = FIXED_PIPELINE;
    // A background pixel right of the grid.
    const int x = gltest::windowWidth - 15;
    const int y = gltest::windowHeight / 2;

    // White frames, then black ones: how bright the background stays on the
    // first black frames. (Mesa's accumulation buffer does not scale exactly by
    // the factors given, so the test compares sizes instead of computing values.)
    auto fadeToBlack = [&](float motionBlurSize)
    {
        test->blackOrWhiteBackground = true;
        test->motionBlurSize = motionBlurSize;
        pressSpecial(GLUT_KEY_F6);
        EXPECT_TRUE(test->resetAccumulationBuffer);
        renderFrames(2);
        EXPECT_FALSE(test->resetAccumulationBuffer);
        EXPECT_EQ((std::array<int, 3>{255, 255, 255}), lastFrame().at(x, y));
        press('b');
        std::vector<int> fade;
        for (int frame = 0; frame < 3; ++frame)
        {
            renderFrames(1);
            fade.push_back(lastFrame().at(x, y)[0]);
        }
        pressSpecial(GLUT_KEY_F6);
        return fade;
    };

    const std::vector<int> slow = fadeToBlack(0.9f);
    const std::vector<int> fast = fadeToBlack(0.3f);
    for (const std::vector<int>* fade : {&slow, &fast})
    {
        // Each black frame takes some of the light the earlier ones left.
        EXPECT_LT((*fade)[0], 255);
        EXPECT_LT((*fade)[1], (*fade)[0]);
        EXPECT_LT((*fade)[2], (*fade)[1]);
        EXPECT_GT((*fade)[2], 0);
    }
    // A larger size keeps more of the previous frames.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_GT(slow[frame], fast[frame]) << "black frame " << frame;

    // Without motion blur the frame is shown as drawn.
    renderFrames(1);
    EXPECT_EQ((std::array<int, 3>{0, 0, 0}), lastFrame().at(x, y));
}

TEST_F(SuperQuadricsRenderingTest, FogTakesTheBackgroundColour)
{
    test->currentLightingModel = FIXED_PIPELINE;
    for (bool white : {true, false})
    {
        test->blackOrWhiteBackground = white;
        test->useFog = 0;
        const FramePixels clear = still();
        EXPECT_FALSE(glIsEnabled(GL_FOG));
        test->useFog = 1;
        const FramePixels fogged = still();
        EXPECT_TRUE(glIsEnabled(GL_FOG));

        float fogColour[4];
        glGetFloatv(GL_FOG_COLOR, fogColour);
        const float expected = white ? 1.0f : 0.0f;
        EXPECT_EQ(expected, fogColour[0]);
        EXPECT_EQ(expected, fogColour[1]);
        EXPECT_EQ(expected, fogColour[2]);
        EXPECT_EQ(1.0f, fogColour[3]);

        // The solids fade towards the background, never away from it.
        long shift = 0;
        int wrongWay = 0;
        for (int yy = 0; yy < clear.height; ++yy)
            for (int xx = 0; xx < clear.width; ++xx)
            {
                if (!isSceneRow(yy))
                    continue;
                for (int channel = 0; channel < 3; ++channel)
                {
                    const int change = fogged.at(xx, yy)[channel] - clear.at(xx, yy)[channel];
                    shift += white ? change : -change;
                    if ((white && change < -1) || (!white && change > 1))
                        ++wrongWay;
                }
            }
        EXPECT_GT(shift, 50000) << (white ? "white" : "black");
        EXPECT_EQ(0, wrongWay) << (white ? "white" : "black");
    }
}

TEST_F(SuperQuadricsRenderingTest, EveryMethodDrawsTheSamePicture)
{
    const VBOTestMode methods[] = {USE_NO_CACHING_METHOD_1, USE_NO_CACHING_METHOD_2, USE_VERTEX_ARRAYS,
                                   USE_DISPLAY_LISTS, USE_VBOS};
    for (LightingModel model : {FIXED_PIPELINE, PHONG})
    {
        test->currentLightingModel = model;
        test->currentVBOTest = USE_VBOS;
        test->geometryNeedsRebuild = true;
        renderFrames(1);
        const FramePixels reference = still();
        EXPECT_GT(
            differingPixels(reference, FramePixels{reference.width, reference.height,
                                                   std::vector<unsigned char>(reference.rgb.size(), 255)}),
            20000);
        for (VBOTestMode method : methods)
        {
            test->currentVBOTest = method;
            test->geometryNeedsRebuild = true;
            renderFrames(1);
            EXPECT_EQ(0, differingPixels(reference, still()))
                << vboTestModeLogName(method) << " with lighting model " << model;
        }
    }
}

TEST_F(SuperQuadricsRenderingTest, EachLightingModelShadesDifferently)
{
    std::vector<FramePixels> pictures;
    for (LightingModel model : {FIXED_PIPELINE, PHONG, BLINN_PHONG, GAUSSIAN, TOON, GOOCH})
    {
        test->currentLightingModel = model;
        pictures.push_back(still());
    }
    // Below OpenGL 3.3 every shader model is the one simple Phong program.
    const size_t distinctModels = test->driverInfo->supportsGLSL330 ? pictures.size() : 2;
    for (size_t a = 0; a < distinctModels; ++a)
        for (size_t b = a + 1; b < distinctModels; ++b)
            EXPECT_GT(differingPixels(pictures[a], pictures[b]), 5000) << "models " << a << " and " << b;
}

TEST_F(SuperQuadricsRenderingTest, TexturingAndSphereMappingChangeThePicture)
{
    for (LightingModel model : {FIXED_PIPELINE, PHONG})
    {
        test->currentLightingModel = model;
        test->useTexturing = test->useSphericalMapping = 0;
        const FramePixels plain = still();
        press('t');
        const FramePixels textured = still();
        press('s');
        const FramePixels sphereMapped = still();
        EXPECT_GT(differingPixels(plain, textured), 20000) << "model " << model;
        EXPECT_GT(differingPixels(textured, sphereMapped), 20000) << "model " << model;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        press('s');
    }
}

TEST_F(SuperQuadricsRenderingTest, KeysPrintTheirLinesAndRebuildTheHUD)
{
    test->updateHUD = false;
    EXPECT_EQ("Slices: 39 Segments: 39\n\n", press('x'));
    EXPECT_TRUE(test->updateHUD);
    EXPECT_TRUE(test->geometryNeedsRebuild);

    test->updateHUD = false;
    EXPECT_EQ("", press('Q'));
    EXPECT_TRUE(test->updateHUD);

    test->updateHUD = false;
    EXPECT_EQ("", pressSpecial(GLUT_KEY_LEFT));
    EXPECT_TRUE(test->updateHUD);

    test->cameraAngleX = 10.0;
    test->cameraDistance = 3.0;
    test->mouseX = 42.0;
    EXPECT_EQ("Camera reset.\n", press('r'));
    EXPECT_EQ(0.0, test->cameraAngleX);
    EXPECT_EQ(0.0, test->cameraDistance);
    EXPECT_EQ(42.0, test->mouseX);

    EXPECT_EQ("Toggle VSynch: off\n", press('v'));
    EXPECT_EQ(0, test->useVSynch);
    EXPECT_EQ("useMotionBlurForScene: ACCUM BUFFER\n", pressSpecial(GLUT_KEY_F6));
    EXPECT_TRUE(test->useMotionBlurForScene);
    EXPECT_TRUE(test->resetAccumulationBuffer);

    // The HUD the next frame draws shows the new state.
    const std::vector<HUDLine> lines = test->hudLines();
    EXPECT_EQ("Tessellation Level:           39", lines[2].text);
    EXPECT_EQ("Motion Blur: ACCUM BUFFER", lines[15].text);
    EXPECT_EQ("VSynch: off", lines[6].text);
}

TEST_F(SuperQuadricsRenderingTest, CloseReleasesEveryGLObject)
{
    const GLuint list = test->submission.firstDisplayList;
    const GLuint hudList = test->hudDisplayList;
    ASSERT_NE(nullptr, test->submission.buffersOf(0));
    const GLuint buffer = test->submission.buffersOf(0)->positions;
    const GLuint texture = test->textureName;
    const GLuint framebuffer = test->depthStencilFBO->frameBuffer;
    ASSERT_TRUE(glIsBuffer(buffer));
    ASSERT_TRUE(glIsTexture(texture));

    capture([&] { test->close(); });
    EXPECT_FALSE(glIsList(list));
    EXPECT_FALSE(glIsList(hudList));
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsFramebufferEXT(framebuffer));
    EXPECT_EQ(nullptr, test->depthStencilFBO);
    EXPECT_EQ(nullptr, test->driverInfo);
    for (const auto& program : test->lightingShaders)
        EXPECT_EQ(nullptr, program);
    for (const auto& program : test->lightingLODShaders)
        EXPECT_EQ(nullptr, program);
    test.reset(); // the destructor makes no GL call
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}
} // namespace

// Polygons drawn as lines: only where the driver's line stages fail on tessellated patches and
// tessellation is active does beginTessellatedLines switch smoothing off and the tessellated
// programs to facing from the normal; endTessellatedLines puts back what was there, also when
// the calls nest (the outline pass inside wireframe).
TEST(TessellatedLines, ChangeOnlyWhereTheDriverFailsAndPutBackWhatWasThere)
{
    struct Case
    {
        bool fault;
        bool lod;
        LightingModel model;
        bool changes;
    };
    const Case cases[] = {
        {true, true, PHONG, true},
        {false, true, PHONG, false},          // other drivers
        {true, false, PHONG, false},          // tessellation off
        {true, true, FIXED_PIPELINE, false},  // no program draws the patches
    };
    const bool initialSmoothing = glIsEnabled(GL_LINE_SMOOTH) != GL_FALSE;
    // Two programs (not built: the setting is the object's) and an empty slot.
    SurfaceLightingLODShaders programs;
    programs[0] = std::make_unique<OpenGLShaderSurfaceLightingLODModels>(nullptr, false, false);
    programs[2] = std::make_unique<OpenGLShaderSurfaceLightingLODModels>(nullptr, true, true);
    const auto facing = [&programs](bool on)
    {
        const bool first = programs[0]->setFacingFromNormal(on);
        EXPECT_EQ(first, programs[2]->setFacingFromNormal(on));
        return first;
    };
    for (const Case& c : cases)
    {
        for (bool smoothing : {true, false})
        {
            SceneCapabilities capabilities;
            capabilities.tessellation = true;
            capabilities.tessellatedLinesFault = c.fault;
            ShadedSceneSettings settings(USE_VBOS);
            settings.useTessellationLOD = c.lod;
            settings.currentLightingModel = c.model;
            if (smoothing)
                glEnable(GL_LINE_SMOOTH);
            else
                glDisable(GL_LINE_SMOOTH);

            const TessellatedLines outer = beginTessellatedLines(settings, capabilities, programs);
            EXPECT_EQ(c.changes, outer.changed);
            EXPECT_EQ(smoothing && !c.changes, glIsEnabled(GL_LINE_SMOOTH) != GL_FALSE);
            EXPECT_EQ(c.changes, facing(c.changes));
            const TessellatedLines inner = beginTessellatedLines(settings, capabilities, programs);
            endTessellatedLines(inner);
            EXPECT_EQ(c.changes, facing(c.changes)) << "the inner end leaves the outer setting";
            endTessellatedLines(outer);

            EXPECT_EQ(smoothing, glIsEnabled(GL_LINE_SMOOTH) != GL_FALSE) << c.fault << c.lod << c.model;
            EXPECT_FALSE(facing(false));
        }
    }
    if (initialSmoothing)
        glEnable(GL_LINE_SMOOTH);
    else
        glDisable(GL_LINE_SMOOTH);
}
