/*
 * Implements the parts every test shares. The constructor reads the driver information and starts
 * DevIL only when its version is new enough. It also finds the maximum texture size and sets the
 * depth, blend and alpha-test states each test starts from. finishFrame ends every frame: it runs
 * the before-swap hook, draws the frame-time graph and swaps. It then feeds the pass timer,
 * slow-frame warning, variant aging and heap return from one clock reading. The HUD, frame-rate
 * and pass-time lines are drawn through text caches. mouse and motion turn button state and cursor
 * moves into camera angles, pan and distance.
 */
#include "framework/TestInterface.h"

#include "framework/FrameTimeGraph.h"
#include "framework/PassTimer.h"
#include "framework/TextureLoading.h"
#include "platform/Platform.h"
#include "shaders/ProgramVariantAging.h"

#include <GL/freeglut.h>
#include <IL/il.h>

#include <iostream>

namespace
{
// Background and HUD text always take opposite ones of these two, so the text contrasts with the
// clear colour.
const float blackColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float whiteColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The oldest DevIL interface version the image loading is written against.
const ILint requiredDevILVersion = 178;
} // namespace

// When set, it runs after the frame is finished and before the graph and the swap; null skips it.
FrameHook beforeBufferSwap = nullptr;

TestInterface::TestInterface(int32_t screenWidth, int32_t screenHeight, std::string texturesDirectory,
                             std::string textureFileName, std::string modelsDirectory,
                             std::string modelFileName, std::string modelLoaderDescriptorFileName,
                             bool useMultiSample)
    : SceneView{screenWidth, screenHeight}, texturesDirectory(std::move(texturesDirectory)),
      textureFileName(std::move(textureFileName)), modelsDirectory(std::move(modelsDirectory)),
      modelFileName(std::move(modelFileName)),
      modelLoaderDescriptorFileName(std::move(modelLoaderDescriptorFileName)), useMultiSample(useMultiSample)
{
    // Ticks per second, used by showFrameRate to turn tick counts into microseconds.
    timerFrequency = platformTickFrequency();

    // One list name reserved for the HUD text; the HUD cache records it, and releaseBaseResources
    // deletes it.
    hudDisplayList = glGenLists(1);
    hudTextCache.displayList = hudDisplayList;

    driverInfo = new OpenGLDriverInfo();
    driverInfo->detect();
    driverInfo->print(std::cout);

    if (ilGetInteger(IL_VERSION_NUM) < requiredDevILVersion)
    {
        // DevIL stays uninitialised; the maximum texture size keeps its fallback of 256.
        std::cout << "Wrong DevIL version, now aborting ilInit()." << std::endl;
    }
    else
    {
        ilInit();
        // Set before the queries, so 256 stays if a query writes nothing; a reported 0 is replaced
        // by 256 as well.
        maxTextureWidth = maxTextureHeight = 256;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureWidth);
        // GL reports one limit for both sides, so width and height take the same value.
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureHeight);
        if (maxTextureWidth == 0 || maxTextureHeight == 0)
            maxTextureWidth = maxTextureHeight = 256;
    }

    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    enableQualityRendering(useMultiSample, driverInfo->isNvidia);
    glEnable(GL_BLEND);
    // Standard alpha blending; with the alpha test letting only alpha above 0 through, fully
    // transparent fragments write neither colour nor depth.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
}

TestInterface::~TestInterface()
{
    // A test whose close() never ran (no window close event) still frees the driver object.
    delete driverInfo;
    driverInfo = nullptr;
}

const float* TestInterface::hudTextColour() const
{
    return blackOrWhiteBackground ? blackColour : whiteColour;
}

const float* TestInterface::backgroundColour() const
{
    return blackOrWhiteBackground ? whiteColour : blackColour;
}

void TestInterface::requestVSync() const
{
    platformRequestSwapInterval(useVSynch);
}

void TestInterface::applyCameraTransform() const
{
    // Fixed-function order: the scene is turned about Y, then about X, and only then moved, so it
    // turns about its own origin before being pushed cameraDistance along -Z.
    glTranslated(cameraPanX, cameraPanY, -cameraDistance);
    glRotated(-cameraAngleX, 1.0, 0.0, 0.0);
    glRotated(cameraAngleY, 0.0, 1.0, 0.0);
}

