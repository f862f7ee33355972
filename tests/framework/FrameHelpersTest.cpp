#include "framework/FrameHelpers.h"

#include <gtest/gtest.h>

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
} // namespace
