/*
 * Builds the slow-frame log line and decides from caller-passed times which frames to report. The
 * first call only starts timing, frames shorter than slowFrameSeconds are ignored, and after a
 * report the next one waits repeatSeconds.
 */
#include "framework/SlowFrameWarning.h"

#include <iomanip>
#include <sstream>

std::string slowFrameLine(double frameSeconds, const std::string& heavy)
{
    std::ostringstream text;
    text << "Slow frame: " << std::fixed << std::setprecision(1) << frameSeconds << " s";
    if (heavy.empty())
        text << ".";
    else
        text << " with " << heavy << ". Lower these settings if the window does not answer.";
    return text.str();
}

double SlowFrameWarning::frameEnded(double nowSeconds)
{
    const double frameSeconds = nowSeconds - previousFrameEnd;
    const bool measured = counting;
    counting = true;
    previousFrameEnd = nowSeconds;
    if (!measured || frameSeconds < slowFrameSeconds)
        return 0.0;
    // With the defaults, a 6 s frame ending at 100 s is reported; another 6 s frame ending at 120
    // s returns 0, since only 20 s have passed.
    if (reported && nowSeconds - lastReport < repeatSeconds)
        return 0.0;
    reported = true;
    lastReport = nowSeconds;
    return frameSeconds;
}
