// Repeated runs (confidence intervals, pooling), where a run came from (the
// provenance fields of the results file), and the scenario syntax n*KEY and inline.
#include "JsonReader.h"
#include "benchmark/BenchmarkMachine.h"
#include "benchmark/BenchmarkPlan.h"
#include "benchmark/BenchmarkResults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
TEST(ConfidenceInterval, FixedTables)
{
    // Each row holds the sample, whether an interval exists, and the expected mean and half width,
    // where half width = t * s / sqrt(n) with t taken for n - 1 degrees of freedom.
    struct Case
    {
        std::vector<double> values;
        bool valid;
        double mean;
        double halfWidth;
    } cases[] = {
        {{}, false, 0, 0},
        {{10.0}, false, 0, 0},
        // n = 2: t = 12.706, s = sqrt(2), SE = 1 -> 12.706
        {{9.0, 11.0}, true, 10.0, 12.706},
        // n = 3: s = 1, SE = 1/sqrt(3), t = 4.303
        {{9.0, 10.0, 11.0}, true, 10.0, 4.303 / std::sqrt(3.0)},
        // equal values: no spread
        {{5.0, 5.0, 5.0, 5.0}, true, 5.0, 0.0},
        // n = 5: s = sqrt(2.5), t = 2.776
        {{1.0, 2.0, 3.0, 4.0, 5.0}, true, 3.0, 2.776 * std::sqrt(2.5) / std::sqrt(5.0)},
    };
    for (const Case& c : cases)
    {
        const ConfidenceInterval interval = meanConfidenceInterval95(c.values);
        // Fewer than two values give no interval. ASSERT ends the test on a wrong validity, so the
        // bounds of an invalid result are never compared; the message is the sample size.
        ASSERT_EQ(c.valid, interval.valid) << c.values.size();
        if (!c.valid)
            continue;
        EXPECT_NEAR(c.mean, interval.mean, 1e-12);
        EXPECT_NEAR(c.mean - c.halfWidth, interval.low, 1e-9);
        EXPECT_NEAR(c.mean + c.halfWidth, interval.high, 1e-9);
    }
    // studentT975 takes degrees of freedom and its table constants are compared exactly: 0 gives
    // 0, 1 gives 12.706, and 1000 gives 1.960.
    EXPECT_EQ(0.0, studentT975(0));
    EXPECT_EQ(12.706, studentT975(1));
    EXPECT_EQ(2.042, studentT975(30));
    EXPECT_EQ(1.980, studentT975(99));
    EXPECT_EQ(1.960, studentT975(1000));
}

// Builds one finished run with 1 ms CPU and 0.5 ms GPU time per frame and statistics over them.
// peakResidentKb is 1000 plus the frame count, so after pooling the value shows which run it came
// from.
ScenarioResult runOf(const std::vector<double>& frameMs, ScenarioStatus status = ScenarioStatus::OK)
{
    ScenarioResult run;
    run.name = "s";
    run.status = status;
    run.frameMs = frameMs;
    run.cpuMs = std::vector<double>(frameMs.size(), 1.0);
    run.gpuMs = std::vector<double>(frameMs.size(), 0.5);
    run.statistics = computeFrameStatistics(run.frameMs, run.cpuMs, run.gpuMs);
    run.warmupFrames = 3;
    run.peakResidentKb = 1000 + static_cast<long long>(frameMs.size());
    return run;
}

