#include "app/BenchmarkRunner.h"

#include "benchmark/BenchmarkMachine.h"
#include "platform/Platform.h"
#include "app/TestList.h"

#include <GL/freeglut.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace
{
BenchmarkRunner* activeRunner = nullptr;

// The line a crash prints, prepared before each scenario (a signal handler may
// only write what already exists).
char crashLine[256] = "Benchmark failed: the scene crashed\n";

void crashHandler(int signalNumber)
{
    const ssize_t written = write(STDOUT_FILENO, crashLine, std::strlen(crashLine));
    (void)written;
    std::signal(signalNumber, SIG_DFL);
    _exit(1);
}

void installCrashHandlers()
{
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signalNumber, crashHandler);
}

void setCrashLine(const std::string& scenario)
{
    const std::string line = "Benchmark failed: scenario '" + scenario + "' crashed\n";
    std::snprintf(crashLine, sizeof crashLine, "%s", line.c_str());
}

int64_t processCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double milliseconds(int64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1.0e6;
}

std::string glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// How long to wait for the window to be mapped and sized.
constexpr double windowWaitSeconds = 10.0;
} // namespace

BenchmarkRunner::BenchmarkRunner(const BenchmarkPlan& plan, const StartupSettings& settings,
                                 std::vector<std::string> commandLine)
    : plan(plan), settings(settings)
{
    info.commandLine = std::move(commandLine);
}

BenchmarkRunner::~BenchmarkRunner()
{
    if (activeRunner == this)
        activeRunner = nullptr;
}

void BenchmarkRunner::displayCallback()
{
    // Frames are drawn by the runner alone.
}

void BenchmarkRunner::reshapeCallback(int newWidth, int newHeight)
{
    BenchmarkRunner* runner = activeRunner;
    if (runner == nullptr)
        return;
    runner->width = newWidth;
    runner->height = newHeight;
    runner->reshaped = true;
    if (runner->test != nullptr)
        runner->test->changeSize(newWidth, newHeight);
}

void BenchmarkRunner::closeCallback()
{
    BenchmarkRunner* runner = activeRunner;
    if (runner == nullptr)
        return;
    runner->windowClosed = true;
    // The context still exists: the test releases its GL objects now.
    if (runner->test != nullptr)
    {
        runner->test->close();
        delete runner->test;
        runner->test = nullptr;
    }
}

void BenchmarkRunner::frameHook()
{
    BenchmarkRunner* runner = activeRunner;
    if (runner == nullptr)
        return;
    FrameHookState& hook = runner->hook;
    hook.called = true;
    if (hook.queryActive)
    {
        glEndQuery(GL_TIME_ELAPSED);
        hook.queryActive = false;
    }
    // The test would report the error after its swap; it is taken here, so the
    // same line is written here.
    for (int i = 0; i < 8; ++i)
    {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        const std::string text = reinterpret_cast<const char*>(gluErrorString(error));
        std::cout << "renderScene() glGetError() returned: " << text << std::endl;
        if (hook.glErrors == 0)
            hook.firstGLError = text;
        ++hook.glErrors;
    }
    if (hook.captureArmed)
    {
        const int64_t start = platformTickCount();
        const int64_t cpuStart = processCpuNanoseconds();
        runner->lastFrame = readColourBuffer(GL_BACK, runner->width, runner->height);
        hook.captured = !runner->lastFrame.rgba.empty();
        hook.captureNanoseconds = platformTickCount() - start;
        hook.captureCpuNanoseconds = processCpuNanoseconds() - cpuStart;
    }
}

void BenchmarkRunner::waitForWindow()
{
    const int64_t deadline = platformTickCount() + static_cast<int64_t>(windowWaitSeconds * 1e9);
    while (!reshaped && !windowClosed && platformTickCount() < deadline)
    {
        glutMainLoopEvent();
        if (!reshaped)
            usleep(1000);
    }
    if (!reshaped)
    {
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
    }
    // Full screen arrives as a second reshape after the windowed one.
    if (settings.fullscreen)
        while (!windowClosed && platformTickCount() < deadline &&
               (width != glutGet(GLUT_SCREEN_WIDTH) || height != glutGet(GLUT_SCREEN_HEIGHT)))
        {
            glutMainLoopEvent();
            usleep(1000);
        }
}

void BenchmarkRunner::fillRunInfo()
{
    info.toolVersion = "7.0.0.0";
    info.date = utcDateNow();
    info.test = settings.currentTest;
    info.testName = settings.testName;
    info.scenarioSource = plan.options.scenarios;
    info.seconds = plan.options.seconds;
    info.warmupSeconds = plan.options.warmupSeconds;
    info.windowWidth = width;
    info.windowHeight = height;
    info.vendor = glString(GL_VENDOR);
    info.renderer = glString(GL_RENDERER);
    info.version = glString(GL_VERSION);
    info.glslVersion = glString(GL_SHADING_LANGUAGE_VERSION);
    info.timerQueries = timerQueries;
    info.cpuModel = readCpuModel();
    info.logicalProcessors = platformLogicalProcessorCount();
    info.kernel = readKernel();
}