void TestInterface::resetCamera()
{
    cameraAngleX = cameraAngleY = 0.0;
    cameraPanX = cameraPanY = 0.0;
    // Distance 0 leaves the scene at the eye, and the zoom factors below then use their base value
    // of 1.
    cameraDistance = 0.0;
}

void TestInterface::beginChangeSize(int width, int height)
{
    screenWidth = width;
    // A zero height becomes 1 so the aspect below never divides by zero: 800 by 0 gives aspect
    // 800.
    screenHeight = (height == 0) ? 1 : height;
    // The HUD layout follows the window: its lines are placed again on the next frame.
    updateHUD = true;
    std::cout << "New screenWidth: " << width << std::endl;
    std::cout << "New screenHeight: " << screenHeight << std::endl << std::endl;

    // The swap interval is requested again from useVSynch on every resize.
    requestVSync();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, screenWidth, screenHeight);
    const float aspect = static_cast<float>(width) / static_cast<float>(screenHeight);
    gluPerspective(45.0, aspect, 0.1, 3.4028230607370965e38);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void TestInterface::endChangeSize()
{
    glFlush();
    glFinish();
    // Only one error flag is read and printed; any others stay for later glGetError calls.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::cout << "changeSize() glGetError() returned: " << gluErrorString(error) << std::endl;
}

namespace
{
double secondsNow()
{
    // Ticks divided by ticks per second: 5,000,000 ticks at 1,000,000 per second is 5.0 s.
    return static_cast<double>(platformTickCount()) / static_cast<double>(platformTickFrequency());
}
} // namespace

void TestInterface::settingsChanged()
{
    // The time of the change goes to freedHeapReturn, which also gets frame ends from finishFrame.
    freedHeapReturn.settingsChanged(secondsNow());
}

void TestInterface::finishFrame()
{
    glFlush();
    glFinish();
    if (beforeBufferSwap != nullptr)
        beforeBufferSwap();
    // After the hook: the window shows the graph, the pictures the program saves do not.
    FrameTimeGraph& graph = FrameTimeGraph::instance();
    if (graph.shown)
    {
        // Samples are fed only while the graph is shown, so hidden frames add nothing to it.
        graph.frameEnded(platformTickCount(), platformTickFrequency());
        graph.draw(screenWidth, screenHeight);
    }
    glutSwapBuffers();
    PassTimer::instance().frameEnded();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::cout << "renderScene() glGetError() returned: " << gluErrorString(error) << std::endl;
    // One reading serves the slow-frame check, variant aging and heap return, so all three judge
    // the same frame end.
    const double now = secondsNow();
    const double slowFrameSeconds = slowFrameWarning.frameEnded(now);
    if (slowFrameSeconds > 0.0)
        std::cout << slowFrameLine(slowFrameSeconds, heavySettingsText()) << std::endl;
    Tessaloom::ProgramVariantAging::frameEnded(now);
    // Heap return learns of variants freed at this frame end before its own frameEnded runs with
    // the same time.
    if (Tessaloom::ProgramVariantAging::variantsFreedAtLastEnd())
        freedHeapReturn.heapFreed();
    freedHeapReturn.frameEnded(now);
}

std::string TestInterface::heavySettingsText() const
{
    // Empty means there are no heavy settings to name; slowFrameLine then prints only the time.
    return std::string();
}

void TestInterface::releaseBaseResources()
{
    hudTextCache.release();
    frameRateTextCache.release();
    passTextCache.release();
    // glIsList keeps a name that was never made, or was already deleted, away from glDeleteLists.
    if (glIsList(hudDisplayList))
        glDeleteLists(hudDisplayList, 1);
    // Deleting null does nothing, so this and the destructor can both run in either order.
    delete driverInfo;
    driverInfo = nullptr;
}

void TestInterface::drawHUD()
{
    if (updateHUD)
    {
        // Rebuilt only when updateHUD is set, for example by a resize; otherwise the cached text
        // is drawn again.
        hudTextCache.update(hudLines(), hudTextColour(), screenWidth, screenHeight);
        updateHUD = false;
    }
    hudTextCache.draw();
}

