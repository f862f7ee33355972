// The render-to-texture target on a real context: what it creates and reports,
// what a scene drawn into it leaves in its colour texture, and the state it
// leaves behind.

#include "gl/FrameBufferObject.h"

#include "GLTestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

namespace
{
// Everything written to std::cout while `action` runs.
std::string captureOutput(const std::function<void()>& action)
{
    // The stream that collects the output lives only for this call, so cout must be pointed back
    // at its old buffer before returning.
    std::ostringstream captured;
    // rdbuf returns the buffer it replaces; keeping it is what lets the next line restore cout.
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    action();
    std::cout.rdbuf(previous);
    return captured.str();
}

GLint integer(GLenum name)
{
    // Starting from -1 means a query that writes nothing cannot pass for a real binding or value
    // of 0.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

GLint textureParameter(GLuint texture, GLenum name)
{
    GLint value = -1;
    // The texture is bound only for the query, and 0 is bound afterwards, so the active unit is
    // left with nothing bound.
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

using Rgba = std::array<unsigned char, 4>;

// Level 0 of a 2D texture as RGBA bytes, row 0 first.
std::vector<unsigned char> texturePixels(GLuint texture, int width, int height)
{
    // The size is computed in size_t so that width * height * 4 is not formed in int.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are read back with no padding, which is the row stride of width * 4 that pixelAt
    // assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

Rgba pixelAt(const std::vector<unsigned char>& pixels, int width, int x, int y)
{
    // For example, at width 128 pixel (10, 32) starts at byte (32 * 128 + 10) * 4 = 16424.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

const Rgba red = {255, 0, 0, 255};
const Rgba green = {0, 255, 0, 255};
const Rgba blue = {0, 0, 255, 255};

// A flat rectangle in normalised device coordinates at depth z.
void drawRectangle(float x0, float y0, float x1, float y1, float z, const Rgba& colour)
{
    // glColor4ub takes the bytes as they are, so a drawn colour reads back as the same RGBA bytes
    // in an RGBA8 target.
    glColor4ub(colour[0], colour[1], colour[2], colour[3]);
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

// A plain fixed-function state with identity transforms for the drawing checks.
void resetDrawingState()
{
    // With identity projection and modelview matrices, the rectangle coordinates are normalised
    // device coordinates. x = -1..1 spans the whole viewport, and z = -0.5 and 0.5 give window
    // depths of 0.25 and 0.75.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
}

// Rebuilds the full text create() prints on success: the status line, the confirmation line, then
// the attachment listing. The maximum colour-attachment count is queried from the same context, so
// the text matches any driver. Pass an empty depthLine or stencilLine when that attachment is
// absent.
std::string expectedReport(int width, int height, const std::string& depthLine,
                           const std::string& stencilLine)
{
    return "Framebuffer initialization is complete.\n"
           "checkFrameBufferStatus() reported all ok.\n"
           "\n===== FBO STATUS =====\n"
           "Max Number of Color Buffer Attachment Points: " +
           std::to_string(integer(GL_MAX_COLOR_ATTACHMENTS_EXT)) + "\n" + "Color Attachment 0: GL_TEXTURE, " +
           std::to_string(width) + "x" + std::to_string(height) + ", GL_RGBA8\n" + depthLine + stencilLine +
           "\n";
}

class FrameBufferObjectTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Every test uses the EXT framebuffer entry points, so the whole test stops here if the
        // extension is missing.
        ASSERT_TRUE(GLEW_EXT_framebuffer_object);
        // glGetError returns one pending flag per call, so the loop drains them all. TearDown's
        // check then sees only errors raised by this test.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        resetDrawingState();
    }

    // Destroys the target and restores the state later tests expect: texture unit 0 and the
    // window-sized viewport. Any GL error raised along the way fails the test.
    void TearDown() override
    {
        // destroy may print, so its output is captured to keep the test log clean.
        captureOutput([this] { target.destroy(); });
        glActiveTexture(GL_TEXTURE0);
        glViewport(0, 0, gltest::windowWidth, gltest::windowHeight);
        EXPECT_EQ(GL_NO_ERROR, glGetError());
    }

    // gtest builds a new fixture for each test, so every test starts with its own unconfigured
    // target.
    FrameBufferObject target;
};

TEST_F(FrameBufferObjectTest, DepthTargetIsCompleteAndReportsItsAttachments)
{
    // Set before create(), which reads it to decide which depth attachment to make.
    target.useDepthRenderbuffer = true;
    const std::string output = captureOutput([this] { target.create(300, 200); });

    EXPECT_EQ(
        expectedReport(300, 200, "Depth Attachment:   GL_RENDERBUFFER, 300x200, GL_DEPTH_COMPONENT32\n", ""),
        output);
    EXPECT_EQ(300, target.width);
    EXPECT_EQ(200, target.height);
    EXPECT_TRUE(glIsFramebufferEXT(target.frameBuffer));
    EXPECT_TRUE(glIsRenderbufferEXT(target.depthRenderbuffer));
    EXPECT_TRUE(glIsTexture(target.colourTexture));
    // Only the separate depth renderbuffer is made, so the packed renderbuffer name stays 0.
    EXPECT_EQ(0u, target.depthStencilRenderbuffer);
}

TEST_F(FrameBufferObjectTest, PackedDepthStencilTargetListsItsRenderbufferTwice)
{
    ASSERT_TRUE(GLEW_EXT_packed_depth_stencil);
    target.useDepthStencilRenderbuffer = true;
    // Twice the window size shows the target does not depend on the window. The literal "1280x960"
    // below holds only for the window size the environment opens.
    const int width = 2 * gltest::windowWidth, height = 2 * gltest::windowHeight;
    const std::string output = captureOutput([&] { target.create(width, height); });

    const std::string line = "GL_RENDERBUFFER, 1280x960, GL_DEPTH_STENCIL\n";
    EXPECT_EQ(expectedReport(width, height, "Depth Attachment:   " + line, "Stencil Attachment: " + line),
              output);
    // With the packed option, the separate depth renderbuffer is never created.
    EXPECT_EQ(0u, target.depthRenderbuffer);

    // One renderbuffer object behind both attachment points.
    GLint depthName = 0, stencilName = 0;
    // Attachment queries read the currently bound framebuffer, so the target is bound only while
    // the two names are read.
    target.bind();
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &depthName);
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &stencilName);
    FrameBufferObject::unbind();
    EXPECT_NE(0u, target.depthStencilRenderbuffer);
    EXPECT_EQ(static_cast<GLint>(target.depthStencilRenderbuffer), depthName);
    EXPECT_EQ(static_cast<GLint>(target.depthStencilRenderbuffer), stencilName);
}

TEST_F(FrameBufferObjectTest, CreateLeavesNothingBoundAndUnitZeroActive)
{
    // A texture bound on unit 1, with unit 1 active, is state create() must not keep: the checks
    // below show it returns to unit 0 with nothing bound there.
    GLuint stray = 0;
    glGenTextures(1, &stray);
    glBindTexture(GL_TEXTURE_2D, stray);
    glActiveTexture(GL_TEXTURE1);

    target.useDepthStencilRenderbuffer = true;
    captureOutput([this] { target.create(64, 32); });

    EXPECT_EQ(GL_TEXTURE0, integer(GL_ACTIVE_TEXTURE));
    EXPECT_EQ(0, integer(GL_TEXTURE_BINDING_2D));
    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING_EXT));
    EXPECT_EQ(0, integer(GL_RENDERBUFFER_BINDING_EXT));

