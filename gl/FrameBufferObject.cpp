/*
 * Builds and reports on a render-to-texture framebuffer. Pure text builders turn GL values into
 * report lines through lookup tables, and the GL-facing functions query the currently bound
 * framebuffer and print what those builders return. FrameBufferObject::create binds its new
 * framebuffer, attaches the renderbuffers and the colour texture, then prints status and
 * attachments while it is still bound. createOnFirstUse and createIfPending share the private
 * pending flag, which lets creation wait for the first pass that draws into the target.
 * beginRenderToTexture and endRenderToTexture must be called in pairs because they push and pop
 * the viewport attribute.
 */
#include "gl/FrameBufferObject.h"

#include <initializer_list>
#include <iostream>
#include <sstream>

namespace
{
// Pairs a GL internal-format enumerant with its printed name; internalFormatName scans the table
// linearly and returns the first match.
struct FormatName
{
    int format;
    const char* name;
};

// The internal formats the attachment report can name.
const FormatName internalFormatNames[] = {
    {GL_STENCIL_INDEX, "GL_STENCIL_INDEX"},
    {GL_DEPTH_COMPONENT, "GL_DEPTH_COMPONENT"},
    {GL_ALPHA, "GL_ALPHA"},
    {GL_RGB, "GL_RGB"},
    {GL_RGBA, "GL_RGBA"},
    {GL_LUMINANCE, "GL_LUMINANCE"},
    {GL_LUMINANCE_ALPHA, "GL_LUMINANCE_ALPHA"},
    {GL_R3_G3_B2, "GL_R3_G3_B2"},
    {GL_ALPHA4, "GL_ALPHA4"},
    {GL_ALPHA8, "GL_ALPHA8"},
    {GL_ALPHA12, "GL_ALPHA12"},
    {GL_ALPHA16, "GL_ALPHA16"},
    {GL_LUMINANCE4, "GL_LUMINANCE4"},
    {GL_LUMINANCE8, "GL_LUMINANCE8"},
    {GL_LUMINANCE12, "GL_LUMINANCE12"},
    {GL_LUMINANCE16, "GL_LUMINANCE16"},
    {GL_LUMINANCE4_ALPHA4, "GL_LUMINANCE4_ALPHA4"},
    {GL_LUMINANCE6_ALPHA2, "GL_LUMINANCE6_ALPHA2"},
    {GL_LUMINANCE8_ALPHA8, "GL_LUMINANCE8_ALPHA8"},
    {GL_LUMINANCE12_ALPHA4, "GL_LUMINANCE12_ALPHA4"},
    {GL_LUMINANCE12_ALPHA12, "GL_LUMINANCE12_ALPHA12"},
    {GL_LUMINANCE16_ALPHA16, "GL_LUMINANCE16_ALPHA16"},
    {GL_INTENSITY, "GL_INTENSITY"},
    {GL_INTENSITY4, "GL_INTENSITY4"},
    {GL_INTENSITY8, "GL_INTENSITY8"},
    {GL_INTENSITY12, "GL_INTENSITY12"},
    {GL_INTENSITY16, "GL_INTENSITY16"},
    {GL_RGB4, "GL_RGB4"},
    {GL_RGB5, "GL_RGB5"},
    {GL_RGB8, "GL_RGB8"},
    {GL_RGB10, "GL_RGB10"},
    {GL_RGB12, "GL_RGB12"},
    {GL_RGB16, "GL_RGB16"},
    {GL_RGBA2, "GL_RGBA2"},
    {GL_RGBA4, "GL_RGBA4"},
    {GL_RGB5_A1, "GL_RGB5_A1"},
    {GL_RGBA8, "GL_RGBA8"},
    {GL_RGB10_A2, "GL_RGB10_A2"},
    {GL_RGBA12, "GL_RGBA12"},
    {GL_RGBA16, "GL_RGBA16"},
    {GL_DEPTH_COMPONENT16, "GL_DEPTH_COMPONENT16"},
    {GL_DEPTH_COMPONENT24, "GL_DEPTH_COMPONENT24"},
    {GL_DEPTH_COMPONENT32, "GL_DEPTH_COMPONENT32"},
    {GL_DEPTH_STENCIL, "GL_DEPTH_STENCIL"},
    {GL_DEPTH24_STENCIL8, "GL_DEPTH24_STENCIL8"},
    {GL_DEPTH_COMPONENT32F, "GL_DEPTH_COMPONENT32F"},
    {GL_DEPTH32F_STENCIL8, "GL_DEPTH32F_STENCIL8"},
    {GL_STENCIL_INDEX1, "GL_STENCIL_INDEX1"},
    {GL_STENCIL_INDEX4, "GL_STENCIL_INDEX4"},
    {GL_STENCIL_INDEX8, "GL_STENCIL_INDEX8"},
    {GL_STENCIL_INDEX16, "GL_STENCIL_INDEX16"},
};

// One row of the completeness table: the status enumerant, the line printed for it, and whether
// that status counts as complete.
struct StatusLine
{
    GLenum status;
    const char* line;
    bool complete;
};

// Only the GL_FRAMEBUFFER_COMPLETE_EXT row has complete set to true, so checkFrameBufferStatus
// returns true for that status alone.
const StatusLine statusLines[] = {
    {GL_FRAMEBUFFER_COMPLETE_EXT, "Framebuffer initialization is complete.", true},
    {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "Framebuffer incomplete, incomplete attachment.", false},
    {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "Framebuffer incomplete, missing attachment.", false},
    {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT,
     "Framebuffer incomplete, attached images must have same dimensions.", false},
    {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "Framebuffer incomplete, attached images must have same format.",
     false},
    {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "Framebuffer incomplete, missing draw buffer.", false},
    {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "Framebuffer incomplete, missing read buffer.", false},
    {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "Unsupported framebuffer format.", false},
};

// One attachment line of the report. Points with nothing attached are skipped; an
// object of any other type than texture or renderbuffer gets only its label.
void appendAttachment(std::ostringstream& text, const std::string& label,
                      const FrameBufferAttachment& attachment)
{
    // A GL_NONE point adds nothing to the report, not even its label, so empty colour points leave
    // no lines.
    if (attachment.objectType == GL_NONE)
        return;
    text << label;
    if (attachment.objectType == GL_TEXTURE)
        text << "GL_TEXTURE, " << attachment.infoText << '\n';
    else if (attachment.objectType == GL_RENDERBUFFER_EXT)
        text << "GL_RENDERBUFFER, " << attachment.infoText << '\n';
}

// What is attached to one attachment point of the bound framebuffer.
FrameBufferAttachment queryAttachment(GLenum attachmentPoint)
{
    // objectType starts at GL_NONE, so if the query writes nothing the attachment reads as empty.
    FrameBufferAttachment attachment;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachmentPoint,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT,
                                             &attachment.objectType);
    // The object name is asked for only when something is attached, because there is no name to
    // read at an empty point.
    if (attachment.objectType == GL_NONE)
        return attachment;

