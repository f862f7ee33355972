#include "framework/FrameHelpers.h"

#include <iomanip>
#include <sstream>

std::string formatFrameRate(int frameCount)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << static_cast<double>(frameCount) << " FPS";
    return text.str();
}

int frameRateTextX(int screenWidth, const std::string& text)
{
    return screenWidth - hudCharacterWidth * (static_cast<int>(text.size()) + 1);
}

int frameRateTextY(int screenHeight)
{
    return screenHeight - hudLineHeight;
}

const char* onOffText(long value)
{
    return value != 0 ? "on" : "off";
}

const char* toggleHintText(long value)
{
    return value != 0 ? "off" : "on";
}

int32_t toggled(int32_t value)
{
    return value != 0 ? 0 : 1;
}

std::string onOffLine(const char* label, long value)
{
    return std::string(label) + onOffText(value);
}

std::string hint(const char* label, long value)
{
    return std::string(label) + toggleHintText(value);
}