    // The colour texture is sampled with clamping and linear filters, modulated.
    EXPECT_EQ(GL_CLAMP_TO_EDGE, textureParameter(target.colourTexture, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, textureParameter(target.colourTexture, GL_TEXTURE_WRAP_T));
    EXPECT_EQ(GL_LINEAR, textureParameter(target.colourTexture, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, textureParameter(target.colourTexture, GL_TEXTURE_MAG_FILTER));
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    // The texture environment mode belongs to the active unit, which create() left at unit 0.
    EXPECT_EQ(GL_MODULATE, envMode);

    // The stray texture is still bound on unit 1, so it is unbound there before being deleted.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &stray);
}

TEST_F(FrameBufferObjectTest, DepthTestWorksInsideTheTarget)
{
    target.useDepthRenderbuffer = true;
    captureOutput([this] { target.create(128, 64); });

    // Binds the target and sets the viewport to the target's size, which the next checks read
    // back.
    target.beginRenderToTexture();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(128, viewport[2]);
    EXPECT_EQ(64, viewport[3]);

    glClearColor(1, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The near rectangle on the left hides the far one drawn after it.
    drawRectangle(-1, -1, 0, 1, -0.5f, green);
    drawRectangle(-1, -1, 1, 1, 0.5f, blue);
    glDisable(GL_DEPTH_TEST);
    // Unbinds the target and restores the window viewport, as the following checks confirm.
    target.endRenderToTexture();

    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(gltest::windowWidth, viewport[2]);
    EXPECT_EQ(gltest::windowHeight, viewport[3]);
    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING_EXT));

    // The colour texture is read after the framebuffer is unbound, so the check sees what was
    // stored in the texture.
    const std::vector<unsigned char> pixels = texturePixels(target.colourTexture, 128, 64);
    EXPECT_EQ(green, pixelAt(pixels, 128, 10, 32));
    EXPECT_EQ(blue, pixelAt(pixels, 128, 118, 32));
}

TEST_F(FrameBufferObjectTest, StencilMaskWorksInsideThePackedTarget)
{
    target.useDepthStencilRenderbuffer = true;
    captureOutput([this] { target.create(128, 64); });

    target.beginRenderToTexture();
    glClearColor(1, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The depth test is off, so every drawn fragment counts as passing depth, and the third
    // stencil operation applies.
    glEnable(GL_STENCIL_TEST);
    // Mark the left half in the stencil buffer without touching the colours...
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // With GL_ALWAYS and GL_REPLACE, each fragment of the left-half rectangle writes the reference
    // value 1 into the stencil buffer.
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    drawRectangle(-1, -1, 0, 1, 0, blue);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // ...then paint everywhere outside the mark.
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    drawRectangle(-1, -1, 1, 1, 0, green);
    glDisable(GL_STENCIL_TEST);
    target.endRenderToTexture();

    const std::vector<unsigned char> pixels = texturePixels(target.colourTexture, 128, 64);
    EXPECT_EQ(red, pixelAt(pixels, 128, 10, 32));
    EXPECT_EQ(green, pixelAt(pixels, 128, 118, 32));
}

TEST_F(FrameBufferObjectTest, DestroyDeletesEverythingAndTheTargetCanBeRecreated)
{
    target.useDepthStencilRenderbuffer = true;
    captureOutput([this] { target.create(2 * 300, 2 * 200); });
    // The names are copied now, because destroy() sets the fields to 0 and deletion is checked
    // against these copies.
    const GLuint frameBuffer = target.frameBuffer;
    const GLuint renderbuffer = target.depthStencilRenderbuffer;
    const GLuint texture = target.colourTexture;

    // A resize to a zero-height window: the test stores a height of 1.
    const std::string output = captureOutput(
        [this]
        {
            target.destroy();
            target.create(2 * 300, 2 * 1);
        });
    // A search is used rather than an exact match because the output also holds the
    // driver-dependent attachment count and the output of destroy().
    EXPECT_NE(std::string::npos, output.find("Color Attachment 0: GL_TEXTURE, 600x2, GL_RGBA8\n")) << output;
    EXPECT_NE(std::string::npos, output.find("reported all ok.")) << output;

    // Whatever is bound when the target goes, the three targets end up unbound.
    GLuint strayFrameBuffer = 0, strayRenderbuffer = 0, strayTexture = 0;
    glGenFramebuffersEXT(1, &strayFrameBuffer);
    glGenRenderbuffersEXT(1, &strayRenderbuffer);
    glGenTextures(1, &strayTexture);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, strayFrameBuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, strayRenderbuffer);
    glBindTexture(GL_TEXTURE_2D, strayTexture);

    captureOutput([this] { target.destroy(); });
    EXPECT_EQ(0u, target.frameBuffer);
    EXPECT_EQ(0u, target.depthStencilRenderbuffer);
    EXPECT_EQ(0u, target.colourTexture);
    // The second name is the field destroy() cleared. Name 0 is never a framebuffer object, so
    // both must test false.
    for (GLuint name : {frameBuffer, target.frameBuffer})
        EXPECT_FALSE(glIsFramebufferEXT(name));
    EXPECT_FALSE(glIsRenderbufferEXT(renderbuffer));
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING_EXT));
    EXPECT_EQ(0, integer(GL_RENDERBUFFER_BINDING_EXT));
    EXPECT_EQ(0, integer(GL_TEXTURE_BINDING_2D));

    glDeleteFramebuffersEXT(1, &strayFrameBuffer);
    glDeleteRenderbuffersEXT(1, &strayRenderbuffer);
    glDeleteTextures(1, &strayTexture);
}

