// Tessaloom entry point: parses the command line, opens the one window, builds
// the chosen test and hands it every window event until the window closes.

#include "app/CommandLine.h"
#include "app/Screenshot.h"
#include "framework/TestFactory.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdlib>
#include <iostream>

namespace
{
TestInterface* activeTest = nullptr;

// Scripting additions: leave after a number of frames, save the last frame.
int frameLimit = 0;
int framesRendered = 0;
std::string screenshotFile;
FramePixels lastFrame;

// Keeps a frame for the screenshot. Before a swap the back buffer holds the
// finished frame. After it, the back buffer still holds the frame on drivers
// that copy on swap (Mesa's software rasterisers); the front buffer of a window
// can't be read back there.
void captureFrame()
{
    lastFrame = readColourBuffer(GL_BACK, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
}

void captureLastFrame()
{
    if (!screenshotFile.empty())
        captureFrame();
}

[[noreturn]] void printUsage(const char* programName)
{
    std::cerr << usageText(programName);
    std::exit(-1);
}

void keyboardCallback(unsigned char key, int x, int y)
{
    if (key == 27)
        captureLastFrame();
    activeTest->keyboard(key, x, y);
}
void specialCallback(int key, int x, int y)
{
    activeTest->specialKeys(key, x, y);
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

void closeCallback()
{
    if (!screenshotFile.empty())
    {
        // Closed by the window manager: the window and its context still exist.
        if (lastFrame.rgba.empty())
            captureLastFrame();
        std::string error;
        if (savePixelsAsPNG(lastFrame, screenshotFile, error))
            std::cout << "Screenshot saved to: " << screenshotFile << std::endl;
        else
            std::cout << "Screenshot could not be saved to '" << screenshotFile << "': " << error
                      << std::endl;
    }
    activeTest->close();
}
} // namespace

int main(int argc, char** argv)
{
    const CommandLineResult parsed = parseCommandLine(argc, argv);
    if (parsed.action == CommandLineAction::USAGE)
        printUsage(argv[0]);
    if (parsed.action == CommandLineAction::EXTENDED_HELP)
    {
        std::cout << extendedHelpText(argv[0]);
        return 0;
    }
    const StartupSettings& settings = parsed.settings;
    frameLimit = settings.frames;
    screenshotFile = settings.screenshotFile;

    glutInit(&argc, argv);
    const WindowGeometry window =
        computeWindowGeometry(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(displayModeFor(settings.useMultiSample));
    glutInitWindowPosition(window.x, window.y);
    glutInitWindowSize(window.width, window.height);
    glutCreateWindow((windowTitlePrefix + settings.testName).c_str());
    if (settings.fullscreen)
        glutFullScreen();

    const GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK)
    {
        std::cerr << "Error: " << glewGetErrorString(glewResult) << std::endl;
        std::exit(1);
    }

    std::cout << "\nStarting now with options:" << std::endl;
    std::cout << "fullscreen:\t\t\t" << (settings.fullscreen ? "yes" : "no") << std::endl;
    std::cout << "currentTest:\t\t\t" << settings.currentTest << std::endl << std::endl;

    activeTest = createTest(settings.currentTest, window.width, window.height, texturesDirectoryName,
                            settings.textureFileName, modelsDirectoryName, settings.modelFileName,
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

    if (activeTest != nullptr)
        delete activeTest;
    activeTest = nullptr;
    std::cout << "\nNow exiting the Glimmerbench Tests.\n" << std::endl;
    return 0;
}
