/*
 * Runs the scenarios of a benchmark plan one after another in the program's existing window,
 * driving FreeGLUT's event processing by hand. run() registers static GLUT callbacks and signal
 * handlers, waits for the window's final size, creates the timer and pipeline queries, then calls
 * runScenario for each round and scenario. runScenario builds a test, applies the scenario's keys,
 * runs a warm-up and a measured pass through runFrames, and tears the test down. The static
 * callbacks and frameHook reach the instance through the file-level activeRunner pointer. Results
 * are pooled per scenario, printed, and written as JSON and CSV, and the exit status combines
 * scenario failures, stop signals, a closed window, load failures and screenshot failures.
 */
#include "app/BenchmarkRunner.h"

#include "app/BuildVersion.h"
#include "app/ExitStatus.h"
#include "app/FrameValidation.h"
#include "app/TestList.h"
#include "benchmark/BenchmarkMachine.h"
#include "framework/DriverMessages.h"
#include "framework/PassTimer.h"
#include "platform/Platform.h"
#include "shaders/ShaderLibraryLoader.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace
{
// Set and cleared by run(), and cleared by the destructor; while it is null the static GLUT
// callbacks and frameHook return without doing anything.
BenchmarkRunner* activeRunner = nullptr;

// The line a crash prints, prepared before each scenario (a signal handler may
// only write what already exists).
char crashLine[256] = "Benchmark failed: the scene crashed\n";

// Only write() and _exit() are called here, because a signal handler may not format text or use
// iostreams; the text itself was prepared earlier by setCrashLine.
void crashHandler(int signalNumber)
{
    const ssize_t written = write(STDOUT_FILENO, crashLine, std::strlen(crashLine));
    (void)written;
    // The default disposition is restored so that this signal, if delivered again, is not handled
    // here a second time.
    std::signal(signalNumber, SIG_DFL);
    // _exit ends the process at once, without atexit handlers or stream flushing, with status 1
    // for a failed run.
    _exit(1);
}

void installCrashHandlers()
{
    // These are the crash signals; SIGINT and SIGTERM are handled separately by
    // installStopHandlers, so a user's stop is not reported as a crash.
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signalNumber, crashHandler);
}

// SIGINT or SIGTERM, once received: the run ends after the current frame. A second one ends the
// process at once (the handler is reset after the first).
volatile std::sig_atomic_t stopSignal = 0;

void stopHandler(int signalNumber)
{
    // Only records the signal number; runFrames checks it after each frame and run checks it
    // before each scenario.
    stopSignal = signalNumber;
}

