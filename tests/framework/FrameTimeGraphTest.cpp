/*
 * Checks the frame-time strip's layout and history. frameTimeGraphLayout turns recorded frame
 * times into column heights at two pixels per millisecond, capped at the strip height, and shrinks
 * the strip to fit a small window. FrameTimeGraph turns successive swap timestamps and a tick rate
 * into millisecond intervals and keeps only the newest ones.
 */
#include "framework/FrameTimeGraph.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

TEST(FrameTimeGraph, LayoutFromFixedFrameTimes)
{
    struct Case
    {
        const char* what;
        std::deque<double> ms;
        int screenWidth;
        int screenHeight;
        // The strip keeps 10 pixels from the top and right edges: 640 - 10 - 300 = 330. A 22-pixel
        // window leaves 2 columns, so only the newest two frames (7 and 8 ms) are shown.
        int x, y, width, height;
        std::vector<int> columns;
        // With 40 pixels for 50 ms, 25 ms becomes 20 pixels and the lines fall at 13 and 27.
        int line60Hz, line30Hz;
    } cases[] = {
        {"two pixels a millisecond; 50 ms and more fill the column",
         {0.0, 10.0, 16.7, 33.3, 50.0, 200.0},
         640,
         480,
         330,
         10,
         300,
         100,
         {0, 20, 33, 67, 100, 100},
         33,
         67},
        {"a small window: the strip shrinks to fit",
         {25.0, 25.0, 25.0},
         102,
         60,
         10,
         10,
         82,
         40,
         {20, 20, 20},
         13,
         27},
        {"the newest frames that fit", {5.0, 6.0, 7.0, 8.0}, 22, 200, 10, 10, 2, 100, {14, 16}, 33, 67},
        {"no room", {5.0}, 20, 20, 10, 10, 0, 0, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        const FrameTimeGraphLayout layout = frameTimeGraphLayout(c.ms, c.screenWidth, c.screenHeight);
        EXPECT_EQ(c.x, layout.x) << c.what;
        EXPECT_EQ(c.y, layout.y) << c.what;
        EXPECT_EQ(c.width, layout.width) << c.what;
        EXPECT_EQ(c.height, layout.height) << c.what;
        EXPECT_EQ(c.columns, layout.columns) << c.what;
        EXPECT_EQ(c.line60Hz, layout.line60Hz) << c.what;
        EXPECT_EQ(c.line30Hz, layout.line30Hz) << c.what;
    }
}

TEST(FrameTimeGraph, KeepsTheLastFramesFromSwapToSwap)
{
    FrameTimeGraph graph;
    graph.frameEnded(1000, 1000); // the first frame starts the clock
    EXPECT_TRUE(graph.frameTimesMs().empty());
    // Five intervals more than the history holds push out the oldest five. Each 20 ticks at 1000
    // per second is 20 ms.
    for (int i = 1; i <= FrameTimeGraph::frames + 5; ++i)
        graph.frameEnded(1000 + i * 20, 1000); // 20 ticks of a millisecond each
    ASSERT_EQ(static_cast<size_t>(FrameTimeGraph::frames), graph.frameTimesMs().size());
    EXPECT_DOUBLE_EQ(20.0, graph.frameTimesMs().front());
    graph.frameEnded(1000 + (FrameTimeGraph::frames + 5) * 20 + 45, 1000);
    EXPECT_DOUBLE_EQ(45.0, graph.frameTimesMs().back());
}
