// The frame-time strip drawn by the real driver: where the layout puts it, with its 16.7 ms line, and
// the caller's state put back. (That the window shows it only with -graph, and saved pictures never,
// is checked end to end from the X server's picture of the window.)
#include "framework/FrameTimeGraph.h"
#include "GLTestEnvironment.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<unsigned char> readBack(int x, int y, int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST(FrameTimeGraphGL, TheStripIsDrawnWhereTheLayoutSaysAndTheStateIsPutBack)
{
    const int width = gltest::windowWidth;
    const int height = gltest::windowHeight;
    glViewport(0, 0, width, height);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Caller state the strip must not keep or lose.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_TEXTURE);
    glColor4f(0.5f, 0.25f, 0.125f, 1.0f);

    FrameTimeGraph graph;
    // Ten frames of 10 ms: columns 20 pixels high at the right end of the strip.
    for (int i = 0; i <= 10; ++i)
        graph.frameEnded(1000 + i * 10, 1000);
    graph.draw(width, height);

    const FrameTimeGraphLayout layout = frameTimeGraphLayout(graph.frameTimesMs(), width, height);
    ASSERT_EQ(300, layout.width);
    const std::vector<unsigned char> strip = readBack(layout.x, layout.y, layout.width, layout.height);
    auto at = [&](int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * layout.width + x) * 4;
        return std::vector<int>{strip[i], strip[i + 1], strip[i + 2]};
    };
    EXPECT_EQ((std::vector<int>{26, 26, 26}), at(10, 10)) << "the background";
    EXPECT_EQ((std::vector<int>{51, 230, 76}), at(layout.width - 1, 10)) << "the newest column";
    EXPECT_EQ((std::vector<int>{51, 230, 76}), at(layout.width - 10, 19)) << "the oldest column's top";
    EXPECT_EQ((std::vector<int>{26, 26, 26}), at(layout.width - 11, 10)) << "left of the columns";
    EXPECT_EQ((std::vector<int>{26, 26, 26}), at(layout.width - 1, 21)) << "above the columns";
    EXPECT_EQ((std::vector<int>{242, 217, 51}), at(100, layout.line60Hz)) << "the 16.7 ms line";
    EXPECT_EQ((std::vector<int>{242, 64, 51}), at(100, layout.line30Hz)) << "the 33.3 ms line";
    // Outside the strip the frame is untouched.
    const std::vector<unsigned char> outside = readBack(layout.x - 1, layout.y, 1, 1);
    EXPECT_EQ((std::vector<unsigned char>{255, 255, 255, 255}), outside);

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(100, viewport[2]);
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(GL_TEXTURE, matrixMode);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(0.25f, colour[1]);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
}
} // namespace
