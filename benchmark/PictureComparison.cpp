/*
 * Compares two RGB pictures of the same dimensions pixel by pixel, skipping a top-right corner,
 * then turns the result into a marked picture and a one-line message. comparePictures fills a
 * PictureComparison, whose per-pixel flags differencePicture paints over the reference;
 * comparisonText reports either the differing share or the two sizes, so both expect the
 * comparison made from that same reference.
 */
#include "benchmark/PictureComparison.h"

#include <cstdio>
#include <cstdlib>

bool pictureMaskedPixel(int x, int y, int width)
{
    // True for pixels inside the skipped corner: with width 640 that is x from 532 (640 - 108) to
    // 639 and y from 0 to 19.
    return x >= width - frameRateMaskWidth && y < frameRateMaskHeight;
}

PictureComparison comparePictures(const RgbPicture& reference, const RgbPicture& fresh)
{
    PictureComparison result;
    // A buffer whose length does not match its own width * height * 3 also counts as a mismatch,
    // which keeps the indexing below inside both buffers; on a mismatch differing stays empty.
    result.sameSize = reference.width == fresh.width && reference.height == fresh.height &&
                      reference.rgb.size() == fresh.rgb.size() &&
                      reference.rgb.size() == static_cast<size_t>(reference.width) * reference.height * 3;
    if (!result.sameSize)
        return result;
    result.differing.assign(static_cast<size_t>(reference.width) * reference.height, 0);
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x)
        {
            if (pictureMaskedPixel(x, y, reference.width))
                continue;
            ++result.comparedPixels;
            const size_t pixel = static_cast<size_t>(y) * reference.width + x;
            bool differs = false;
            for (size_t c = 0; c < 3; ++c)
                differs = differs || std::abs(int(reference.rgb[pixel * 3 + c]) -
                                              int(fresh.rgb[pixel * 3 + c])) > pictureChannelThreshold;
            if (differs)
            {
                result.differing[pixel] = 1;
                ++result.differingPixels;
            }
        }
    // For 640x480, 307200 - 2160 = 305040 pixels are compared, so up to 610 differing pixels (0.2
    // %) still match and 611 do not.
    result.differingShare = result.comparedPixels > 0 ? static_cast<double>(result.differingPixels) /
                                                            static_cast<double>(result.comparedPixels)
                                                      : 0.0;
    result.matches = result.differingShare <= pictureShareThreshold;
    return result;
}

RgbPicture differencePicture(const RgbPicture& reference, const PictureComparison& comparison)
{
    RgbPicture picture;
    picture.width = reference.width;
    picture.height = reference.height;
    picture.rgb.resize(reference.rgb.size());
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x)
        {
            const size_t pixel = static_cast<size_t>(y) * reference.width + x;
            const uint8_t* in = &reference.rgb[pixel * 3];
            uint8_t* out = &picture.rgb[pixel * 3];
            // Halves the brightness and lifts it, so grey runs from 96 for black to 223 for white
            // (765 / 3 / 2 + 96), leaving the red marks distinct.
            const int grey = (in[0] + in[1] + in[2]) / 3 / 2 + 96;
            out[0] = out[1] = out[2] = static_cast<uint8_t>(grey);
            // The bound check leaves every pixel grey when the comparison has no flags, as after a
            // size mismatch.
            if (pixel < comparison.differing.size() && comparison.differing[pixel] != 0)
            {
                out[0] = 255;
                out[1] = out[2] = 0;
            }
            if (pictureMaskedPixel(x, y, reference.width))
            {
                out[0] = out[1] = 0;
                out[2] = 160;
            }
        }
    return picture;
}

std::string comparisonText(const RgbPicture& reference, const RgbPicture& fresh,
                           const PictureComparison& comparison)
{
    // snprintf cuts the text at 159 characters should the numbers ever make it longer.
    char text[160];
    if (!comparison.sameSize)
        std::snprintf(text, sizeof text, "size %dx%d, reference %dx%d", fresh.width, fresh.height,
                      reference.width, reference.height);
    else
        std::snprintf(text, sizeof text, "%.3f %% of the pixels differ by more than %d (allowed %.3f %%)",
                      100.0 * comparison.differingShare, pictureChannelThreshold,
                      100.0 * pictureShareThreshold);
    return text;
}
