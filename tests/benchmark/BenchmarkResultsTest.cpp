/*
 * Checks everything the benchmark writes about a run: JSON that is parsed back, CSV that is split
 * into fields, progress lines, summary tables and the duration estimate. The inputs are a sample
 * run and three scenarios: one measured, one unsupported and one failed. Other tests check atomic
 * file writes and the results-prefix check, that prepareBenchmarkPlan refuses bad options with a
 * one-line message and creates no file, and which texts parseSeconds accepts. The tests share no
 * state: each builds its own inputs from sampleRun and sampleScenarios, or from its own temporary
 * folder.
 */
#include "app/TestList.h"
#include "JsonReader.h"
#include "benchmark/BenchmarkPlan.h"
#include "benchmark/BenchmarkResults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Turns key names into keys. An unknown name fails the test but still appends a default key, so
// the list keeps one entry per name.
std::vector<BenchmarkKey> keys(const std::vector<std::string>& names)
{
    std::vector<BenchmarkKey> list;
    for (const std::string& name : names)
    {
        BenchmarkKey key;
        EXPECT_TRUE(parseKeyName(name, key)) << name;
        list.push_back(key);
    }
    return list;
}

BenchmarkRunInfo sampleRun()
{
    BenchmarkRunInfo run;
    run.toolVersion = "7.0.0.0";
    run.date = "2026-12-16T14:30:33Z";
    // Quotes, backslashes, a tab, UTF-8 and a byte that is no UTF-8.
    run.commandLine = {"build/tessaloom", "-benchmark",  "my \"file\"\\x.txt",
                       "tab\there",       "caf\xc3\xa9", "bad\xff"};
    run.test = 2;
    run.testName = "Super Quadrics Tests";
    run.scenarioSource = "methods";
    run.seconds = 5;
    run.warmupSeconds = 2;
    run.windowWidth = 800;
    run.windowHeight = 600;
    run.vendor = "Mesa";
    run.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    run.version = "4.5 (Compatibility Profile) Mesa 22.3.6";
    run.glslVersion = "4.50";
    run.timerQueries = true;
    run.cpuModel = "AMD EPYC";
    run.logicalProcessors = 2;
    run.kernel = "Linux 6.1.0";
    return run;
}

std::vector<ScenarioResult> sampleScenarios()
{
    ScenarioResult measured;
    measured.name = "vbo-phong";
    measured.keys = keys({"F5", "2", "space"});
    // The tiny last frame makes the frame spread a non-round number: max minus min is 20.25 -
    // 0.001234 = 20.248766, as checked in the JSON.
    measured.frameMs = {10.5, 20.25, 12.0, 0.001234};
    measured.cpuMs = {1.0, 2.0, 3.0, 4.0};
    measured.gpuMs = {0.5, 0.5, 0.5, 0.5};
    measured.statistics = computeFrameStatistics(measured.frameMs, measured.cpuMs, measured.gpuMs);
    measured.warmupFrames = 3;
    measured.rebuildMs = 812.5;
    measured.triangles = 34656;
    measured.vertices = 103968;
    measured.peakResidentKb = 120000;
    measured.screenshot = "shots/vbo-phong.png";
    // The warm-up spread is the slowest minus the fastest warm-up frame: 40.0 - 11.0 = 29, written
    // as 29.0000 in the CSV.
    measured.warmupFrameMs = {40.0, 12.5, 11.0};
    measured.programsLinkedWhileMeasured = 1;
    measured.passesTimed = true;
    // Two frames of pass timings. In each triple the second value is CPU time and the third is GPU
    // time, and -1 means the pass has no GPU time. Scene: the GPU median of 3 and 5 is 4, the GPU
    // p99 is 3 + 0.99 × 2 = 4.98 and the CPU median of 1 and 2 is 1.5. Environment map: the CPU
    // median of 0.5 and 0.25 is 0.375, the CPU p99 is 0.25 + 0.99 × 0.25 = 0.4975, and the GPU
    // fields come out null or empty.
    measured.passes = computePassStatistics({{{{"scene", 1.0, 3.0}, {"environment-map", 0.5, -1.0}}},
                                             {{{"scene", 2.0, 5.0}, {"environment-map", 0.25, -1.0}}}});
    // The median of 3, 5 and 4 is 4, which the JSON reports as passGpuSumP50Ms.
    measured.passGpuSumMs = {3.0, 5.0, 4.0};

    ScenarioResult refused;
    refused.name = "tess-8-none";
    refused.keys = keys({"F10", "n"});
    refused.status = ScenarioStatus::UNSUPPORTED;
    refused.reason = "F10 did nothing, \"really\"";

    // Starts as a copy of the measured scenario, keeping its frames and passes. Emptying the GPU
    // times and recomputing the statistics is what makes its GPU fields null in the JSON and empty
    // in the CSV.
    ScenarioResult failed = measured;
    failed.name = "fog";
    failed.keys = keys({"f"});
    failed.status = ScenarioStatus::FAILED;
    failed.reason = "GL error: invalid enumerant";
    failed.glErrors = 2;
    failed.gpuMs.clear();
    failed.statistics = computeFrameStatistics(failed.frameMs, failed.cpuMs, failed.gpuMs);
    return {measured, refused, failed};
}