TEST(RepeatedRuns, PoolEveryFrameAndKeepEachRunsMean)
{
    ScenarioResult pooled;
    // The third argument is true for the first run only.
    poolScenarioRun(pooled, runOf({10, 10, 10, 10}), true);
    poolScenarioRun(pooled, runOf({12, 12}), false);
    poolScenarioRun(pooled, runOf({11, 11, 11}), false);

    EXPECT_EQ(ScenarioStatus::OK, pooled.status);
    ASSERT_EQ(9u, pooled.frameMs.size());
    EXPECT_EQ(9u, pooled.gpuMs.size());
    EXPECT_EQ(9, pooled.statistics.frames);
    // Mean fps comes from all pooled frames: 9 frames over 40 + 24 + 33 = 97 ms gives about 92.78,
    // not the average of the runs' own rates.
    EXPECT_NEAR(1000.0 * 9 / (40 + 24 + 33), pooled.statistics.meanFps, 1e-9);
    // Warm-up frames add up, 3 per run, while the peak memory is the largest run's, the 4-frame
    // run's 1004.
    EXPECT_EQ(9, pooled.warmupFrames);
    EXPECT_EQ(1004, pooled.peakResidentKb);
    // Per-run frame counts and mean frame times are kept in the order the runs were pooled.
    EXPECT_EQ((std::vector<int>{4, 2, 3}), pooled.runFrames);
    EXPECT_EQ((std::vector<double>{10, 12, 11}), pooled.runMeanFrameMs);

    // A failed run fails the scenario, with its reason.
    ScenarioResult failed = runOf({13});
    failed.status = ScenarioStatus::FAILED;
    failed.reason = "GL error: invalid value";
    poolScenarioRun(pooled, failed, false);
    EXPECT_EQ(ScenarioStatus::FAILED, pooled.status);
    EXPECT_EQ("GL error: invalid value", pooled.reason);

    // A run without GPU times drops the GPU column rather than misalign it.
    ScenarioResult mixed;
    poolScenarioRun(mixed, runOf({10}), true);
    ScenarioResult noGpu = runOf({10});
    noGpu.gpuMs.clear();
    poolScenarioRun(mixed, noGpu, false);
    // One run without GPU times empties the pooled GPU list and clears hasGpu.
    EXPECT_TRUE(mixed.gpuMs.empty());
    EXPECT_FALSE(mixed.statistics.hasGpu);

    // Unsupported scenarios have no frames and no runs.
    ScenarioResult refused;
    poolScenarioRun(refused, runOf({}, ScenarioStatus::UNSUPPORTED), true);
    poolScenarioRun(refused, runOf({}, ScenarioStatus::UNSUPPORTED), false);
    EXPECT_EQ(ScenarioStatus::UNSUPPORTED, refused.status);
    // Two unsupported runs were pooled, yet no mean frame time was recorded for either.
    EXPECT_TRUE(refused.runMeanFrameMs.empty());
}

TEST(RepeatedRuns, SummaryLinesAndJsonInterval)
{
    ScenarioResult pooled;
    poolScenarioRun(pooled, runOf({9, 9}), true);
    poolScenarioRun(pooled, runOf({10, 10}), false);
    poolScenarioRun(pooled, runOf({11, 11}), false);
    ScenarioResult single;
    poolScenarioRun(single, runOf({5, 5}), true);
    single.name = "one";

    // The single-run scenario gets no line. For means 9, 10 and 11: s = 1, n = 3, t = 4.303, so
    // the half width is 4.303 / sqrt(3) = 2.484, giving 7.516 to 12.484.
    const std::vector<std::string> lines = repeatSummaryLines({pooled, single});
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("s         mean frame 10.000 ms, 95 % interval 7.516 to 12.484 ms over 3 runs", lines[0]);

    JsonValue root;
    ASSERT_TRUE(JsonReader::parse(resultsJson(BenchmarkRunInfo(), {pooled, single}), root));
    // scenarios is an array, so [0] indexes items; an element that is not there would throw
    // instead of yielding NUL.
    const JsonValue& first = root["scenarios"][0];
    ASSERT_EQ(3u, first["runs"].items.size());
    EXPECT_EQ(2.0, first["runs"][1]["frames"].number);
    EXPECT_EQ(10.0, first["runs"][1]["meanFrameMs"].number);
    // meanFrameMsCi95 is a two-element array [low, high]; with only one run it is null, as the
    // second scenario shows.
    ASSERT_EQ(2u, first["meanFrameMsCi95"].items.size());
    EXPECT_NEAR(10.0 - 4.303 / std::sqrt(3.0), first["meanFrameMsCi95"][0].number, 1e-6);
    EXPECT_NEAR(10.0 + 4.303 / std::sqrt(3.0), first["meanFrameMsCi95"][1].number, 1e-6);
    // frames counts every pooled frame, 2 from each of the three runs.
    EXPECT_EQ(6.0, first["frames"].number);
    const JsonValue& second = root["scenarios"][1];
    EXPECT_EQ(1u, second["runs"].items.size());
    EXPECT_EQ(JsonValue::NUL, second["meanFrameMsCi95"].kind);
}

