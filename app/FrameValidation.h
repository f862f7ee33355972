#pragma once
// -validate: a scenario's last measured frame compared with DIR/<name>.png, and
// DIR/<name>.diff.png written where they differ.

#include "app/Screenshot.h"
#include "benchmark/BenchmarkResults.h"

#include <string>

ScenarioValidation validateFrame(const FramePixels& frame, const std::string& folder,
                                 const std::string& name);
