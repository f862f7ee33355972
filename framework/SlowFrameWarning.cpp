#include "framework/SlowFrameWarning.h"

#include <iomanip>
#include <sstream>

std::string heavySettingsText(const HeavySettings& settings)
{
    if (!settings.shadedScene)
        return std::string();
    std::ostringstream text;
    if (settings.tessellationLevel > 0)
        text << "tessellation level " << settings.tessellationLevel;
    else
        text << "tessellation off";
    if (settings.layers > 0)
        text << ", layers " << settings.layers;
    if (settings.steps > 0)
        text << ", steps " << settings.steps;
    static const char* const outlines[] = {"outline off", "outline on", "high-quality outline"};
    const int outline = (settings.outline >= 0 && settings.outline <= 2) ? settings.outline : 0;
    text << ", " << outlines[outline];
    text << ", motion blur " << (settings.motionBlur ? "on" : "off");
    return text.str();
}

std::string slowFrameLine(double frameSeconds, const HeavySettings& settings)
{
    std::ostringstream text;
    text << "Slow frame: " << std::fixed << std::setprecision(1) << frameSeconds << " s";
    const std::string heavy = heavySettingsText(settings);
    if (heavy.empty())
        text << ".";
    else
        text << " with " << heavy << ". Lower these settings if the window does not answer.";
    return text.str();
}

std::string SlowFrameWarning::frameEnded(double nowSeconds, const HeavySettings& settings)
{
    const double frameSeconds = nowSeconds - previousFrameEnd;
    const bool measured = counting;
    counting = true;
    previousFrameEnd = nowSeconds;
    if (!measured || frameSeconds < slowFrameSeconds)
        return std::string();
    if (reported && nowSeconds - lastReport < repeatSeconds)
        return std::string();
    reported = true;
    lastReport = nowSeconds;
    return slowFrameLine(frameSeconds, settings);
}