TEST(Provenance, FieldsInTheResultsFile)
{
    BenchmarkRunInfo run;
    run.toolVersion = "7.0.0.0";
    run.buildVersion = "7.0.0";
    run.buildCommit = "abc1234";
    run.buildModified = true;
    run.buildVersionText = "tessaloom 7.0.0 (commit abc1234, modified)";
    run.buildType = "Release";
    run.compiler = "GNU 12.2.0";
    run.windowWidth = 800;
    run.windowHeight = 600;
    run.screenWidth = 1920;
    run.screenHeight = 1080;
    run.environment = {{"GALLIUM_DRIVER", "softpipe"}, {"vblank_mode", "0"}};
    run.loadAtStart = {0.5, 0.25, 1.0};
    run.loadAtEnd = {1.5, 0.75, 1.0};
    run.cpuGovernor = "performance";
    run.repeat = 3;
    JsonValue root;
    // An empty scenario list still produces all the run-wide provenance fields.
    ASSERT_TRUE(JsonReader::parse(resultsJson(run, {}), root));

    EXPECT_EQ(2.0, root["schema"].number);
    EXPECT_EQ("7.0.0.0", root["toolVersion"].text);
    EXPECT_EQ("7.0.0", root["build"]["version"].text);
    EXPECT_EQ("abc1234", root["build"]["commit"].text);
    EXPECT_TRUE(root["build"]["modified"].boolean);
    EXPECT_EQ("tessaloom 7.0.0 (commit abc1234, modified)", root["build"]["versionText"].text);
    EXPECT_EQ("Release", root["build"]["type"].text);
    EXPECT_EQ("GNU 12.2.0", root["build"]["compiler"].text);
    EXPECT_EQ(800.0, root["window"]["width"].number);
    EXPECT_EQ(1080.0, root["screen"]["height"].number);
    EXPECT_EQ(1920.0, root["screen"]["width"].number);
    // environment is an object keyed by variable name and holds exactly the two entries given.
    EXPECT_EQ("softpipe", root["environment"]["GALLIUM_DRIVER"].text);
    EXPECT_EQ("0", root["environment"]["vblank_mode"].text);
    EXPECT_EQ(2u, root["environment"].members.size());
    ASSERT_EQ(3u, root["loadAverage"]["start"].items.size());
    // Load averages are written as three-number arrays in the order given.
    EXPECT_EQ(0.25, root["loadAverage"]["start"][1].number);
    EXPECT_EQ(1.5, root["loadAverage"]["end"][0].number);
    EXPECT_EQ("performance", root["cpuGovernor"].text);
    EXPECT_EQ(3.0, root["repeat"].number);

    // What is unknown is null, not an invented value.
    JsonValue bare;
    ASSERT_TRUE(JsonReader::parse(resultsJson(BenchmarkRunInfo(), {}), bare));
    // With bare run info the commit, load averages and governor are null, while environment is an
    // empty object rather than null.
    EXPECT_EQ(JsonValue::NUL, bare["build"]["commit"].kind);
    EXPECT_EQ(JsonValue::NUL, bare["loadAverage"]["start"].kind);
    EXPECT_EQ(JsonValue::NUL, bare["cpuGovernor"].kind);
    EXPECT_TRUE(bare["environment"].members.empty());
}

