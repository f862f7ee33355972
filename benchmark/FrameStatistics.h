#pragma once
// Statistics of one measured run from its per-frame times. Pure functions.
//
// Percentiles interpolate linearly between the two nearest ranks of the sorted
// times (rank p/100 * (n - 1)), as numpy's default does, so the compare tool
// computes the same figures from the frame times in a results file.

#include <vector>

struct FrameStatistics
{
    int frames = 0;
    double totalMs = 0.0; // sum of the frame times
    double meanFps = 0.0; // frames / total time
    double p50Ms = 0.0;   // frame time percentiles
    double p90Ms = 0.0;
    double p99Ms = 0.0;
    double maxMs = 0.0;
    double low1PercentFps = 0.0; // 1000 / mean of the slowest 1 % of frames (at least one frame)
    double stddevMs = 0.0;       // population standard deviation of the frame times
    double cpuP50Ms = 0.0;       // process CPU time per frame, median
    bool hasGpu = false;         // GPU times were measured
    double gpuP50Ms = 0.0;       // GPU time per frame, median
};

// The p-th percentile (0 to 100) of the values; 0 for no values.
double percentile(std::vector<double> values, double p);

// Frames counted in the 1 % low: 1 % of the frames rounded up, at least one.
int slowestOnePercentCount(int frames);

// All statistics. cpuMs and gpuMs may be empty (not measured); otherwise they
// hold one value per frame like frameMs.
FrameStatistics computeFrameStatistics(const std::vector<double>& frameMs, const std::vector<double>& cpuMs,
                                       const std::vector<double>& gpuMs);

// A 95 % confidence interval of a mean (Student's t with n - 1 degrees of freedom).
struct ConfidenceInterval
{
    bool valid = false; // needs at least two values
    double mean = 0.0;
    double low = 0.0;
    double high = 0.0;
};
// The two-sided 97.5 % quantile of Student's t for the degrees of freedom (>= 1).
double studentT975(int degreesOfFreedom);
// The interval of the mean of the values, each one sample (e.g. one run's mean frame time).
ConfidenceInterval meanConfidenceInterval95(const std::vector<double>& values);
