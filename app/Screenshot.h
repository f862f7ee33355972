#pragma once
// Saves what the window shows as a PNG file.

#include "benchmark/PictureComparison.h"

#include <string>
#include <vector>

// Pixels of one frame, bottom row first, RGBA.
struct FramePixels
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// Reads a colour buffer (GL_BACK, GL_FRONT) of the current window.
FramePixels readColourBuffer(unsigned int buffer, int width, int height);

// Writes the pixels to path as PNG, replacing an existing file only once the new
// picture is complete: it is written to a temporary file in the same folder,
// read back as a PNG of the frame's size, then renamed over path. On failure
// path is untouched, no temporary file is left, and error holds a one-line reason.
bool savePixelsAsPNG(const FramePixels& pixels, const std::string& path, std::string& error);

// Whether a picture can be created at path: its folder exists and is writable.
// On failure, a one-line reason.
bool checkScreenshotFolder(const std::string& path, std::string& error);

// The frame as an RGB picture, top row first (alpha dropped).
RgbPicture rgbPictureOf(const FramePixels& pixels);
// Reads a PNG (or any picture DevIL reads) as RGB, top row first. On failure, a one-line reason.
bool loadPicture(const std::string& path, RgbPicture& picture, std::string& error);
// Writes an RGB picture as PNG, as savePixelsAsPNG does.
bool savePictureAsPNG(const RgbPicture& picture, const std::string& path, std::string& error);
