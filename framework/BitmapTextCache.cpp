#include "framework/BitmapTextCache.h"

#include "framework/TestInterface.h"

namespace
{
int nextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

bool sameColour(const float a[4], const float b[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Whether blending an opaque fragment (alpha 1) gives the fragment itself with
// the current blend functions: GL_FUNC_ADD with a source factor of one or source
// alpha and a destination factor of zero or one minus source alpha, for colour
// and alpha alike (the functions the tests use are source alpha, one minus
// source alpha).
bool blendingKeepsOpaqueFragments()
{
    GLint equation[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
    GLint factors[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    if (GLEW_VERSION_2_0)
    {
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation[0]);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equation[1]);
    }
    if (GLEW_VERSION_1_4)
    {
        glGetIntegerv(GL_BLEND_SRC_RGB, &factors[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &factors[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &factors[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &factors[3]);
    }
    else
    {
        glGetIntegerv(GL_BLEND_SRC, &factors[0]);
        glGetIntegerv(GL_BLEND_DST, &factors[1]);
        factors[2] = factors[0];
        factors[3] = factors[1];
    }
    auto sourceIsOne = [](GLint factor) { return factor == GL_ONE || factor == GL_SRC_ALPHA; };
    auto destinationIsZero = [](GLint factor) { return factor == GL_ZERO || factor == GL_ONE_MINUS_SRC_ALPHA; };
    return equation[0] == GL_FUNC_ADD && equation[1] == GL_FUNC_ADD && sourceIsOne(factors[0]) &&
           destinationIsZero(factors[1]) && sourceIsOne(factors[2]) && destinationIsZero(factors[3]);
}

// The 2D texture bound to each fixed-function texture unit, each unbound (the active unit is kept).
std::vector<GLuint> unbindTextures2D()
{
    GLint units = 1;
    if (GLEW_VERSION_1_3)
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    GLint activeUnit = GL_TEXTURE0;
    if (GLEW_VERSION_1_3)
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    std::vector<GLuint> bound(static_cast<size_t>(units > 0 ? units : 1), 0);
    for (size_t unit = 0; unit < bound.size(); ++unit)
    {
        if (GLEW_VERSION_1_3)
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        bound[unit] = static_cast<GLuint>(texture);
        if (texture != 0)
            glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (GLEW_VERSION_1_3)
        glActiveTexture(static_cast<GLenum>(activeUnit));
    return bound;
}

// Binds again what unbindTextures2D found (the active unit is kept).
void bindTextures2D(const std::vector<GLuint>& bound)
{
    GLint activeUnit = GL_TEXTURE0;
    if (GLEW_VERSION_1_3)
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    for (size_t unit = 0; unit < bound.size(); ++unit)
    {
        if (bound[unit] == 0)
            continue;
        if (GLEW_VERSION_1_3)
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, bound[unit]);
    }
    if (GLEW_VERSION_1_3)
        glActiveTexture(static_cast<GLenum>(activeUnit));
}
} // namespace

void drawBitmapLines(const std::vector<HUDLine>& lines, const float colour[4], int width, int height)
{
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, width, 0, height);

    for (const HUDLine& line : lines)
        drawBitmapString(line.text.c_str(), line.x, line.y, colour);

    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

bool BitmapTextCache::update(const std::vector<HUDLine>& lines, const float colour[4], int width, int height)
{
    if (valid_ && width == width_ && height == height_ && sameColour(colour, colour_) && lines == lines_)
        return false;

    const bool sizeChanged = width != width_ || height != height_;
    lines_ = lines;
    for (int i = 0; i < 4; ++i)
        colour_[i] = colour[i];
    width_ = width;
    height_ = height;
    boxes_ = hudTextBoxes(lines_, width_, height_);

    if (texture_ == 0 || sizeChanged)
    {
        deleteTarget();
        createTexture(width_, height_);
    }
    if (texture_ != 0 && renderIntoTexture())
        compileQuads();
    else
    {
        deleteTarget();
        compileDisplayList();
    }

    valid_ = true;
    ++renderCount_;
    return true;
}

bool BitmapTextCache::createTexture(int width, int height)
{
    if (!GLEW_EXT_framebuffer_object || width <= 0 || height <= 0)
        return false;
    const bool npot = GLEW_VERSION_2_0 || GLEW_ARB_texture_non_power_of_two;
    const int textureWidth = npot ? width : nextPowerOfTwo(width);
    const int textureHeight = npot ? height : nextPowerOfTwo(height);
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    if (textureWidth > maxTextureSize || textureHeight > maxTextureSize)
        return false;

    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    textureWidth_ = textureWidth;
    textureHeight_ = textureHeight;
    return true;
}

void BitmapTextCache::deleteTarget()
{
    if (quadsList_ != 0 && glIsList(quadsList_))
        glDeleteLists(quadsList_, 1);
    quadsList_ = 0;
    if (texture_ != 0)
        glDeleteTextures(1, &texture_);
    texture_ = 0;
    textureWidth_ = textureHeight_ = 0;
}

bool BitmapTextCache::renderIntoTexture()
{
    // Changes, restoring each: framebuffer binding, viewport, enables, clear
    // colour and colour mask, program. Everything that would alter a bitmap
    // fragment on its way into the texture is off; the scene's state applies
    // later, when draw() puts the texels on the window.
    // The framebuffer object lives only for this drawing: on Mesa's llvmpipe a
    // texture no framebuffer object holds measured cheaper to sample each frame.
    GLint previousFrameBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previousFrameBuffer);
    GLint previousProgram = 0;
    if (GLEW_VERSION_2_0)
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
        glUseProgram(0);
    }
    // Pushed while the window's framebuffer is bound: its draw buffer comes back.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
    // No 2D texture of the scene's is bound while the bitmaps are drawn (bound again after): it would
    // tint the glyphs (bitmaps leave 2D texturing on), and Mesa keeps the storage of a texture bound
    // while bitmaps are drawn into a framebuffer object after the texture is deleted. The model
    // viewer's environment map, remade at every resize, stayed in memory that way.
    const std::vector<GLuint> sceneTextures = unbindTextures2D();

    GLuint frameBuffer = 0;
    glGenFramebuffersEXT(1, &frameBuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture_, 0);
    const bool complete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    if (complete)
    {
        glViewport(0, 0, width_, height_);
        for (GLenum capability : {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_FOG,
                                  GL_LIGHTING, GL_COLOR_LOGIC_OP, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
                                  GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP})
            glDisable(capability);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);

        if (!boxes_.empty())
        {
            drawBitmapLines(lines_, colour_, width_, height_);
            boxes_ = readInkBoxes(boxes_);
        }
    }

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previousFrameBuffer));
    glDeleteFramebuffersEXT(1, &frameBuffer);
    bindTextures2D(sceneTextures);
    glPopAttrib();
    if (GLEW_VERSION_2_0)
        glUseProgram(static_cast<GLuint>(previousProgram));
    return complete;
}

