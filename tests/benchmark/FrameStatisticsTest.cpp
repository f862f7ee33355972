/*
 * Checks computeFrameStatistics against hand-worked tables, which run as one parameterized test
 * named by each case. Also checks how slowestOnePercentCount rounds, the CPU and GPU medians, and
 * that an empty input gives zeros. The percentiles interpolate linearly between sorted ranks, and
 * the standard deviation is the population one.
 */
#include "benchmark/FrameStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// One table row: the frame times in ms, then the expected mean FPS, the p50, p90, p99 and max in
// ms, the 1 % low in FPS and the standard deviation in ms.
struct StatisticsCase
{
    const char* name;
    std::vector<double> frameMs;
    double meanFps, p50, p90, p99, max, low1Fps, stddev;
};

// Falling order, so the statistics have to sort to get the right percentiles.
std::vector<double> oneToHundred()
{
    std::vector<double> values;
    for (int i = 100; i >= 1; --i)
        values.push_back(i);
    return values;
}

// 148 frames of 10 ms, plus a 100 ms frame at index 20 and a 50 ms frame at the end: 150 frames
// summing 1480 + 150 = 1630 ms.
std::vector<double> twoSlowFramesIn150()
{
    std::vector<double> values(148, 10.0);
    values.insert(values.begin() + 20, 100.0);
    values.push_back(50.0);
    return values;
}

class FrameStatisticsCases : public ::testing::TestWithParam<StatisticsCase>
{
};

TEST_P(FrameStatisticsCases, FiguresFromFixedFrameTimes)
{
    const StatisticsCase& c = GetParam();
    // Empty CPU and GPU lists: only the frame figures are checked here.
    const FrameStatistics s = computeFrameStatistics(c.frameMs, {}, {});
    EXPECT_EQ(static_cast<int>(c.frameMs.size()), s.frames);
    EXPECT_NEAR(c.meanFps, s.meanFps, 1e-3);
    EXPECT_NEAR(c.p50, s.p50Ms, 1e-9);
    EXPECT_NEAR(c.p90, s.p90Ms, 1e-9);
    EXPECT_NEAR(c.p99, s.p99Ms, 1e-9);
    EXPECT_DOUBLE_EQ(c.max, s.maxMs);
    EXPECT_NEAR(c.low1Fps, s.low1PercentFps, 1e-6);
    EXPECT_NEAR(c.stddev, s.stddevMs, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FrameStatisticsCases,
    ::testing::Values(
        // One frame: every percentile is that frame, the 1 % low is that frame.
        StatisticsCase{"single", {10.0}, 100.0, 10.0, 10.0, 10.0, 10.0, 100.0, 0.0},
        // Five unsorted frames: linear interpolation between ranks; the 1 % low is the slowest frame alone.
        StatisticsCase{
            "five", {4.0, 8.0, 2.0, 6.0, 10.0}, 1000.0 * 5 / 30, 6.0, 9.2, 9.92, 10.0, 100.0, std::sqrt(8.0)},
        // 1..100 ms: p50 between 50 and 51, the 1 % low is the one 100 ms frame.
        StatisticsCase{"hundred", oneToHundred(), 1000.0 * 100 / 5050, 50.5, 90.1, 99.01, 100.0, 10.0,
                       std::sqrt(9999.0 / 12.0)},
        // 150 frames: 1 % is 1.5 frames, rounded up to the two slowest (100 and 50 ms).
        StatisticsCase{"oneAndAHalfSlowest", twoSlowFramesIn150(), 1000.0 * 150 / 1630, 10.0, 10.0, 30.4,
                       100.0, 1000.0 / 75.0, 7.99472}),
    [](const ::testing::TestParamInfo<StatisticsCase>& info) { return std::string(info.param.name); });

TEST(FrameStatistics, SlowestOnePercentCountIsAtLeastOneFrame)
{
    // The count is n / 100 rounded up, but at least 1 frame once there are any frames: 99 gives 1,
    // 101 gives 2 and 1001 gives 11. No frames give 0.
    const int cases[][2] = {{0, 0}, {1, 1}, {99, 1}, {100, 1}, {101, 2}, {150, 2}, {1000, 10}, {1001, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], slowestOnePercentCount(c[0])) << c[0] << " frames";
}

TEST(FrameStatistics, CpuAndGpuMediansAndNoFrames)
{
    // The CPU median of 1, 3 and 2 is 2. An empty GPU list clears hasGpu.
    const FrameStatistics s = computeFrameStatistics({5.0, 5.0, 5.0}, {1.0, 3.0, 2.0}, {});
    EXPECT_DOUBLE_EQ(2.0, s.cpuP50Ms);
    EXPECT_FALSE(s.hasGpu);
    // The median of an even count is the midpoint: (0.5 + 1.5) / 2 = 1.0.
    const FrameStatistics g = computeFrameStatistics({5.0, 5.0}, {1.0, 1.0}, {0.5, 1.5});
    EXPECT_TRUE(g.hasGpu);
    EXPECT_DOUBLE_EQ(1.0, g.gpuP50Ms);

    // No frames give zero frames, zero mean FPS and a zero 1 % low.
    const FrameStatistics none = computeFrameStatistics({}, {}, {});
    EXPECT_EQ(0, none.frames);
    EXPECT_EQ(0.0, none.meanFps);
    EXPECT_EQ(0.0, none.low1PercentFps);
}
} // namespace
