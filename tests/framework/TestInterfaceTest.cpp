// The test base on a real context: starting state, quality switches, text,
// the cached HUD, the frame-rate counter and the mouse camera.
#include "platform/Platform.h"
#include "framework/TestInterface.h"
#include "vbotest/VBOTests.h"

#include "CoutCapture.h"
#include "GLTestEnvironment.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

namespace
{
// The smallest concrete test: counts how often its HUD lines are built.
class ProbeTest : public TestInterface
{
  public:
    ProbeTest(bool multiSample = false)
        : TestInterface(gltest::windowWidth, gltest::windowHeight, "T/", "t.png", "M/", "m.ply", "d.tsr",
                        multiSample)
    {
    }
    void renderScene() override {}
    void changeSize(int width, int height) override
    {
        beginChangeSize(width, height);
        endChangeSize();
    }
    KeyOutcome keyboard(unsigned char key, int, int) override
    {
        if (key == 'r')
            resetCamera();
        updateHUD = true;
        return KeyOutcome::Done;
    }
    KeyOutcome specialKeys(int, int, int) override
    {
        updateHUD = true;
        return KeyOutcome::Done;
    }
    SceneFigures sceneFigures() const override { return {}; }
    void close() override { releaseBaseResources(); }
    std::vector<HUDLine> hudLines() const override
    {
        ++hudBuilds;
        return {{1, screenHeight - 15, "Probe line"}};
    }
    mutable int hudBuilds = 0;
};

std::unique_ptr<ProbeTest> makeProbe(bool multiSample = false)
{
    CoutCapture capture;
    return std::make_unique<ProbeTest>(multiSample);
}

TEST(TestInterface, StartingState)
{
    CoutCapture capture;
    ProbeTest test(true);
    EXPECT_EQ(0, test.frameCount);
    EXPECT_EQ(0, test.timerStartCount);
    EXPECT_EQ("", test.frameRateText);
    EXPECT_EQ(1, test.useVSynch);
    EXPECT_EQ(0, test.autoRotate);
    EXPECT_TRUE(test.blackOrWhiteBackground);
    EXPECT_EQ(0, test.wireframe);
    EXPECT_EQ(1, test.showUIInformation);
    EXPECT_TRUE(test.updateHUD);
    EXPECT_FLOAT_EQ(0.6f, test.motionBlurSize);
    EXPECT_FALSE(test.useMotionBlurForScene);
    EXPECT_EQ(0.0, test.cameraAngleX + test.cameraAngleY + test.cameraPanX + test.cameraPanY +
                       test.cameraDistance);
    EXPECT_EQ("T/", test.texturesDirectory);
    EXPECT_EQ("t.png", test.textureFileName);
    EXPECT_EQ("M/", test.modelsDirectory);
    EXPECT_EQ("m.ply", test.modelFileName);
    EXPECT_EQ("d.tsr", test.modelLoaderDescriptorFileName);
    EXPECT_EQ(1000000000, test.timerFrequency);
    EXPECT_NE(0u, test.hudDisplayList);
    ASSERT_NE(nullptr, test.driverInfo);
    EXPECT_TRUE(test.driverInfo->detected);

    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    EXPECT_EQ(maxTextureSize, test.maxTextureWidth);
    EXPECT_EQ(maxTextureSize, test.maxTextureHeight);

    // The driver report is the first thing the construction prints.
    EXPECT_EQ(0u, capture.text().find("\nOpenGL Driver Info\n"));

    // Starting GL state.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    GLint blendSource = 0, blendDestination = 0, alphaFunction = 0;
    glGetIntegerv(GL_BLEND_SRC, &blendSource);
    glGetIntegerv(GL_BLEND_DST, &blendDestination);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunction);
    EXPECT_EQ(GL_SRC_ALPHA, blendSource);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, blendDestination);
    EXPECT_EQ(GL_GREATER, alphaFunction);
    GLdouble clearDepth = 0.0;
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_EQ(1.0, clearDepth);
    test.close();
    EXPECT_EQ(nullptr, test.driverInfo);
    EXPECT_FALSE(glIsList(test.hudDisplayList));
}