void TestInterface::showFrameRate()
{
    timerNowCount = platformTickCount();
    const double microsecondsPerTick = 1000000.0 / static_cast<double>(timerFrequency);
    // A start count of 0 means no interval has begun yet.
    if (timerStartCount == 0)
    {
        // The first frame starts the first interval; the frames after it are counted.
        timerStartCount = timerNowCount;
        frameCount = 0;
    }
    else
        ++frameCount;
    timeStartMicroseconds = static_cast<double>(timerStartCount) * microsecondsPerTick;
    timeNowMicroseconds = static_cast<double>(timerNowCount) * microsecondsPerTick;

    // With start at 1,000,000 ticks, now at 3,000,000 and 1,000,000 ticks per second, the interval
    // is 2.0 s. An empty report means the interval goes on.
    const std::string report =
        frameRateReportText(frameCount, (timeNowMicroseconds - timeStartMicroseconds) * 0.000001);
    if (!report.empty())
    {
        frameRateText = report;
        frameCount = 0;
        // The next interval begins where this one ended, so no time goes uncounted.
        timerStartCount = timerNowCount;
        std::cout << "Current framerate: " << frameRateText << std::endl;
    }

    // Placed again each frame from the current text and window size, so a new text or a resize
    // moves the line.
    const std::vector<HUDLine> line = {
        {frameRateTextX(screenWidth, frameRateText), frameRateTextY(screenHeight), frameRateText}};
    frameRateTextCache.update(line, frameRateColour(), screenWidth, screenHeight);
    frameRateTextCache.draw();
    // The pass averages are taken exactly when a frame-rate interval ends, so both reports end
    // together.
    showPassTimes(!report.empty());
}

void TestInterface::showPassTimes(bool intervalEnded)
{
    PassTimer& timer = PassTimer::instance();
    // Nothing is gathered while the timer is off or hidden, so frames of that time never enter an
    // average.
    if (!timer.active() || !timer.showOnHUD)
        return;
    // Frames move out of the timer on each call and pile up until the interval ends.
    for (PassFrame& frame : timer.takeFrames())
        passFramesOfInterval.push_back(std::move(frame));
    if (intervalEnded)
    {
        const std::vector<PassSample> averages = averagePassTimes(passFramesOfInterval);
        passFramesOfInterval.clear();
        std::cout << passLogLine(averages) << std::endl;
        // The shown lines keep the last averages; between interval ends the same lines are drawn
        // again.
        passHudLinesShown = passHudLines(averages, screenWidth, screenHeight);
    }
    passTextCache.update(passHudLinesShown, frameRateColour(), screenWidth, screenHeight);
    passTextCache.draw();
}

void TestInterface::mouse(int button, int state, int x, int y)
{
    // The position of every event becomes the reference for the next motion delta.
    mouseX = static_cast<double>(static_cast<float>(x));
    mouseY = static_cast<double>(static_cast<float>(y));

    switch (button)
    {
    case 0:
    case 1:
    case 2:
    {
        // Buttons 0, 1 and 2 rotate, pan and zoom. A press (state 0) starts the mode, a release
        // (state 1) stops it, and any other state leaves it as it was.
        bool* flag = button == 0 ? &mouseRotating : (button == 1 ? &mousePanning : &mouseZooming);
        if (state == 0)
            *flag = true;
        else if (state == 1)
            *flag = false;
        break;
    }
    case 3:
    case 4:
    {
        // The wheel, as FreeGLUT reports it without a wheel callback: each notch
        // comes as a press and a release, and only the press moves the camera.
        if (state != 0)
            break;
        // The step grows with distance. At distance 20 the factor is 3, so one notch moves 0.45;
        // at 0 or below it moves 0.15. Button 3 moves closer.
        const double factor = cameraDistance > 0.0 ? cameraDistance / 10.0 + 1.0 : 1.0;
        const double step = 0.15 * factor;
        cameraDistance += (button == 3) ? -step : step;
        break;
    }
    default:
        break;
    }
}

