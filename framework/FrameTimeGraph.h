#pragma once
// -graph: the last frame times as a strip in the bottom-right corner of the
// window, one pixel column a frame, with lines at 16.7 and 33.3 ms. Drawn after
// the screenshot hook and right before the swap, so pictures the program saves
// never hold it. Off until shown; while off, a frame costs one test of a flag.

#include <deque>
#include <vector>

class FrameTimeGraph
{
  public:
    static constexpr int frames = 300;    // columns of the strip
    static constexpr int height = 100;    // pixels from 0 to topMs
    static constexpr double topMs = 50.0; // a frame this long or longer fills its column
    static constexpr int margin = 10;     // from the right and bottom edges

    static FrameTimeGraph& instance();

    bool shown = false;

    // A frame ended now (before its swap): its time since the previous one is added.
    void frameEnded(long long nowTicks, long long ticksPerSecond);
    const std::deque<double>& frameTimesMs() const { return times; }
    // Draws the strip (needs the window's GL context); puts back the state it changes.
    void draw(int screenWidth, int screenHeight) const;

  private:
    std::deque<double> times;
    long long lastTicks = 0;
};

// Where the strip goes and what it shows, pure: its lower-left corner and size in window pixels
// (from the bottom), the height of each column (oldest first, right-aligned), and the heights of
// the 16.7 and 33.3 ms lines.
struct FrameTimeGraphLayout
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<int> columns;
    int line60Hz = 0;
    int line30Hz = 0;
};
FrameTimeGraphLayout frameTimeGraphLayout(const std::deque<double>& frameTimesMs, int screenWidth,
                                          int screenHeight);