int BenchmarkRunner::run()
{
    activeRunner = this;
    glutDisplayFunc(displayCallback);
    glutReshapeFunc(reshapeCallback);
    glutCloseFunc(closeCallback);
    // Keys and the mouse from the window are not passed on: the scenarios press the keys.
    installCrashHandlers();

    waitForWindow();
    timerQueries = GLEW_VERSION_3_3 || GLEW_ARB_timer_query;
    if (timerQueries)
        glGenQueries(1, &timeQuery);
    fillRunInfo();

    const int count = static_cast<int>(plan.scenarios.size());
    std::cout << "Benchmark: " << count << " scenario" << (count == 1 ? "" : "s") << " of test "
              << settings.currentTest << " (" << plan.options.scenarios << "), warm-up "
              << plan.options.warmupSeconds << " s, measured " << plan.options.seconds << " s each"
              << std::endl;

    std::vector<ScenarioResult> results;
    for (int i = 0; i < count && !windowClosed; ++i)
    {
        ScenarioResult result = runScenario(plan.scenarios[static_cast<size_t>(i)]);
        if (windowClosed)
            break;
        std::cout << progressLine(i + 1, count, result) << std::endl;
        results.push_back(result);
    }

    if (windowClosed)
    {
        std::cout << "Benchmark stopped: the window was closed; no results written." << std::endl;
        activeRunner = nullptr;
        return 1;
    }
    if (timeQuery != 0)
        glDeleteQueries(1, &timeQuery);

    std::cout << std::endl
              << "Benchmark summary, test " << settings.currentTest << " (" << info.testName << "), "
              << info.renderer << ", " << width << "x" << height << ":" << std::endl;
    for (const std::string& line : summaryTable(results))
        std::cout << line << std::endl;

    int status = 0;
    if (!plan.options.resultsPrefix.empty())
    {
        std::string error;
        const std::string json = plan.options.resultsPrefix + ".json";
        const std::string csv = plan.options.resultsPrefix + ".csv";
        if (writeFileAtomically(json, resultsJson(info, results), error) &&
            writeFileAtomically(csv, resultsCsv(results), error))
            std::cout << "Results written to: " << json << " and " << csv << std::endl;
        else
        {
            std::cout << "Benchmark failed: results not written: " << error << std::endl;
            status = 1;
        }
    }

    std::string failed;
    int failures = 0;
    for (const ScenarioResult& result : results)
        if (result.status == ScenarioStatus::FAILED)
        {
            failed += (failed.empty() ? "" : ", ") + result.name + " (" + result.reason + ")";
            ++failures;
        }
    if (failures > 0)
    {
        std::cout << "Benchmark failed: " << failures << " scenario" << (failures == 1 ? "" : "s")
                  << " failed: " << failed << std::endl;
        status = 1;
    }

    // The window goes now; the close callback finds no test.
    const int window = glutGetWindow();
    if (window != 0)
        glutDestroyWindow(window);
    glutMainLoopEvent();
    activeRunner = nullptr;
    return status;
}

bool BenchmarkRunner::rebuildPending() const
{
    return test->sceneFigures().rebuildPending;
}

void BenchmarkRunner::recordSceneFigures(ScenarioResult& result) const
{
    const SceneFigures figures = test->sceneFigures();
    result.triangles = figures.triangles;
    result.vertices = figures.vertices;
    if (test->driverInfo != nullptr)
    {
        test->driverInfo->queryMemory();
        const int memory = test->driverInfo->availableVideoMemoryMegabytes();
        result.videoMemoryMb = memory > 0 ? memory : -1;
    }
}

bool BenchmarkRunner::applyKeys(const Scenario& scenario, std::string& reason)
{
    for (const BenchmarkKey& key : scenario.keys)
    {
        const KeyOutcome outcome = key.special ? test->specialKeys(key.code, 0, 0)
                                               : test->keyboard(static_cast<unsigned char>(key.code), 0, 0);
        if (outcome == KeyOutcome::NoRow || outcome == KeyOutcome::Refused)
        {
            reason = key.name + " did nothing on this driver";
            return false;
        }
        if (outcome == KeyOutcome::NotSupported)
        {
            reason = key.name + ": the HUD says Not Supported!";
            return false;
        }
    }
    return true;
}

