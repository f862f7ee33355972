#pragma once
// Pure pieces of the per-frame helpers: HUD lines as data, the frame-rate text
// and its position, and the mouse-wheel and drag steps of the camera.

#include <cstdint>
#include <string>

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

// frameCount in fixed-point notation with one decimal, then " FPS".
std::string formatFrameRate(int frameCount);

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
