#pragma once
// The times of a frame's named passes, and what is made of them: the pass
// lines of the HUD and the log (averages over the frame-rate interval) and the
// per-pass statistics of a benchmark scenario. Pure: no GL.
//
// A pass's time is exclusive: a pass that runs inside another (the scene
// inside the high-quality outline's target) is not counted in the outer one,
// so the passes of a frame add up to the frame.

#include "framework/FrameHelpers.h"

#include <string>
#include <vector>

struct PassSample
{
    std::string name;
    double cpuMs = 0.0;  // wall time on the calling thread
    double gpuMs = -1.0; // GPU time; < 0 when the driver gave none for this frame
};

// The passes that ran in one frame, in the order they first ran; a pass that
// ran twice in the frame has one entry with both runs added.
struct PassFrame
{
    std::vector<PassSample> passes;
};

// The names of the passes the tests time, in frame order (the CSV has columns for each).
const std::vector<std::string>& knownPassNames();

// Adds a pass's times to the frame, merged with an entry of the same name.
void addPassSample(PassFrame& frame, const PassSample& sample);

// The mean of each pass over frames, in the order the passes first appear;
// a pass's GPU mean is < 0 when no frame has its GPU time.
std::vector<PassSample> averagePassTimes(const std::vector<PassFrame>& frames);

// "scene 1.234 ms" (GPU, else CPU time when the GPU gave none) per pass, one
// HUD line each.
std::vector<std::string> passHudTexts(const std::vector<PassSample>& averages);
// passHudTexts placed right-aligned below the frame rate, one line per pass.
std::vector<HUDLine> passHudLines(const std::vector<PassSample>& averages, int screenWidth, int screenHeight);
// "Pass times (GPU/CPU ms): scene 1.234/0.456, hud 0.100/0.050"; "-" for a
// missing GPU time.
std::string passLogLine(const std::vector<PassSample>& averages);

// Per-pass statistics of a benchmark scenario.
struct PassStatistics
{
    std::string name;
    int frames = 0; // frames in which the pass ran
    double cpuP50Ms = 0.0;
    double cpuP99Ms = 0.0;
    bool hasGpu = false; // some frames have its GPU time
    double gpuP50Ms = 0.0;
    double gpuP99Ms = 0.0;
};

// Statistics per pass in the order the passes first appear.
std::vector<PassStatistics> computePassStatistics(const std::vector<PassFrame>& frames);
// The passes' GPU times added up per frame (frames with all their GPU times);
// empty when no frame has them.
std::vector<double> passGpuSums(const std::vector<PassFrame>& frames);