bool BenchmarkRunner::runFrames(double seconds, int minimumFrames, bool measured, ScenarioResult& result)
{
    const int64_t targetNanoseconds = static_cast<int64_t>(seconds * 1e9);
    const bool wantScreenshot = measured && !plan.options.screenshotFolder.empty();
    int64_t elapsed = 0;
    int frames = 0;
    bool capturedLast = false;
    while (true)
    {
        glutMainLoopEvent();
        if (windowClosed)
            return false;

        hook = FrameHookState();
        // Armed for the frames that may be the last: a screenshot read back before the swap.
        const double predictedMs = lastFrameMs * 1.5;
        hook.captureArmed = wantScreenshot && frames + 1 >= minimumFrames &&
                            milliseconds(elapsed) + predictedMs >= seconds * 1000.0;
        const int64_t frameStart = platformTickCount();
        const int64_t cpuStart = processCpuNanoseconds();
        if (timerQueries && measured)
        {
            glBeginQuery(GL_TIME_ELAPSED, timeQuery);
            hook.queryActive = true;
        }
        beforeBufferSwap = frameHook;
        test->renderScene();
        beforeBufferSwap = nullptr;
        if (windowClosed)
            return false;
        if (hook.queryActive)
        {
            glEndQuery(GL_TIME_ELAPSED);
            hook.queryActive = false;
        }
        const int64_t now = platformTickCount();
        const int64_t cpuNow = processCpuNanoseconds();

        // The first frame of a scenario has no swap before it: it counts from its start.
        const int64_t since = lastSwapTick != 0 ? lastSwapTick : frameStart;
        const int64_t wall = now - since - hook.captureNanoseconds;
        lastSwapTick = now;
        lastFrameMs = milliseconds(wall);

        if (frames == 0)
            firstFrameMs = milliseconds(now - frameStart);

        result.glErrors += hook.glErrors;
        if (hook.glErrors > 0 && result.reason.empty())
            result.reason = "GL error: " + hook.firstGLError;

        ++frames;
        elapsed += wall;
        if (measured)
        {
            result.frameMs.push_back(milliseconds(wall));
            result.cpuMs.push_back(milliseconds(cpuNow - cpuStart - hook.captureCpuNanoseconds));
            if (timerQueries)
            {
                GLuint64 gpuNanoseconds = 0;
                glGetQueryObjectui64v(timeQuery, GL_QUERY_RESULT, &gpuNanoseconds);
                result.gpuMs.push_back(static_cast<double>(gpuNanoseconds) / 1.0e6);
            }
            capturedLast = hook.captured;
        }
        const bool enough = elapsed >= targetNanoseconds && frames >= minimumFrames;
        if (enough && (!wantScreenshot || capturedLast))
            break;
    }
    if (!measured)
        result.warmupFrames = frames;
    return true;
}

void BenchmarkRunner::destroyTest()
{
    if (test == nullptr)
        return;
    test->close();
    delete test;
    test = nullptr;
}

ScenarioResult BenchmarkRunner::runScenario(const Scenario& scenario)
{
    ScenarioResult result;
    result.name = scenario.name;
    result.keys = scenario.keys;
    setCrashLine(scenario.name);
    resetPeakResident();
    lastFrame = FramePixels();
    lastSwapTick = 0;
    lastFrameMs = 0.0;

    try
    {
        test = createTest(settings.currentTest, width, height, texturesDirectoryName,
                          settings.textureFileName, modelsDirectoryName, settings.modelFileName,
                          settings.modelLoaderDescriptorFileName, settings.useMultiSample);
        // Measured without VSync and without the HUD, unless a key switches them on.
        test->useVSynch = 0;
        test->showUIInformation = 0;
        test->changeSize(width, height);

        std::string refused;
        if (!applyKeys(scenario, refused))
        {
            result.status = ScenarioStatus::UNSUPPORTED;
            result.reason = refused;
            destroyTest();
            result.peakResidentKb = readPeakResidentKb();
            return result;
        }

        // The first warm-up frame rebuilds the geometry when the keys (or the start) asked for it.
        const bool rebuild = rebuildPending();
        if (!runFrames(plan.options.warmupSeconds, minimumWarmupFrames, false, result))
            return result;
        if (rebuild)
            result.rebuildMs = firstFrameMs;
        if (!runFrames(plan.options.seconds, minimumMeasuredFrames, true, result))
            return result;

        result.statistics = computeFrameStatistics(result.frameMs, result.cpuMs, result.gpuMs);
        recordSceneFigures(result);
        if (result.glErrors > 0)
            result.status = ScenarioStatus::FAILED;
        destroyTest();
    }
    catch (const std::exception& error)
    {
        result.status = ScenarioStatus::FAILED;
        result.reason = std::string("the scene stopped: ") + error.what();
        beforeBufferSwap = nullptr;
        if (!windowClosed)
            destroyTest();
    }
    result.peakResidentKb = readPeakResidentKb();

    if (!plan.options.screenshotFolder.empty() && !lastFrame.rgba.empty())
    {
        const std::string path = plan.options.screenshotFolder + "/" + scenario.name + ".png";
        std::string error;
        if (savePixelsAsPNG(lastFrame, path, error))
        {
            std::cout << "Screenshot saved to: " << path << std::endl;
            result.screenshot = path;
        }
        else
            std::cout << "Screenshot could not be saved to '" << path << "': " << error << std::endl;
    }
    return result;
}
