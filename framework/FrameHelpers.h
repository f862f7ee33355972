#pragma once
// Pure pieces of the per-frame helpers: HUD lines as data, the frame-rate text
// and its position, and the mouse-wheel and drag steps of the camera.

#include <cstdint>
#include <string>
#include <vector>

// One HUD line: text at window position (x, y), in pixels from the lower-left corner.
struct HUDLine
{
    int x;
    int y;
    std::string text;

    bool operator==(const HUDLine& other) const { return x == other.x && y == other.y && text == other.text; }
};

// The bitmap font advances 9 pixels per character; lines are 15 pixels apart.
constexpr int hudCharacterWidth = 9;
constexpr int hudLineHeight = 15;

// A rate in frames per second, in fixed-point notation with one decimal, then " FPS".
std::string formatFrameRate(double framesPerSecond);

// The shortest interval a frame rate is reported for, in seconds.
constexpr double frameRateIntervalSeconds = 1.0;

// The frame-rate text of an interval in which `frames` frames were finished in
// `seconds`: frames / seconds, formatted as above. Empty while the interval is
// shorter than frameRateIntervalSeconds (nothing is reported yet) or when the
// elapsed time is not a finite positive number.
std::string frameRateReportText(int64_t frames, double seconds);

// A rectangle of window pixels: columns x0 to x1 - 1, rows y0 to y1 - 1.
struct PixelBox
{
    int x0;
    int y0;
    int x1;
    int y1;

    bool operator==(const PixelBox& other) const
    {
        return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
    }
};

// Where the glyphs of a bitmap-text line can land, relative to its raster
// position (x, y): the 9x15 cells reach 3 rows below the baseline and 12 above
// it, widened by one pixel on every side against rounding of the raster position.
constexpr int hudTextBoxMargin = 1;
constexpr int hudTextCellBelowBaseline = 3;
constexpr int hudTextCellAboveBaseline = hudLineHeight - hudTextCellBelowBaseline;

// The boxes that hold every pixel the lines can draw in a width x height window,
// clipped to the window; empty texts and boxes wholly outside give no box.
std::vector<PixelBox> hudTextBoxes(const std::vector<HUDLine>& lines, int width, int height);

// Where the frame-rate text starts: one character cell left of the right edge,
// 15 pixels below the top.
int frameRateTextX(int screenWidth, const std::string& text);
int frameRateTextY(int screenHeight);

// "on" for a non-zero value, "off" otherwise.
const char* onOffText(long value);
// The toggle hint of a HUD line: the state the key switches to.
const char* toggleHintText(long value);

// A 0/1 setting switched to the other value.
int32_t toggled(int32_t value);
// A log or HUD text followed by "on"/"off" for the value.
std::string onOffLine(const char* label, long value);
// A HUD text followed by the toggle hint of the value.
std::string hint(const char* label, long value);

// Where the ink of a drawn region lies. `alpha` holds the region's pixels row by
// row, bottom row first; a pixel is ink when its alpha is not 0. Columns with ink
// form runs; runs fewer than `mergeGap` empty columns apart are joined (the
// letters of a word, not the words of a line), and each run is cut to the rows
// its ink spans. The boxes hold every ink pixel of the region, in window pixels.
std::vector<PixelBox> inkBoxes(const PixelBox& region, const std::vector<unsigned char>& alpha, int mergeGap);

// Empty columns that still join two runs of ink: less than the 9-pixel cell of a
// space, more than the gap between two letters.
constexpr int hudInkMergeGap = 5;