void installStopHandlers()
{
    struct sigaction action
    {
    };
    action.sa_handler = stopHandler;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND puts back the default action after the first delivery, which is what lets a
    // second SIGINT or SIGTERM end the process at once; SA_RESTART resumes interrupted system
    // calls instead of failing them with EINTR.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Counts the pooled entries that are not INTERRUPTED, for the stop message; for statuses {OK,
// FAILED, INTERRUPTED} it returns 2.
size_t finishedScenarios(const std::vector<ScenarioResult>& results)
{
    size_t finished = 0;
    for (const ScenarioResult& result : results)
        finished += result.status != ScenarioStatus::INTERRUPTED ? 1 : 0;
    return finished;
}

std::string signalName(int signalNumber)
{
    // Any other signal is shown as its decimal number.
    return signalNumber == SIGINT ? "SIGINT" : signalNumber == SIGTERM ? "SIGTERM" : std::to_string(signalNumber);
}

void setCrashLine(const std::string& scenario)
{
    const std::string line = "Benchmark failed: scenario '" + scenario + "' crashed\n";
    // snprintf stops at 255 characters plus the terminator, so a very long scenario name shortens
    // the line, possibly dropping its newline, instead of writing past the buffer.
    std::snprintf(crashLine, sizeof crashLine, "%s", line.c_str());
}

int64_t processCpuNanoseconds()
{
    timespec now{};
    // CPU time used by the whole process rather than wall time; runFrames subtracts two readings
    // to get each frame's cpuMs.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // For example 2 s and 500 ns give 2000000500 ns.
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double milliseconds(int64_t nanoseconds)
{
    // For example 1500000 ns gives 1.5 ms.
    return static_cast<double>(nanoseconds) / 1.0e6;
}

std::string glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    // glGetString returns null when there is no current context or the name is unknown; an empty
    // string is stored in that case.
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// How long to wait for the window to be mapped and sized.
constexpr double windowWaitSeconds = 10.0;
} // namespace

BenchmarkRunner::BenchmarkRunner(const BenchmarkPlan& plan, const StartupSettings& settings,
                                 std::vector<std::string> commandLine)
    : plan(plan), settings(settings)
{
    // The command line is kept in the run info, which goes into the results JSON.
    info.commandLine = std::move(commandLine);
}

BenchmarkRunner::~BenchmarkRunner()
{
    // The global is cleared only if it still points here, so the registration of a runner that
    // started later is left in place.
    if (activeRunner == this)
        activeRunner = nullptr;
}

// Left empty so that the events processed by glutMainLoopEvent never draw a frame outside
// runFrames.
void BenchmarkRunner::displayCallback()
{
    // Frames are drawn by the runner alone.
}

void BenchmarkRunner::reshapeCallback(int newWidth, int newHeight)
{
    BenchmarkRunner* runner = activeRunner;
    if (runner == nullptr)
        return;
    // The stored size is used for the next scenario's createTest and changeSize, and reshaped
    // tells waitForWindow that the window has been mapped.
    runner->width = newWidth;
    runner->height = newHeight;
    runner->reshaped = true;
    // A live test is resized at once, so a scenario in progress follows the new window size.
    if (runner->test != nullptr)
        runner->test->changeSize(newWidth, newHeight);
}

void BenchmarkRunner::closeCallback()
{
    BenchmarkRunner* runner = activeRunner;
    if (runner == nullptr)
        return;
    // Once set, runFrames, run and interrupted stop making GL calls on the window and stop the
    // run.
    runner->windowClosed = true;
    // The context still exists: the test releases its GL objects now.
    if (runner->test != nullptr)
    {
        // The test is closed here because its context still exists; afterwards test is null, so
        // destroyTest returns at once and interrupted skips it.
        runner->test->close();
        delete runner->test;
        runner->test = nullptr;
    }
}

// Runs as beforeBufferSwap inside test->renderScene, just before the test swaps its buffers.
// Ending the time-elapsed and pipeline queries here keeps the swap out of the GPU figures;
// clearing the flags stops runFrames from ending them a second time. It also drains GL errors and,
// when armed, reads back the back buffer while it still holds the frame, timing that readback so
// runFrames can subtract it from the frame's wall and CPU time.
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
    if (hook.pipelineQueryActive)
    {
        runner->pipelineQuery.end();
        hook.pipelineQueryActive = false;
    }
    // The test would report the error after its swap; it is taken here, so the
    // same line is written here.
    for (int i = 0; i < 8; ++i)
    {
        // At most eight errors are read per frame, so an error flag that keeps being reported
        // cannot hold the loop.
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        const std::string text = reinterpret_cast<const char*>(gluErrorString(error));
        std::cout << "renderScene() glGetError() returned: " << text << std::endl;
        // Only the first error's text is kept; runFrames turns it into the scenario's reason.
        if (hook.glErrors == 0)
            hook.firstGLError = text;
        ++hook.glErrors;
    }
    if (hook.captureArmed)
    {
        // Wall and CPU time of the readback are both measured, so a frame that takes a screenshot
        // is not counted as slower than the others.
        const int64_t start = platformTickCount();
        const int64_t cpuStart = processCpuNanoseconds();
        runner->lastFrame = readColourBuffer(GL_BACK, runner->width, runner->height);
        // captured stays false when no pixels came back; runFrames then keeps rendering until a
        // measured frame does capture.
        hook.captured = !runner->lastFrame.rgba.empty();
        hook.captureNanoseconds = platformTickCount() - start;
        hook.captureCpuNanoseconds = processCpuNanoseconds() - cpuStart;
    }
}

