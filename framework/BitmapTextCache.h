#pragma once
// Bitmap text drawn once and shown every frame at almost no cost: the HUD and the
// frame-rate text.
//
// update() draws the lines with drawBitmapString (GLUT's 9x15 font) into a
// window-sized RGBA texture through a framebuffer object made for that drawing
// and deleted after it, under the same
// orthographic projection and viewport size as the window, so every glyph pixel
// lands on the texel of its window pixel. Texels the font does not touch stay
// transparent. It does so only when the lines, their colour or the window size
// differ from what the texture holds.
//
// draw() then shows the texture each frame as textured quads over the ink of
// the lines' words only (found by reading the texture back once per drawing),
// at the bitmaps' depth (window z 0.5), with GL_NEAREST and texel centres on
// pixel centres. The alpha test drops the transparent texels and the
// glyph texels pass through blending and the depth and stencil tests as the
// bitmap fragments would, so the window shows exactly the pixels of direct drawing.
//
// Without GL_EXT_framebuffer_object (or when the framebuffer is not complete),
// update() compiles the drawBitmapString calls into `displayList` and draw()
// replays it: the direct path.
//
// After draw(), 2D texturing is enabled on the active unit, as after direct
// drawing with drawBitmapString; everything else is as before.
//
// Supports: texture unit 0 only (other units' fixed-function texturing is left
// as it is), fixed-function or programmable state left by the scene (the quads
// are drawn with program 0, the previous program is bound again).
// Does not support: exact pixels for colours that 8 bits per component cannot
// hold (the texel is rounded before blending; the HUD colours are 0 and 1).

#include "framework/FrameHelpers.h"

#include <GL/glew.h>

#include <vector>

class BitmapTextCache
{
  public:
    // Display list used by the direct path; set by the owner (0: none yet, one
    // is generated when the direct path first needs it).
    GLuint displayList = 0;

    // Brings the cached picture up to date with these lines in this colour for
    // a width x height window, drawing them again only when something differs.
    // Returns whether the text was drawn again. Needs the window's context.
    bool update(const std::vector<HUDLine>& lines, const float colour[4], int width, int height);

    // Shows the cached text over the current frame.
    void draw() const;

    // Deletes the texture, framebuffer and display list, and forgets the text.
    void release();

    // How often the text has been drawn into the cache.
    int renderCount() const { return renderCount_; }
    // Whether the cache is a texture (false: the direct display-list path).
    bool usesTexture() const { return texture_ != 0; }
    // The lines the cache holds.
    const std::vector<HUDLine>& lines() const { return lines_; }
    // The boxes draw() covers.
    const std::vector<PixelBox>& boxes() const { return boxes_; }

  private:
    bool createTexture(int width, int height);
    void deleteTarget();
    bool renderIntoTexture();
    std::vector<PixelBox> readInkBoxes(const std::vector<PixelBox>& lineBoxes) const;
    void compileDisplayList();
    void compileQuads();
    void leaveTexturingAsBitmapsDo() const;

    std::vector<HUDLine> lines_;
    float colour_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int width_ = 0;
    int height_ = 0;
    bool valid_ = false;
    int renderCount_ = 0;

    std::vector<PixelBox> boxes_;
    GLuint texture_ = 0;
    GLuint quadsList_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};

// Draws the lines directly with drawBitmapString under an orthographic
// projection over a width x height window (the model-view and projection
// matrices are saved and restored): the picture every cache reproduces.
void drawBitmapLines(const std::vector<HUDLine>& lines, const float colour[4], int width, int height);
