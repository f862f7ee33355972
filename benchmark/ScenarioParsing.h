#pragma once
// Benchmark scenarios from text: one scenario per line, "name: keys...".
// Lines whose first non-blank character is '#' and blank lines are skipped; a
// trailing carriage return is ignored. Keys are separated by blanks and named
// as in BenchmarkKeys.h; "n*KEY" presses KEY n times. Pure functions: the text may come from anywhere.

#include "benchmark/BenchmarkKeys.h"

#include <string>
#include <vector>

struct Scenario
{
    std::string name; // letters, digits, '.', '_' and '-'; also the screenshot's file name
    std::vector<BenchmarkKey> keys;
};

struct ScenarioParseResult
{
    std::vector<Scenario> scenarios;
    std::string error; // one line, empty when the text was good
    int errorLine = 0; // 1-based line of the error, 0 when it concerns the whole text

    bool ok() const { return error.empty(); }
};

// Most presses one "n*KEY" word may ask for ("24*F1" presses F1 24 times).
constexpr int maximumKeyRepetition = 1000;

// Longest scenario name accepted.
constexpr size_t maximumScenarioNameLength = 100;

// Parses the whole text. On the first bad line, stops with an error naming the
// line; scenarios already read are dropped. Text without any scenario is an error.
ScenarioParseResult parseScenarioText(const std::string& text);

// A name usable as a file name on its own: 1 to 100 characters of letters,
// digits, '.', '_' and '-', not starting with '.'.
bool isValidScenarioName(const std::string& name);

// The keys as written in a scenario line, separated by one space.
std::string keysText(const std::vector<BenchmarkKey>& keys);

// Reads a scenario file; on failure (unreadable, not a regular file, too large)
// returns false with a one-line reason in error.
bool readScenarioFile(const std::string& path, std::string& text, std::string& error);
