#pragma once
// The plain arithmetic of the shaded scenes' passes, without GL: how the two
// lights move, and how large the double-size target of the high-quality outline
// can be for a window and the driver's limits. framework/ScenePasses.h runs the
// GL calls from these answers.

#include <cstdint>
#include <string>

// The lights advance by (pi/4 as a float) / 75 radians a frame, in single
// precision: one turn in 600 frames.
float advanceLightAngle(float angle);

// Positions of the two lights for the angles: light 0 at (s + 2, q + 2, s - 2, w),
// light 1 at (q - 2, s - 2, q + 2, w), s = sin(sinAngle), q = cos(cosAngle) in
// single precision, w = 1 for positional lights, else 0.
struct SceneLightPositions
{
    float light0[4];
    float light1[4];
};
SceneLightPositions sceneLightPositions(float sinAngle, float cosAngle, bool positionalLights);

// The driver limits the double-size target of the high-quality outline must
// fit: GL_MAX_RENDERBUFFER_SIZE (its depth-stencil renderbuffer),
// GL_MAX_TEXTURE_SIZE (its colour texture) and GL_MAX_VIEWPORT_DIMS (the
// viewport it is drawn with). A limit of 0 or less is unknown and ignored.
struct OutlineTargetLimits
{
    int32_t maxRenderbufferSize = 0;
    int32_t maxTextureSize = 0;
    int32_t maxViewportWidth = 0;
    int32_t maxViewportHeight = 0;
};

// The size of the target for a window: the largest whole factor from
// preferredFactor down to 1 at which factor × width and factor × height fit
// every limit, and the target size at that factor. At factor 1 the target is
// the window size whatever the limits (the window exists at that size).
// limitingSize is the smallest known limit that a width or height met
// (0 when none is known).
struct OutlineTargetSize
{
    int32_t factor = 1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t limitingSize = 0;
};
OutlineTargetSize outlineTargetSize(int32_t screenWidth, int32_t screenHeight, const OutlineTargetLimits& limits,
                                    int32_t preferredFactor = 2);

// The line printed when the factor had to be lowered, e.g. "Depth Stencil FBO
// Render-to-texture multiplicationFactor lowered from 2 to 1: 7680x4320 exceeds
// the driver's size limit of 4096."; empty when the preferred factor fits.
std::string outlineFactorLoweredLine(int32_t screenWidth, int32_t screenHeight, const OutlineTargetSize& size,
                                     int32_t preferredFactor = 2);

// Whether the driver named by GL_RENDERER draws through Mesa's software draw module
// (llvmpipe, softpipe), whose line stages give each vertex of the tessellation stage's
// output an attribute more than it was laid out with when tessellated patches are drawn
// as lines (polygon mode GL_LINE): with GL_LINE_SMOOTH on it reads past the output, and
// for a fragment stage that reads gl_FrontFacing it writes the facing past it, corrupting
// the heap (an abort or a crash later). The scenes draw such lines unsmoothed there, with
// the side of each polygon taken from its normal.
bool tessellatedLinesFault(bool mesa, const std::string& renderer);
