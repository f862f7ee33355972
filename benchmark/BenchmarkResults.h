#pragma once
// What a benchmark run measured, and how it is written: the results files
// (PREFIX.json, PREFIX.csv), the progress line per scenario and the summary
// table. Pure functions on plain data, apart from the file writing at the end.

#include "benchmark/BenchmarkKeys.h"
#include "benchmark/FrameStatistics.h"
#include "framework/PassTimes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The layout of the results file; the compare tool refuses any other.
constexpr int benchmarkResultsSchema = 2;

enum class ScenarioStatus
{
    OK,          // measured
    UNSUPPORTED, // a key did nothing on this driver: not measured, not a failure
    FAILED,      // a GL error, or the scene could not be run
    INTERRUPTED, // the run was stopped (a signal, the window closed) while it ran: not measured
};

// "ok", "unsupported", "failed" or "interrupted".
const char* statusName(ScenarioStatus status);

// A scenario's last measured frame compared with its reference picture (-validate).
struct ScenarioValidation
{
    std::string status;             // "ok", "mismatch" or "missing"; empty: not compared
    std::string reference;          // DIR/<name>.png
    long long differingPixels = -1; // < 0: not compared (missing, or the sizes differ)
    long long comparedPixels = -1;
    double differingShare = -1.0;
    std::string diffPicture; // DIR/<name>.diff.png when written
    std::string reason;      // what differs or why nothing was compared
};

// The driver's debug messages (-debug-context) by type and severity, with the first few texts.
struct DriverMessageCount
{
    std::string type; // "error", "deprecated", "undefined", "portability", "performance", "marker", "other"
    std::string severity; // "high", "medium", "low", "notification"
    long long count = 0;
};
struct DriverMessageSummary
{
    static constexpr size_t keptTexts = 5;
    long long total = 0;
    std::vector<DriverMessageCount> counts; // in the order each pair first came
    std::vector<std::string> firstTexts;    // at most keptTexts
};
// Adds one message to the summary.
void countDriverMessage(DriverMessageSummary& summary, const std::string& type, const std::string& severity,
                        const std::string& text);
// Adds the messages of another run of the scenario.
void mergeDriverMessages(DriverMessageSummary& into, const DriverMessageSummary& from);
// "Driver messages: name 3 (error/high 2, other/notification 1)", or "… 0".
std::string driverMessagesLine(const std::string& name, const DriverMessageSummary& summary);

struct ScenarioResult
{
    std::string name;
    std::vector<BenchmarkKey> keys;
    ScenarioStatus status = ScenarioStatus::OK;
    std::string reason; // why unsupported or failed; empty when measured

    FrameStatistics statistics;
    std::vector<double> frameMs; // wall time from swap to swap, every measured frame
    std::vector<double> cpuMs;   // process CPU time of every measured frame
    std::vector<double> gpuMs;   // GPU time of every measured frame; empty without timer queries
    int warmupFrames = 0;

    double rebuildMs = -1.0;  // the frame that rebuilt and uploaded the geometry; < 0: no rebuild
    long long triangles = -1; // submitted per scene pass, where the test knows them; < 0: unknown
    long long vertices = -1;
    int glErrors = 0;
    long long peakResidentKb = 0; // peak resident memory during the scenario
    int videoMemoryMb = -1;       // free video memory the driver reports; < 0: not reported
    std::string screenshot;       // file written for the scenario, empty when none

    // With -repeat: the frame count and mean frame time of each run, in run order
    // (the per-frame vectors above hold every run's frames, pooled).
    std::vector<int> runFrames;
    std::vector<double> runMeanFrameMs;
    // What each pass cost (with -passes): statistics per pass, and the passes' GPU times added up per frame.
    bool passesTimed = false;
    std::vector<PassFrame> passFrames; // every measured frame's passes, kept to pool repeated runs
    std::vector<PassStatistics> passes;
    std::vector<double> passGpuSumMs;
    // The warm-up's frame times, and the programs linked during the measured frames (a variant built
    // while measuring: its compile is in the figures).
    std::vector<double> warmupFrameMs;
    long programsLinkedWhileMeasured = 0;

    // The driver's pipeline counters of every measured frame (one vector per frame, in the order of
    // pipelineCounterNames); empty when the driver has none.
    std::vector<std::string> pipelineCounterNames;
    std::vector<std::vector<uint64_t>> pipelineCountsPerFrame;

    ScenarioValidation validation;

    bool driverMessagesCounted = false; // -debug-context on a driver with GL_KHR_debug
    DriverMessageSummary driverMessages;
};

struct BenchmarkRunInfo
{
    std::string toolVersion;
    std::string date; // ISO 8601, UTC
    std::vector<std::string> commandLine;
    int test = 0;
    std::string testName;
    std::string scenarioSource; // the set name or the scenario file
    double seconds = 0.0;
    double warmupSeconds = 0.0;
    int windowWidth = 0;
    int windowHeight = 0;
    std::string vendor;
    std::string renderer;
    std::string version;
    std::string glslVersion;
    bool timerQueries = false;
    std::string cpuModel;
    int logicalProcessors = 0;
    std::string kernel;

