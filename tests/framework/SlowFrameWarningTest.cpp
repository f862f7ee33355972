// The slow-frame line: which frames are reported, how often, and its text.
#include "framework/SceneNames.h"
#include "framework/SlowFrameWarning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(SlowFrameWarning, ReportsFramesOfFiveSecondsAtMostOnceEveryThirtySeconds)
{
    // Frame end times in seconds, and whether that frame is reported.
    struct Step
    {
        double frameEnd;
        bool reported;
        const char* why;
    };
    // A frame lasts from the previous frame end, so 104.9 to 109.9 is a 5.0 s frame; a report also
    // needs 30 s since the last one, so 139.8 (29.9 s after 109.9) stays quiet while 146.0 (36.1
    // s) is reported.
    const std::vector<Step> steps = {
        {100.0, false, "the first frame only starts the count (it includes the start-up)"},
        {104.9, false, "4.9 s is not slow"},
        {109.9, true, "5.0 s is slow"},
        {120.0, false, "10.1 s, but only 10.1 s after the last report"},
        {139.8, false, "19.8 s, 29.9 s after the last report"},
        {139.9, false, "a fast frame, 30.0 s after the last report"},
        {146.0, true, "6.1 s, 36.1 s after the last report"},
        {146.1, false, "fast frames are never reported"},
        {176.1, true, "a 30.0 s frame, 30.1 s after the last report"},
    };
    SlowFrameWarning warning;
    for (const Step& step : steps)
    {
        // frameEnded returns the frame's length when it is reported and 0.0 otherwise, so a
        // positive value means reported.
        const double reported = warning.frameEnded(step.frameEnd);
        EXPECT_EQ(step.reported, reported > 0.0) << "frame ending at " << step.frameEnd << ": " << step.why;
    }
}

TEST(SlowFrameWarning, LineNamesTheFrameTimeAndTheHeavySettings)
{
    struct Case
    {
        std::string settings; // the test's description
        double seconds;
        std::string line;
    };
    // Appended only when settings are named; with none the line ends at a bare period, as the last
    // case shows.
    const std::string advice = ". Lower these settings if the window does not answer.";
    const std::vector<Case> cases = {
        {sceneHeavySettingsText(32, "layers 5, steps 50", 2, true), 184.26,
         "Slow frame: 184.3 s with tessellation level 32, layers 5, steps 50, high-quality outline, "
         "motion blur on" + advice},
        {sceneHeavySettingsText(0, "layers 1, steps 38", 1, false), 5.0,
         "Slow frame: 5.0 s with tessellation off, layers 1, steps 38, outline on, motion blur off" + advice},
        // Test 3 has neither layers nor steps.
        {sceneHeavySettingsText(8, "", 0, true), 12.04,
         "Slow frame: 12.0 s with tessellation level 8, outline off, motion blur on" + advice},
        // Test 1 names none.
        {"", 7.3, "Slow frame: 7.3 s."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.line, slowFrameLine(c.seconds, c.settings));
        SlowFrameWarning warning;
        // The first call only starts the count; the next, c.seconds later, is a frame of at least
        // 5.0 s with no report before, so every case is reported and returns its length.
        warning.frameEnded(1000.0);
        EXPECT_NEAR(c.seconds, warning.frameEnded(1000.0 + c.seconds), 1e-9);
    }
}

TEST(SlowFrameWarning, ThresholdAndRepeatIntervalAreFields)
{
    SlowFrameWarning warning;
    // The defaults behind the table above: 5 s threshold, 30 s between reports.
    EXPECT_EQ(5.0, warning.slowFrameSeconds);
    EXPECT_EQ(30.0, warning.repeatSeconds);
    warning.slowFrameSeconds = 0.25;
    warning.repeatSeconds = 1.0;
    // With 0.25 s and 1 s: 0.2 is too short; 0.5 is a 0.3 s frame, reported; 0.8 is slow but only
    // 0.3 s after that report; 1.5 is 0.7 s long and 1.0 s after it, reported.
    warning.frameEnded(0.0);
    EXPECT_EQ(0.0, warning.frameEnded(0.2));
    EXPECT_GT(warning.frameEnded(0.5), 0.0);
    EXPECT_EQ(0.0, warning.frameEnded(0.8));
    EXPECT_GT(warning.frameEnded(1.5), 0.0);
}
} // namespace