// Creating the target must still finish, print its report and unbind. The report opens with the
// incomplete-attachment line, the error line follows, and the listing shows the requested format.
TEST_F(FrameBufferObjectTest, UnrenderableColourFormatIsReportedAsAnError)
{
    // A depth format cannot be a colour attachment.
    target.colourInternalFormat = GL_DEPTH_COMPONENT24;
    target.colourFormat = GL_DEPTH_COMPONENT;
    target.colourType = GL_UNSIGNED_INT;
    const std::string output = captureOutput([this] { target.create(16, 16); });

    // find returning 0 means the text appears at the very start of the output.
    EXPECT_EQ(0u, output.find("Framebuffer incomplete, incomplete attachment.\n"
                              "checkFrameBufferStatus() reported an FBO error.\n"
                              "\n===== FBO STATUS =====\n"))
        << output;
    EXPECT_NE(std::string::npos,
              output.find("Color Attachment 0: GL_TEXTURE, 16x16, GL_DEPTH_COMPONENT24\n"));
    // The framebuffer binding is back to 0 even though creation failed.
    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING_EXT));
}

// checkFrameBufferStatus inspects whatever framebuffer is bound and prints one line. The window's
// own framebuffer is complete, an object with nothing attached lacks an attachment, and a texture
// with no image is an incomplete attachment.
TEST_F(FrameBufferObjectTest, StatusCheckReadsTheBoundFramebuffer)
{
    GLuint frameBuffer = 0, texture = 0;
    glGenFramebuffersEXT(1, &frameBuffer);
    glGenTextures(1, &texture);

    bool complete = true;
    std::string output;

    // The window's own framebuffer.
    output = captureOutput([&] { complete = checkFrameBufferStatus(); });
    EXPECT_TRUE(complete);
    EXPECT_EQ("Framebuffer initialization is complete.\n", output);

    // Nothing attached.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
    output = captureOutput([&] { complete = checkFrameBufferStatus(); });
    EXPECT_FALSE(complete);
    EXPECT_EQ("Framebuffer incomplete, missing attachment.\n", output);

    // A texture without an image (bound once, so the object exists).
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    output = captureOutput([&] { complete = checkFrameBufferStatus(); });
    EXPECT_FALSE(complete);
    EXPECT_EQ("Framebuffer incomplete, incomplete attachment.\n", output);

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteFramebuffersEXT(1, &frameBuffer);
    glDeleteTextures(1, &texture);
}

