#include "framework/FrameHelpers.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

std::string formatFrameRate(double framesPerSecond)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << framesPerSecond << " FPS";
    return text.str();
}

std::string frameRateReportText(int64_t frames, double seconds)
{
    // Written so that a NaN interval also gives no report.
    if (!(seconds >= frameRateIntervalSeconds) || !std::isfinite(seconds) || frames < 0)
        return std::string();
    return formatFrameRate(static_cast<double>(frames) / seconds);
}

std::vector<PixelBox> hudTextBoxes(const std::vector<HUDLine>& lines, int width, int height)
{
    std::vector<PixelBox> boxes;
    for (const HUDLine& line : lines)
    {
        if (line.text.empty())
            continue;
        const long long textWidth = static_cast<long long>(hudCharacterWidth) * line.text.size();
        const long long x0 = static_cast<long long>(line.x) - hudTextBoxMargin;
        const long long x1 = static_cast<long long>(line.x) + textWidth + hudTextBoxMargin;
        const long long y0 = static_cast<long long>(line.y) - hudTextCellBelowBaseline - hudTextBoxMargin;
        const long long y1 = static_cast<long long>(line.y) + hudTextCellAboveBaseline + hudTextBoxMargin;
        PixelBox box;
        box.x0 = static_cast<int>(std::max<long long>(x0, 0));
        box.y0 = static_cast<int>(std::max<long long>(y0, 0));
        box.x1 = static_cast<int>(std::min<long long>(x1, width));
        box.y1 = static_cast<int>(std::min<long long>(y1, height));
        if (box.x0 < box.x1 && box.y0 < box.y1)
            boxes.push_back(box);
    }
    return boxes;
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
