/*
 * Builds per-pass summaries from lists of PassFrame. addPassSample merges samples by name into a
 * frame. averagePassTimes and computePassStatistics collect the pass names in first-appearance
 * order, then scan every frame once per name. The text helpers format the averages for the HUD and
 * the log. A GPU time below zero means none: averages and statistics skip such values, the texts
 * fall back to CPU time or "-", and passGpuSums drops the whole frame.
 */
#include "framework/PassTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The same interpolation between nearest ranks as the frame statistics.
double percentileOf(std::vector<double> values, double p)
{
    // An empty list gives 0, which is what the GPU percentiles hold when no frame has a GPU time.
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Linear interpolation between neighbouring ranks. With 5 values and p = 99, rank = 3.96, so
    // the result is v[3] + 0.96 * (v[4] - v[3]). With p = 50, rank = 2 and the result is v[2]
    // exactly.
    const double rank = p / 100.0 * static_cast<double>(values.size() - 1);
    const size_t lower = static_cast<size_t>(std::floor(rank));
    // upper is clamped so that a rank landing on the last index (p = 100) does not read past the
    // end.
    const size_t upper = std::min(values.size() - 1, lower + 1);
    return values[lower] + (values[upper] - values[lower]) * (rank - static_cast<double>(lower));
}

std::string milliseconds(double value)
{
    char text[32];
    // Three decimals, for example 1.234.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The names of the passes in the order they first appear in the frames.
std::vector<std::string> passNames(const std::vector<PassFrame>& frames)
{
    // Each sample's name is found by linear search, keeping names in the order they first ran.
    std::vector<std::string> names;
    for (const PassFrame& frame : frames)
        for (const PassSample& pass : frame.passes)
            if (std::find(names.begin(), names.end(), pass.name) == names.end())
                names.push_back(pass.name);
    return names;
}
} // namespace

const std::vector<std::string>& knownPassNames()
{
    static const std::vector<std::string> names = {"environment-map",      "scene",       "outline",
                                                   "high-quality-outline", "motion-blur", "hud"};
    return names;
}

void addPassSample(PassFrame& frame, const PassSample& sample)
{
    for (PassSample& pass : frame.passes)
        if (pass.name == sample.name)
        {
            pass.cpuMs += sample.cpuMs;
            // If either run lacks a GPU time, the merged GPU time becomes -1, so a partial sum
            // never passes as a full one.
            pass.gpuMs = pass.gpuMs < 0.0 || sample.gpuMs < 0.0 ? -1.0 : pass.gpuMs + sample.gpuMs;
            return;
        }
    // A new name is appended, so passes stay in the order they first ran.
    frame.passes.push_back(sample);
}

std::vector<PassSample> averagePassTimes(const std::vector<PassFrame>& frames)
{
    std::vector<PassSample> averages;
    for (const std::string& name : passNames(frames))
    {
        PassSample average;
        average.name = name;
        int cpuCount = 0;
        int gpuCount = 0;
        double gpuSum = 0.0;
        for (const PassFrame& frame : frames)
            for (const PassSample& pass : frame.passes)
                if (pass.name == name)
                {
                    average.cpuMs += pass.cpuMs;
                    // cpuCount counts every frame holding the pass. The name came from these
                    // frames, so the count is never zero at the division.
                    ++cpuCount;
                    if (pass.gpuMs >= 0.0)
                    {
                        gpuSum += pass.gpuMs;
                        ++gpuCount;
                    }
                }
        average.cpuMs /= cpuCount;
        // The GPU mean counts only the frames that have a GPU time, so its count can be smaller
        // than cpuCount.
        average.gpuMs = gpuCount > 0 ? gpuSum / gpuCount : -1.0;
        averages.push_back(average);
    }
    return averages;
}

std::vector<std::string> passHudTexts(const std::vector<PassSample>& averages)
{
    std::vector<std::string> texts;
    for (const PassSample& pass : averages)
        texts.push_back(pass.name + " " + milliseconds(pass.gpuMs >= 0.0 ? pass.gpuMs : pass.cpuMs) + " ms");
    return texts;
}

std::vector<HUDLine> passHudLines(const std::vector<PassSample>& averages, int screenWidth, int screenHeight)
{
    std::vector<HUDLine> lines;
    const std::vector<std::string> texts = passHudTexts(averages);
    for (size_t i = 0; i < texts.size(); ++i)
        lines.push_back({frameRateTextX(screenWidth, texts[i]),
                         frameRateTextY(screenHeight) - hudLineHeight * static_cast<int>(i + 1), texts[i]});
    return lines;
}

std::string passLogLine(const std::vector<PassSample>& averages)
{
    std::string line = "Pass times (GPU/CPU ms):";
    for (size_t i = 0; i < averages.size(); ++i)
    {
        const PassSample& pass = averages[i];
        // The first entry follows a single space, and later entries follow ", ".
        line += (i > 0 ? ", " : " ") + pass.name + " " +
                (pass.gpuMs >= 0.0 ? milliseconds(pass.gpuMs) : "-") + "/" + milliseconds(pass.cpuMs);
    }
    return line;
}

std::vector<PassStatistics> computePassStatistics(const std::vector<PassFrame>& frames)
{
    std::vector<PassStatistics> statistics;
    for (const std::string& name : passNames(frames))
    {
        std::vector<double> cpu;
        std::vector<double> gpu;
        for (const PassFrame& frame : frames)
            for (const PassSample& pass : frame.passes)
                if (pass.name == name)
                {
                    cpu.push_back(pass.cpuMs);
                    if (pass.gpuMs >= 0.0)
                        gpu.push_back(pass.gpuMs);
                }
        PassStatistics s;
        s.name = name;
        // frames is the number of CPU samples, one for each frame the pass ran in.
        s.frames = static_cast<int>(cpu.size());
        s.cpuP50Ms = percentileOf(cpu, 50.0);
        s.cpuP99Ms = percentileOf(cpu, 99.0);
        // When hasGpu is false, the GPU percentiles stay 0 from the empty list.
        s.hasGpu = !gpu.empty();
        s.gpuP50Ms = percentileOf(gpu, 50.0);
        s.gpuP99Ms = percentileOf(gpu, 99.0);
        statistics.push_back(s);
    }
    return statistics;
}

std::vector<double> passGpuSums(const std::vector<PassFrame>& frames)
{
    std::vector<double> sums;
    for (const PassFrame& frame : frames)
    {
        double sum = 0.0;
        // A frame with no passes counts as incomplete and adds no sum.
        bool complete = !frame.passes.empty();
        for (const PassSample& pass : frame.passes)
        {
            if (pass.gpuMs < 0.0)
                complete = false;
            // Negative times are added too, but such frames are not kept, so they never reach the
            // result.
            sum += pass.gpuMs;
        }
        if (complete)
            sums.push_back(sum);
    }
    return sums;
}