void BenchmarkRunner::waitForWindow()
{
    // platformTickCount counts nanoseconds here, so 10 seconds becomes a deadline 10e9 ticks
    // ahead.
    const int64_t deadline = platformTickCount() + static_cast<int64_t>(windowWaitSeconds * 1e9);
    // Events are pumped one batch at a time until the first reshape, a close or the deadline, with
    // a 1 ms sleep between batches to avoid spinning.
    while (!reshaped && !windowClosed && platformTickCount() < deadline)
    {
        glutMainLoopEvent();
        if (!reshaped)
            usleep(1000);
    }
    if (!reshaped)
    {
        // With no reshape before the deadline, GLUT's own idea of the window size is used.
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
    }
    // Full screen arrives as a second reshape after the windowed one.
    if (settings.fullscreen)
        while (!windowClosed && platformTickCount() < deadline &&
               (width != glutGet(GLUT_SCREEN_WIDTH) || height != glutGet(GLUT_SCREEN_HEIGHT)))
        {
            // Keeps pumping until the window matches the screen size, the window is closed, or the
            // same 10-second deadline passes, so measurements do not start at the windowed size.
            glutMainLoopEvent();
            usleep(1000);
        }
}

// Collects the run's metadata for the results files. run calls it after waitForWindow and after
// the queries are created, because width, height, timerQueries and the pipeline query's source and
// reason are copied here; loadAtEnd and complete are filled in later by run.
void BenchmarkRunner::fillRunInfo()
{
    info.toolVersion = titleVersion();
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
    info.buildVersion = projectVersion;
    info.buildCommit = buildCommit;
    info.buildModified = buildTreeModified;
    info.buildVersionText = buildVersionText();
    info.buildType = buildType;
    info.compiler = buildCompiler;
    // The screen size is stored apart from the window size, so results show when the window did
    // not cover the screen.
    info.screenWidth = glutGet(GLUT_SCREEN_WIDTH);
    info.screenHeight = glutGet(GLUT_SCREEN_HEIGHT);
    info.environment = readDriverEnvironment();
    info.loadAtStart = readLoadAverage();
    info.cpuGovernor = readCpuGovernor();
    info.repeat = plan.options.repeat;
    info.minimumFrames = plan.options.minimumFrames;
    info.pipelineStatisticsSource = pipelineQuery.source();
    info.pipelineStatisticsUnavailableReason = pipelineQuery.unavailableReason();
    info.passesTimed = PassTimer::instance().active();
    info.passGpuUnavailableReason = PassTimer::instance().gpuUnavailableReason();
    info.debugContext = settings.debugContext;
    // The debug-context figures are filled in only when a debug context was asked for; otherwise
    // those fields keep their defaults.
    if (settings.debugContext)
    {
        info.debugContextGranted = debugContextGranted();
        info.driverMessagesUnavailableReason = DriverMessages::instance().unavailableReason();
    }
}

