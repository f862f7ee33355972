// A real slow frame of test 2 on the real driver prints the slow-frame line
// with the settings that made it heavy, once; ordinary frames print nothing.
#include "SuperQuadricsTestsGLFixture.h"

#include <algorithm>
#include <chrono>
#include <regex>

namespace
{
using SlowFrameGLTest = SuperQuadricsGLTest;

double secondsToRender(SuperQuadricsTests& test, std::string& output)
{
    const auto start = std::chrono::steady_clock::now();
    output = capture([&] { test.renderScene(); });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(SlowFrameGLTest, OrdinaryFramesPrintNoSlowFrameLine)
{
    const std::string output = renderFrames(5);
    EXPECT_EQ(std::string::npos, output.find("Slow frame")) << output;
}

TEST_F(SlowFrameGLTest, AHeavyFramePrintsTheLineWithItsSettingsOnce)
{
    // Tessellation, two layers, the outline and motion blur, on small solids at a
    // low level so that the test itself stays quick.
    pressSpecial(GLUT_KEY_F10);
    press('j');
    pressSpecial(GLUT_KEY_F6);
    test->slices = test->segments = 8;
    test->geometryRepetition = 2;
    test->tessellationLevel = 4.0f;
    test->geometryNeedsRebuild = true;
    ASSERT_TRUE(test->isTessellationActive());

    // How long such a frame takes here (a busy machine can make it take seconds).
    test->slowFrameWarning.slowFrameSeconds = 1e9;
    std::string output;
    secondsToRender(*test, output); // rebuilds the geometry, starts the count
    // The quickest of three frames: one of them may still build a program variant, which would make
    // the threshold below too high for the frames that follow.
    double frameSeconds = secondsToRender(*test, output);
    for (int frame = 0; frame < 2; ++frame)
        frameSeconds = std::min(frameSeconds, secondsToRender(*test, output));
    ASSERT_EQ(std::string::npos, output.find("Slow frame")) << output;

    // The same frame again, now with a threshold it exceeds on any machine, and a
    // repeat interval longer than the test, however slow its frames are.
    test->slowFrameWarning.slowFrameSeconds = frameSeconds / 4;
    test->slowFrameWarning.repeatSeconds = 3600.0;
    const double slowSeconds = secondsToRender(*test, output);
    const std::regex line("Slow frame: ([0-9]+\\.[0-9]) s with tessellation level 4, layers 2, steps 8, "
                          "outline on, motion blur on\\. Lower these settings "
                          "if the window does not answer\\.\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(output, match, line)) << output;
    EXPECT_NEAR(slowSeconds, std::stod(match[1]), 0.05 + 0.1 * slowSeconds);

    // Within the repeat interval, further slow frames stay quiet.
    output = renderFrames(1);
    EXPECT_EQ(std::string::npos, output.find("Slow frame")) << output;
}
} // namespace
