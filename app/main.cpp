// Tessaloom entry point: parses the command line, opens the one window, builds
// the chosen test and hands it every window event until the window closes.

#include "app/BenchmarkRunner.h"
#include "app/BuildVersion.h"
#include "app/CommandLine.h"
#include "app/DataFolders.h"
#include "app/ExitStatus.h"
#include "app/Screenshot.h"
#include "app/TestList.h"
#include "app/TestListing.h"
#include "benchmark/BenchmarkPlan.h"
#include "framework/DriverMessages.h"
#include "framework/FrameTimeGraph.h"
#include "framework/PassTimer.h"
#include "platform/Platform.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <malloc.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace
{
// A software driver allocates its binned triangles in heap blocks each frame and frees them when the
// frame is rasterised: keeping the top of the heap stops that memory from going back to the system and
// being faulted in again every frame (docs/performance-notes.md). Large blocks still get their own
// mapping and are returned when freed.
void keepFrameMemoryOnTheHeap()
{
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(PLATFORM_KEPT_HEAP_TOP_BYTES));
}

TestInterface* activeTest = nullptr;

// Scripting additions: leave after a number of frames, save the last frame.
int frameLimit = 0;
int framesRendered = 0;
std::string screenshotFile;
FramePixels lastFrame;

// Keeps the finished frame for the screenshot: called right before the swap,
// while the back buffer holds it (after the swap its contents are undefined).
void captureFrame()
{
    lastFrame = readColourBuffer(GL_BACK, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
}

// A run ended by Escape or by closing the window: one more frame of the same
// state is drawn with the capture armed, so the picture is read before its swap.
void captureFinalFrame()
{
    if (screenshotFile.empty() || !lastFrame.rgba.empty())
        return;
    beforeBufferSwap = captureFrame;
    activeTest->renderScene();
    beforeBufferSwap = nullptr;
}

[[noreturn]] void printUsage(const char* programName)
{
    std::cerr << usageText(programName);
    std::exit(-1);
}

void keyboardCallback(unsigned char key, int x, int y)
{
    if (key == 27)
        captureFinalFrame();
    activeTest->keyboard(key, x, y);
    if (activeTest != nullptr)
        activeTest->settingsChanged();
}
void specialCallback(int key, int x, int y)
{
    activeTest->specialKeys(key, x, y);
    activeTest->settingsChanged();
}
void mouseCallback(int button, int state, int x, int y)
{
    activeTest->mouse(button, state, x, y);
}
void motionCallback(int x, int y)
{
    activeTest->motion(x, y);
}
void reshapeCallback(int width, int height)
{
    activeTest->changeSize(width, height);
    activeTest->settingsChanged();
}

void renderCallback()
{
    const bool lastFrameOfRun = frameLimit > 0 && framesRendered + 1 == frameLimit;
    if (lastFrameOfRun && !screenshotFile.empty())
        beforeBufferSwap = captureFrame;
    activeTest->renderScene();
    beforeBufferSwap = nullptr;
    if (frameLimit > 0 && ++framesRendered == frameLimit)
        glutLeaveMainLoop();
}

// The end of every interactive run (Escape, the window closed, -frames): the window system
// calls closeCallback while the window and its context still exist, and the program ends there.
// It does not return into FreeGLUT, whose clean-up closes the display connection and makes the driver
// finish every queued shader-cache write first, which can take minutes under load
// (docs/performance-notes.md). Exiting here leaves the queue to the driver's own exit handler, which
// waits only for the writes in progress; a dropped cache write costs a compile on a later start.
[[noreturn]] void endRun(int status = exitstatus::ok)
{
    delete activeTest;
    activeTest = nullptr;
    std::cout << "\nNow exiting the Glimmerbench Tests.\n" << std::endl;
    std::exit(status);
}

void closeCallback()
{
    // FreeGLUT's exit handler destroys the window again once endRun has exited: nothing is left to do.
    if (activeTest == nullptr)
        return;
    // A scripted run (-frames) tells a failed load or picture by its status; an interactive one ends with 0.
    int status = frameLimit > 0 ? loadFailureStatus(*activeTest) : exitstatus::ok;
    if (!screenshotFile.empty())
    {
        // Closed by the window manager: the window and its context still exist.
        captureFinalFrame();
        std::string error;
        if (savePixelsAsPNG(lastFrame, screenshotFile, error))
            std::cout << "Screenshot saved to: " << screenshotFile << std::endl;
        else
        {
            std::cout << "Screenshot could not be saved to '" << screenshotFile << "': " << error
                      << std::endl;
            if (frameLimit > 0 && status == exitstatus::ok)
                status = exitstatus::screenshotNotSaved;
        }
    }
    activeTest->close();
    endRun(status);
}
} // namespace