    GLint name = 0;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachmentPoint,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &name);
    // textureInfoText and renderbufferInfoText bind the object to read its size and format and
    // then bind 0, so the caller's texture or renderbuffer binding is not kept.
    if (attachment.objectType == GL_TEXTURE)
        attachment.infoText = textureInfoText(static_cast<GLuint>(name));
    else if (attachment.objectType == GL_RENDERBUFFER_EXT)
        attachment.infoText = renderbufferInfoText(static_cast<GLuint>(name));
    return attachment;
}

// Storage for one renderbuffer of the target, attached to the given points.
GLuint createRenderbuffer(GLenum internalFormat, int width, int height,
                          std::initializer_list<GLenum> attachmentPoints)
{
    // The framebuffer that should receive the attachments must already be bound to
    // GL_FRAMEBUFFER_EXT, since the attach calls below act on the current binding.
    GLuint renderbuffer = 0;
    glGenRenderbuffersEXT(1, &renderbuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internalFormat, width, height);
    // Attaching takes the renderbuffer by name, so unbinding it after the storage is allocated
    // does not affect the attachments that follow.
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    // One renderbuffer can be attached at several points; the packed depth-stencil case passes
    // both the depth and the stencil point.
    for (GLenum attachmentPoint : attachmentPoints)
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachmentPoint, GL_RENDERBUFFER_EXT, renderbuffer);
    return renderbuffer;
}
} // namespace

