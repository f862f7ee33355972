#pragma once
// Compares a rendered picture with a reference picture, pixel by pixel, with the
// tolerance of the reference-picture test, and draws where they differ. GL-free.
//
// A pixel differs when one of its channels is more than pictureChannelThreshold
// (of 255) away; a picture matches when at most pictureShareThreshold of its
// compared pixels differ. The top-right corner that holds the frame-rate text is
// left out of the comparison.

#include <cstdint>
#include <string>
#include <vector>

constexpr int pictureChannelThreshold = 24;
constexpr double pictureShareThreshold = 0.002;
// The masked corner: room for "9999.0 FPS" in 9-pixel characters, on the top line.
constexpr int frameRateMaskWidth = 9 * 12;
constexpr int frameRateMaskHeight = 20;

// An 8-bit RGB picture, top row first.
struct RgbPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3
};

// Whether the pixel at (x, y) (y from the top) is compared in a picture of that width.
bool pictureMaskedPixel(int x, int y, int width);

struct PictureComparison
{
    bool sameSize = false;
    long long differingPixels = 0; // compared pixels that differ
    long long comparedPixels = 0;  // pixels outside the masked corner
    double differingShare = 0.0;   // differingPixels / comparedPixels
    bool matches = false;
    std::vector<uint8_t> differing; // one flag per pixel, top row first; empty when the sizes differ
};

PictureComparison comparePictures(const RgbPicture& reference, const RgbPicture& fresh);

// The reference dimmed to grey, differing pixels red, the masked corner blue.
RgbPicture differencePicture(const RgbPicture& reference, const PictureComparison& comparison);

// "1.234 % of the pixels differ by more than 24 (allowed 0.200 %)", or the two sizes when they differ.
std::string comparisonText(const RgbPicture& reference, const RgbPicture& fresh,
                           const PictureComparison& comparison);
