#pragma once
// Saves what the window shows as a PNG file.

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

// Writes the pixels to path as PNG, replacing an existing file. On failure
// returns false and puts a one-line reason into error.
bool savePixelsAsPNG(const FramePixels& pixels, const std::string& path, std::string& error);