// ---- Pure text building ----

std::string internalFormatName(int format)
{
    for (const FormatName& entry : internalFormatNames)
        if (entry.format == format)
            return entry.name;
    // A format missing from the table, including 0 from a failed query, is reported as "Unknown
    // Format".
    return "Unknown Format";
}

FrameBufferStatusReport frameBufferStatusReport(GLenum status)
{
    for (const StatusLine& entry : statusLines)
        if (entry.status == status)
            return {entry.line, entry.complete};
    // A status missing from the table is printed as its decimal value; a status of 0, for example,
    // gives "Framebuffer unknown error: 0" and counts as incomplete.
    return {"Framebuffer unknown error: " + std::to_string(status), false};
}

std::string attachmentInfoText(int width, int height, int internalFormat)
{
    // For example, 512, 256 and GL_RGBA8 give "512x256, GL_RGBA8".
    return std::to_string(width) + "x" + std::to_string(height) + ", " + internalFormatName(internalFormat);
}

std::string frameBufferInfoText(const FrameBufferInfo& info)
{
    std::ostringstream text;
    text << "\n===== FBO STATUS =====\n";
    text << "Max Number of Color Buffer Attachment Points: " << info.maxColourAttachments << '\n';
    // Labels are numbered by vector position, so entry i is reported as "Color Attachment i: ".
    for (size_t i = 0; i < info.colourAttachments.size(); ++i)
        appendAttachment(text, "Color Attachment " + std::to_string(i) + ": ", info.colourAttachments[i]);
    appendAttachment(text, "Depth Attachment:   ", info.depthAttachment);
    appendAttachment(text, "Stencil Attachment: ", info.stencilAttachment);
    text << '\n';
    return text.str();
}

// ---- Reports on the bound framebuffer ----

bool checkFrameBufferStatus()
{
    // Reports on whichever framebuffer is bound to GL_FRAMEBUFFER_EXT at the time of the call, not
    // on a particular object.
    const FrameBufferStatusReport report =
        frameBufferStatusReport(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
    std::cout << report.line << std::endl;
    return report.complete;
}

void printFrameBufferInfo()
{
    FrameBufferInfo info;
    GLint maxColourAttachments = 0;
    // maxColourAttachments stays 0 if the query writes nothing, and then the loop lists no colour
    // points.
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &maxColourAttachments);
    info.maxColourAttachments = maxColourAttachments;
    // GL_COLOR_ATTACHMENT0_EXT + i relies on the colour attachment enumerants being consecutive,
    // so i = 2 queries colour attachment 2.
    for (GLint i = 0; i < maxColourAttachments; ++i)
        info.colourAttachments.push_back(queryAttachment(GL_COLOR_ATTACHMENT0_EXT + i));
    info.depthAttachment = queryAttachment(GL_DEPTH_ATTACHMENT_EXT);
    info.stencilAttachment = queryAttachment(GL_STENCIL_ATTACHMENT_EXT);
    std::cout << frameBufferInfoText(info) << std::flush;
}

std::string textureInfoText(GLuint texture)
{
    // Names that are not textures return before any binding, so the GL_TEXTURE_2D binding is left
    // unchanged in that case.
    if (!glIsTexture(texture))
        return "Not a Texture object";
    GLint width = 0, height = 0, format = 0;
    // Only level 0 of the GL_TEXTURE_2D target is read; the width, height and format fields remain
    // 0 if a query writes nothing.
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_2D, 0);
    return attachmentInfoText(width, height, format);
}

std::string renderbufferInfoText(GLuint renderbuffer)
{
    // Names that are not renderbuffers return before any binding, so the renderbuffer binding is
    // left unchanged in that case.
    if (!glIsRenderbufferEXT(renderbuffer))
        return "Not a Renderbuffer object";
    GLint width = 0, height = 0, format = 0;
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_WIDTH_EXT, &width);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_HEIGHT_EXT, &height);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT, &format);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    return attachmentInfoText(width, height, format);
}