// Splits one CSV line. Commas inside quotes stay in the field, and a doubled quote inside quotes
// becomes one literal quote, so "F10 did nothing, ""really""" reads back with both its comma and
// its quotes. A line break inside a field is not handled, so every row must fit on one line.
std::vector<std::string> csvRow(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            fields.back() += '"', ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

TEST(BenchmarkResults, JsonReadsBackWithEveryField)
{
    const BenchmarkRunInfo run = sampleRun();
    const std::vector<ScenarioResult> scenarios = sampleScenarios();
    JsonValue root;
    // The second call to resultsJson only builds the text shown when parsing fails.
    ASSERT_TRUE(JsonReader::parse(resultsJson(run, scenarios), root)) << resultsJson(run, scenarios);

    EXPECT_EQ(2.0, root["schema"].number);
    ASSERT_TRUE(root.has("complete"));
    EXPECT_FALSE(root["complete"].boolean);
    EXPECT_EQ("7.0.0.0", root["toolVersion"].text);
    EXPECT_EQ("2026-12-16T14:30:33Z", root["date"].text);
    ASSERT_EQ(6u, root["commandLine"].items.size());
    EXPECT_EQ("my \"file\"\\x.txt", root["commandLine"][2].text);
    EXPECT_EQ("tab\there", root["commandLine"][3].text);
    EXPECT_EQ("caf\xc3\xa9", root["commandLine"][4].text);
    EXPECT_EQ("bad\xc3\xbf", root["commandLine"][5].text); // the stray byte as its Latin-1 character
    EXPECT_EQ(800.0, root["window"]["width"].number);
    EXPECT_EQ(600.0, root["window"]["height"].number);
    EXPECT_EQ("llvmpipe (LLVM 15.0.6, 256 bits)", root["driver"]["renderer"].text);
    EXPECT_EQ("4.50", root["driver"]["glslVersion"].text);
    EXPECT_EQ("Mesa", root["driver"]["vendor"].text);
    EXPECT_EQ("AMD EPYC", root["machine"]["cpuModel"].text);
    EXPECT_EQ(2.0, root["machine"]["logicalProcessors"].number);
    EXPECT_EQ("Linux 6.1.0", root["machine"]["kernel"].text);

    const JsonValue& list = root["scenarios"];
    ASSERT_EQ(3u, list.items.size());
    const JsonValue& first = list[0];
    EXPECT_EQ("vbo-phong", first["name"].text);
    ASSERT_EQ(3u, first["keys"].items.size());
    EXPECT_EQ("space", first["keys"][2].text);
    EXPECT_EQ("ok", first["status"].text);
    EXPECT_EQ(4.0, first["frames"].number);
    ASSERT_EQ(4u, first["frameTimesMs"].items.size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(scenarios[0].frameMs[i], first["frameTimesMs"][i].number, 1e-6 * scenarios[0].frameMs[i]);
    EXPECT_NEAR(scenarios[0].statistics.p99Ms, first["statistics"]["p99Ms"].number, 1e-6);
    EXPECT_NEAR(scenarios[0].statistics.meanFps, first["statistics"]["meanFps"].number, 1e-5);
    EXPECT_NEAR(0.5, first["statistics"]["gpuP50Ms"].number, 1e-9);
    EXPECT_EQ(812.5, first["rebuildMs"].number);
    EXPECT_EQ(34656.0, first["triangles"].number);
    // The sample never sets video memory, so the field is present but null.
    EXPECT_EQ(JsonValue::NUL, first["videoMemoryMb"].kind);
    EXPECT_EQ("shots/vbo-phong.png", first["screenshot"].text);

    // The pass, frame and spread fields.
    EXPECT_NEAR(20.248766, first["frameSpreadMs"].number, 1e-9);
    EXPECT_EQ(29.0, first["warmupSpreadMs"].number);
    EXPECT_EQ(3u, first["warmupFrameTimesMs"].items.size());
    // One program linked while measuring is enough to make this flag true; it maps to "yes" in the
    // CSV.
    EXPECT_TRUE(first["shaderCompileInMeasurement"].boolean);
    EXPECT_EQ(4.0, first["passGpuSumP50Ms"].number);
    ASSERT_EQ(2u, first["passes"].items.size());
    EXPECT_EQ("scene", first["passes"][0]["name"].text);
    EXPECT_EQ(2.0, first["passes"][0]["frames"].number);
    EXPECT_EQ(4.0, first["passes"][0]["gpuP50Ms"].number);
    EXPECT_NEAR(4.98, first["passes"][0]["gpuP99Ms"].number, 1e-9);
    EXPECT_EQ(1.5, first["passes"][0]["cpuP50Ms"].number);
    EXPECT_EQ("environment-map", first["passes"][1]["name"].text);
    EXPECT_EQ(JsonValue::NUL, first["passes"][1]["gpuP50Ms"].kind);
    EXPECT_NEAR(0.4975, first["passes"][1]["cpuP99Ms"].number, 1e-9);

    const JsonValue& second = list[1];
    EXPECT_EQ("unsupported", second["status"].text);
    EXPECT_EQ("F10 did nothing, \"really\"", second["reason"].text);
    EXPECT_EQ(0.0, second["frames"].number);
    // An unsupported scenario still has a statistics object and a frame list, both empty. The
    // measured-only fields are null, and the flag is false.
    EXPECT_TRUE(second["statistics"].members.empty());
    EXPECT_TRUE(second["frameTimesMs"].items.empty());
    EXPECT_EQ(JsonValue::NUL, second["rebuildMs"].kind);
    EXPECT_EQ(JsonValue::NUL, second["screenshot"].kind);
    EXPECT_EQ(JsonValue::NUL, second["passes"].kind);
    EXPECT_EQ(JsonValue::NUL, second["frameSpreadMs"].kind);
    EXPECT_FALSE(second["shaderCompileInMeasurement"].boolean);

    const JsonValue& third = list[2];
    EXPECT_EQ("failed", third["status"].text);
    EXPECT_EQ(2.0, third["glErrors"].number);
    EXPECT_EQ(JsonValue::NUL, third["statistics"]["gpuP50Ms"].kind);
    // Once the GPU times are empty, the list itself is written as null, not as an empty array.
    EXPECT_EQ(JsonValue::NUL, third["gpuTimesMs"].kind);
}

TEST(BenchmarkResults, CompleteRunAndInterruptedScenario)
{
    BenchmarkRunInfo run = sampleRun();
    run.complete = true;
    ScenarioResult stopped;
    stopped.name = "stopped";
    stopped.status = ScenarioStatus::INTERRUPTED;
    stopped.reason = "SIGTERM";
    JsonValue root;
    ASSERT_TRUE(JsonReader::parse(resultsJson(run, {stopped}), root));
    EXPECT_TRUE(root["complete"].boolean);
    EXPECT_EQ("interrupted", root["scenarios"][0]["status"].text);
    EXPECT_EQ(0.0, root["scenarios"][0]["frames"].number);
    // An interrupted scenario puts its reason in parentheses after its status, like an unsupported
    // one.
    EXPECT_EQ("[1/2] stopped \xe2\x80\xa6 interrupted (SIGTERM)", progressLine(1, 2, stopped));
}

TEST(BenchmarkResults, StatusNames)
{
    const std::vector<std::pair<ScenarioStatus, std::string>> names = {
        {ScenarioStatus::OK, "ok"},
        {ScenarioStatus::UNSUPPORTED, "unsupported"},
        {ScenarioStatus::FAILED, "failed"},
        {ScenarioStatus::INTERRUPTED, "interrupted"},
    };
    for (const auto& [status, name] : names)
        EXPECT_EQ(name, statusName(status));
}

TEST(BenchmarkResults, DurationEstimate)
{
    struct Case
    {
        int scenarios;
        double warmup;
        double seconds;
        int imports;
        const char* line;
    };
    // Worked totals. 12 × 7 s = 84 s is 1 min 24 s, and 0.5 s is shown as 1 s. 100000 × 7 s =
    // 700000 s, which is 194 h 26 min 40 s. 100000 × 0.3 s = 30000 s, which is 8 h 20 min 0 s.
    // Model imports add no seconds, only a trailing note: 3 × 7 = 21 s. The note is singular for
    // one import.
    const Case cases[] = {
        {12, 2, 5, 0, "Benchmark: at least 1 min 24 s (12 \xc3\x97 (2 s warm-up + 5 s measured))"},
        {1, 0, 0.5, 0, "Benchmark: at least 1 s (1 \xc3\x97 (0 s warm-up + 0.5 s measured))"},
        {100000, 2, 5, 1,
         "Benchmark: at least 194 h 26 min 40 s (100000 \xc3\x97 (2 s warm-up + 5 s measured), plus 1 "
         "model import)"},
        {3, 2, 5, 2, "Benchmark: at least 21 s (3 \xc3\x97 (2 s warm-up + 5 s measured), plus 2 model imports)"},
        {1, 2, 5, 1, "Benchmark: at least 7 s (1 \xc3\x97 (2 s warm-up + 5 s measured), plus 1 model import)"},
        {100000, 0.1, 0.2, 0, "Benchmark: at least 8 h 20 min 0 s (100000 \xc3\x97 (0.1 s warm-up + 0.2 s measured))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, durationEstimateLine(c.scenarios, c.warmup, c.seconds, c.imports));
}

TEST(BenchmarkResults, CsvHasOneRowPerScenarioWithQuotedFields)
{
    const std::vector<ScenarioResult> scenarios = sampleScenarios();
    std::istringstream csv(resultsCsv(scenarios));
    std::string line;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(csv, line))
        rows.push_back(csvRow(line));
    // One header row, then one row per scenario. Every row must have as many fields as the header,
    // which also catches a comma that was not quoted.
    ASSERT_EQ(4u, rows.size());
    const std::vector<std::string>& header = rows[0];
    for (const auto& row : rows)
        EXPECT_EQ(header.size(), row.size());
    // Finds a column by its header name. An unknown name records a failure and returns column 0,
    // so the check that follows reads a real field and does not index past the row.
    auto column = [&header](const std::string& name)
    {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == name)
                return i;
        ADD_FAILURE() << "no column " << name;
        return size_t(0);
    };
    EXPECT_EQ("vbo-phong", rows[1][column("name")]);
    EXPECT_EQ("F5 2 space", rows[1][column("keys")]);
    EXPECT_EQ("ok", rows[1][column("status")]);
    EXPECT_EQ("4", rows[1][column("frames")]);
    EXPECT_NEAR(scenarios[0].statistics.p50Ms, std::atof(rows[1][column("p50_ms")].c_str()), 1e-4);
    EXPECT_NEAR(scenarios[0].statistics.low1PercentFps, std::atof(rows[1][column("low1_fps")].c_str()), 1e-3);
    EXPECT_EQ("34656", rows[1][column("triangles")]);
    EXPECT_EQ("unsupported", rows[2][column("status")]);
    EXPECT_EQ("F10 did nothing, \"really\"", rows[2][column("reason")]);
    EXPECT_EQ("", rows[2][column("mean_fps")]);
    // The failed scenario has no GPU times, so its GPU median is an empty field and not 0.
    EXPECT_EQ("", rows[3][column("gpu_p50_ms")]);
    // The pass columns: one set per known pass, empty where the pass did not run or has no GPU time.
    EXPECT_EQ("yes", rows[1][column("shader_compile_in_measurement")]);
    EXPECT_EQ("4.0000", rows[1][column("pass_gpu_sum_p50_ms")]);
    EXPECT_EQ("4.0000", rows[1][column("scene_gpu_p50_ms")]);
    EXPECT_EQ("1.5000", rows[1][column("scene_cpu_p50_ms")]);
    EXPECT_EQ("", rows[1][column("environment_map_gpu_p50_ms")]);
    EXPECT_EQ("0.3750", rows[1][column("environment_map_cpu_p50_ms")]);
    // The outline pass is a known pass that this scenario never ran, so its column exists but is
    // empty.
    EXPECT_EQ("", rows[1][column("outline_cpu_p50_ms")]);
    EXPECT_EQ("29.0000", rows[1][column("warmup_spread_ms")]);
    EXPECT_EQ("", rows[2][column("scene_cpu_p50_ms")]);
}

TEST(BenchmarkResults, ProgressLineAndSummary)
{
    const std::vector<ScenarioResult> scenarios = sampleScenarios();
    ScenarioResult r = scenarios[0];
    r.statistics.meanFps = 47.14;
    r.statistics.p99Ms = 23.96;
    // The figures are rounded to one decimal: 47.14 becomes 47.1 and 23.96 becomes 24.0.
    EXPECT_EQ("[3/12] vbo-phong \xe2\x80\xa6 47.1 FPS, p99 24.0 ms", progressLine(3, 12, r));
    EXPECT_EQ("[2/3] tess-8-none \xe2\x80\xa6 unsupported (F10 did nothing, \"really\")",
              progressLine(2, 3, scenarios[1]));
    const std::vector<std::string> table = summaryTable(scenarios);
    ASSERT_EQ(4u, table.size());
    EXPECT_EQ(0u, table[1].find("vbo-phong    ok"));
    EXPECT_EQ("tess-8-none  unsupported", table[2]);

    // The top passes: slowest first (GPU median, else CPU), the scenario named on its first line only.
    const std::vector<std::string> passes = topPassesTable(scenarios, 1);
    ASSERT_EQ(3u, passes.size());
    // The name column is as wide as the longest scenario name (tess-8-none).
    EXPECT_EQ("scenario     pass                     GPU p50   GPU p99   CPU p50   CPU p99", passes[0]);
    EXPECT_EQ("vbo-phong    scene                      4.000     4.980     1.500     1.990", passes[1]);
    EXPECT_EQ(0u, passes[2].find("fog          scene"));
    EXPECT_TRUE(topPassesTable({scenarios[1]}, 3).empty());
}

// Falls back to /tmp after recording a failure, so the test can go on and report more.
std::string temporaryFolder()
{
    char pattern[] = "/tmp/benchmark-results-XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(nullptr, made);
    return made != nullptr ? made : "/tmp";
}

TEST(BenchmarkResults, FilesAreWrittenWholeAndBadFoldersRefused)
{
    const std::string folder = temporaryFolder();
    const std::string path = folder + "/run.json";
    std::string error;
    // The second write must replace the first completely. The temporary name checked below uses
    // this process's id because the writer runs in this process.
    ASSERT_TRUE(writeFileAtomically(path, "{\"a\": 1}\n", error)) << error;
    ASSERT_TRUE(writeFileAtomically(path, "{\"b\": 2}\n", error)) << error;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ("{\"b\": 2}\n", text.str());
    EXPECT_NE(0, access((path + ".tmp" + std::to_string(getpid())).c_str(), F_OK));

    EXPECT_TRUE(checkResultsPrefix(folder + "/run", error));
    EXPECT_FALSE(checkResultsPrefix(folder + "/missing/run", error));
    EXPECT_EQ("the folder '" + folder + "/missing' does not exist", error);
    // A prefix ending in a slash names no file and is refused.
    EXPECT_FALSE(checkResultsPrefix(folder + "/", error));
    EXPECT_FALSE(writeFileAtomically(folder + "/missing/run.json", "x", error));
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

TEST(BenchmarkPlan, BadInputIsOneLineAndNothingIsCreated)
{
    const std::string folder = temporaryFolder();
    const std::string empty = folder + "/empty.txt";
    std::ofstream(empty) << "# nothing\n\n";
    const std::string badKey = folder + "/bad.txt";
    std::ofstream(badKey) << "ok: F1\n\n# c\nwrong: F2 F99\n";
    const std::string good = folder + "/good.txt";
    std::ofstream(good) << "a: F1\n";

    struct Case
    {
        int test;
        std::string scenarios;
        std::string results;
        std::string screenshots;
        std::string message;
        // Empty means no validation folder was asked for.
        std::string validate = "";
    } cases[] = {
        {1, "production", "", "",
         "test 1 has no scenario set 'production' (sets: methods, lighting, effects, all)"},
        {2, "method", "", "",
         "'method' is no scenario set of test 2 (methods, lighting, effects, all, production) "
         "and no readable scenario file: No such file or directory"},
        {3, folder, "", "", "and no readable scenario file: not a regular file"},
        {3, empty, "", "", "scenario file '" + empty + "': no scenarios"},
        {3, badKey, "", "", "scenario file '" + badKey + "': line 4: unknown key 'F99'"},
        {3, good, folder + "/none/run", "", "-results: the folder '" + folder + "/none' does not exist"},
        {3, good, "", folder + "/none", "-screenshot: '" + folder + "/none' is no writable folder"},
        {3, good, "", "", "-validate: '" + folder + "/none' is no folder", folder + "/none"},
        {3, good, "", "", "-validate: '" + good + "' is no folder", good},
    };
    for (const Case& c : cases)
    {
        BenchmarkOptions options;
        options.test = c.test;
        options.sets = testListEntry(c.test).benchmarkSets();
        options.scenarios = c.scenarios;
        options.resultsPrefix = c.results;
        options.screenshotFolder = c.screenshots;
        options.validateFolder = c.validate;
        BenchmarkPlan plan;
        std::string error;
        EXPECT_FALSE(prepareBenchmarkPlan(options, plan, error)) << c.scenarios;
        // Only a part of each message is checked, so text around it may change. The error must
        // still stay on one line.
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n')) << error;
    }

    BenchmarkOptions options;
    options.test = 2;
    options.sets = testListEntry(2).benchmarkSets();
    options.scenarios = "production";
    options.resultsPrefix = folder + "/run";
    options.screenshotFolder = folder;
    options.validateFolder = folder;
    BenchmarkPlan plan;
    std::string error;
    // A valid plan with every folder set to the temporary folder; the production set of test 2 has
    // 12 scenarios.
    EXPECT_TRUE(prepareBenchmarkPlan(options, plan, error)) << error;
    EXPECT_EQ(12u, plan.scenarios.size());

    for (const std::string& file : {empty, badKey, good})
        std::remove(file.c_str());
    rmdir(folder.c_str());
}

TEST(BenchmarkPlan, Seconds)
{
    struct Case
    {
        const char* text;
        bool zeroAllowed;
        bool accepted;
        double value;
    } cases[] = {{"5", false, true, 5.0},   {"0.5", false, true, 0.5}, {"0", false, false, 0},
                 {"0.0", false, false, 0},  {"0", true, true, 0.0},    {"-1", false, false, 0},
                 {"-0", true, false, 0},    {"abc", false, false, 0},  {"", false, false, 0},
                 {"1e3", false, false, 0},  {"inf", false, false, 0},  {"nan", true, false, 0},
                 {"1.", false, true, 1.0},  {".", false, false, 0},    {"2x", false, false, 0},
                 {"86401", false, false, 0}};
    for (const Case& c : cases)
    {
        // Starts at -1 so an accepted case shows that parseSeconds really wrote the value.
        double value = -1;
        EXPECT_EQ(c.accepted, parseSeconds(c.text, c.zeroAllowed, value)) << c.text;
        if (c.accepted)
        {
            EXPECT_EQ(c.value, value) << c.text;
        }
    }
}
} // namespace