int BenchmarkRunner::run()
{
    // Set before the callbacks are registered, so the first reshape, which arrives during
    // waitForWindow, reaches this object.
    activeRunner = this;
    glutDisplayFunc(displayCallback);
    glutReshapeFunc(reshapeCallback);
    glutCloseFunc(closeCallback);
    // Keys and the mouse from the window are not passed on: the scenarios press the keys.
    installCrashHandlers();
    installStopHandlers();

    waitForWindow();
    // GL 3.3 or ARB_timer_query provides GL_TIME_ELAPSED queries; without them every scenario's
    // gpuMs stays empty.
    timerQueries = GLEW_VERSION_3_3 || GLEW_ARB_timer_query;
    if (timerQueries)
        glGenQueries(1, &timeQuery);
    // Created before fillRunInfo, which reads the query's source and unavailable reason.
    pipelineQuery.create();
    fillRunInfo();

    const int count = static_cast<int>(plan.scenarios.size());
    // -repeat: the whole list again and again (A B C A B C ...), every run pooled into its scenario.
    const int repeats = plan.options.repeat;
    // For example 3 scenarios with -repeat 2 print "3 scenarios" and ", 2 runs interleaved".
    std::cout << "Benchmark: " << count << " scenario" << (count == 1 ? "" : "s") << " of test "
              << settings.currentTest << " (" << plan.options.scenarios << "), warm-up "
              << plan.options.warmupSeconds << " s, measured " << plan.options.seconds << " s each"
              << (plan.options.repeat > 1 ? ", " + std::to_string(plan.options.repeat) + " runs interleaved"
                                          : "")
              << std::endl;
    // Test 3 imports its models once per run and hands them to every scenario.
    std::cout << durationEstimateLine(count * repeats, plan.options.warmupSeconds, plan.options.seconds,
                                      settings.currentTest == 3 ? 1 : 0)
              << std::endl;

    // One pooled entry per scenario index, created in round 0 and merged into in later rounds, so
    // i indexes both plan.scenarios and results.
    std::vector<ScenarioResult> results;
    bool stopped = false;
    for (int round = 0; round < repeats && !stopped; ++round)
        for (int i = 0; i < count; ++i)
        {
            // Checked before each scenario, so a signal or a close that arrives between scenarios
            // stops the run before another test is built.
            if (windowClosed || stopSignal != 0)
            {
                stopped = true;
                break;
            }
            ScenarioResult result = runScenario(plan.scenarios[static_cast<size_t>(i)]);
            // The progress position counts across rounds: with 3 scenarios and 2 rounds, round 1's
            // second scenario is 1*3 + 1 + 1 = 5 of 6.
            std::cout << progressLine(round * count + i + 1, count * repeats, result) << std::endl;
            if (!result.validation.status.empty())
                std::cout << validationLine(result.name, result.validation) << std::endl;
            if (result.driverMessagesCounted)
                std::cout << driverMessagesLine(result.name, result.driverMessages) << std::endl;
            // An interrupted run is never pooled. In round 0 it is pushed as the scenario's entry,
            // at index i; in later rounds it is dropped and the entry keeps its finished runs.
            if (result.status == ScenarioStatus::INTERRUPTED)
            {
                // A later round keeps the scenario's finished runs; in the first this run is all there is.
                if (round == 0)
                    results.push_back(result);
                stopped = true;
                break;
            }
            // In round 0 each scenario gets its entry here before pooling; later rounds find all
            // count entries already present.
            if (round == 0)
                results.emplace_back();
            // The run is merged into the scenario's entry, with round == 0 marking its first run.
            // The partial files are then rewritten, except after the very last run, whose files
            // run writes itself at the end.
            poolScenarioRun(results[static_cast<size_t>(i)], result, round == 0);
            // Every finished scenario is on disk: a run stopped or crashed later keeps it.
            if (round * count + i + 1 < count * repeats)
                writeResultsSoFar(results);
        }
    // Sampled after the last scenario and before the summary, to pair with loadAtStart.
    info.loadAtEnd = readLoadAverage();

    if (stopped)
        std::cout << "Benchmark stopped: "
                  << (stopSignal != 0 ? signalName(stopSignal) + " received" : std::string("the window was closed"))
                  << "; " << finishedScenarios(results) << " of " << count << " scenarios finished."
                  << std::endl;
    // After a close, the query is not deleted, because the window and its context are already
    // gone.
    if (timeQuery != 0 && !windowClosed)
        glDeleteQueries(1, &timeQuery);
    pipelineQuery.destroy();

    std::cout << std::endl
              << "Benchmark summary, test " << settings.currentTest << " (" << info.testName << "), "
              << info.renderer << ", " << width << "x" << height << ":" << std::endl;
    for (const std::string& line : summaryTable(results))
        std::cout << line << std::endl;
    if (repeats > 1)
        for (const std::string& line : repeatSummaryLines(results))
            std::cout << line << std::endl;
    // At most three passes per scenario; the table is empty without pass timing, and the heading
    // is then left out.
    const std::vector<std::string> topPasses = topPassesTable(results, 3);
    if (!topPasses.empty())
    {
        std::cout << std::endl << "Top passes per scenario (ms):" << std::endl;
        for (const std::string& line : topPasses)
            std::cout << line << std::endl;
    }

    const std::string validation = validationSummaryLine(results);
    if (!validation.empty())
        std::cout << validation << std::endl;

    int status = 0;
    if (!plan.options.resultsPrefix.empty())
    {
        std::string error;
        const std::string json = plan.options.resultsPrefix + ".json";
        const std::string csv = plan.options.resultsPrefix + ".csv";
        // complete requires that no stop happened and every scenario has an entry; any earlier
        // pooled results are still written when it is false.
        info.complete = !stopped && static_cast<int>(results.size()) == count;
        // This final write replaces the partial files that writeResultsSoFar left after each
        // scenario.
        if (writeResults(results, error))
            std::cout << "Results written to: " << json << " and " << csv << std::endl;
        else
        {
            std::cout << "Benchmark failed: results not written: " << error << std::endl;
            status = 1;
        }
    }

    std::string failed;
    int failures = 0;
    // FAILED scenarios are listed with their reasons; UNSUPPORTED ones are not failures and leave
    // the status at 0.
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
    // A validation mismatch sets runFailed even when no scenario failed.
    if (anyValidationMismatch(results))
        status = exitstatus::runFailed;

    // The order sets precedence. A stop signal gives signalBase plus the signal number, and a
    // closed window gives runFailed. A load failure, and then a screenshot failure, are used only
    // when nothing else changed the status from ok.
    if (stopSignal != 0)
        status = exitstatus::signalBase + stopSignal;
    else if (windowClosed)
        status = exitstatus::runFailed;
    else if (status == exitstatus::ok && loadFailure != exitstatus::ok)
        status = loadFailure;
    else if (status == exitstatus::ok && screenshotFailed)
        status = exitstatus::screenshotNotSaved;

    // The data imported by the last test is released here, while the window and its context still
    // exist.
    importedData.reset();

    // The window goes now; the close callback finds no test.
    if (!windowClosed)
    {
        // Destroying the window runs the close callback; test is already null, so the callback
        // only sets windowClosed. The following event pump processes the destruction.
        const int window = glutGetWindow();
        if (window != 0)
            glutDestroyWindow(window);
        glutMainLoopEvent();
    }
    activeRunner = nullptr;
    return status;
}

