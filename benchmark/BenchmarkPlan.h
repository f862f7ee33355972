#pragma once
// A benchmark run as the command line asks for it, checked before any window
// opens: the scenarios (a built-in set or a file), the run times, and where the
// results and screenshots go. GL-free.

#include "benchmark/BuiltInSets.h"
#include "benchmark/ScenarioParsing.h"

#include <string>
#include <vector>

struct BenchmarkOptions
{
    int test = 3;
    std::string scenarios;        // a built-in set name, a scenario file or an inline "name: keys"
    std::string resultsPrefix;    // PREFIX.json and PREFIX.csv; empty: no results files
    std::string screenshotFolder; // one PNG per scenario; empty: no screenshots
    double seconds = 5.0;         // measured run per scenario (and at least minimumFrames)
    double warmupSeconds = 2.0;   // warm-up per scenario (and at least minimumWarmupFrames)
    int repeat = 1;               // runs of the whole scenario list, interleaved
    int minimumFrames = 5;        // measured frames per scenario at least (-min-frames)
    std::string validateFolder;   // the reference pictures (-validate); empty: no comparison
    BuiltInSetsDescription sets;  // the built-in sets of the test
};

constexpr int minimumWarmupFrames = 3;

struct BenchmarkPlan
{
    BenchmarkOptions options;
    std::vector<Scenario> scenarios;
};

// Reads the scenarios and checks the paths. On bad input returns false with
// one line saying what is wrong; nothing is created.
bool prepareBenchmarkPlan(const BenchmarkOptions& options, BenchmarkPlan& plan, std::string& error);

// A -benchmark value that is a scenario line itself ("name: keys"): it holds a
// colon and names no existing file.
bool isInlineScenario(const std::string& value);

// Parses a run time in seconds: a plain decimal number, finite, within
// [minimum, 1 day], and above 0 when zeroAllowed is false.
bool parseSeconds(const std::string& text, bool zeroAllowed, double& seconds);

// Most runs of the scenario list one -repeat asks for.
constexpr int maximumRepeatCount = 100;
// Parses a -repeat count: a whole number from 1 to maximumRepeatCount, digits only.
bool parseRepeatCount(const std::string& text, int& count);
