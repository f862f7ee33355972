#include "framework/PassTimes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
PassFrame frame(const std::vector<PassSample>& samples)
{
    PassFrame f;
    for (const PassSample& s : samples)
        addPassSample(f, s);
    return f;
}

TEST(PassTimes, SamplesOfOneNameInAFrameAreAddedInFirstOrder)
{
    // The high-quality outline runs twice in a frame (target, then composite): one entry.
    const PassFrame f = frame({{"high-quality-outline", 1.0, 2.0},
                               {"scene", 3.0, 4.0},
                               {"high-quality-outline", 0.5, 0.25},
                               {"hud", 0.1, -1.0}});
    ASSERT_EQ(3u, f.passes.size());
    EXPECT_EQ("high-quality-outline", f.passes[0].name);
    EXPECT_DOUBLE_EQ(1.5, f.passes[0].cpuMs);
    EXPECT_DOUBLE_EQ(2.25, f.passes[0].gpuMs);
    EXPECT_EQ("scene", f.passes[1].name);
    EXPECT_EQ("hud", f.passes[2].name);
    EXPECT_LT(f.passes[2].gpuMs, 0.0);
    // A missing GPU time makes the merged one missing.
    const PassFrame g = frame({{"scene", 1.0, 2.0}, {"scene", 1.0, -1.0}});
    EXPECT_LT(g.passes[0].gpuMs, 0.0);
}

TEST(PassTimes, StatisticsPerPassFromATable)
{
    // 101 frames: scene GPU 0..100 ms, CPU 1 ms; outline in every other frame; hud without GPU times.
    std::vector<PassFrame> frames;
    for (int i = 0; i <= 100; ++i)
    {
        std::vector<PassSample> samples = {{"scene", 1.0, static_cast<double>(i)}};
        if (i % 2 == 0)
            samples.push_back({"outline", 0.5, 2.0});
        samples.push_back({"hud", 0.25 * (i + 1), -1.0});
        frames.push_back(frame(samples));
    }
    const std::vector<PassStatistics> s = computePassStatistics(frames);
    ASSERT_EQ(3u, s.size());
    struct Expected
    {
        const char* name;
        int frames;
        bool hasGpu;
        double gpuP50, gpuP99, cpuP50, cpuP99;
    } expected[] = {
        {"scene", 101, true, 50.0, 99.0, 1.0, 1.0},
        {"outline", 51, true, 2.0, 2.0, 0.5, 0.5},
        {"hud", 101, false, 0.0, 0.0, 12.75, 25.0},
    };
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(expected[i].name, s[i].name);
        EXPECT_EQ(expected[i].frames, s[i].frames);
        EXPECT_EQ(expected[i].hasGpu, s[i].hasGpu);
        EXPECT_NEAR(expected[i].gpuP50, s[i].gpuP50Ms, 1e-9);
        EXPECT_NEAR(expected[i].gpuP99, s[i].gpuP99Ms, 1e-9);
        EXPECT_NEAR(expected[i].cpuP50, s[i].cpuP50Ms, 1e-9);
        EXPECT_NEAR(expected[i].cpuP99, s[i].cpuP99Ms, 1e-9);
    }
    // The per-frame GPU sums count only frames whose passes all have GPU times: none here.
    EXPECT_TRUE(passGpuSums(frames).empty());
    const std::vector<double> sums =
        passGpuSums({frame({{"scene", 1.0, 2.0}, {"hud", 1.0, 0.5}}), frame({{"scene", 1.0, 3.0}})});
    EXPECT_EQ((std::vector<double>{2.5, 3.0}), sums);
}

TEST(PassTimes, HudAndLogLinesOfTheAverages)
{
    const std::vector<PassFrame> frames = {frame({{"scene", 1.0, 3.0}, {"hud", 0.5, -1.0}}),
                                           frame({{"scene", 2.0, 5.0}, {"hud", 1.5, -1.0}})};
    const std::vector<PassSample> averages = averagePassTimes(frames);
    EXPECT_EQ("Pass times (GPU/CPU ms): scene 4.000/1.500, hud -/1.000", passLogLine(averages));
    // Right-aligned below the frame rate of an 800 x 600 window, GPU time or else CPU time.
    const std::vector<HUDLine> lines = passHudLines(averages, 800, 600);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ((HUDLine{800 - 9 * 15, 600 - 30, "scene 4.000 ms"}), lines[0]);
    EXPECT_EQ((HUDLine{800 - 9 * 13, 600 - 45, "hud 1.000 ms"}), lines[1]);
    EXPECT_TRUE(passHudLines({}, 800, 600).empty());
}
} // namespace
