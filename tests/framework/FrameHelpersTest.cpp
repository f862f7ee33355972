#include "framework/FrameHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(FrameHelpers, OnOffAndToggleHints)
{
    EXPECT_STREQ("on", onOffText(1));
    EXPECT_STREQ("off", onOffText(0));
    EXPECT_STREQ("on", onOffText(-3));
    // A hint names the state the key switches to.
    EXPECT_STREQ("off", toggleHintText(1));
    EXPECT_STREQ("on", toggleHintText(0));
}

TEST(FrameHelpers, FrameRatePosition)
{
    EXPECT_EQ(1455, frameRateTextX(1536, "60.0 FPS"));
    EXPECT_EQ(1536 - 9 * 11, frameRateTextX(1536, "1000.0 FPS"));
    EXPECT_EQ(1536 - 9, frameRateTextX(1536, ""));
    EXPECT_EQ(849, frameRateTextY(864));
}

// The rate is frames divided by the interval's seconds; nothing before a second.
TEST(FrameHelpers, FrameRateReportText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        int64_t frames;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {60, 1.0, "60.0 FPS"},
        {120, 2.0, "60.0 FPS"},
        {1518, 1.0003, "1517.5 FPS"},
        // A slow driver: one frame in 1.9 s is not "60.0" nor "1.0", and two in 1.25 s are not "2.0".
        {1, 1.9, "0.5 FPS"},
        {2, 1.25, "1.6 FPS"},
        {3, 1.8, "1.7 FPS"},
        {0, 1.0, "0.0 FPS"},
        {0, 3.5, "0.0 FPS"},
        {59, 0.999999, ""},
        {1, 0.0, ""},
        {0, 0.0, ""},
        {5, -2.0, ""},
        {5, nan, ""},
        {5, infinity, ""},
        {-1, 2.0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, frameRateReportText(c.frames, c.seconds)) << c.frames << " frames in " << c.seconds;
    EXPECT_EQ("59.9 FPS", formatFrameRate(59.94));
    EXPECT_EQ("1234.0 FPS", formatFrameRate(1234.0));
}

// The boxes a cached HUD draws: every cell of the 9x15 font with one pixel
// around it, clipped to the window.
TEST(FrameHelpers, HUDTextBoxes)
{
    struct Case
    {
        HUDLine line;
        bool drawn;
        PixelBox box;
    };
    const Case cases[] = {
        {{1, 85, "Press"}, true, {0, 81, 47, 98}},
        {{100, 200, "ab"}, true, {99, 196, 119, 213}},
        {{600, 470, "1517.5 FPS"}, true, {599, 466, 640, 480}}, // clipped right and top
        {{1, 0, "x"}, true, {0, 0, 11, 13}},                    // the descent is clipped below
        {{-30, 50, "abcdef"}, true, {0, 46, 25, 63}},           // starts left of the window
        {{-100, 50, "ab"}, false, {}},
        {{650, 50, "ab"}, false, {}},
        {{10, 500, "ab"}, false, {}},
        {{10, -20, "ab"}, false, {}},
        {{10, 50, ""}, false, {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<PixelBox> boxes = hudTextBoxes({c.line}, 640, 480);
        ASSERT_EQ(c.drawn ? 1u : 0u, boxes.size()) << c.line.text << " at " << c.line.x << "," << c.line.y;
        if (c.drawn)
        {
            EXPECT_EQ(c.box, boxes[0]) << c.line.text << ": " << boxes[0].x0 << "," << boxes[0].y0 << " "
                                       << boxes[0].x1 << "," << boxes[0].y1;
        }
    }
    // One box per drawn line, in order.
    EXPECT_EQ(2u, hudTextBoxes({{1, 10, "a"}, {1, 25, ""}, {1, 40, "b"}}, 640, 480).size());
}

// The ink of a drawn region: words apart, letters of a word together, each cut
// to its rows. '#' is ink; the first string is the top row.
TEST(FrameHelpers, InkBoxes)
{
    auto region = [](const std::vector<std::string>& rows, int x0, int y0, PixelBox& box)
    {
        const int height = static_cast<int>(rows.size());
        const int width = static_cast<int>(rows[0].size());
        box = {x0, y0, x0 + width, y0 + height};
        std::vector<unsigned char> alpha(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                alpha[static_cast<size_t>(y) * width + x] = rows[height - 1 - y][x] == '#' ? 255 : 0;
        return alpha;
    };
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        std::vector<PixelBox> boxes;
    };
    const Case cases[] = {
        {"empty", {"........", "........"}, {}},
        {"one pixel", {"........", "...#....", "........"}, {{13, 21, 14, 22}}},
        {"letters 4 apart join",
         {"#....#..", "#....#..", "........"},
         {{10, 21, 16, 23}}},
        {"words 5 apart stay apart",
         {"#.....#.", "#......#", "........"},
         {{10, 21, 11, 23}, {16, 21, 18, 23}}},
        {"a descender lowers only its word",
         {"##......##", "##......##", "##.......#"},
         {{10, 20, 12, 23}, {18, 20, 20, 23}}},
        {"each word its rows",
         {"##........", "##......##", "........##"},
         {{10, 21, 12, 23}, {18, 20, 20, 22}}},
        {"ink at the region's edges", {"#........#", "#........#"}, {{10, 20, 11, 22}, {19, 20, 20, 22}}},
    };
    for (const Case& c : cases)
    {
        PixelBox box{};
        const std::vector<unsigned char> alpha = region(c.rows, 10, 20, box);
        const std::vector<PixelBox> boxes = inkBoxes(box, alpha, hudInkMergeGap);
        ASSERT_EQ(c.boxes.size(), boxes.size()) << c.name;
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(c.boxes[i], boxes[i]) << c.name << " box " << i << ": " << boxes[i].x0 << "," << boxes[i].y0
                                            << " " << boxes[i].x1 << "," << boxes[i].y1;
    }
    // A buffer too small for the region gives nothing rather than reading past it.
    EXPECT_TRUE(inkBoxes({0, 0, 4, 4}, std::vector<unsigned char>(3, 255), hudInkMergeGap).empty());
}
} // namespace