GLint hint(GLenum target)
{
    GLint value = 0;
    glGetIntegerv(target, &value);
    return value;
}

TEST(QualityRendering, EnableAndDisableReadBack)
{
    for (bool multiSample : {false, true})
    {
        glDisable(GL_MULTISAMPLE);
        glDisable(GL_POLYGON_SMOOTH);
        glHint(GL_POLYGON_SMOOTH_HINT, GL_DONT_CARE);
        enableQualityRendering(multiSample, false);
        EXPECT_EQ(multiSample, glIsEnabled(GL_MULTISAMPLE) == GL_TRUE);
        EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
        EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
        EXPECT_EQ(multiSample, glIsEnabled(GL_POLYGON_SMOOTH) == GL_TRUE);
        EXPECT_EQ(GL_NICEST, hint(GL_POINT_SMOOTH_HINT));
        EXPECT_EQ(GL_NICEST, hint(GL_LINE_SMOOTH_HINT));
        EXPECT_EQ(multiSample ? GL_NICEST : GL_DONT_CARE, hint(GL_POLYGON_SMOOTH_HINT));
        EXPECT_EQ(GL_NICEST, hint(GL_FOG_HINT));
        EXPECT_EQ(GL_NICEST, hint(GL_GENERATE_MIPMAP_HINT));
        EXPECT_EQ(GL_NICEST, hint(GL_PERSPECTIVE_CORRECTION_HINT));

        glEnable(GL_MULTISAMPLE);
        disableQualityRendering(multiSample, false);
        // Multisampling goes off even when it was not requested.
        EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE));
        EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH));
        EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_SMOOTH));
        EXPECT_EQ(GL_FASTEST, hint(GL_POINT_SMOOTH_HINT));
        EXPECT_EQ(GL_FASTEST, hint(GL_FOG_HINT));
        EXPECT_EQ(GL_FASTEST, hint(GL_PERSPECTIVE_CORRECTION_HINT));
        EXPECT_EQ(multiSample ? GL_FASTEST : GL_DONT_CARE, hint(GL_POLYGON_SMOOTH_HINT));
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST(BitmapText, LeavesTexturingEnabledAndRestoresLightingAndColour)
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    drawBitmapString("abc", 10, 10, red);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(0.25f, colour[0]);
    EXPECT_FLOAT_EQ(0.75f, colour[2]);
    glDisable(GL_TEXTURE_2D);
}

// Pixels of the back buffer that are darker than the white clear colour, within a box.
int darkPixelsIn(int x0, int y0, int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4));
    glReadBuffer(GL_BACK);
    glReadPixels(x0, y0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int dark = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        if (pixels[i] < 128 && pixels[i + 1] < 128 && pixels[i + 2] < 128)
            ++dark;
    return dark;
}

