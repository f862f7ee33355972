/*
 * Records frame intervals for the -graph strip and draws them. frameEnded() turns tick differences
 * into milliseconds, kept in a deque capped at FrameTimeGraph::frames. frameTimeGraphLayout() maps
 * that deque to pixel columns. draw() renders the layout with immediate-mode GL under a
 * window-sized orthographic projection, then restores the state it changed.
 */
#include "framework/FrameTimeGraph.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

FrameTimeGraph& FrameTimeGraph::instance()
{
    static FrameTimeGraph graph;
    return graph;
}

void FrameTimeGraph::frameEnded(long long nowTicks, long long ticksPerSecond)
{
    // lastTicks 0 means there is no previous frame, so the first call only stores the tick count;
    // a rate of zero or less adds nothing.
    if (lastTicks != 0 && ticksPerSecond > 0)
    {
        // For example, 16,667 ticks at 1,000,000 ticks per second gives 16.667 ms.
        times.push_back(static_cast<double>(nowTicks - lastTicks) * 1000.0 /
                        static_cast<double>(ticksPerSecond));
        if (times.size() > static_cast<size_t>(frames))
            times.pop_front();
    }
    lastTicks = nowTicks;
}

FrameTimeGraphLayout frameTimeGraphLayout(const std::deque<double>& frameTimesMs, int screenWidth,
                                          int screenHeight)
{
    FrameTimeGraphLayout layout;
    // The strip shrinks to the window less both margins, never below 0: a 200x80 window gives a
    // 180x60 strip.
    layout.width = std::max(0, std::min(FrameTimeGraph::frames, screenWidth - 2 * FrameTimeGraph::margin));
    layout.height = std::max(0, std::min(FrameTimeGraph::height, screenHeight - 2 * FrameTimeGraph::margin));
    layout.x = screenWidth - FrameTimeGraph::margin - layout.width;
    layout.y = FrameTimeGraph::margin;
    // At the full 100-pixel height this is 2 pixels per ms. A 16.7 ms frame rises 33 pixels, and
    // any frame of 50 ms or more is capped at the strip's height.
    const double pixelsPerMs = layout.height / FrameTimeGraph::topMs;
    const size_t shown = std::min(frameTimesMs.size(), static_cast<size_t>(layout.width));
    for (size_t i = frameTimesMs.size() - shown; i < frameTimesMs.size(); ++i)
        layout.columns.push_back(std::min(
            layout.height, static_cast<int>(std::lround(std::max(0.0, frameTimesMs[i]) * pixelsPerMs))));
    // At 2 pixels per ms the two lines sit at rows 33 and 67.
    layout.line60Hz = static_cast<int>(std::lround(1000.0 / 60.0 * pixelsPerMs));
    layout.line30Hz = static_cast<int>(std::lround(1000.0 / 30.0 * pixelsPerMs));
    return layout;
}

void FrameTimeGraph::draw(int screenWidth, int screenHeight) const
{
    const FrameTimeGraphLayout layout = frameTimeGraphLayout(times, screenWidth, screenHeight);
    if (layout.width <= 0 || layout.height <= 0)
        return;
    // Changes (and puts back): the program, the enables, colour, polygon mode, line width, viewport,
    // the matrix mode and the two matrices.
    GLint program = 0;
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    // The program is only queried and unbound on GL 2.0 or later; program 0 gives fixed-function
    // drawing in the colours set below.
    if (GLEW_VERSION_2_0)
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glUseProgram(0);
    }
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POLYGON_BIT | GL_VIEWPORT_BIT |
                 GL_COLOR_BUFFER_BIT);
    // Each of these could hide, tint or texture the strip, so it is drawn the same whatever the
    // scene left enabled.
    for (GLenum capability :
         {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_FOG, GL_LIGHTING,
          GL_COLOR_LOGIC_OP, GL_CULL_FACE, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP,
          GL_LINE_SMOOTH, GL_LINE_STIPPLE})
        glDisable(capability);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, screenWidth, screenHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel, with (0, 0) at the window's lower-left corner.
    glOrtho(0.0, screenWidth, 0.0, screenHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    const float x0 = static_cast<float>(layout.x);
    const float y0 = static_cast<float>(layout.y);
    const float x1 = x0 + static_cast<float>(layout.width);
    glColor3f(0.1f, 0.1f, 0.1f);
    glRectf(x0, y0, x1, y0 + static_cast<float>(layout.height));
    // One column a frame, the newest at the right edge; a pixel's centre at +0.5.
    glColor3f(0.2f, 0.9f, 0.3f);
    glBegin(GL_LINES);
    // The columns end at the strip's right edge; with fewer times than columns, the left part
    // shows only the background.
    const float first = x1 - static_cast<float>(layout.columns.size());
    for (size_t i = 0; i < layout.columns.size(); ++i)
    {
        const float x = first + static_cast<float>(i) + 0.5f;
        glVertex2f(x, y0);
        glVertex2f(x, y0 + static_cast<float>(layout.columns[i]));
    }
    glEnd();
    glBegin(GL_LINES);
    glColor3f(0.95f, 0.85f, 0.2f);
    glVertex2f(x0, y0 + static_cast<float>(layout.line60Hz) + 0.5f);
    glVertex2f(x1, y0 + static_cast<float>(layout.line60Hz) + 0.5f);
    glColor3f(0.95f, 0.25f, 0.2f);
    glVertex2f(x0, y0 + static_cast<float>(layout.line30Hz) + 0.5f);
    glVertex2f(x1, y0 + static_cast<float>(layout.line30Hz) + 0.5f);
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Each pop needs its own matrix mode, so the saved mode is restored only after both pops.
    glMatrixMode(static_cast<GLenum>(matrixMode));
    glPopAttrib();
    if (GLEW_VERSION_2_0)
        glUseProgram(static_cast<GLuint>(program));
}