void TestInterface::motion(int x, int y)
{
    // Only one mode acts per move, in the order rotate, pan, zoom, even when several buttons are
    // down.
    if (mouseRotating)
    {
        const double dx = x - mouseX;
        const double dy = y - mouseY;
        mouseX = x;
        mouseY = y;
        // One degree per pixel: 10 pixels right turns 10 degrees about Y, and moving down lowers
        // cameraAngleX.
        cameraAngleY += dx;
        cameraAngleX -= dy;
    }
    else if (mousePanning)
    {
        // At distance 10 the factor is 3, so a drag of 100 pixels pans 1.5 units.
        const double factor = cameraDistance > 0.0 ? cameraDistance / 5.0 + 1.0 : 1.0;
        cameraPanX += (x - mouseX) * 0.005 * factor;
        cameraPanY -= (y - mouseY) * 0.005 * factor;
        mouseX = x;
        mouseY = y;
    }
    else if (mouseZooming)
    {
        const double factor = cameraDistance > 0.0 ? cameraDistance / 10.0 + 1.0 : 1.0;
        // Zoom follows only Y, so mouseX stays as it was; dragging down 20 pixels at distance 0
        // adds 1.0.
        cameraDistance += (y - mouseY) * 0.05 * factor;
        mouseY = y;
    }
}

void setSceneLightingStates(bool enable)
{
    // Switched as a group: the textured quad turns all six off, then forces them on again.
    const GLenum lightingStates[] = {GL_LIGHTING, GL_NORMALIZE,      GL_LIGHT0,
                                     GL_LIGHT1,   GL_COLOR_MATERIAL, GL_VERTEX_PROGRAM_TWO_SIDE};
    for (GLenum state : lightingStates)
    {
        if (enable)
            glEnable(state);
        else
            glDisable(state);
    }
}

void TestInterface::drawFullScreenTexturedQuad(GLuint texture)
{
    const float* clear = backgroundColour();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    setSceneLightingStates(false);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Both matrices are identity, so corners at -1 and 1 span the whole viewport.
    glLoadIdentity();

    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.00001f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.00001f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 0.00001f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 0.00001f);
    glEnd();

    // Pops in reverse order of the pushes, projection first, and leaves modelview current.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);

    // Forced, not restored: the quad switches the six lighting states on whatever they were.
    setSceneLightingStates(true);
}

// The test's image, read and fitted by the texture fitting (framework/TextureLoading.h),
// uploaded to texture unit 0 with linear filtering, repeat wrapping and sphere-map
// coordinate generation modes (generation itself is enabled by the test that draws).
void TestInterface::prepareTexture()
{
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);

    // No separator is added, so the directory string must end with its own.
    const std::string path = texturesDirectory + textureFileName;
    // Short-circuit order: the file check runs before DevIL opens the file, and the layout is read
    // only after a successful load.
    if (!imageFileIsSafeForDevIL(path) || !ilLoadImage(path.c_str()) ||
        !imageLayoutIsConsistent(ilGetInteger(IL_IMAGE_FORMAT), ilGetInteger(IL_IMAGE_TYPE),
                                 ilGetInteger(IL_IMAGE_BPP)))
    {
        std::cout << textureLoadFailedMessage(path) << std::endl;
        textureLoadFailed = true;
    }
    else if (!ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE))
    {
        std::cout << textureConvertFailedMessage(path) << std::endl;
        textureLoadFailed = true;
    }
    else
    {
        // The result is the image itself, a new fitted image, or 0 when fitting failed; the checks
        // below handle each case.
        const ILuint fitted = fitImageForTexture(image, maxTextureWidth, maxTextureHeight);

        glGenTextures(1, &textureName);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textureName);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_REPEAT));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_REPEAT));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

        // When fitting failed there are no pixels to give: the texture stays empty.
        if (fitted != 0)
        {
            ilBindImage(fitted);
            const ILubyte* pixels = ilGetData();
            const ILint format = ilGetInteger(IL_IMAGE_FORMAT);
            const ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
            const ILint width = ilGetInteger(IL_IMAGE_WIDTH);
            const ILint bytesPerPixel = ilGetInteger(IL_IMAGE_BPP);
            // Bytes per pixel doubles as the legacy component count of the internal format.
            glTexImage2D(GL_TEXTURE_2D, 0, bytesPerPixel, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
        }

        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);

        std::cout << textureLoadedMessage(path) << std::endl;

        // Only a separate fitted image is deleted here; when fitting returned the image itself,
        // the deletion below frees it once.
        if (fitted != 0 && fitted != image)
            ilDeleteImages(1, &fitted);
    }

    // Freed on every path; the GL texture holds its own copy of the pixels.
    ilDeleteImages(1, &image);
}
