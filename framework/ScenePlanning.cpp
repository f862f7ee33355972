/*
 * Pure arithmetic behind the scene passes: the light angle step and the light positions, the
 * outline target's factor and size under the driver's limits, the report line for a lowered factor
 * (which reads the result of outlineTargetSize), and the software-driver check.
 */
#include "framework/ScenePlanning.h"

#include <cmath>
#include <sstream>

namespace
{
// pi/4 in single precision.
const float quarterPi = 0.7853982f;
} // namespace

float advanceLightAngle(float angle)
{
    const float step = quarterPi / 75.0f;
    return angle + step;
}

SceneLightPositions sceneLightPositions(float sinAngle, float cosAngle, bool positionalLights)
{
    // Each argument goes through only one function: sinAngle only through sin, cosAngle only
    // through cos. With both at 0, s = 0 and q = 1, so light 0 sits at (2, 3, -2, w) and light 1
    // at (-1, -2, 3, w).
    const float s = std::sin(sinAngle);
    const float q = std::cos(cosAngle);
    const float w = positionalLights ? 1.0f : 0.0f;
    return {{s + 2.0f, q + 2.0f, s - 2.0f, w}, {q - 2.0f, s - 2.0f, q + 2.0f, w}};
}

OutlineTargetSize outlineTargetSize(int32_t screenWidth, int32_t screenHeight, const OutlineTargetLimits& limits,
                                    int32_t preferredFactor)
{
    const int32_t widthLimits[] = {limits.maxRenderbufferSize, limits.maxTextureSize, limits.maxViewportWidth};
    const int32_t heightLimits[] = {limits.maxRenderbufferSize, limits.maxTextureSize, limits.maxViewportHeight};
    // limiting keeps the smallest limit that any tried size exceeded, across all calls; a limit of
    // 0 or less never rejects a size.
    auto fits = [](int64_t size, const int32_t(&sizeLimits)[3], int32_t& limiting)
    {
        bool inside = true;
        for (int32_t limit : sizeLimits)
            if (limit > 0 && size > limit)
            {
                inside = false;
                if (limiting == 0 || limit < limiting)
                    limiting = limit;
            }
        return inside;
    };

    OutlineTargetSize size;
    size.factor = preferredFactor > 1 ? preferredFactor : 1;
    // Factor 1 is never tested. Example: a 3840x2160 window with every limit 4096 gives 7680 >
    // 4096 at factor 2, so limitingSize becomes 4096 and the factor falls to 1, a 3840x2160
    // target.
    for (; size.factor > 1; --size.factor)
    {
        // 64-bit products: a huge window must not wrap around and pass.
        const bool widthFits = fits(int64_t(size.factor) * screenWidth, widthLimits, size.limitingSize);
        const bool heightFits = fits(int64_t(size.factor) * screenHeight, heightLimits, size.limitingSize);
        if (widthFits && heightFits)
            break;
    }
    size.width = size.factor * screenWidth;
    size.height = size.factor * screenHeight;
    return size;
}

std::string outlineFactorLoweredLine(int32_t screenWidth, int32_t screenHeight, const OutlineTargetSize& size,
                                     int32_t preferredFactor)
{
    if (size.factor >= preferredFactor)
        return std::string();
    std::ostringstream line;
    line << "Depth Stencil FBO Render-to-texture multiplicationFactor lowered from " << preferredFactor << " to "
         << size.factor << ": " << int64_t(preferredFactor) * screenWidth << "x"
         << int64_t(preferredFactor) * screenHeight << " exceeds the driver's size limit of " << size.limitingSize
         << ".";
    return line.str();
}

bool tessellatedLinesFault(bool mesa, const std::string& renderer)
{
    // Both names are matched case-sensitively anywhere in the renderer string, and only when mesa
    // is set.
    return mesa && (renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos);
}
