/*
 * Gathers machine and process facts for a results file from /proc, /sys, uname, getrusage and the
 * environment. Each reader fetches raw text through fileText and hands it to a pure parser, so the
 * parsing can be tested on fixed text. Unreadable sources give fallbacks: "unknown", -1, or empty
 * text or vectors. resetPeakResident starts the interval whose peak readPeakResidentKb then
 * reports.
 */
#include "benchmark/BenchmarkMachine.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <algorithm>

extern char** environ;

namespace
{
// A file that cannot be opened gives empty text, which the parsers below treat as no data.
std::string fileText(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trimmed(const std::string& text)
{
    // Trailing carriage returns are dropped as well, so "  x \r" gives "x"; blank text gives
    // empty.
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return "";
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// The value of the first "key<blanks>: value" line, empty when none.
std::string fieldValue(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        if (trimmed(line.substr(0, colon)) == key)
            return trimmed(line.substr(colon + 1));
    }
    return "";
}
} // namespace

std::string cpuModelFromCpuinfo(const std::string& cpuinfo)
{
    // The first key with a non-empty value wins, tried in this order.
    for (const char* key : {"model name", "Hardware", "Processor", "cpu model"})
    {
        const std::string value = fieldValue(cpuinfo, key);
        if (!value.empty())
            return value;
    }
    return "unknown";
}

long long peakResidentKbFromStatus(const std::string& status)
{
    const std::string value = fieldValue(status, "VmHWM");
    if (value.empty())
        return -1;
    char* end = nullptr;
    // strtoll stops at the unit, so "12345 kB" gives 12345; a value with no leading digits leaves
    // end at the start and gives -1.
    const long long kb = std::strtoll(value.c_str(), &end, 10);
    return end != value.c_str() ? kb : -1;
}

std::string readCpuModel()
{
    return cpuModelFromCpuinfo(fileText("/proc/cpuinfo"));
}

std::string readKernel()
{
    utsname name{};
    if (uname(&name) != 0)
        return "unknown";
    return std::string(name.sysname) + " " + name.release;
}

std::string utcDateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void resetPeakResident()
{
    // "5" resets the peak resident set size (VmHWM) to the current size.
    std::ofstream clearRefs("/proc/self/clear_refs");
    if (clearRefs)
        clearRefs << "5";
}

long long readPeakResidentKb()
{
    const long long kb = peakResidentKbFromStatus(fileText("/proc/self/status"));
    if (kb >= 0)
        return kb;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::vector<std::pair<std::string, std::string>> driverEnvironment(const std::vector<std::string>& entries)
{
    std::vector<std::pair<std::string, std::string>> chosen;
    for (const std::string& entry : entries)
    {
        const size_t equals = entry.find('=');
        // Entries with no '=' or with an empty name are skipped; rfind(prefix, 0) == 0 is a prefix
        // test.
        if (equals == std::string::npos || equals == 0)
            continue;
        const std::string name = entry.substr(0, equals);
        if (name == "GALLIUM_DRIVER" || name == "vblank_mode" || name.rfind("MESA_", 0) == 0 ||
            name.rfind("LIBGL_", 0) == 0)
            chosen.emplace_back(name, entry.substr(equals + 1));
    }
    // Pairs sort by name first, then by value.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

std::vector<std::pair<std::string, std::string>> readDriverEnvironment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return driverEnvironment(entries);
}

std::vector<double> loadAverageFromText(const std::string& loadavg)
{
    std::istringstream in(loadavg);
    std::vector<double> values(3);
    // Only the first three fields are read, so "0.52 0.58 0.59 1/234 5678" gives {0.52, 0.58,
    // 0.59}; fewer than three numbers give empty.
    if (!(in >> values[0] >> values[1] >> values[2]))
        return {};
    return values;
}

std::vector<double> readLoadAverage()
{
    return loadAverageFromText(fileText("/proc/loadavg"));
}

std::string readCpuGovernor()
{
    const std::string text = fileText("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor");
    // Only the first line is kept, trimmed; a missing file yields an empty governor.
    return trimmed(text.substr(0, text.find('\n')));
}