bool BenchmarkRunner::writeResults(const std::vector<ScenarioResult>& results, std::string& error) const
{
    // && stops at the first failure, so the CSV is not written when the JSON fails, and error
    // holds the failing write's message.
    return writeFileAtomically(plan.options.resultsPrefix + ".json", resultsJson(info, results), error) &&
           writeFileAtomically(plan.options.resultsPrefix + ".csv", resultsCsv(results), error);
}

void BenchmarkRunner::writeResultsSoFar(const std::vector<ScenarioResult>& results)
{
    if (plan.options.resultsPrefix.empty())
        return;
    std::string error;
    // Writing is attempted after every scenario, but only the first failure is printed;
    // resultsWriteFailed keeps that state.
    if (!writeResults(results, error) && !resultsWriteFailed)
        std::cout << "Benchmark: results not written after scenario " << results.size() << ": " << error
                  << std::endl;
    resultsWriteFailed = resultsWriteFailed || !error.empty();
}

bool BenchmarkRunner::rebuildPending() const
{
    // test must be non-null; runScenario calls this only after createTest.
    return test->sceneFigures().rebuildPending;
}

void BenchmarkRunner::recordSceneFigures(ScenarioResult& result) const
{
    // Read after the measured run, so the counts describe the scene as it was measured.
    const SceneFigures figures = test->sceneFigures();
    result.triangles = figures.triangles;
    result.vertices = figures.vertices;
    if (test->driverInfo != nullptr)
    {
        test->driverInfo->queryMemory();
        const int memory = test->driverInfo->availableVideoMemoryMegabytes();
        // A non-positive report is stored as -1; without driverInfo, videoMemoryMb keeps its
        // default.
        result.videoMemoryMb = memory > 0 ? memory : -1;
    }
}