    // Where the run came from, to tell whether two runs compare.
    std::string buildVersion; // "7.0.0"
    std::string buildCommit;  // empty outside a git checkout
    bool buildModified = false;
    std::string buildVersionText; // as --version prints it
    std::string buildType;
    std::string compiler;
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<std::pair<std::string, std::string>> environment; // driver variables that were set
    std::vector<double> loadAtStart; // 1, 5, 15 minute load averages; empty when unreadable
    std::vector<double> loadAtEnd;
    std::string cpuGovernor; // empty when not readable
    int repeat = 1;
    // Whether every scenario of the plan ran: false in the files written while the run goes on and in
    // those of a run that was stopped.
    bool complete = false;
    int minimumFrames = 0;
    bool passesTimed = false;
    std::string passGpuUnavailableReason; // empty when passes have GPU times or are not timed
    std::string pipelineStatisticsSource; // the extension the counters come from; empty when none
    std::string pipelineStatisticsUnavailableReason;
    bool debugContext = false;                   // -debug-context asked for a debug context
    bool debugContextGranted = false;            // the context has the debug flag
    std::string driverMessagesUnavailableReason; // empty when the messages are counted or not asked for
};

// The results file text (JSON, schema benchmarkResultsSchema).
std::string resultsJson(const BenchmarkRunInfo& run, const std::vector<ScenarioResult>& scenarios);
// One header row, then one row per scenario with its statistics.
std::string resultsCsv(const std::vector<ScenarioResult>& scenarios);

// Adds one run of a scenario to its pooled result (the first run starts it): the
// frames are appended, the statistics computed again over every frame, the run's
// frame count and mean frame time recorded; a failed run makes the pool failed.
void poolScenarioRun(ScenarioResult& pooled, const ScenarioResult& run, bool first);
// With -repeat: one line per measured scenario, its mean frame time and the 95 %
// confidence interval of that mean across the runs.
std::vector<std::string> repeatSummaryLines(const std::vector<ScenarioResult>& scenarios);
// The fields added to a scenario of the results file for its passes, frames and spread (each line
// "      \"name\": value,\n").
std::string scenarioPassJson(const ScenarioResult& result);
// The CSV columns added for the same, with their header.
std::string scenarioPassCsvHeader();
std::string scenarioPassCsv(const ScenarioResult& result);
// Each pipeline counter of the scenario: the median per frame and the total over its measured frames.
struct PipelineCounterFigures
{
    std::string name;
    double medianPerFrame = 0.0;
    uint64_t total = 0;
};
std::vector<PipelineCounterFigures> pipelineCounterFigures(const ScenarioResult& result);
// The CSV columns of the pipeline counters the scenarios have (median per frame), with their header.
std::string pipelineCsvHeader(const std::vector<ScenarioResult>& scenarios);
std::string pipelineCsv(const std::vector<ScenarioResult>& scenarios, const ScenarioResult& result);

// The passes of the scenarios, slowest first by GPU (else CPU) median, at most count of them per
// scenario: "  scenario  pass  GPU p50  GPU p99  CPU p50  CPU p99". Empty when no pass was timed.
std::vector<std::string> topPassesTable(const std::vector<ScenarioResult>& scenarios, size_t count);

// "[3/12] vbo-phong … 47.1 FPS, p99 24.0 ms", or the status and reason.
std::string progressLine(int index, int count, const ScenarioResult& result);
// The line printed before a run starts: its least duration, the scenarios times
// the warm-up and measured seconds each, and the model imports it adds (their
// time is not known in advance).
std::string durationEstimateLine(int scenarios, double warmupSeconds, double seconds, int imports);

// "Validation: name ok (12 of 307200 pixels differ, 0.004 %)", "… mismatch: …; difference picture: …",
// "… missing: …". Empty when the scenario was not compared.
std::string validationLine(const std::string& name, const ScenarioValidation& validation);
// "Validation: 2 ok, 1 mismatch, 0 missing". Empty when no scenario was compared.
std::string validationSummaryLine(const std::vector<ScenarioResult>& scenarios);
// Whether a compared scenario did not match its reference.
bool anyValidationMismatch(const std::vector<ScenarioResult>& scenarios);

// The table printed at the end of a run, one line per scenario, with a header.
std::vector<std::string> summaryTable(const std::vector<ScenarioResult>& scenarios);

// A JSON string literal (quotes included) for any bytes; invalid UTF-8 and
// control characters are escaped.
std::string jsonString(const std::string& text);
// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string csvField(const std::string& text);

// Whether PREFIX.json and PREFIX.csv can be created: the folder exists and is
// writable. On failure, a one-line reason.
bool checkResultsPrefix(const std::string& prefix, std::string& error);
// Writes text to path through a temporary file in the same folder, renamed into
// place: a reader never sees a half-written file. On failure, a one-line reason.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error);