TEST_F(FrameBufferObjectTest, AttachmentListingShowsOnlyOccupiedColourPoints)
{
    GLuint frameBuffer = 0, texture = 0;
    glGenFramebuffersEXT(1, &frameBuffer);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A null data pointer allocates the 24x12 image without uploading pixels; only the size and
    // format matter for the listing.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, 24, 12, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
    // Only point 2 is occupied, so the listing must name index 2 and print no lines for points 0,
    // 1 or 3.
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + 2, GL_TEXTURE_2D, texture, 0);

    // printFrameBufferInfo reads the bound framebuffer, so it runs before the object is unbound.
    const std::string output = captureOutput(printFrameBufferInfo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    // Mesa may store GL_RGB5 with more bits, but it reports the requested format.
    EXPECT_EQ("\n===== FBO STATUS =====\n"
              "Max Number of Color Buffer Attachment Points: " +
                  std::to_string(integer(GL_MAX_COLOR_ATTACHMENTS_EXT)) +
                  "\n"
                  "Color Attachment 2: GL_TEXTURE, 24x12, GL_RGB5\n"
                  "\n",
              output);

    glDeleteFramebuffersEXT(1, &frameBuffer);
    glDeleteTextures(1, &texture);
}

TEST_F(FrameBufferObjectTest, InfoTextsNameNonObjects)
{
    GLuint texture = 0;
    // After deletion the name no longer refers to any object, so both info texts report it as a
    // non-object, just as they do for 0.
    glGenTextures(1, &texture);
    glDeleteTextures(1, &texture);
    EXPECT_EQ("Not a Texture object", textureInfoText(texture));
    EXPECT_EQ("Not a Renderbuffer object", renderbufferInfoText(texture));
    EXPECT_EQ("Not a Texture object", textureInfoText(0));
    EXPECT_EQ("Not a Renderbuffer object", renderbufferInfoText(0));
}
} // namespace