bool BenchmarkRunner::applyKeys(const Scenario& scenario, std::string& reason)
{
    // Keys are sent in order with mouse position (0, 0); the first refused key stops the list, and
    // the keys after it are never sent.
    for (const BenchmarkKey& key : scenario.keys)
    {
        // Special keys go to specialKeys with their code; the others are narrowed to unsigned char
        // for keyboard.
        const KeyOutcome outcome = key.special ? test->specialKeys(key.code, 0, 0)
                                               : test->keyboard(static_cast<unsigned char>(key.code), 0, 0);
        // NoRow and Refused share one message, NotSupported has its own, and any other outcome
        // counts as accepted.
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

// Each frame pumps events, arms the screenshot when needed, starts the queries, renders with
// frameHook installed, and ends any query the hook did not end. It then times the frame from the
// previous swap and records it. The loop ends when the time and the frame minimum are both met,
// and also, when a screenshot is wanted, once the last measured frame captured one. It returns
// false on a close or a stop signal.
bool BenchmarkRunner::runFrames(double seconds, int minimumFrames, bool measured, ScenarioResult& result)
{
    const int64_t targetNanoseconds = static_cast<int64_t>(seconds * 1e9);
    // Screenshots are wanted only in the measured pass, and only when a screenshot or validation
    // folder was given.
    const bool wantScreenshot =
        measured && (!plan.options.screenshotFolder.empty() || !plan.options.validateFolder.empty());
    int64_t elapsed = 0;
    int frames = 0;
    bool capturedLast = false;
    std::vector<double> warmupMs;
    while (true)
    {
        glutMainLoopEvent();
        if (windowClosed)
            return false;

        // Reset each frame, so query flags, readback times and errors from the previous frame do
        // not carry over.
        hook = FrameHookState();
        // Armed for the frames that may be the last: a screenshot read back before the swap.
        const double predictedMs = lastFrameMs * 1.5;
        hook.captureArmed = wantScreenshot && frames + 1 >= minimumFrames &&
                            milliseconds(elapsed) + predictedMs >= seconds * 1000.0;
        const int64_t frameStart = platformTickCount();
        const int64_t cpuStart = processCpuNanoseconds();
        // GPU time and pipeline counts are taken only for measured frames.
        if (timerQueries && measured)
        {
            glBeginQuery(GL_TIME_ELAPSED, timeQuery);
            hook.queryActive = true;
        }
        if (pipelineQuery.available() && measured)
        {
            pipelineQuery.begin();
            hook.pipelineQueryActive = true;
        }
        // Installed only around renderScene, so a swap made anywhere else does not run frameHook.
        beforeBufferSwap = frameHook;
        test->renderScene();
        beforeBufferSwap = nullptr;
        if (windowClosed)
            return false;
        // These run when the hook never ended the queries, for example when the test did not swap
        // this frame.
        if (hook.queryActive)
        {
            glEndQuery(GL_TIME_ELAPSED);
            hook.queryActive = false;
        }
        if (hook.pipelineQueryActive)
        {
            pipelineQuery.end();
            hook.pipelineQueryActive = false;
        }
        const int64_t now = platformTickCount();
        const int64_t cpuNow = processCpuNanoseconds();

        // The first frame of a scenario has no swap before it: it counts from its start.
        const int64_t since = lastSwapTick != 0 ? lastSwapTick : frameStart;
        // The frame is timed from the previous swap, so the event pumping and bookkeeping between
        // frames are included, and the readback is subtracted. Example: previous swap at 1000000,
        // now 17000000, readback 2000000 gives 14000000 ns, or 14 ms.
        const int64_t wall = now - since - hook.captureNanoseconds;
        // lastSwapTick carries over from the warm-up, so the first measured frame counts from the
        // warm-up's last swap; runScenario resets it to 0 for each scenario.
        lastSwapTick = now;
        lastFrameMs = milliseconds(wall);

        // firstFrameMs covers only the first frame's own work, from its start to after
        // renderScene; runScenario uses the warm-up's value as the rebuild time.
        if (frames == 0)
            firstFrameMs = milliseconds(now - frameStart);
        if (!measured)
            warmupMs.push_back(milliseconds(wall));

        // GL errors from warm-up frames count too, and only the first error becomes the reason.
        result.glErrors += hook.glErrors;
        if (hook.glErrors > 0 && result.reason.empty())
            result.reason = "GL error: " + hook.firstGLError;

        ++frames;
        elapsed += wall;
        if (measured)
        {
            result.frameMs.push_back(milliseconds(wall));
            // The CPU figure is the process CPU time across the frame, minus the CPU time of any
            // readback.
            result.cpuMs.push_back(milliseconds(cpuNow - cpuStart - hook.captureCpuNanoseconds));
            if (timerQueries)
            {
                GLuint64 gpuNanoseconds = 0;
                // GL_QUERY_RESULT waits until the GPU has finished the frame, so each measured
                // frame's GPU time is read before the next frame starts.
                glGetQueryObjectui64v(timeQuery, GL_QUERY_RESULT, &gpuNanoseconds);
                result.gpuMs.push_back(static_cast<double>(gpuNanoseconds) / 1.0e6);
            }
            if (pipelineQuery.available())
                result.pipelineCountsPerFrame.push_back(pipelineQuery.read());
            // Only the last measured frame's capture decides whether the loop may end.
            capturedLast = hook.captured;
        }
        // The stop is checked after the frame is recorded; runScenario then discards the measured
        // frames through interrupted.
        if (stopSignal != 0)
            return false;
        // Both limits must hold: with 5 s and a minimum of 5 frames, five 2-second frames end at
        // 10 s, while 1000 frames of 5 ms end at 5 s.
        const bool enough = elapsed >= targetNanoseconds && frames >= minimumFrames;
        if (enough && (!wantScreenshot || capturedLast))
            break;
    }
    // Warm-up frame times are stored only when the warm-up finishes; a stopped warm-up leaves them
    // out.
    if (!measured)
    {
        result.warmupFrames = frames;
        result.warmupFrameMs = warmupMs;
    }
    return true;
}

void BenchmarkRunner::destroyTest()
{
    if (test == nullptr)
        return;
    // What the test imported goes to the next scenario's test, which starts from it as from an import.
    importedData = test->releaseImportedData();
    test->close();
    delete test;
    test = nullptr;
}

// Builds a fresh test at the current window size, applies the scenario's keys, and then runs a
// warm-up and a measured pass. It gathers frame, pass, memory and driver-message figures and
// destroys the test. Afterwards it validates and saves the last captured frame. A refused key
// returns early as UNSUPPORTED, a stop or close returns through interrupted, and an exception
// marks the scenario FAILED but still runs the validation and screenshot steps.
ScenarioResult BenchmarkRunner::runScenario(const Scenario& scenario)
{
    ScenarioResult result;
    result.name = scenario.name;
    result.keys = scenario.keys;
    result.pipelineCounterNames = pipelineQuery.counterNames();
    // Prepared before the test is created, so a crash at any point names this scenario.
    setCrashLine(scenario.name);
    resetPeakResident();
    // The scenario's own messages, from its test's creation to its end.
    DriverMessages& messages = DriverMessages::instance();
    // Discards messages collected before this scenario, so the second take below holds only this
    // scenario's messages.
    messages.take();
    // Cleared so that a scenario that captures nothing does not validate or save the previous
    // scenario's frame.
    lastFrame = FramePixels();
    lastSwapTick = 0;
    lastFrameMs = 0.0;

    try
    {
        // importedData is moved in; it is null for the first scenario and holds the previous
        // test's import after that.
        test = createTest(settings.currentTest, width, height, settings.texturesDirectory,
                          settings.textureFileName, settings.modelsDirectory, settings.modelFileName,
                          settings.modelLoaderDescriptorFileName, settings.useMultiSample, std::move(importedData));
        // Measured without VSync and without the HUD, unless a key switches them on.
        test->useVSynch = 0;
        // Switched off before the keys are applied, so a scenario's own keys can still switch them
        // on.
        test->showUIInformation = 0;
        // Called after creation, so the test starts at the window's current size.
        test->changeSize(width, height);

        std::string refused;
        // A refused key makes the scenario UNSUPPORTED, not failed; noteLoadFailure is called
        // before destroyTest because it needs the test.
        if (!applyKeys(scenario, refused))
        {
            result.status = ScenarioStatus::UNSUPPORTED;
            result.reason = refused;
            noteLoadFailure();
            destroyTest();
            result.peakResidentKb = readPeakResidentKb();
            return result;
        }

        // The first warm-up frame rebuilds the geometry when the keys (or the start) asked for it.
        const bool rebuild = rebuildPending();
        // The warm-up's frame minimum is the smaller of minimumWarmupFrames and the plan's
        // minimum, which lets a low -min-frames also shorten the warm-up.
        const int warmupFrames = std::min(minimumWarmupFrames, plan.options.minimumFrames);
        if (!runFrames(plan.options.warmupSeconds, warmupFrames, false, result))
            return interrupted(result);
        // rebuild was read before the warm-up because the first warm-up frame does the rebuild;
        // without a pending rebuild, rebuildMs keeps its default.
        if (rebuild)
            result.rebuildMs = firstFrameMs;
        PassTimer& passTimer = PassTimer::instance();
        // Pass timings from the warm-up are discarded, so only measured frames reach the pass
        // statistics.
        passTimer.discard();
        // The difference in link count gives the programs linked during the measured pass.
        const long linksBefore = Tessaloom::ShaderLibraryLoader::linkCount();
        if (!runFrames(plan.options.seconds, plan.options.minimumFrames, true, result))
            return interrupted(result);
        result.programsLinkedWhileMeasured = Tessaloom::ShaderLibraryLoader::linkCount() - linksBefore;
        if (passTimer.active())
        {
            // Outstanding pass results are collected first, so takeFrames returns complete frames.
            passTimer.finishPending();
            result.passFrames = passTimer.takeFrames();
            result.passesTimed = true;
            result.passes = computePassStatistics(result.passFrames);
            result.passGpuSumMs = passGpuSums(result.passFrames);
        }

        result.statistics = computeFrameStatistics(result.frameMs, result.cpuMs, result.gpuMs);
        recordSceneFigures(result);
        // Any GL error in either pass marks the scenario FAILED, although its figures are still
        // recorded.
        if (result.glErrors > 0)
            result.status = ScenarioStatus::FAILED;
        // Called while the test still exists, because it reads the test's load status.
        noteLoadFailure();
        destroyTest();
    }
    catch (const std::exception& error)
    {
        // An exception can come from createTest, the keys or a frame; the scenario is recorded as
        // FAILED with the exception's text.
        result.status = ScenarioStatus::FAILED;
        result.reason = std::string("the scene stopped: ") + error.what();
        // Cleared here because an exception thrown inside renderScene skips the reset in
        // runFrames.
        beforeBufferSwap = nullptr;
        // After a close, closeCallback has already deleted the test and the context is gone.
        if (!windowClosed)
            destroyTest();
    }
    result.peakResidentKb = readPeakResidentKb();
    result.driverMessagesCounted = messages.listening();
    result.driverMessages = messages.take();

    // Compared before the screenshot is saved, which may replace the reference in the same folder.
    if (!plan.options.validateFolder.empty() && !lastFrame.rgba.empty())
        result.validation = validateFrame(lastFrame, plan.options.validateFolder, scenario.name);
    // Validation runs first because the screenshot may overwrite the reference file of the same
    // name in the same folder.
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
        {
            std::cout << "Screenshot could not be saved to '" << path << "': " << error << std::endl;
            // A failed save does not fail the scenario, but run turns it into the
            // screenshotNotSaved status when nothing else went wrong.
            screenshotFailed = true;
        }
    }
    return result;
}

// Clears the frame lists so a partly measured run contributes no timings, and sets rebuildMs to -1
// as "no rebuild time". The test is destroyed unless the window's close has already done that.
ScenarioResult& BenchmarkRunner::interrupted(ScenarioResult& result)
{
    result.status = ScenarioStatus::INTERRUPTED;
    result.reason = windowClosed ? "the window was closed" : signalName(stopSignal) + " received";
    // Not measured to its end: no frames and no figures.
    result.frameMs.clear();
    result.cpuMs.clear();
    result.gpuMs.clear();
    result.rebuildMs = -1.0;
    if (!windowClosed)
        destroyTest();
    result.peakResidentKb = readPeakResidentKb();
    return result;
}

void BenchmarkRunner::noteLoadFailure()
{
    // Only the first load failure of the run is kept, and it requires a live test; run uses it
    // only when no other failure set the status.
    if (test != nullptr && loadFailure == exitstatus::ok)
        loadFailure = loadFailureStatus(*test);
}
