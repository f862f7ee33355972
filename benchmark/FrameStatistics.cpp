/*
 * Computes the statistics of one run from its frame times. These are interpolated percentiles,
 * mean FPS, the 1 % low, the population standard deviation, and the CPU and GPU medians. It also
 * gives a 95 % Student's t interval for a mean across several samples. computeFrameStatistics
 * builds on percentile and slowestOnePercentCount, and meanConfidenceInterval95 builds on
 * studentT975.
 */
#include "benchmark/FrameStatistics.h"

#include <algorithm>
#include <cmath>

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double clamped = std::min(100.0, std::max(0.0, p));
    // Example: for 5 values and p = 90, the rank is 3.6, so the result is v[3] + 0.6 * (v[4] -
    // v[3]).
    const double rank = clamped / 100.0 * static_cast<double>(values.size() - 1);
    const size_t lower = static_cast<size_t>(std::floor(rank));
    // The clamp keeps the index in range when p is 100 or there is one value; the fraction is then
    // 0.
    const size_t upper = std::min(values.size() - 1, lower + 1);
    const double fraction = rank - static_cast<double>(lower);
    return values[lower] + (values[upper] - values[lower]) * fraction;
}

int slowestOnePercentCount(int frames)
{
    if (frames <= 0)
        return 0;
    // Example: 150 frames give (249) / 100 = 2 frames, 100 frames give 1 and 1 frame gives 1.
    return std::max(1, (frames + 99) / 100);
}

FrameStatistics computeFrameStatistics(const std::vector<double>& frameMs, const std::vector<double>& cpuMs,
                                       const std::vector<double>& gpuMs)
{
    FrameStatistics s;
    s.frames = static_cast<int>(frameMs.size());
    // With no frames, every field keeps its default of zero and hasGpu stays false.
    if (frameMs.empty())
        return s;

    for (double t : frameMs)
        s.totalMs += t;
    const double meanMs = s.totalMs / s.frames;
    // Example: 60 frames totalling 1000 ms give 60 FPS.
    s.meanFps = s.totalMs > 0.0 ? 1000.0 * s.frames / s.totalMs : 0.0;

    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    s.p50Ms = percentile(sorted, 50.0);
    s.p90Ms = percentile(sorted, 90.0);
    s.p99Ms = percentile(sorted, 99.0);
    s.maxMs = sorted.back();

    const int slowest = slowestOnePercentCount(s.frames);
    double slowestSum = 0.0;
    // After the ascending sort, the slowest frames are the last elements.
    for (int i = 0; i < slowest; ++i)
        slowestSum += sorted[sorted.size() - 1 - static_cast<size_t>(i)];
    const double slowestMeanMs = slowestSum / slowest;
    s.low1PercentFps = slowestMeanMs > 0.0 ? 1000.0 / slowestMeanMs : 0.0;

    double squares = 0.0;
    for (double t : frameMs)
        squares += (t - meanMs) * (t - meanMs);
    // Divides by n rather than n - 1, which gives the population deviation.
    s.stddevMs = std::sqrt(squares / s.frames);

    // An empty cpuMs or gpuMs gives 0 here through percentile.
    s.cpuP50Ms = percentile(cpuMs, 50.0);
    s.hasGpu = !gpuMs.empty();
    s.gpuP50Ms = percentile(gpuMs, 50.0);
    return s;
}

double studentT975(int degreesOfFreedom)
{
    static const double table[30] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                                     2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
                                     2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
    if (degreesOfFreedom < 1)
        return 0.0;
    // Indexes the table by degrees of freedom minus one; beyond 30, stepped constants down to
    // 1.960 apply.
    if (degreesOfFreedom <= 30)
        return table[degreesOfFreedom - 1];
    if (degreesOfFreedom <= 40)
        return 2.021;
    if (degreesOfFreedom <= 60)
        return 2.000;
    if (degreesOfFreedom <= 120)
        return 1.980;
    return 1.960;
}

ConfidenceInterval meanConfidenceInterval95(const std::vector<double>& values)
{
    ConfidenceInterval interval;
    const size_t n = values.size();
    if (n < 2)
        return interval;
    double sum = 0.0;
    for (double value : values)
        sum += value;
    const double mean = sum / static_cast<double>(n);
    double squares = 0.0;
    for (double value : values)
        squares += (value - mean) * (value - mean);
    // The sample variance (n - 1) divided by n is the variance of the mean. Example: values 10, 12
    // and 14 give a mean of 12, a variance of 4, a standard error of 1.155 and t(2) = 4.303, so
    // the interval runs from 7.03 to 16.97.
    const double standardError = std::sqrt(squares / static_cast<double>(n - 1) / static_cast<double>(n));
    const double halfWidth = studentT975(static_cast<int>(n - 1)) * standardError;
    interval.valid = true;
    interval.mean = mean;
    interval.low = mean - halfWidth;
    interval.high = mean + halfWidth;
    return interval;
}
