// The cached HUD text on the real driver: the window shows exactly the pixels
// that drawing the bitmap text directly gives (both backgrounds, test 1's red and
// yellow frame rate, lines at and past the window's edges, with the state a
// scene leaves), the scene's GL state comes back unchanged, and the text is drawn
// into the cache only when it changes.
#include "framework/BitmapTextCache.h"
#include "platform/Platform.h"
#include "framework/TestInterface.h"
#include "vbotest/VBOTests.h"

#include "CoutCapture.h"
#include "GLTestEnvironment.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
const int width = gltest::windowWidth;
const int height = gltest::windowHeight;

const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};

std::vector<unsigned char> readWindow()
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixels that differ between two readings of the window, within its lower-left
// regionWidth x regionHeight pixels (all of it by default).
int differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                    int regionWidth = width, int regionHeight = height)
{
    int count = 0;
    for (int y = 0; y < regionHeight; ++y)
        for (int x = 0; x < regionWidth; ++x)
        {
            const size_t i = (static_cast<size_t>(y) * width + x) * 4;
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3])
                ++count;
        }
    return count;
}

// A frame's background: the clear colour and, behind where the text goes, a
// smooth-shaded quad at scene depth, so pixels around the glyphs differ.
void drawBackground(const float clear[4])
{
    glViewport(0, 0, width, height);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    glColor4f(0.2f, 0.6f, 0.9f, 1.0f);
    glVertex3f(-0.9f, -0.95f, 0.9f);
    glColor4f(0.9f, 0.3f, 0.1f, 1.0f);
    glVertex3f(0.95f, -0.95f, 0.9f);
    glColor4f(0.1f, 0.9f, 0.2f, 1.0f);
    glVertex3f(0.95f, 0.95f, 0.9f);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glVertex3f(-0.9f, 0.95f, 0.9f);
    glEnd();
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Every character of the font, and lines at and past the window's edges.
std::vector<HUDLine> edgeLines()
{
    std::string printable;
    for (int c = 32; c < 127; ++c)
        printable += static_cast<char>(c);
    std::string upper;
    for (int c = 160; c < 256; ++c)
        upper += static_cast<char>(c);
    return {
        {3, 200, printable.substr(0, 50)},
        {3, 185, printable.substr(50)},
        {3, 170, upper.substr(0, 50)},
        {3, 155, upper.substr(50)},
        {-30, 300, "starts left of the window"},
        {560, 320, "runs past the right edge"},
        {1, 0, "gjpqy at the bottom edge"},
        {200, height - 5, "Above the top edge"},
        {width, 250, "At the right edge"},
        {700, 250, "Outside"},
    };
}

// A scene left behind: the state the tests may hold when the HUD comes.
struct SceneState
{
    GLuint texture = 0;
    GLuint program = 0;

    void set()
    {
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_2D);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const unsigned char grey[4] = {100, 100, 100, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glActiveTexture(GL_TEXTURE1);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glEnable(GL_LIGHTING);
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_EXP2);
        glFogf(GL_FOG_DENSITY, 0.5f);
        glAlphaFunc(GL_GREATER, 0.0f);
    }

    // A program that paints everything magenta: a quad drawn with it shows.
    void bindProgram()
    {
        const char* vertex = "void main() { gl_Position = ftransform(); }";
        const char* fragment = "void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }";
        program = glCreateProgram();
        for (auto stage : {std::make_pair(GL_VERTEX_SHADER, vertex), std::make_pair(GL_FRAGMENT_SHADER, fragment)})
        {
            const GLuint shader = glCreateShader(stage.first);
            glShaderSource(shader, 1, &stage.second, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ASSERT_TRUE(linked);
        glUseProgram(program);
    }

    void expectUnchanged(bool textTexturingLeftOn) const
    {
        GLint value = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &value);
        EXPECT_EQ(static_cast<GLint>(program), value);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
        EXPECT_EQ(GL_TEXTURE1, value);
        GLint polygonMode[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        EXPECT_EQ(GL_LINE, polygonMode[0]);
        EXPECT_EQ(GL_LINE, polygonMode[1]);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_FOG));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
        // As after direct drawing, 2D texturing is on for the active unit.
        EXPECT_EQ(textTexturingLeftOn, glIsEnabled(GL_TEXTURE_2D) == GL_TRUE);
        glActiveTexture(GL_TEXTURE0);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        EXPECT_EQ(static_cast<GLint>(texture), value);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        EXPECT_EQ(GL_MODULATE, value);
        glActiveTexture(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        GLint frameBuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &frameBuffer);
        EXPECT_EQ(0, frameBuffer);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(width, viewport[2]);
        EXPECT_EQ(height, viewport[3]);
        GLint matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        EXPECT_EQ(GL_MODELVIEW, matrixMode);
    }

    void reset()
    {
        glUseProgram(0);
        if (program != 0)
            glDeleteProgram(program);
        program = 0;
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
    }
};

class BitmapTextCacheTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CoutCapture capture;
        // The starting state every test has: depth test, blending, alpha test.
        test = std::make_unique<VBOTests>(width, height, false);
    }
    void TearDown() override
    {
        cache.release();
        CoutCapture capture;
        test->close();
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    // The window after direct drawing, and after the cache's, over the same background.
    std::pair<std::vector<unsigned char>, std::vector<unsigned char>>
    drawBothWays(const std::vector<HUDLine>& lines, const float colour[4], const float background[4])
    {
        drawBackground(background);
        drawBitmapLines(lines, colour, width, height);
        std::vector<unsigned char> direct = readWindow();
        drawBackground(background);
        cache.update(lines, colour, width, height);
        cache.draw();
        return {direct, readWindow()};
    }

    std::unique_ptr<VBOTests> test;
    BitmapTextCache cache;
};

TEST_F(BitmapTextCacheTest, PixelsAreThoseOfDirectDrawing)
{
    struct Case
    {
        const char* name;
        std::vector<HUDLine> lines;
        const float* colour;
        const float* background;
    };
    test->blackOrWhiteBackground = false;
    const std::vector<HUDLine> hudOnBlack = test->hudLines();
    test->blackOrWhiteBackground = true;
    const std::vector<HUDLine> hudOnWhite = test->hudLines();
    const std::vector<HUDLine> frameRate = {
        {frameRateTextX(width, "1517.5 FPS"), frameRateTextY(height), "1517.5 FPS"}};
    const Case cases[] = {
        {"test 1 HUD on white", hudOnWhite, black, white},
        {"test 1 HUD on black", hudOnBlack, white, black},
        {"frame rate red on white", frameRate, red, white},
        {"frame rate yellow on black", frameRate, yellow, black},
        {"every character and the edges, on white", edgeLines(), black, white},
        {"every character and the edges, on black", edgeLines(), white, black},
    };
    for (const Case& c : cases)
    {
        const auto pictures = drawBothWays(c.lines, c.colour, c.background);
        EXPECT_EQ(0, differingPixels(pictures.first, pictures.second)) << c.name;
        // Not two empty pictures: the text is there.
        drawBackground(c.background);
        EXPECT_GT(differingPixels(readWindow(), pictures.second), 100) << c.name;
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// Blending acts on the text as on the bitmaps, whatever the blend functions;
// the cache may leave it out only where it would give the text's own colour.
TEST_F(BitmapTextCacheTest, BlendingActsAsOnBitmaps)
{
    const float translucentRed[4] = {1.0f, 0.0f, 0.0f, 128.0f / 255.0f};
    struct Case
    {
        const char* name;
        GLenum source;
        GLenum destination;
        const float* colour;
        const float* background;
    };
    const Case cases[] = {
        {"source alpha, opaque text", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, black, white},
        {"source alpha, translucent text", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, translucentRed, white},
        {"one, one minus source alpha", GL_ONE, GL_ONE_MINUS_SRC_ALPHA, yellow, black},
        {"additive", GL_ONE, GL_ONE, red, black},
        {"multiplied by the window", GL_DST_COLOR, GL_ZERO, yellow, white},
    };
    const std::vector<HUDLine> lines = test->hudLines();
    for (const Case& c : cases)
    {
        glEnable(GL_BLEND);
        glBlendFunc(c.source, c.destination);
        const auto pictures = drawBothWays(lines, c.colour, c.background);
        glDisable(GL_TEXTURE_2D); // left on by the text
        EXPECT_EQ(0, differingPixels(pictures.first, pictures.second)) << c.name;
        drawBackground(c.background);
        EXPECT_GT(differingPixels(readWindow(), pictures.second), 100) << c.name;
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.name;
        GLint source = 0;
        GLint destination = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        EXPECT_EQ(static_cast<GLint>(c.source), source) << c.name;
        EXPECT_EQ(static_cast<GLint>(c.destination), destination) << c.name;
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(BitmapTextCacheTest, UsesATextureWhereTheDriverHasFramebufferObjects)
{
    cache.update({{1, 100, "text"}}, black, width, height);
    EXPECT_EQ(GLEW_EXT_framebuffer_object == GL_TRUE, cache.usesTexture());
    EXPECT_EQ(1u, cache.boxes().size());
}

// The state a scene leaves (polygon mode, culling, lighting, fog, texture
// generation, another active unit, a bound program) neither shows in the text
// nor is changed by it.
TEST_F(BitmapTextCacheTest, SceneStateNeitherShowsNorChanges)
{
    const std::vector<HUDLine> lines = test->hudLines();
    SceneState scene;
    scene.set();
    drawBackground(white);
    drawBitmapLines(lines, black, width, height);
    const std::vector<unsigned char> direct = readWindow();
    glDisable(GL_TEXTURE_2D); // left on by the direct drawing

    drawBackground(white);
    const std::vector<unsigned char> background = readWindow();
    scene.bindProgram();
    cache.update(lines, black, width, height);
    scene.expectUnchanged(false);
    cache.draw();
    scene.expectUnchanged(true);
    const std::vector<unsigned char> cached = readWindow();
    scene.reset();

    EXPECT_EQ(0, differingPixels(direct, cached));
    EXPECT_GT(differingPixels(background, cached), 1000);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// Glyph pixels stand at the bitmaps' depth: scene parts nearer than it hide
// them, as they hide directly drawn text.
TEST_F(BitmapTextCacheTest, DepthAndStencilActAsOnBitmaps)
{
    const std::vector<HUDLine> lines = test->hudLines();
    auto nearQuad = []
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glColor4f(0.3f, 0.3f, 0.8f, 1.0f);
        glBegin(GL_QUADS);
        glVertex3f(-1.0f, 0.5f, -0.5f);
        glVertex3f(0.0f, 0.5f, -0.5f);
        glVertex3f(0.0f, 1.0f, -0.5f);
        glVertex3f(-1.0f, 1.0f, -0.5f);
        glEnd();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    };
    drawBackground(white);
    nearQuad();
    drawBitmapLines(lines, black, width, height);
    const std::vector<unsigned char> direct = readWindow();
    drawBackground(white);
    nearQuad();
    cache.update(lines, black, width, height);
    cache.draw();
    EXPECT_EQ(0, differingPixels(direct, readWindow()));
}

TEST_F(BitmapTextCacheTest, DrawnIntoTheCacheOnlyWhenSomethingChanges)
{
    const std::vector<HUDLine> lines = {{1, 100, "one"}, {1, 85, "two"}};
    EXPECT_TRUE(cache.update(lines, black, width, height));
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FALSE(cache.update(lines, black, width, height));
        cache.draw();
    }
    EXPECT_EQ(1, cache.renderCount());

    struct Change
    {
        const char* name;
        std::vector<HUDLine> lines;
        const float* colour;
        int width;
        int height;
    };
    const Change changes[] = {
        {"text", {{1, 100, "one"}, {1, 85, "three"}}, black, width, height},
        {"position", {{1, 100, "one"}, {2, 85, "three"}}, black, width, height},
        {"colour", {{1, 100, "one"}, {2, 85, "three"}}, white, width, height},
        {"window size", {{1, 100, "one"}, {2, 85, "three"}}, white, 320, 200},
    };
    int expected = 1;
    for (const Change& change : changes)
    {
        EXPECT_TRUE(cache.update(change.lines, change.colour, change.width, change.height)) << change.name;
        EXPECT_EQ(++expected, cache.renderCount()) << change.name;
        EXPECT_FALSE(cache.update(change.lines, change.colour, change.width, change.height)) << change.name;
        EXPECT_EQ(change.lines, cache.lines());
    }
}

// A resize lays the HUD out again for the new size, and the frame-rate text
// follows the corner.
TEST_F(BitmapTextCacheTest, TheHUDFollowsAResize)
{
    test->drawHUD();
    const int before = test->hudTextCache.renderCount();
    ASSERT_EQ(test->hudLines(), test->hudTextCache.lines());

    {
        CoutCapture capture;
        test->changeSize(320, 120);
    }
    const std::vector<HUDLine> small = test->hudLines();
    // In a window 120 pixels high the top lines meet the bottom ones.
    EXPECT_EQ(105, small[0].y);
    drawBackground(white);
    glViewport(0, 0, 320, 120);
    test->drawHUD();
    EXPECT_EQ(before + 1, test->hudTextCache.renderCount());
    EXPECT_EQ(small, test->hudTextCache.lines());
    const std::vector<unsigned char> cached = readWindow();
    drawBackground(white);
    glViewport(0, 0, 320, 120);
    drawBitmapLines(small, black, 320, 120);
    // The GL test window keeps its size: compare what a 320 x 120 window would show
    // (bitmaps reach past the viewport, the program's viewport is its whole window).
    const std::vector<unsigned char> direct = readWindow();
    EXPECT_EQ(0, differingPixels(direct, cached, 320, 120));
    drawBackground(white);
    EXPECT_GT(differingPixels(readWindow(), cached, 320, 120), 500);

    CoutCapture capture;
    test->changeSize(width, height);
}

// Test 1's frame rate through the real path: nothing before the first report,
// then the red (or yellow) text in the corner, drawn into its cache once.
TEST_F(BitmapTextCacheTest, FrameRateOfTestOne)
{
    for (bool whiteBackground : {true, false})
    {
        test->blackOrWhiteBackground = whiteBackground;
        const float* background = whiteBackground ? white : black;
        CoutCapture capture;
        drawBackground(background);
        const std::vector<unsigned char> empty = readWindow();
        test->showFrameRate();
        test->showFrameRate();
        EXPECT_EQ(0, differingPixels(empty, readWindow()));

        // The interval began two seconds ago: the next frame reports.
        test->timerStartCount = platformTickCount() - 2 * test->timerFrequency;
        drawBackground(background);
        test->showFrameRate();
        const int renders = test->frameRateTextCache.renderCount();
        ASSERT_FALSE(test->frameRateText.empty());
        const std::vector<unsigned char> cached = readWindow();
        drawBackground(background);
        drawBitmapLines({{frameRateTextX(width, test->frameRateText), frameRateTextY(height), test->frameRateText}},
                        whiteBackground ? red : yellow, width, height);
        const std::vector<unsigned char> direct = readWindow();
        EXPECT_EQ(0, differingPixels(direct, cached));
        EXPECT_GT(differingPixels(empty, cached), 50);

        // Later frames of the interval show it from the cache.
        drawBackground(background);
        test->showFrameRate();
        test->showFrameRate();
        EXPECT_EQ(renders, test->frameRateTextCache.renderCount());
        EXPECT_EQ(0, differingPixels(direct, readWindow()));
        // Start the next run of the loop without a report.
        test->timerStartCount = 0;
        test->frameRateText.clear();
    }
}
} // namespace