// ---- The target ----

void FrameBufferObject::create(int width, int height)
{
    // A direct create clears any creation recorded by createOnFirstUse, so a later createIfPending
    // does not build the objects again.
    pending = false;
    this->width = width;
    this->height = height;

    // The new framebuffer stays bound until the end of this function, because the attach calls,
    // the status check and the info printout all act on the bound framebuffer.
    glGenFramebuffersEXT(1, &frameBuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);

    // If both flags are set, the depth-stencil renderbuffer is attached second and takes over the
    // depth point from the 32-bit depth renderbuffer.
    if (useDepthRenderbuffer)
        depthRenderbuffer =
            createRenderbuffer(GL_DEPTH_COMPONENT32, width, height, {GL_DEPTH_ATTACHMENT_EXT});
    if (useDepthStencilRenderbuffer)
        depthStencilRenderbuffer = createRenderbuffer(GL_DEPTH_STENCIL_EXT, width, height,
                                                      {GL_DEPTH_ATTACHMENT_EXT, GL_STENCIL_ATTACHMENT_EXT});

    glGenTextures(1, &colourTexture);
    // Texture unit 0 becomes the active unit and remains active after create returns.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colourTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A null data pointer allocates width x height storage in colourInternalFormat without
    // uploading any pixels; colourFormat and colourType only describe that absent source data.
    glTexImage2D(GL_TEXTURE_2D, 0, colourInternalFormat, width, height, 0, colourFormat, colourType, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, colourTexture, 0);

    // The completeness result is only printed; create returns nothing and keeps the objects
    // whether or not the framebuffer is complete.
    if (checkFrameBufferStatus())
        std::cout << "checkFrameBufferStatus() reported all ok." << std::endl;
    else
        std::cout << "checkFrameBufferStatus() reported an FBO error." << std::endl;
    printFrameBufferInfo();

    // Unbinding comes last so the status check and the attachment listing above still see this
    // framebuffer.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void FrameBufferObject::destroy()
{
    // Clearing pending here means that createOnFirstUse, which calls destroy first, has to set the
    // flag again after this call.
    pending = false;
    glDeleteFramebuffersEXT(1, &frameBuffer);
    frameBuffer = 0;
    // Each renderbuffer is deleted only when its flag is set, so the flags should have the same
    // values they had at create time.
    if (useDepthRenderbuffer)
    {
        glDeleteRenderbuffersEXT(1, &depthRenderbuffer);
        depthRenderbuffer = 0;
    }
    if (useDepthStencilRenderbuffer)
    {
        glDeleteRenderbuffersEXT(1, &depthStencilRenderbuffer);
        depthStencilRenderbuffer = 0;
    }
    glDeleteTextures(1, &colourTexture);
    colourTexture = 0;

    // Binds 0 to the renderbuffer, framebuffer and 2D texture targets so that no deleted name is
    // left bound.
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void FrameBufferObject::createOnFirstUse(int width, int height)
{
    // destroy resets pending to false, so pending is set only after the new size is recorded.
    destroy();
    this->width = width;
    this->height = height;
    pending = true;
}

bool FrameBufferObject::createIfPending()
{
    if (!pending)
        return false;
    // create clears pending, so the first call after createOnFirstUse builds the objects and
    // returns true, and later calls return false.
    create(width, height);
    return true;
}

void FrameBufferObject::bind() const
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
}

void FrameBufferObject::unbind()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void FrameBufferObject::beginRenderToTexture() const
{
    bind();
    // Saves the current viewport on the attribute stack; the glPopAttrib in endRenderToTexture
    // restores it, so every begin needs exactly one matching end.
    glPushAttrib(GL_VIEWPORT_BIT);
    // The viewport covers the whole attachment size given to create or createOnFirstUse.
    glViewport(0, 0, width, height);
}

void FrameBufferObject::endRenderToTexture() const
{
    glPopAttrib();
    unbind();
}
