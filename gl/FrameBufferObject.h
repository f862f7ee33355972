#pragma once
// A render-to-texture target built on the EXT framebuffer-object entry points:
// an RGBA colour texture on colour attachment 0, and optionally a 32-bit depth
// renderbuffer or a packed depth-stencil renderbuffer (attached as both the depth
// and the stencil attachment). Creation reports the completeness of the
// framebuffer and lists its attachments on standard output.
//
// The text of those reports is built by the pure functions at the end of this
// header, so it can be checked without a GL context; the GL functions only
// gather the values and print.

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

class FrameBufferObject
{
  public:
    // Set by the owner before create().
    bool useDepthRenderbuffer = false;
    bool useDepthStencilRenderbuffer = false;
    GLint colourInternalFormat = GL_RGBA8;
    GLint colourFormat = GL_RGBA;
    GLint colourType = GL_UNSIGNED_BYTE;

    // GL object names, 0 while nothing is created.
    GLuint frameBuffer = 0;
    GLuint depthRenderbuffer = 0;
    GLuint depthStencilRenderbuffer = 0;
    GLuint colourTexture = 0;

    // Size of every attachment, in pixels.
    int32_t width = 0;
    int32_t height = 0;

    // Builds the framebuffer and its attachments at width x height, reports its
    // status and attachments, and leaves no framebuffer bound and texture 0 bound
    // to GL_TEXTURE_2D on the active texture unit 0. Call destroy() first when the
    // record already holds objects (harmless on a fresh record).
    void create(int width, int height);

    // Deletes the GL objects, zeroes their names and binds 0 to the renderbuffer,
    // framebuffer and 2D texture targets. A pending creation is dropped.
    void destroy();

    // Creation left to the first pass that renders into the target: destroys the
    // current objects and records width x height; createIfPending() then builds
    // and reports them. A software driver clears every attachment's storage when
    // it is made, so a target that no pass uses costs neither the memory nor the
    // time.
    void createOnFirstUse(int width, int height);
    // Builds the objects at the recorded size when a creation is pending (see
    // create()); does nothing otherwise. Returns whether it built them.
    bool createIfPending();
    // Whether createOnFirstUse() recorded a size that is not built yet.
    bool creationPending() const { return pending; }

    // Binds frameBuffer to GL_FRAMEBUFFER_EXT.
    void bind() const;
    // Binds the window's framebuffer again.
    static void unbind();

    // The render-to-texture pass around a scene: binds the framebuffer, saves the
    // viewport and sets it to width x height. endRenderToTexture() restores the
    // viewport and unbinds.
    void beginRenderToTexture() const;
    void endRenderToTexture() const;

  private:
    bool pending = false;
};

// Checks the bound framebuffer, prints one status line and returns true only when
// it is complete.
bool checkFrameBufferStatus();

// Prints the attachments of the bound framebuffer under a "===== FBO STATUS ====="
// banner.
void printFrameBufferInfo();

// "<width>x<height>, <internal format name>" of level 0 of a 2D texture, or
// "Not a Texture object". Leaves texture 0 bound to GL_TEXTURE_2D.
std::string textureInfoText(GLuint texture);

// The same for a renderbuffer, or "Not a Renderbuffer object". Leaves
// renderbuffer 0 bound.
std::string renderbufferInfoText(GLuint renderbuffer);

// ---- Pure text building, no GL calls ----

// The published name of an internal-format enumerant ("GL_RGBA8"), or
// "Unknown Format".
std::string internalFormatName(int format);

// One framebuffer status: its report line, and whether it means complete.
struct FrameBufferStatusReport
{
    std::string line;
    bool complete = false;
};
FrameBufferStatusReport frameBufferStatusReport(GLenum status);

// "<width>x<height>, <internal format name>".
std::string attachmentInfoText(int width, int height, int internalFormat);

// What one attachment point holds: its object type (GL_NONE, GL_TEXTURE or
// GL_RENDERBUFFER_EXT) and, for a texture or renderbuffer, its info text.
struct FrameBufferAttachment
{
    GLint objectType = GL_NONE;
    std::string infoText;
};

// Everything printFrameBufferInfo() reports about one framebuffer.
struct FrameBufferInfo
{
    int maxColourAttachments = 0;
    // One entry per colour attachment point, 0 to maxColourAttachments - 1.
    std::vector<FrameBufferAttachment> colourAttachments;
    FrameBufferAttachment depthAttachment;
    FrameBufferAttachment stencilAttachment;
};

// The report that printFrameBufferInfo() prints, with '\n' for each end of line.
std::string frameBufferInfoText(const FrameBufferInfo& info);
