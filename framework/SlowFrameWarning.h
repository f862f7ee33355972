#pragma once
// A frame that takes seconds freezes the window: keys, Escape included, wait
// until it ends. SlowFrameWarning tells the user why, in one line with the
// frame time and the settings that make frames heavy, so they know what to
// lower. No GL and no clock here: the caller passes the time in.

#include <string>

// The settings that decide how heavy a frame of test 2 or 3 is.
struct HeavySettings
{
    bool shadedScene = false;  // tests 2 and 3; test 1 has none of the settings below
    int tessellationLevel = 0; // 0 while tessellation is not in use
    int layers = 0;            // nested layers (test 2); 0 where the test has none
    int steps = 0;             // steps per solid (test 2); 0 where the test has none
    int outline = 0;           // 0 none, 1 stencil outline, 2 high-quality outline
    bool motionBlur = false;
};

// "tessellation level 32, layers 5, steps 38, high-quality outline, motion blur on":
// the tessellation, outline and motion-blur states of a shaded scene, layers and
// steps where the test has them; empty for test 1.
std::string heavySettingsText(const HeavySettings& settings);

// "Slow frame: 7.3 s with tessellation level 32, …. Lower these settings if the
// window does not answer." (seconds with one decimal); just "Slow frame: 7.3 s."
// for test 1.
std::string slowFrameLine(double frameSeconds, const HeavySettings& settings);

class SlowFrameWarning
{
  public:
    // A frame at least this long is reported...
    double slowFrameSeconds = 5.0;
    // ...unless a report was made less than this long ago.
    double repeatSeconds = 30.0;

    // Called at the end of every frame with a monotonic time in seconds. The
    // frame time is the time since the previous call (the first call only
    // starts the count). Returns the line to print, or an empty text.
    std::string frameEnded(double nowSeconds, const HeavySettings& settings);

  private:
    bool counting = false;
    double previousFrameEnd = 0.0;
    bool reported = false;
    double lastReport = 0.0;
};