void clearWhite()
{
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST(FrameRate, NothingBeforeASecondThenFramesOverSeconds)
{
    auto test = makeProbe();
    clearWhite();
    CoutCapture capture;
    // The first frame starts the interval; no figure is invented for it.
    test->showFrameRate();
    EXPECT_EQ(0, test->frameCount);
    EXPECT_EQ(test->timerNowCount, test->timerStartCount);
    for (int i = 0; i < 5; ++i)
        test->showFrameRate();
    EXPECT_EQ(5, test->frameCount);
    EXPECT_EQ("", capture.text());
    EXPECT_EQ("", test->frameRateText);
    EXPECT_EQ(0, darkPixelsIn(0, 0, gltest::windowWidth, gltest::windowHeight));
    EXPECT_EQ(1, test->frameRateTextCache.renderCount());

    // The interval began two seconds ago: the sixth frame closes it at 6 / 2 s.
    test->timerStartCount = platformTickCount() - 2 * test->timerFrequency;
    test->showFrameRate();
    EXPECT_EQ("Current framerate: 3.0 FPS\n", capture.text());
    EXPECT_EQ("3.0 FPS", test->frameRateText);
    EXPECT_EQ(0, test->frameCount);
    // The next interval starts where this one ended.
    EXPECT_EQ(test->timerNowCount, test->timerStartCount);
    EXPECT_EQ(2, test->frameRateTextCache.renderCount());

    // The text ends one character cell left of the right edge, 15 pixels below the top.
    const int x = frameRateTextX(gltest::windowWidth, test->frameRateText);
    const int y = frameRateTextY(gltest::windowHeight);
    EXPECT_EQ(gltest::windowWidth - 72, x);
    EXPECT_GT(darkPixelsIn(x, y - 4, 7 * 9, 15), 30);
    EXPECT_EQ(0, darkPixelsIn(0, 0, x - 1, gltest::windowHeight));
    EXPECT_EQ(0, darkPixelsIn(gltest::windowWidth - 8, 0, 8, gltest::windowHeight));

    // Within the next second the counter only counts, and the text comes from its cache.
    test->showFrameRate();
    EXPECT_EQ(1, test->frameCount);
    EXPECT_EQ("Current framerate: 3.0 FPS\n", capture.text());
    EXPECT_EQ(2, test->frameRateTextCache.renderCount());
    test->close();
}

TEST(HUD, CachedUntilItsLinesChange)
{
    auto test = makeProbe();
    clearWhite();
    test->drawHUD();
    EXPECT_EQ(1, test->hudBuilds);
    EXPECT_FALSE(test->updateHUD);
    EXPECT_EQ(1, test->hudTextCache.renderCount());
    const int drawn = darkPixelsIn(0, gltest::windowHeight - 20, 120, 20);
    EXPECT_GT(drawn, 30);

    // Shown from the cache: the lines are not built again, the picture is the same.
    clearWhite();
    test->drawHUD();
    test->drawHUD();
    EXPECT_EQ(1, test->hudBuilds);
    EXPECT_EQ(drawn, darkPixelsIn(0, gltest::windowHeight - 20, 120, 20));

    // A key builds the lines again; lines that did not change are not drawn again.
    test->specialKeys(GLUT_KEY_F4, 0, 0);
    test->drawHUD();
    EXPECT_EQ(2, test->hudBuilds);
    EXPECT_EQ(1, test->hudTextCache.renderCount());

    // A resize lays the HUD out for the new size: the line stays 15 pixels below the top.
    {
        CoutCapture capture;
        test->changeSize(320, 200);
    }
    EXPECT_TRUE(test->updateHUD);
    clearWhite();
    test->drawHUD();
    EXPECT_EQ(3, test->hudBuilds);
    EXPECT_EQ(2, test->hudTextCache.renderCount());
    ASSERT_EQ(1u, test->hudTextCache.lines().size());
    EXPECT_EQ(185, test->hudTextCache.lines()[0].y);
    EXPECT_GT(darkPixelsIn(0, 180, 120, 20), 30);
    EXPECT_EQ(0, darkPixelsIn(0, 200, gltest::windowWidth, gltest::windowHeight - 200));
    {
        CoutCapture capture;
        test->changeSize(gltest::windowWidth, gltest::windowHeight);
    }
    test->close();
}

TEST(HUD, TextColourFollowsTheBackground)
{
    auto test = makeProbe();
    EXPECT_EQ(0.0f, test->hudTextColour()[0]);
    EXPECT_EQ(1.0f, test->backgroundColour()[0]);
    test->blackOrWhiteBackground = false;
    EXPECT_EQ(1.0f, test->hudTextColour()[0]);
    EXPECT_EQ(0.0f, test->backgroundColour()[0]);
    test->close();
}

TEST(MouseCamera, DragsAndWheel)
{
    auto test = makeProbe();
    TestInterface& t = *test;

    // Left drag of 10 right and 5 down.
    t.mouse(0, 0, 100, 100);
    EXPECT_TRUE(t.mouseRotating);
    t.motion(110, 105);
    EXPECT_DOUBLE_EQ(10.0, t.cameraAngleY);
    EXPECT_DOUBLE_EQ(-5.0, t.cameraAngleX);
    t.mouse(0, 1, 110, 105);
    EXPECT_FALSE(t.mouseRotating);

    // Middle drag of 100 to the right at distance 10: 100 * 0.005 * 3.
    t.cameraDistance = 10.0;
    t.mouse(1, 0, 0, 0);
    t.motion(100, 0);
    EXPECT_DOUBLE_EQ(1.5, t.cameraPanX);
    t.mouse(1, 1, 100, 0);

    // Wheel: at distance 0 the factor is 1; at 20 it is 3.
    t.cameraDistance = 0.0;
    t.mouse(3, 0, 5, 5);
    EXPECT_DOUBLE_EQ(-0.15, t.cameraDistance);
    t.mouse(3, 1, 5, 5); // the release of the same notch: no second step
    EXPECT_DOUBLE_EQ(-0.15, t.cameraDistance);
    t.mouse(3, 0, 5, 5);
    EXPECT_DOUBLE_EQ(-0.30, t.cameraDistance);
    t.cameraDistance = 20.0;
    t.mouse(4, 0, 5, 5);
    t.mouse(4, 1, 5, 5);
    EXPECT_DOUBLE_EQ(20.45, t.cameraDistance);
    EXPECT_DOUBLE_EQ(5.0, t.mouseX); // the release still stores the position

    // Right drag zooms: 10 pixels down at distance 0 gives 0.5; mouseX is not updated.
    t.cameraDistance = 0.0;
    t.mouse(2, 0, 50, 50);
    t.motion(70, 60);
    EXPECT_DOUBLE_EQ(0.5, t.cameraDistance);
    EXPECT_DOUBLE_EQ(50.0, t.mouseX);
    EXPECT_DOUBLE_EQ(60.0, t.mouseY);

    // Left and right together: only the rotation acts.
    t.mouse(0, 0, 70, 60);
    const double distance = t.cameraDistance;
    t.motion(80, 70);
    EXPECT_DOUBLE_EQ(distance, t.cameraDistance);
    EXPECT_DOUBLE_EQ(20.0, t.cameraAngleY);
    t.mouse(0, 1, 80, 70);
    t.mouse(2, 1, 80, 70);

    // Reset keeps the mouse position, so the next drag does not jump.
    t.mouse(0, 0, 200, 200);
    t.cameraAngleX = t.cameraAngleY = t.cameraPanX = t.cameraPanY = t.cameraDistance = 5.0;
    test->keyboard('r', 0, 0);
    EXPECT_EQ(0.0, t.cameraAngleX + t.cameraAngleY + t.cameraPanX + t.cameraPanY + t.cameraDistance);
    EXPECT_DOUBLE_EQ(200.0, t.mouseX);
    EXPECT_DOUBLE_EQ(200.0, t.mouseY);
    t.motion(201, 200);
    EXPECT_DOUBLE_EQ(1.0, t.cameraAngleY);
    t.mouse(0, 1, 201, 200);

    // Other buttons only store the position.
    t.mouse(7, 0, 33, 44);
    EXPECT_DOUBLE_EQ(33.0, t.mouseX);
    EXPECT_DOUBLE_EQ(44.0, t.mouseY);
    EXPECT_FALSE(t.mouseRotating || t.mousePanning || t.mouseZooming);
    test->close();
}

TEST(ChangeSize, ZeroHeightIsStoredAsOne)
{
    CoutCapture capture;
    VBOTests test(gltest::windowWidth, gltest::windowHeight, false);
    const std::string before = capture.text();
    test.changeSize(300, 0);
    EXPECT_EQ(300, test.screenWidth);
    EXPECT_EQ(1, test.screenHeight);
    EXPECT_EQ("New screenWidth: 300\nNew screenHeight: 1\n\n", capture.text().substr(before.size()));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(300, viewport[2]);
    EXPECT_EQ(1, viewport[3]);
    // The projection is finite: aspect 300 with a far plane just below FLT_MAX.
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (double v : projection)
        EXPECT_TRUE(std::isfinite(v));
    test.changeSize(gltest::windowWidth, gltest::windowHeight);
    test.close();
}
} // namespace