TEST(Provenance, DriverEnvironmentAndLoadAverage)
{
    // Entries have the form NAME=value. Here four are kept; PATH, MESAX, GALLIUM_HUD, an entry
    // with an empty name and one with no '=' are dropped. Case matters: vblank_mode is kept but
    // VBLANK_MODE is not.
    const auto chosen = driverEnvironment(
        {"PATH=/usr/bin", "MESA_GL_VERSION_OVERRIDE=3.3COMPAT", "vblank_mode=0", "GALLIUM_DRIVER=softpipe",
         "LIBGL_ALWAYS_SOFTWARE=1", "MESAX=1", "VBLANK_MODE=1", "GALLIUM_HUD=fps", "=x", "broken"});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"GALLIUM_DRIVER", "softpipe"},
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
        {"MESA_GL_VERSION_OVERRIDE", "3.3COMPAT"},
        {"vblank_mode", "0"}};
    // The expected order differs from the input order, so this also fixes the order of the result.
    EXPECT_EQ(expected, chosen);

    // The first three numbers are taken and the later fields ignored; a text that does not yield
    // three numbers gives an empty result, never a partial one.
    EXPECT_EQ((std::vector<double>{0.52, 1.5, 12.0}), loadAverageFromText("0.52 1.50 12.00 2/345 6789\n"));
    EXPECT_TRUE(loadAverageFromText("").empty());
    EXPECT_TRUE(loadAverageFromText("0.5 x").empty());
    EXPECT_EQ(3u, readLoadAverage().size()); // Linux always has /proc/loadavg
}

TEST(ScenarioSyntax, RepeatedKeys)
{
    // 2** is the count 2 with the key '*', and the lone * adds one more. Each n*KEY expands in
    // place to n copies, so from index 25 the keys are three a then three *.
    const ScenarioParseResult result = parseScenarioText("spin: 24*F5 space 3*a 2** *\nnone: 1*u\n");
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(2u, result.scenarios.size());
    const std::vector<BenchmarkKey>& keys = result.scenarios[0].keys;
    ASSERT_EQ(24u + 1 + 3 + 2 + 1, keys.size());
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ("F5", keys[i].name);
    EXPECT_EQ("space", keys[24].name);
    EXPECT_EQ("a a a * * *", keysText(std::vector<BenchmarkKey>(keys.begin() + 25, keys.end())));
    EXPECT_EQ("u", keysText(result.scenarios[1].keys));

    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"a: 0*F1", "line 1: bad repeat count in '0*F1' (n*KEY with n from 1 to 1000)"},
        {"a: 1001*F1", "bad repeat count in '1001*F1'"},
        {"a: 99999*F1", "bad repeat count in '99999*F1'"},
        {"a: 3*F13", "line 1: unknown key 'F13' (F1-F12, space or one printable character)"},
        {"a: 3*ab", "unknown key 'ab'"},
        {"a: 3*F1*2", "unknown key 'F1*2'"},
        {"a: 2*Escape", "scenario 'a' presses Escape, which leaves the test"},
        {"a: 2*", "unknown key '2*'"},
    };
    for (const Case& c : cases)
    {
        const ScenarioParseResult bad = parseScenarioText(c.text);
        EXPECT_FALSE(bad.ok()) << c.text;
        EXPECT_NE(std::string::npos, bad.error.find(c.message)) << c.text << " -> " << bad.error;
    }
}

TEST(ScenarioSyntax, InlineScenario)
{
    BenchmarkOptions options;
    options.test = 2;
    // scenarios holds inline scenario text here instead of a set name.
    options.scenarios = "phong-x: 4*F5 2";
    BenchmarkPlan plan;
    std::string error;
    ASSERT_TRUE(prepareBenchmarkPlan(options, plan, error)) << error;
    ASSERT_EQ(1u, plan.scenarios.size());
    EXPECT_EQ("phong-x", plan.scenarios[0].name);
    EXPECT_EQ("F5 F5 F5 F5 2", keysText(plan.scenarios[0].keys));

    options.scenarios = "bad: F99";
    EXPECT_FALSE(prepareBenchmarkPlan(options, plan, error));
    // Errors from inline text start with the quoted text itself, followed by the parser's message.
    EXPECT_EQ(
        "scenario 'bad: F99': line 1: unknown key 'F99' (F1-F12, space or one printable character)",
        error);
    options.scenarios = "a b: F1";
    EXPECT_FALSE(prepareBenchmarkPlan(options, plan, error));
    EXPECT_NE(std::string::npos, error.find("bad scenario name 'a b'")) << error;

    // A set name such as methods and a file path are not taken as inline text.
    EXPECT_TRUE(isInlineScenario("a: F1"));
    EXPECT_FALSE(isInlineScenario("methods"));
    EXPECT_FALSE(isInlineScenario("/etc/passwd"));
}
} // namespace
