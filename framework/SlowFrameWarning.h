#pragma once
// A frame that takes seconds freezes the window: keys, Escape included, wait
// until it ends. SlowFrameWarning tells the user why, in one line with the
// frame time and the test's description of the settings that make its frames
// heavy, so they know what to lower. No GL and no clock here: the caller passes
// the time in.

#include <string>

// "Slow frame: 7.3 s with <heavySettings>. Lower these settings if the window
// does not answer." (seconds with one decimal); just "Slow frame: 7.3 s." when
// the test names no settings (heavySettings empty).
std::string slowFrameLine(double frameSeconds, const std::string& heavySettings);

class SlowFrameWarning
{
  public:
    // A frame at least this long is reported...
    double slowFrameSeconds = 5.0;
    // ...unless a report was made less than this long ago.
    double repeatSeconds = 30.0;

    // Called at the end of every frame with a monotonic time in seconds. The
    // frame time is the time since the previous call (the first call only
    // starts the count). Returns the frame time to report (slowFrameLine), or 0.
    double frameEnded(double nowSeconds);

  private:
    bool counting = false;
    double previousFrameEnd = 0.0;
    bool reported = false;
    double lastReport = 0.0;
};
