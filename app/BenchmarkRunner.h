#pragma once
// Benchmark mode: runs each scenario of a plan on a fresh test object in the
// program's one window, measures it and writes the results. The window and the
// GL entry points must exist; the runner drives FreeGLUT's event processing
// itself instead of glutMainLoop, so nothing but its own frames are drawn.
//
// Per scenario: the test is built, sized to the window, VSync off and the HUD
// hidden (a scenario's 'v' or 'u' switches them on), the keys are applied
// through keyboard/specialKeys, then a warm-up and a measured run; close() and
// delete end it. Mouse and keyboard input from the window are ignored, so the
// camera stays where the test starts it.

#include "app/CommandLine.h"
#include "app/Screenshot.h"
#include "benchmark/BenchmarkPlan.h"
#include "benchmark/BenchmarkResults.h"
#include "framework/PipelineStatisticsQuery.h"

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TestInterface;

class BenchmarkRunner
{
  public:
    BenchmarkRunner(const BenchmarkPlan& plan, const StartupSettings& settings,
                    std::vector<std::string> commandLine);
    ~BenchmarkRunner();

    BenchmarkRunner(const BenchmarkRunner&) = delete;
    BenchmarkRunner& operator=(const BenchmarkRunner&) = delete;

    // Runs every scenario, writing the results so far after each one; returns
    // the exit status (app/ExitStatus.h): 0 when each one ran or was unsupported,
    // 1 when one failed or the window was closed, 128 + the signal when SIGINT or
    // SIGTERM stopped the run after its current frame, otherwise 3, 4 or 5 when a
    // model, texture or picture failed.
    int run();

  private:
    // What the frame hook does right before a buffer swap.
    struct FrameHookState
    {
        bool called = false;
        bool queryActive = false;
        bool pipelineQueryActive = false;
        bool captureArmed = false;
        bool captured = false;
        int64_t captureNanoseconds = 0;
        int64_t captureCpuNanoseconds = 0;
        int glErrors = 0;
        std::string firstGLError;
    };

    static void frameHook();
    static void displayCallback();
    static void reshapeCallback(int width, int height);
    static void closeCallback();

    void waitForWindow();
    ScenarioResult runScenario(const Scenario& scenario);
    // Applies the keys; false (and the reason) when one was refused.
    bool applyKeys(const Scenario& scenario, std::string& reason);
    // Renders frames until seconds have passed and at least minimumFrames were
    // drawn; measured frames go into result. False when the window was closed.
    bool runFrames(double seconds, int minimumFrames, bool measured, ScenarioResult& result);
    void recordSceneFigures(ScenarioResult& result) const;
    bool rebuildPending() const;
    void destroyTest();

    void fillRunInfo();
    // Marks a scenario stopped by a signal or the window's close, and ends its test.
    ScenarioResult& interrupted(ScenarioResult& result);
    // Keeps the first model or texture failure of the test (a failure status at the end).
    void noteLoadFailure();
    bool writeResults(const std::vector<ScenarioResult>& results, std::string& error) const;
    // The files as they stand after a scenario (incomplete); a failure is reported once.
    void writeResultsSoFar(const std::vector<ScenarioResult>& results);

    BenchmarkPlan plan;
    StartupSettings settings;
    BenchmarkRunInfo info;
    TestInterface* test = nullptr;
    int width = 0;
    int height = 0;
    bool reshaped = false;
    bool windowClosed = false;
    int loadFailure = 0;
    bool screenshotFailed = false;
    bool resultsWriteFailed = false;
    bool timerQueries = false;
    GLuint timeQuery = 0;
    PipelineStatisticsQuery pipelineQuery; // the driver's counters of each measured frame
    FrameHookState hook;
    FramePixels lastFrame;
    int64_t lastSwapTick = 0;
    double lastFrameMs = 0.0;
    double firstFrameMs = 0.0; // the first frame of the last runFrames, from its start to its swap
    // What the last scenario's test imported (test 3's model), handed to the next one: one import per run.
    std::unique_ptr<ImportedTestData> importedData;
};
