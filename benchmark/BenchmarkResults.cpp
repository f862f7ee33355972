/*
 * Turns per-scenario benchmark results into a JSON document, a CSV table and console lines, and
 * pools repeated runs of one scenario. Scalars pass through number, fixed and jsonString, which
 * keep the output valid: non-finite values become null, and text is escaped byte by byte with its
 * UTF-8 checked. resultsJson embeds scenarioPassJson. resultsCsv joins scenarioPassCsvHeader and
 * pipelineCsvHeader to their row counterparts, so each header and row pair must give the same
 * column count. poolScenarioRun folds each run of a repeated scenario into one pooled result, and
 * the driver-message helpers accumulate counts the same way.
 */
#include "benchmark/BenchmarkResults.h"

#include "benchmark/ScenarioParsing.h"
#include "platform/OutputFolder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string number(double value, const char* format = "%.9g")
{
    // NaN and infinities have no JSON form, so they are written as null; %.9g keeps up to nine
    // significant digits.
    if (!std::isfinite(value))
        return "null";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string fixed(double value, int decimals)
{
    char format[16];
    // Builds a printf format such as "%.4f" for decimals 4. Because it goes through number, a
    // non-finite value becomes "null" here too.
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    return number(value, format);
}

// Length of the valid UTF-8 sequence at text[i], or 0 when it is not one.
size_t utf8SequenceLength(const std::string& text, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned int codePoint = 0;
    // Lead bytes 0xc0 and 0xc1 could only start overlong two-byte forms, and lead bytes above 0xf4
    // would exceed U+10FFFF, so neither range is accepted.
    if (c >= 0xc2 && c <= 0xdf)
    {
        length = 2;
        codePoint = c & 0x1f;
    }
    else if (c >= 0xe0 && c <= 0xef)
    {
        length = 3;
        codePoint = c & 0x0f;
    }
    else if (c >= 0xf0 && c <= 0xf4)
    {
        length = 4;
        codePoint = c & 0x07;
    }
    else
        return 0;
    if (i + length > text.size())
        return 0;
    // Each continuation byte must have the form 10xxxxxx and adds six bits to the code point.
    for (size_t k = 1; k < length; ++k)
    {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3f);
    }
    // An overlong form spells a smaller code point with too many bytes: e0 80 80 decodes to 0,
    // which is below 0x800, so it is rejected. Surrogate halves are not valid in UTF-8.
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
    if (overlong || surrogate || codePoint > 0x10ffff)
        return 0;
    return length;
}

std::string numberArray(const std::vector<double>& values)
{
    // Values use %.6g, and a non-finite element is written as null inside the brackets.
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += number(values[i], "%.6g");
    }
    return text + "]";
}

std::string optionalNumber(bool present, double value)
{
    return present ? number(value) : "null";
}

std::string padded(const std::string& text, size_t width, bool right)
{
    // Text at or over the width is returned whole and never cut, so a long name pushes the later
    // columns right.
    if (text.size() >= width)
        return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}
} // namespace

// Every status and no default: a status added without a name stops the build (-Werror=switch).
const char* statusName(ScenarioStatus status)
{
    switch (status)
    {
    case ScenarioStatus::OK:
        return "ok";
    case ScenarioStatus::UNSUPPORTED:
        return "unsupported";
    case ScenarioStatus::FAILED:
        return "failed";
    case ScenarioStatus::INTERRUPTED:
        return "interrupted";
    }
    // Reached only with a value outside the enumerators, which is then reported as failed.
    return "failed";
}

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A quote or backslash gets a backslash before it, as JSON requires.
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        }
        else if (c < 0x20 || c == 0x7f)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            ++i;
        }
        else if (c < 0x80)
        {
            out += static_cast<char>(c);
            ++i;
        }
        else
        {
            // A valid multi-byte sequence is copied unchanged, so the output stays UTF-8.
            const size_t length = utf8SequenceLength(text, i);
            if (length > 0)
            {
                out += text.substr(i, length);
                i += length;
            }
            else
            {
                // A byte that is no UTF-8: kept as the Latin-1 character of that value.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
                ++i;
            }
        }
    }
    return out + "\"";
}

