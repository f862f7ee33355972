/*
 * Checks a benchmark request before any window opens. It picks the scenario text from a built-in
 * set, an inline line or a file, parses it, and verifies the output and reference paths.
 * prepareBenchmarkPlan is the entry point, and the other parsers check single command-line values.
 * prepareBenchmarkPlan reports each failure as one line naming the source or option.
 */
#include "benchmark/BenchmarkPlan.h"

#include "benchmark/BenchmarkResults.h"
#include "benchmark/BuiltInSets.h"
#include "platform/OutputFolder.h"

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string setList(const BuiltInSetsDescription& sets)
{
    std::string list;
    for (const std::string& name : builtInSetNames(sets))
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

bool isWritableFolder(const std::string& path)
{
    std::string ignored;
    return checkWritableFolder(path, ignored);
}

bool isFolder(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

bool parseSeconds(const std::string& text, bool zeroAllowed, double& seconds)
{
    // Only digits and dots are allowed, so signs, exponents and spaces fail: "2.5" passes and
    // "1e3" fails. strtod must then consume all of the text, which rejects "." and "1.2.3". 86400
    // is one day in seconds.
    if (text.empty() || text.size() > 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0.0 || value > 86400.0)
        return false;
    if (value == 0.0 && !zeroAllowed)
        return false;
    seconds = value;
    return true;
}

bool isInlineScenario(const std::string& value)
{
    struct stat info
    {
    };
    // An existing path that holds a colon is read as a file, not as an inline scenario.
    return value.find(':') != std::string::npos && stat(value.c_str(), &info) != 0;
}

bool parseRepeatCount(const std::string& text, int& count)
{
    // At most three digits keeps atoi far from overflow; "000" parses to 0 and is rejected.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int value = std::atoi(text.c_str());
    if (value < 1 || value > maximumRepeatCount)
        return false;
    count = value;
    return true;
}

bool prepareBenchmarkPlan(const BenchmarkOptions& options, BenchmarkPlan& plan, std::string& error)
{
    plan = BenchmarkPlan();
    plan.options = options;

    std::string text;
    std::string origin;
    // A built-in set name is checked first, so a file of the same name is never read there; inline
    // text is tried before the file.
    if (isBuiltInSetName(options.scenarios))
    {
        if (!builtInSetText(options.sets, options.scenarios, text))
        {
            error = "test " + std::to_string(options.test) + " has no scenario set '" + options.scenarios +
                    "' (sets: " + setList(options.sets) + ")";
            return false;
        }
        origin = "set '" + options.scenarios + "'";
    }
    else if (isInlineScenario(options.scenarios))
    {
        text = options.scenarios;
        origin = "scenario '" + options.scenarios + "'";
    }
    else
    {
        std::string reason;
        if (!readScenarioFile(options.scenarios, text, reason))
        {
            error = "'" + options.scenarios + "' is no scenario set of test " + std::to_string(options.test) +
                    " (" + setList(options.sets) + ") and no readable scenario file: " + reason;
            return false;
        }
        origin = "scenario file '" + options.scenarios + "'";
    }

    // origin prefixes any parse error, so the message shows which source failed.
    ScenarioParseResult parsed = parseScenarioText(text);
    if (!parsed.ok())
    {
        error = origin + ": " + parsed.error;
        return false;
    }
    plan.scenarios = parsed.scenarios;

    // The path checks run after parsing and only inspect; the results-prefix error is kept and
    // prefixed with the option name.
    if (!options.resultsPrefix.empty() && !checkResultsPrefix(options.resultsPrefix, error))
    {
        error = "-results: " + error;
        return false;
    }
    if (!options.screenshotFolder.empty() && !isWritableFolder(options.screenshotFolder))
    {
        error = "-screenshot: '" + options.screenshotFolder +
                "' is no writable folder (in benchmark mode it names "
                "the folder of the scenario screenshots)";
        return false;
    }
    if (!options.validateFolder.empty() && !isFolder(options.validateFolder))
    {
        error = "-validate: '" + options.validateFolder + "' is no folder (it holds the reference pictures)";
        return false;
    }
    return true;
}