int main(int argc, char** argv)
{
    platformRestartWithHugePageHeap(argv);
    platformKeepLargeBlocksMapped();
    keepFrameMemoryOnTheHeap();
    // As typed: glutInit takes its own options out of argv.
    const std::vector<std::string> commandLine(argv, argv + argc);
    const CommandLineResult parsed = parseCommandLine(argc, argv);
    if (parsed.action == CommandLineAction::USAGE)
        printUsage(argv[0]);
    if (parsed.action == CommandLineAction::EXTENDED_HELP)
    {
        std::cout << extendedHelpText(argv[0]);
        return 0;
    }
    if (parsed.action == CommandLineAction::VERSION)
    {
        std::cout << buildVersionText() << std::endl;
        return 0;
    }
    if (parsed.action == CommandLineAction::LIST)
    {
        std::cout << (parsed.listJson ? testListingJson() : testListingText()) << std::flush;
        return 0;
    }
    if (parsed.action == CommandLineAction::BAD_OPTION)
    {
        std::cout << "Error: " << parsed.error << std::endl;
        return 2;
    }
    StartupSettings settings = parsed.settings;
    const DataFolders data = findDataFolders();
    settings.texturesDirectory = data.textures;
    settings.modelsDirectory = data.models;

    // Benchmark mode: its input is checked before a window opens.
    const bool benchmark = !settings.benchmarkScenarios.empty();
    BenchmarkPlan plan;
    if (benchmark)
    {
        BenchmarkOptions options;
        options.test = settings.currentTest;
        options.scenarios = settings.benchmarkScenarios;
        options.resultsPrefix = settings.resultsPrefix;
        options.screenshotFolder = settings.screenshotFile;
        options.seconds = settings.benchmarkSeconds;
        options.warmupSeconds = settings.warmupSeconds;
        options.repeat = settings.repeat;
        options.minimumFrames = settings.minimumFrames;
        options.validateFolder = settings.validateFolder;
        options.sets = testListEntry(settings.currentTest).benchmarkSets();
        std::string error;
        if (!prepareBenchmarkPlan(options, plan, error))
        {
            std::cout << "Benchmark: " << error << std::endl;
            return 2;
        }
    }
    else
    {
        frameLimit = settings.frames;
        screenshotFile = settings.screenshotFile;
        std::string error;
        if (!screenshotFile.empty() && !checkScreenshotFolder(screenshotFile, error))
        {
            std::cout << "Screenshot could not be saved to '" << screenshotFile << "': " << error << std::endl;
            return exitstatus::badInput;
        }
    }

    glutInit(&argc, argv);
    const int screenWidth = glutGet(GLUT_SCREEN_WIDTH);
    const int screenHeight = glutGet(GLUT_SCREEN_HEIGHT);
    std::string sizeError;
    if (settings.windowWidth > 0 &&
        !checkWindowSize(settings.windowWidth, settings.windowHeight, screenWidth, screenHeight, sizeError))
    {
        if (!benchmark)
            printUsage(argv[0]);
        std::cout << "Error: " << sizeError << std::endl;
        return 2;
    }
    const WindowGeometry window =
        settings.windowWidth > 0
            ? centredWindowGeometry(settings.windowWidth, settings.windowHeight, screenWidth, screenHeight)
            : computeWindowGeometry(screenWidth, screenHeight);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(displayModeFor(settings.useMultiSample));
    glutInitWindowPosition(window.x, window.y);
    glutInitWindowSize(window.width, window.height);
    const int firstWindow = glutCreateWindow((windowTitlePrefix + settings.testName).c_str());
    GLenum glewResult = glewInit();
    // A debug context: FreeGLUT passes the debug flag only with a request for GL 3.0 or later, so the
    // window is made again once the driver is known to offer it; an older driver keeps its context.
    if (glewResult == GLEW_OK && settings.debugContext && GLEW_VERSION_3_0)
    {
        glutDestroyWindow(firstWindow);
        glutInitContextVersion(3, 0);
        glutInitContextProfile(GLUT_COMPATIBILITY_PROFILE);
        glutInitContextFlags(GLUT_DEBUG);
        glutCreateWindow((windowTitlePrefix + settings.testName).c_str());
        glewResult = glewInit();
    }
    if (settings.fullscreen)
        glutFullScreen();

    if (glewResult != GLEW_OK)
    {
        std::cerr << "Error: " << glewGetErrorString(glewResult) << std::endl;
        std::exit(1);
    }

    FrameTimeGraph::instance().shown = settings.graph;
    // Driver messages are counted and passes named as debug groups only when asked for: no cost otherwise.
    if (settings.debugContext)
        PassTimer::instance().setDebugGroups(DriverMessages::instance().start());
    if (settings.passes)
    {
        PassTimer::instance().start();
        // The benchmark writes the pass times into its results; the interactive run shows them.
        PassTimer::instance().showOnHUD = !benchmark;
    }

    std::cout << "\nStarting now with options:" << std::endl;
    std::cout << "fullscreen:\t\t\t" << (settings.fullscreen ? "yes" : "no") << std::endl;
    std::cout << "currentTest:\t\t\t" << settings.currentTest << std::endl << std::endl;
    if (!data.logLine.empty())
        std::cout << data.logLine << std::endl;

    if (benchmark)
    {
        BenchmarkRunner runner(plan, settings, commandLine);
        const int status = runner.run();
        std::cout << "\nNow exiting the Glimmerbench Tests.\n" << std::endl;
        return status;
    }

    activeTest = createTest(settings.currentTest, window.width, window.height, settings.texturesDirectory,
                            settings.textureFileName, settings.modelsDirectory, settings.modelFileName,
                            settings.modelLoaderDescriptorFileName, settings.useMultiSample);

    glutKeyboardFunc(keyboardCallback);
    glutSpecialFunc(specialCallback);
    glutMouseFunc(mouseCallback);
    glutMotionFunc(motionCallback);
    glutReshapeFunc(reshapeCallback);
    glutDisplayFunc(renderCallback);
    glutIdleFunc(renderCallback);
    glutCloseFunc(closeCallback);
    glutMainLoop();
    // The close callback ends the program; should the loop return without it, end the same way.
    endRun();
}