std::string csvField(const std::string& text)
{
    // A field is quoted only when it holds a comma, quote, CR or LF, and inner quotes are doubled,
    // so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string resultsJson(const BenchmarkRunInfo& run, const std::vector<ScenarioResult>& scenarios)
{
    std::ostringstream j;
    j << "{\n";
    j << "  \"tool\": \"Tessaloom\",\n";
    j << "  \"toolVersion\": " << jsonString(run.toolVersion) << ",\n";
    j << "  \"schema\": " << benchmarkResultsSchema << ",\n";
    j << "  \"complete\": " << (run.complete ? "true" : "false") << ",\n";
    j << "  \"date\": " << jsonString(run.date) << ",\n";
    j << "  \"commandLine\": [";
    for (size_t i = 0; i < run.commandLine.size(); ++i)
        j << (i > 0 ? ", " : "") << jsonString(run.commandLine[i]);
    j << "],\n";
    j << "  \"test\": " << run.test << ",\n";
    j << "  \"testName\": " << jsonString(run.testName) << ",\n";
    j << "  \"scenarioSource\": " << jsonString(run.scenarioSource) << ",\n";
    j << "  \"seconds\": " << number(run.seconds) << ",\n";
    j << "  \"warmupSeconds\": " << number(run.warmupSeconds) << ",\n";
    j << "  \"window\": {\"width\": " << run.windowWidth << ", \"height\": " << run.windowHeight << "},\n";
    j << "  \"driver\": {\"vendor\": " << jsonString(run.vendor)
      << ", \"renderer\": " << jsonString(run.renderer) << ", \"version\": " << jsonString(run.version)
      << ", \"glslVersion\": " << jsonString(run.glslVersion)
      << ", \"timerQueries\": " << (run.timerQueries ? "true" : "false") << "},\n";
    j << "  \"minimumFrames\": " << run.minimumFrames << ",\n";
    // Optional texts are written as null when empty rather than as an empty string.
    j << "  \"pipelineStatisticsSource\": "
      << (run.pipelineStatisticsSource.empty() ? "null" : jsonString(run.pipelineStatisticsSource)) << ",\n";
    j << "  \"pipelineStatisticsUnavailableReason\": "
      << (run.pipelineStatisticsUnavailableReason.empty()
              ? "null"
              : jsonString(run.pipelineStatisticsUnavailableReason))
      << ",\n";
    j << "  \"passesTimed\": " << (run.passesTimed ? "true" : "false") << ",\n";
    // The debugContext object appears only when run.debugContext is set; otherwise the key is
    // absent, not null.
    if (run.debugContext)
        j << "  \"debugContext\": {\"granted\": " << (run.debugContextGranted ? "true" : "false")
          << ", \"driverMessagesUnavailableReason\": "
          << (run.driverMessagesUnavailableReason.empty() ? "null"
                                                          : jsonString(run.driverMessagesUnavailableReason))
          << "},\n";
    j << "  \"passGpuUnavailableReason\": "
      << (run.passGpuUnavailableReason.empty() ? "null" : jsonString(run.passGpuUnavailableReason)) << ",\n";
    j << "  \"machine\": {\"cpuModel\": " << jsonString(run.cpuModel)
      << ", \"logicalProcessors\": " << run.logicalProcessors << ", \"kernel\": " << jsonString(run.kernel)
      << "},\n";
    j << "  \"build\": {\"version\": " << jsonString(run.buildVersion)
      << ", \"commit\": " << (run.buildCommit.empty() ? "null" : jsonString(run.buildCommit))
      << ", \"modified\": " << (run.buildModified ? "true" : "false")
      << ", \"versionText\": " << jsonString(run.buildVersionText)
      << ", \"type\": " << jsonString(run.buildType) << ", \"compiler\": " << jsonString(run.compiler)
      << "},\n";
    j << "  \"screen\": {\"width\": " << run.screenWidth << ", \"height\": " << run.screenHeight << "},\n";
    j << "  \"environment\": {";
    for (size_t i = 0; i < run.environment.size(); ++i)
        j << (i > 0 ? ", " : "") << jsonString(run.environment[i].first) << ": "
          << jsonString(run.environment[i].second);
    j << "},\n";
    j << "  \"loadAverage\": {\"start\": "
      << (run.loadAtStart.empty() ? "null" : numberArray(run.loadAtStart))
      << ", \"end\": " << (run.loadAtEnd.empty() ? "null" : numberArray(run.loadAtEnd)) << "},\n";
    j << "  \"cpuGovernor\": " << (run.cpuGovernor.empty() ? "null" : jsonString(run.cpuGovernor)) << ",\n";
    j << "  \"repeat\": " << run.repeat << ",\n";
    j << "  \"scenarios\": [";
    for (size_t i = 0; i < scenarios.size(); ++i)
    {
        const ScenarioResult& r = scenarios[i];
        const FrameStatistics& s = r.statistics;
        // A frame count of zero means the scenario was not measured: its statistics object stays
        // empty and its interval is null.
        const bool measured = s.frames > 0;
        j << (i > 0 ? "," : "") << "\n    {\n";
        j << "      \"name\": " << jsonString(r.name) << ",\n";
        j << "      \"keys\": [";
        for (size_t k = 0; k < r.keys.size(); ++k)
            j << (k > 0 ? ", " : "") << jsonString(r.keys[k].name);
        j << "],\n";
        j << "      \"status\": " << jsonString(statusName(r.status)) << ",\n";
        j << "      \"reason\": " << jsonString(r.reason) << ",\n";
        j << "      \"warmupFrames\": " << r.warmupFrames << ",\n";
        j << "      \"frames\": " << s.frames << ",\n";
        j << "      \"statistics\": {";
        if (measured)
        {
            j << "\"meanFps\": " << number(s.meanFps) << ", \"p50Ms\": " << number(s.p50Ms)
              << ", \"p90Ms\": " << number(s.p90Ms) << ", \"p99Ms\": " << number(s.p99Ms)
              << ", \"maxMs\": " << number(s.maxMs) << ", \"low1PercentFps\": " << number(s.low1PercentFps)
              << ", \"stddevMs\": " << number(s.stddevMs) << ", \"cpuP50Ms\": " << number(s.cpuP50Ms)
              << ", \"gpuP50Ms\": " << optionalNumber(s.hasGpu, s.gpuP50Ms)
              << ", \"totalMs\": " << number(s.totalMs);
        }
        j << "},\n";
        j << "      \"rebuildMs\": " << optionalNumber(r.rebuildMs >= 0.0, r.rebuildMs) << ",\n";
        // Negative triangle, vertex and video-memory counts mean unknown and are written as null.
        j << "      \"triangles\": " << (r.triangles >= 0 ? std::to_string(r.triangles) : "null") << ",\n";
        j << "      \"vertices\": " << (r.vertices >= 0 ? std::to_string(r.vertices) : "null") << ",\n";
        j << "      \"glErrors\": " << r.glErrors << ",\n";
        j << "      \"peakResidentKb\": " << r.peakResidentKb << ",\n";
        j << "      \"videoMemoryMb\": " << (r.videoMemoryMb >= 0 ? std::to_string(r.videoMemoryMb) : "null")
          << ",\n";
        j << "      \"screenshot\": " << (r.screenshot.empty() ? "null" : jsonString(r.screenshot)) << ",\n";
        j << "      \"runs\": [";
        // Both per-run lists grow together in poolScenarioRun, and the loop stops at the shorter
        // one to stay in range.
        for (size_t k = 0; k < r.runFrames.size() && k < r.runMeanFrameMs.size(); ++k)
            j << (k > 0 ? ", " : "") << "{\"frames\": " << r.runFrames[k]
              << ", \"meanFrameMs\": " << number(r.runMeanFrameMs[k]) << "}";
        j << "],\n";
        // The interval is computed from the per-run mean frame times, not from single frames.
        const ConfidenceInterval interval = meanConfidenceInterval95(r.runMeanFrameMs);
        j << "      \"meanFrameMsCi95\": "
          << (measured && interval.valid ? "[" + number(interval.low) + ", " + number(interval.high) + "]"
                                         : std::string("null"))
          << ",\n";
        // scenarioPassJson writes whole fields, each ending in a comma and newline, so the fields
        // that follow need no separator of their own.
        j << scenarioPassJson(r);
        if (!r.validation.status.empty())
        {
            const ScenarioValidation& v = r.validation;
            // A negative differingPixels marks a reference that was not compared, so the pixel
            // figures are written as null.
            const bool compared = v.differingPixels >= 0;
            j << "      \"validation\": {\"status\": " << jsonString(v.status)
              << ", \"reference\": " << jsonString(v.reference)
              << ", \"differingPixels\": " << (compared ? std::to_string(v.differingPixels) : "null")
              << ", \"comparedPixels\": " << (compared ? std::to_string(v.comparedPixels) : "null")
              << ", \"differingFraction\": " << optionalNumber(compared, v.differingShare)
              << ", \"diffPicture\": " << (v.diffPicture.empty() ? "null" : jsonString(v.diffPicture))
              << ", \"reason\": " << jsonString(v.reason) << "},\n";
        }
        if (r.driverMessagesCounted)
        {
            const DriverMessageSummary& m = r.driverMessages;
            j << "      \"driverMessages\": {\"total\": " << m.total << ", \"counts\": [";
            for (size_t k = 0; k < m.counts.size(); ++k)
                j << (k > 0 ? ", " : "") << "{\"type\": " << jsonString(m.counts[k].type)
                  << ", \"severity\": " << jsonString(m.counts[k].severity)
                  << ", \"count\": " << m.counts[k].count << "}";
            j << "], \"firstTexts\": [";
            for (size_t k = 0; k < m.firstTexts.size(); ++k)
                j << (k > 0 ? ", " : "") << jsonString(m.firstTexts[k]);
            j << "]},\n";
        }
        j << "      \"frameTimesMs\": " << numberArray(r.frameMs) << ",\n";
        j << "      \"cpuTimesMs\": " << numberArray(r.cpuMs) << ",\n";
        // This is the last field of the object, so it ends without a comma; an empty GPU list is
        // written as null.
        j << "      \"gpuTimesMs\": " << (r.gpuMs.empty() ? std::string("null") : numberArray(r.gpuMs))
          << "\n";
        j << "    }";
    }
    j << "\n  ]\n}\n";
    return j.str();
}

std::string resultsCsv(const std::vector<ScenarioResult>& scenarios)
{
    // The fixed columns end with a comma because scenarioPassCsvHeader starts without one, while
    // pipelineCsvHeader puts a comma before each of its names; each row below is built the same
    // way.
    std::string csv =
        "name,keys,status,reason,frames,mean_fps,p50_ms,p90_ms,p99_ms,max_ms,low1_fps,stddev_ms,"
        "cpu_p50_ms,gpu_p50_ms,rebuild_ms,triangles,vertices,gl_errors,peak_resident_kb,"
        "video_memory_mb," +
        scenarioPassCsvHeader() + pipelineCsvHeader(scenarios) + "\n";
    for (const ScenarioResult& r : scenarios)
    {
        const FrameStatistics& s = r.statistics;
        const bool measured = s.frames > 0;
        // An unmeasured scenario leaves every statistic column empty rather than writing zeros.
        auto stat = [measured](double value, int decimals) { return measured ? fixed(value, decimals) : ""; };
        csv += csvField(r.name) + "," + csvField(keysText(r.keys)) + "," + statusName(r.status) + "," +
               csvField(r.reason) + "," + std::to_string(s.frames) + "," + stat(s.meanFps, 3) + "," +
               stat(s.p50Ms, 4) + "," + stat(s.p90Ms, 4) + "," + stat(s.p99Ms, 4) + "," + stat(s.maxMs, 4) +
               "," + stat(s.low1PercentFps, 3) + "," + stat(s.stddevMs, 4) + "," + stat(s.cpuP50Ms, 4) + "," +
               (measured && s.hasGpu ? fixed(s.gpuP50Ms, 4) : "") + "," +
               (r.rebuildMs >= 0.0 ? fixed(r.rebuildMs, 3) : "") + "," +
               (r.triangles >= 0 ? std::to_string(r.triangles) : "") + "," +
               (r.vertices >= 0 ? std::to_string(r.vertices) : "") + "," + std::to_string(r.glErrors) + "," +
               std::to_string(r.peakResidentKb) + "," +
               (r.videoMemoryMb >= 0 ? std::to_string(r.videoMemoryMb) : "") + "," + scenarioPassCsv(r) +
               pipelineCsv(scenarios, r) + "\n";
    }
    return csv;
}

namespace
{
double spreadOf(const std::vector<double>& values)
{
    // The gap between the largest and smallest value: {4.0, 6.5, 5.0} gives 2.5, and an empty list
    // gives 0.
    if (values.empty())
        return 0.0;
    const auto range = std::minmax_element(values.begin(), values.end());
    return *range.second - *range.first;
}

// The names of the passes of all scenarios, in the order they first appear.
std::vector<std::string> allPassNames(const std::vector<ScenarioResult>& scenarios)
{
    std::vector<std::string> names;
    for (const ScenarioResult& r : scenarios)
        for (const PassStatistics& p : r.passes)
            if (std::find(names.begin(), names.end(), p.name) == names.end())
                names.push_back(p.name);
    return names;
}

// Returns the first pass of that name, or null when the scenario has none.
const PassStatistics* findPass(const ScenarioResult& r, const std::string& name)
{
    for (const PassStatistics& p : r.passes)
        if (p.name == name)
            return &p;
    return nullptr;
}
} // namespace

std::string scenarioPassJson(const ScenarioResult& r)
{
    std::ostringstream j;
    const bool measured = r.statistics.frames > 0;
    // A spread is null when nothing was measured or no warm-up frames were kept, so a zero spread
    // is never made up.
    j << "      \"frameSpreadMs\": " << optionalNumber(measured, spreadOf(r.frameMs)) << ",\n";
    j << "      \"warmupSpreadMs\": " << optionalNumber(!r.warmupFrameMs.empty(), spreadOf(r.warmupFrameMs))
      << ",\n";
    j << "      \"warmupFrameTimesMs\": " << numberArray(r.warmupFrameMs) << ",\n";
    j << "      \"programsLinkedWhileMeasured\": " << r.programsLinkedWhileMeasured << ",\n";
    // The flag is derived from the count: any program linked while measuring marks the figures as
    // including shader compilation.
    j << "      \"shaderCompileInMeasurement\": " << (r.programsLinkedWhileMeasured > 0 ? "true" : "false")
      << ",\n";
    const std::vector<PipelineCounterFigures> counters = pipelineCounterFigures(r);
    if (counters.empty())
        j << "      \"pipelineStatistics\": null,\n";
    else
    {
        j << "      \"pipelineStatistics\": {\"perFrameMedian\": {";
        for (size_t i = 0; i < counters.size(); ++i)
            j << (i > 0 ? ", " : "") << jsonString(counters[i].name) << ": "
              << number(counters[i].medianPerFrame);
        j << "}, \"total\": {";
        for (size_t i = 0; i < counters.size(); ++i)
            j << (i > 0 ? ", " : "") << jsonString(counters[i].name) << ": " << counters[i].total;
        j << "}},\n";
    }
    // Without pass timing, passes is null and passGpuSumP50Ms is left out entirely.
    if (!r.passesTimed)
    {
        j << "      \"passes\": null,\n";
        return j.str();
    }
    const std::vector<double> sums = r.passGpuSumMs;
    j << "      \"passGpuSumP50Ms\": " << optionalNumber(!sums.empty(), percentile(sums, 50.0)) << ",\n";
    j << "      \"passes\": [";
    for (size_t i = 0; i < r.passes.size(); ++i)
    {
        const PassStatistics& p = r.passes[i];
        j << (i > 0 ? ", " : "") << "{\"name\": " << jsonString(p.name) << ", \"frames\": " << p.frames
          << ", \"gpuP50Ms\": " << optionalNumber(p.hasGpu, p.gpuP50Ms)
          << ", \"gpuP99Ms\": " << optionalNumber(p.hasGpu, p.gpuP99Ms)
          << ", \"cpuP50Ms\": " << number(p.cpuP50Ms) << ", \"cpuP99Ms\": " << number(p.cpuP99Ms) << "}";
    }
    j << "],\n";
    return j.str();
}

std::vector<PipelineCounterFigures> pipelineCounterFigures(const ScenarioResult& r)
{
    std::vector<PipelineCounterFigures> figures;
    // No per-frame counts means no figures at all, which scenarioPassJson writes as null.
    if (r.pipelineCountsPerFrame.empty())
        return figures;
    for (size_t c = 0; c < r.pipelineCounterNames.size(); ++c)
    {
        PipelineCounterFigures f;
        f.name = r.pipelineCounterNames[c];
        std::vector<double> perFrame;
        // A frame with fewer counters than names adds nothing to that counter; the total sums the
        // raw integer counts.
        for (const std::vector<uint64_t>& frame : r.pipelineCountsPerFrame)
            if (c < frame.size())
            {
                perFrame.push_back(static_cast<double>(frame[c]));
                f.total += frame[c];
            }
        f.medianPerFrame = percentile(perFrame, 50.0);
        figures.push_back(f);
    }
    return figures;
}

namespace
{
std::vector<std::string> pipelineCounterNamesOf(const std::vector<ScenarioResult>& scenarios)
{
    std::vector<std::string> names;
    for (const ScenarioResult& r : scenarios)
        for (const std::string& name : r.pipelineCounterNames)
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    return names;
}
} // namespace

std::string pipelineCsvHeader(const std::vector<ScenarioResult>& scenarios)
{
    std::string header;
    // The names are the union over all scenarios in first-seen order, so every row lines up with
    // the header even where a scenario lacks a counter.
    for (const std::string& name : pipelineCounterNamesOf(scenarios))
        header += "," + name + "_per_frame";
    return header;
}

std::string pipelineCsv(const std::vector<ScenarioResult>& scenarios, const ScenarioResult& r)
{
    const std::vector<PipelineCounterFigures> figures = pipelineCounterFigures(r);
    std::string row;
    for (const std::string& name : pipelineCounterNamesOf(scenarios))
    {
        // A comma is written for every column, and a counter this scenario does not have leaves
        // its cell empty.
        row += ",";
        for (const PipelineCounterFigures& f : figures)
            if (f.name == name)
                row += number(f.medianPerFrame, "%.1f");
    }
    return row;
}

std::string scenarioPassCsvHeader()
{
    std::string header = "frame_spread_ms,warmup_frames,warmup_spread_ms,shader_compile_in_measurement,"
                         "pass_gpu_sum_p50_ms";
    for (std::string name : knownPassNames())
    {
        // Dashes in pass names become underscores in the column names, and each known pass adds
        // four columns.
        std::replace(name.begin(), name.end(), '-', '_');
        header += "," + name + "_gpu_p50_ms," + name + "_gpu_p99_ms," + name + "_cpu_p50_ms," + name +
                  "_cpu_p99_ms";
    }
    return header;
}

std::string scenarioPassCsv(const ScenarioResult& r)
{
    const bool measured = r.statistics.frames > 0;
    // The first fields follow the header's order: frame spread, warm-up frames, warm-up spread,
    // yes or no for shader compilation, then the pass GPU sum median.
    std::string row = (measured ? fixed(spreadOf(r.frameMs), 4) : "") + "," + std::to_string(r.warmupFrames) +
                      "," + (r.warmupFrameMs.empty() ? "" : fixed(spreadOf(r.warmupFrameMs), 4)) + "," +
                      (r.programsLinkedWhileMeasured > 0 ? "yes" : "no") + "," +
                      (r.passGpuSumMs.empty() ? "" : fixed(percentile(r.passGpuSumMs, 50.0), 4));
    for (const std::string& name : knownPassNames())
    {
        const PassStatistics* p = findPass(r, name);
        // A pass this scenario did not run still takes its four empty columns, so the later passes
        // stay aligned with the header.
        if (p == nullptr)
        {
            row += ",,,,";
            continue;
        }
        row += "," + (p->hasGpu ? fixed(p->gpuP50Ms, 4) : "") + "," +
               (p->hasGpu ? fixed(p->gpuP99Ms, 4) : "") + "," + fixed(p->cpuP50Ms, 4) + "," +
               fixed(p->cpuP99Ms, 4);
    }
    return row;
}

std::vector<std::string> topPassesTable(const std::vector<ScenarioResult>& scenarios, size_t count)
{
    // allPassNames serves only as a test here: if no scenario has any pass, there is no table, not
    // even a header.
    if (allPassNames(scenarios).empty())
        return {};
    // Eight is the width of the "scenario" heading, and longer names widen the column.
    size_t nameWidth = 8;
    for (const ScenarioResult& r : scenarios)
        nameWidth = std::max(nameWidth, r.name.size());
    std::vector<std::string> lines;
    lines.push_back(padded("scenario", nameWidth, false) + "  " + padded("pass", 22, false) +
                    padded("GPU p50", 10, true) + padded("GPU p99", 10, true) + padded("CPU p50", 10, true) +
                    padded("CPU p99", 10, true));
    for (const ScenarioResult& r : scenarios)
    {
        std::vector<PassStatistics> sorted = r.passes;
        // Sorts descending by GPU p50 where the pass has GPU times, else by CPU p50; stable_sort
        // keeps the recorded order among equal times.
        std::stable_sort(
            sorted.begin(), sorted.end(),
            [](const PassStatistics& a, const PassStatistics& b)
            { return (a.hasGpu ? a.gpuP50Ms : a.cpuP50Ms) > (b.hasGpu ? b.gpuP50Ms : b.cpuP50Ms); });
        // At most count passes per scenario are listed, the slowest first.
        for (size_t i = 0; i < sorted.size() && i < count; ++i)
        {
            const PassStatistics& p = sorted[i];
            // The scenario name appears only on its first row, which groups the passes below it.
            lines.push_back(padded(i == 0 ? r.name : "", nameWidth, false) + "  " +
                            padded(p.name, 22, false) +
                            padded(p.hasGpu ? fixed(p.gpuP50Ms, 3) : "-", 10, true) +
                            padded(p.hasGpu ? fixed(p.gpuP99Ms, 3) : "-", 10, true) +
                            padded(fixed(p.cpuP50Ms, 3), 10, true) + padded(fixed(p.cpuP99Ms, 3), 10, true));
        }
    }
    return lines;
}

std::string progressLine(int index, int count, const ScenarioResult& result)
{
    std::string line =
        "[" + std::to_string(index) + "/" + std::to_string(count) + "] " + result.name + " \xe2\x80\xa6 ";
    // Only an OK result shows figures; other statuses show their name and any reason.
    if (result.status == ScenarioStatus::OK)
        return line + fixed(result.statistics.meanFps, 1) + " FPS, p99 " + fixed(result.statistics.p99Ms, 1) +
               " ms";
    return line + statusName(result.status) + (result.reason.empty() ? "" : " (" + result.reason + ")");
}

std::string validationLine(const std::string& name, const ScenarioValidation& v)
{
    // No validation status means no line at all.
    if (v.status.empty())
        return "";
    std::string line = "Validation: " + name + " " + v.status;
    // On a match the share is shown as a percent with three decimals: 12 of 10000 pixels gives
    // 0.120 %.
    if (v.status == "ok")
        return line + " (" + std::to_string(v.differingPixels) + " of " + std::to_string(v.comparedPixels) +
               " pixels differ, " + fixed(100.0 * v.differingShare, 3) + " %)";
    line += ": " + v.reason;
    // The pixel counts follow the reason only when a comparison took place.
    if (v.differingPixels >= 0)
        line +=
            " (" + std::to_string(v.differingPixels) + " of " + std::to_string(v.comparedPixels) + " pixels)";
    if (!v.diffPicture.empty())
        line += "; difference picture: " + v.diffPicture;
    return line;
}

void countDriverMessage(DriverMessageSummary& summary, const std::string& type, const std::string& severity,
                        const std::string& text)
{
    ++summary.total;
    // Every message counts toward total, but only the first keptTexts texts are kept.
    if (summary.firstTexts.size() < DriverMessageSummary::keptTexts)
        summary.firstTexts.push_back(text);
    // Counts are grouped by the type and severity pair in first-seen order, found by a linear
    // search.
    for (DriverMessageCount& count : summary.counts)
        if (count.type == type && count.severity == severity)
        {
            ++count.count;
            return;
        }
    summary.counts.push_back({type, severity, 1});
}

void mergeDriverMessages(DriverMessageSummary& into, const DriverMessageSummary& from)
{
    // Totals add up even when from's texts are dropped; into keeps its own texts first and takes
    // from's only while room remains.
    into.total += from.total;
    for (const DriverMessageCount& count : from.counts)
    {
        auto same = [&count](const DriverMessageCount& c)
        { return c.type == count.type && c.severity == count.severity; };
        // The count of a pair already in into is added to; a new pair is appended after into's own
        // pairs.
        const auto found = std::find_if(into.counts.begin(), into.counts.end(), same);
        if (found != into.counts.end())
            found->count += count.count;
        else
            into.counts.push_back(count);
    }
    for (const std::string& text : from.firstTexts)
        if (into.firstTexts.size() < DriverMessageSummary::keptTexts)
            into.firstTexts.push_back(text);
}

std::string driverMessagesLine(const std::string& name, const DriverMessageSummary& summary)
{
    std::string line = "Driver messages: " + name + " " + std::to_string(summary.total);
    // A total of 3 with counts error/high 2 and other/low 1 gives "Driver messages: name 3
    // (error/high 2, other/low 1)".
    for (size_t k = 0; k < summary.counts.size(); ++k)
        line += (k == 0 ? " (" : ", ") + summary.counts[k].type + "/" + summary.counts[k].severity + " " +
                std::to_string(summary.counts[k].count);
    return line + (summary.counts.empty() ? "" : ")");
}

std::string validationSummaryLine(const std::vector<ScenarioResult>& scenarios)
{
    int ok = 0;
    int mismatch = 0;
    int missing = 0;
    for (const ScenarioResult& r : scenarios)
    {
        // Only these three statuses are counted, and any other validation status is ignored.
        ok += r.validation.status == "ok" ? 1 : 0;
        mismatch += r.validation.status == "mismatch" ? 1 : 0;
        missing += r.validation.status == "missing" ? 1 : 0;
    }
    // No validated scenario gives an empty line rather than a row of zeros.
    if (ok + mismatch + missing == 0)
        return "";
    return "Validation: " + std::to_string(ok) + " ok, " + std::to_string(mismatch) + " mismatch, " +
           std::to_string(missing) + " missing";
}

bool anyValidationMismatch(const std::vector<ScenarioResult>& scenarios)
{
    // True as soon as one scenario's validation status is "mismatch"; other statuses, "missing"
    // among them, do not count.
    for (const ScenarioResult& r : scenarios)
        if (r.validation.status == "mismatch")
            return true;
    return false;
}

void poolScenarioRun(ScenarioResult& pooled, const ScenarioResult& run, bool first)
{
    // The first run becomes the pooled result; its per-run lists are cleared here and refilled at
    // the end with this run's entry.
    if (first)
    {
        pooled = run;
        pooled.runFrames.clear();
        pooled.runMeanFrameMs.clear();
    }
    else
    {
        pooled.frameMs.insert(pooled.frameMs.end(), run.frameMs.begin(), run.frameMs.end());
        pooled.cpuMs.insert(pooled.cpuMs.end(), run.cpuMs.begin(), run.cpuMs.end());
        // GPU times are kept only while every pooled frame has one. The check runs after frameMs
        // has grown, so it holds only when the pooled GPU list matched the pooled frames before
        // this run and the run has GPU times. Once cleared, the list stays empty unless no frames
        // had been pooled before.
        if (pooled.gpuMs.size() + run.frameMs.size() == pooled.frameMs.size() && !run.gpuMs.empty())
            pooled.gpuMs.insert(pooled.gpuMs.end(), run.gpuMs.begin(), run.gpuMs.end());
        else
            pooled.gpuMs.clear();
        // Warm-up frames and times, linked-program counts and pipeline counts of every run are
        // summed or appended.
        pooled.warmupFrames += run.warmupFrames;
        pooled.warmupFrameMs.insert(pooled.warmupFrameMs.end(), run.warmupFrameMs.begin(), run.warmupFrameMs.end());
        pooled.programsLinkedWhileMeasured += run.programsLinkedWhileMeasured;
        pooled.pipelineCountsPerFrame.insert(pooled.pipelineCountsPerFrame.end(),
                                             run.pipelineCountsPerFrame.begin(), run.pipelineCountsPerFrame.end());
        // Pass statistics are recomputed from all pooled pass frames; if either side was not
        // timed, the pooled passes stay as they were.
        if (pooled.passesTimed && run.passesTimed)
        {
            pooled.passFrames.insert(pooled.passFrames.end(), run.passFrames.begin(), run.passFrames.end());
            pooled.passes = computePassStatistics(pooled.passFrames);
            pooled.passGpuSumMs = passGpuSums(pooled.passFrames);
        }
        pooled.glErrors += run.glErrors;
        // Peak memory is the largest of the runs, not a sum.
        pooled.peakResidentKb = std::max(pooled.peakResidentKb, run.peakResidentKb);
        // A later run's screenshot replaces the earlier one.
        if (!run.screenshot.empty())
            pooled.screenshot = run.screenshot;
        // The latest comparison, unless an earlier run's mismatch would be hidden by it.
        if (!run.validation.status.empty() && pooled.validation.status != "mismatch")
            pooled.validation = run.validation;
        mergeDriverMessages(pooled.driverMessages, run.driverMessages);
        // A failure sticks: the first failing run's reason is kept, and later failures do not
        // overwrite it.
        if (run.status == ScenarioStatus::FAILED && pooled.status != ScenarioStatus::FAILED)
        {
            pooled.status = ScenarioStatus::FAILED;
            pooled.reason = run.reason;
        }
        // Statistics are recomputed over all pooled frames, except for an unsupported scenario,
        // whose statistics stay as the first run left them.
        if (pooled.frameMs.size() > 0 && pooled.status != ScenarioStatus::UNSUPPORTED)
            pooled.statistics = computeFrameStatistics(pooled.frameMs, pooled.cpuMs, pooled.gpuMs);
    }
    // Each run with frames adds its frame count and mean frame time, so {10, 12, 14} ms adds 3 and
    // 12; these feed the confidence interval.
    if (!run.frameMs.empty())
    {
        double sum = 0.0;
        for (double ms : run.frameMs)
            sum += ms;
        pooled.runFrames.push_back(static_cast<int>(run.frameMs.size()));
        pooled.runMeanFrameMs.push_back(sum / static_cast<double>(run.frameMs.size()));
    }
}

std::vector<std::string> repeatSummaryLines(const std::vector<ScenarioResult>& scenarios)
{
    size_t nameWidth = 8;
    for (const ScenarioResult& r : scenarios)
        nameWidth = std::max(nameWidth, r.name.size());
    std::vector<std::string> lines;
    for (const ScenarioResult& r : scenarios)
    {
        const ConfidenceInterval interval = meanConfidenceInterval95(r.runMeanFrameMs);
        // A scenario with no frames or without a valid interval gets no line.
        if (r.statistics.frames == 0 || !interval.valid)
            continue;
        lines.push_back(padded(r.name, nameWidth, false) + "  mean frame " + fixed(interval.mean, 3) +
                        " ms, 95 % interval " + fixed(interval.low, 3) + " to " + fixed(interval.high, 3) +
                        " ms over " + std::to_string(r.runMeanFrameMs.size()) + " runs");
    }
    return lines;
}

std::string durationEstimateLine(int scenarios, double warmupSeconds, double seconds, int imports)
{
    // For example, 3 scenarios at 2 s warm-up plus 5 s give 21 s; 60 of them give 420 s, shown as
    // "7 min 0 s", and 3725 s is shown as "1 h 2 min 5 s".
    const double total = static_cast<double>(scenarios) * (warmupSeconds + seconds);
    // Whole seconds, up; rounded to milliseconds first so 100000 x 0.3 s is not one second more.
    const long long whole = static_cast<long long>(std::ceil(std::round(total * 1000.0) / 1000.0));
    std::string length;
    if (whole >= 3600)
        length += std::to_string(whole / 3600) + " h ";
    if (whole >= 60)
        length += std::to_string(whole / 60 % 60) + " min ";
    length += std::to_string(whole % 60) + " s";
    std::string line = "Benchmark: at least " + length + " (" + std::to_string(scenarios) + " \xc3\x97 (" +
                       number(warmupSeconds, "%g") + " s warm-up + " + number(seconds, "%g") + " s measured)";
    if (imports > 0)
        line += ", plus " + std::to_string(imports) + " model import" + (imports == 1 ? "" : "s");
    return line + ")";
}

std::vector<std::string> summaryTable(const std::vector<ScenarioResult>& scenarios)
{
    // The status column is 11 wide to fit "unsupported" and "interrupted".
    size_t nameWidth = 8;
    for (const ScenarioResult& r : scenarios)
        nameWidth = std::max(nameWidth, r.name.size());
    std::vector<std::string> lines;
    lines.push_back(padded("scenario", nameWidth, false) + "  " + padded("status", 11, false) +
                    padded("FPS", 10, true) + padded("p50 ms", 10, true) + padded("p99 ms", 10, true) +
                    padded("1% low", 10, true) + padded("CPU ms", 10, true) + padded("GPU ms", 10, true));
    for (const ScenarioResult& r : scenarios)
    {
        const FrameStatistics& s = r.statistics;
        std::string line = padded(r.name, nameWidth, false) + "  " + padded(statusName(r.status), 11, false);
        // An unmeasured row stops after the status column, and its trailing padding is then
        // trimmed.
        if (r.statistics.frames > 0)
            line += padded(fixed(s.meanFps, 1), 10, true) + padded(fixed(s.p50Ms, 2), 10, true) +
                    padded(fixed(s.p99Ms, 2), 10, true) + padded(fixed(s.low1PercentFps, 1), 10, true) +
                    padded(fixed(s.cpuP50Ms, 2), 10, true) +
                    padded(s.hasGpu ? fixed(s.gpuP50Ms, 2) : std::string("-"), 10, true);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool checkResultsPrefix(const std::string& prefix, std::string& error)
{
    // Empty text or a trailing slash names a folder. Otherwise the folder part of the prefix must
    // be writable, and checkWritableFolder's message is passed back.
    if (prefix.empty() || prefix.back() == '/')
    {
        error = "'" + prefix + "' names a folder, not a file prefix";
        return false;
    }
    return checkWritableFolder(folderOfPath(prefix), error);
}

bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error)
{
    // The temporary file sits beside the target and is named with the process id, so the rename
    // replaces the target in one step within one file system and readers never see half a file.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        // The inner block closes the stream before the rename, so all data is flushed and the file
        // closed first.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            error = "cannot create '" + temporary + "': " + std::strerror(errno);
            return false;
        }
        out << text;
        out.flush();
        // A failed write removes the partial temporary file, so nothing is left behind.
        if (!out)
        {
            error = "cannot write '" + temporary + "'";
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = "cannot rename '" + temporary + "' to '" + path + "': " + std::strerror(errno);
        // On a failed rename the target is left as it was, and the temporary file is removed.
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
