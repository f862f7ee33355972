/*
 * Pure text and geometry for the HUD, with no GL calls, so each result follows from its arguments
 * alone. It covers the frame-rate string and its position, the on/off words of toggle lines, the
 * boxes bitmap lines can cover, and the ink boxes found in a read-back alpha region.
 */
#include "framework/FrameHelpers.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

std::string formatFrameRate(double framesPerSecond)
{
    std::ostringstream text;
    // For example, 59.94 frames per second gives "59.9 FPS".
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
        // The sums are done in long long so a long text or an extreme position cannot overflow
        // before clipping. For example, a 5-character line at (10, 20) gives x0 9, x1 56, y0 16
        // and y1 33.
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
        // A line wholly outside the window clips to an empty box and is dropped.
        if (box.x0 < box.x1 && box.y0 < box.y1)
            boxes.push_back(box);
    }
    return boxes;
}

int frameRateTextX(int screenWidth, const std::string& text)
{
    // For example, an 8-character text in a 640-pixel-wide window starts at 640 - 9 * 9 = 559.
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

std::vector<PixelBox> inkBoxes(const PixelBox& region, const std::vector<unsigned char>& alpha, int mergeGap)
{
    const int width = region.x1 - region.x0;
    const int height = region.y1 - region.y0;
    std::vector<PixelBox> boxes;
    // A buffer with fewer values than the region has pixels gives no boxes.
    if (width <= 0 || height <= 0 || alpha.size() < static_cast<size_t>(width) * height)
        return boxes;

    auto columnHasInk = [&](int x)
    {
        for (int y = 0; y < height; ++y)
            if (alpha[static_cast<size_t>(y) * width + x] != 0)
                return true;
        return false;
    };
    auto addRun = [&](int first, int last) // columns first..last, relative to the region
    {
        // bottom and top start outside the row range, so a run without ink adds nothing. One ink
        // pixel per row is enough, hence the break.
        int bottom = height;
        int top = -1;
        for (int y = 0; y < height; ++y)
            for (int x = first; x <= last; ++x)
                if (alpha[static_cast<size_t>(y) * width + x] != 0)
                {
                    bottom = std::min(bottom, y);
                    top = std::max(top, y);
                    break;
                }
        if (top >= bottom)
            boxes.push_back({region.x0 + first, region.y0 + bottom, region.x0 + last + 1, region.y0 + top + 1});
    };

    int runStart = -1;
    int runEnd = -1;
    for (int x = 0; x < width; ++x)
    {
        if (!columnHasInk(x))
            continue;
        // x - runEnd - 1 counts the empty columns since the run's last ink. With mergeGap 5, ink
        // at columns 3 and 8 (4 empty columns) joins, while ink at 3 and 9 (5 empty columns)
        // splits.
        if (runStart >= 0 && x - runEnd - 1 >= mergeGap)
        {
            addRun(runStart, runEnd);
            runStart = -1;
        }
        if (runStart < 0)
            runStart = x;
        runEnd = x;
    }
    // No later ink column closes the last run, so it is closed here.
    if (runStart >= 0)
        addRun(runStart, runEnd);
    return boxes;
}