std::vector<PixelBox> BitmapTextCache::readInkBoxes(const std::vector<PixelBox>& lineBoxes) const
{
    // Reads the alpha of each line's box from the bound framebuffer (the texture)
    // and keeps only the boxes around its words' ink: fewer pixels to draw each frame.
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLint previousPackBuffer = 0;
    if (GLEW_VERSION_2_1 || GLEW_ARB_pixel_buffer_object)
    {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previousPackBuffer);
        if (previousPackBuffer != 0)
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }

    std::vector<PixelBox> ink;
    std::vector<unsigned char> alpha;
    for (const PixelBox& box : lineBoxes)
    {
        const int boxWidth = box.x1 - box.x0;
        const int boxHeight = box.y1 - box.y0;
        alpha.assign(static_cast<size_t>(boxWidth) * boxHeight, 0);
        glReadPixels(box.x0, box.y0, boxWidth, boxHeight, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
        for (const PixelBox& word : inkBoxes(box, alpha, hudInkMergeGap))
            ink.push_back(word);
    }

    if (previousPackBuffer != 0)
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(previousPackBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    return ink;
}

void BitmapTextCache::compileQuads()
{
    // The quads over the ink, kept in a display list: the driver holds them
    // ready to draw instead of taking them vertex by vertex every frame.
    if (quadsList_ == 0)
        quadsList_ = glGenLists(1);
    glNewList(quadsList_, GL_COMPILE);
    // Corners on pixel edges: each pixel centre samples the middle of its own texel.
    const float sScale = 1.0f / static_cast<float>(textureWidth_);
    const float tScale = 1.0f / static_cast<float>(textureHeight_);
    glBegin(GL_QUADS);
    for (const PixelBox& box : boxes_)
    {
        glTexCoord2f(box.x0 * sScale, box.y0 * tScale);
        glVertex2i(box.x0, box.y0);
        glTexCoord2f(box.x1 * sScale, box.y0 * tScale);
        glVertex2i(box.x1, box.y0);
        glTexCoord2f(box.x1 * sScale, box.y1 * tScale);
        glVertex2i(box.x1, box.y1);
        glTexCoord2f(box.x0 * sScale, box.y1 * tScale);
        glVertex2i(box.x0, box.y1);
    }
    glEnd();
    glEndList();
}

void BitmapTextCache::compileDisplayList()
{
    if (displayList == 0)
        displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    drawBitmapLines(lines_, colour_, width_, height_);
    glEndList();
}

void BitmapTextCache::draw() const
{
    if (!valid_)
        return;
    if (texture_ == 0)
    {
        // The direct path, with no program bound so the bitmaps keep their colour.
        GLint previousProgram = 0;
        if (GLEW_VERSION_2_0)
            glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
        if (previousProgram != 0)
            glUseProgram(0);
        glCallList(displayList);
        if (previousProgram != 0)
            glUseProgram(static_cast<GLuint>(previousProgram));
        return;
    }
    if (boxes_.empty())
    {
        leaveTexturingAsBitmapsDo();
        return;
    }

    // Changes, restoring each: program, active texture unit, unit 0's 2D binding
    // and texture environment mode, polygon mode, capabilities (lighting, fog,
    // culling, polygon smoothing and offset, texture generation, 3D and cube-map
    // texturing off; 2D texturing and the alpha test on), alpha function, the
    // model-view and projection matrices. Blending, depth and stencil tests stay
    // as the scene left them, as they would for the bitmaps, except that
    // blending is left out for opaque text when the blend functions give the
    // text's own colour anyway (reading and mixing the window's colour is a good
    // part of the text's cost on a software rasteriser). Only what differs is
    // changed, so a frame's usual state costs few state changes.
    GLint previousProgram = 0;
    if (GLEW_VERSION_2_0)
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
        if (previousProgram != 0)
            glUseProgram(0);
    }
    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    if (activeUnit != GL_TEXTURE0)
        glActiveTexture(GL_TEXTURE0);
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    GLint environmentMode = GL_MODULATE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environmentMode);
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    GLint alphaFunction = GL_ALWAYS;
    GLfloat alphaReference = 0.0f;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunction);
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaReference);

    struct Capability
    {
        GLenum name;
        bool wanted;
        bool was;
    };
    Capability capabilities[] = {
        {GL_LIGHTING, false, false},          {GL_FOG, false, false},
        {GL_CULL_FACE, false, false},         {GL_POLYGON_SMOOTH, false, false},
        {GL_POLYGON_OFFSET_FILL, false, false}, {GL_TEXTURE_GEN_S, false, false},
        {GL_TEXTURE_GEN_T, false, false},     {GL_TEXTURE_GEN_R, false, false},
        {GL_TEXTURE_GEN_Q, false, false},     {GL_TEXTURE_3D, false, false},
        {GL_TEXTURE_CUBE_MAP, false, false},  {GL_TEXTURE_2D, true, false},
        {GL_ALPHA_TEST, true, false},         {GL_BLEND, true, false},
    };
    // Glyph texels have the text colour's alpha; the others are dropped by the alpha test.
    const bool opaqueText = colour_[3] >= 1.0f;
    for (Capability& capability : capabilities)
    {
        capability.was = glIsEnabled(capability.name) == GL_TRUE;
        if (capability.name == GL_BLEND)
            capability.wanted = capability.was && !(opaqueText && blendingKeepsOpaqueFragments());
        if (capability.was != capability.wanted)
            capability.wanted ? glEnable(capability.name) : glDisable(capability.name);
    }
    const bool alphaFunctionDiffers = alphaFunction != GL_GREATER || alphaReference != 0.0f;
    if (alphaFunctionDiffers)
        glAlphaFunc(GL_GREATER, 0.0f);
    const bool polygonModeDiffers = polygonMode[0] != GL_FILL || polygonMode[1] != GL_FILL;
    if (polygonModeDiffers)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (environmentMode != GL_REPLACE)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, width_, 0, height_);

    glCallList(quadsList_);

    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    if (environmentMode != GL_REPLACE)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, environmentMode);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    if (polygonModeDiffers)
    {
        glPolygonMode(GL_FRONT, polygonMode[0]);
        glPolygonMode(GL_BACK, polygonMode[1]);
    }
    if (alphaFunctionDiffers)
        glAlphaFunc(static_cast<GLenum>(alphaFunction), alphaReference);
    for (const Capability& capability : capabilities)
        if (capability.was != capability.wanted)
            capability.was ? glEnable(capability.name) : glDisable(capability.name);
    if (activeUnit != GL_TEXTURE0)
        glActiveTexture(static_cast<GLenum>(activeUnit));
    if (previousProgram != 0)
        glUseProgram(static_cast<GLuint>(previousProgram));
    leaveTexturingAsBitmapsDo();
}

void BitmapTextCache::leaveTexturingAsBitmapsDo() const
{
    // drawBitmapString leaves 2D texturing enabled on the active unit; the
    // frames that follow were written against that state, so the cache keeps it.
    if (!lines_.empty())
        glEnable(GL_TEXTURE_2D);
}

void BitmapTextCache::release()
{
    deleteTarget();
    if (displayList != 0 && glIsList(displayList))
        glDeleteLists(displayList, 1);
    displayList = 0;
    lines_.clear();
    boxes_.clear();
    width_ = height_ = 0;
    valid_ = false;
}
