#pragma once
// The abstract base of the three interactive tests. It holds what they share:
// window size, mouse camera, common toggles, frame-rate timer, cached HUD, the
// file names from the command line, the driver capabilities object and the GL
// state every test starts from. The entry point hands each GLUT event to one of
// the virtual operations below.

#include "framework/BitmapTextCache.h"
#include "framework/FrameHelpers.h"
#include "framework/FreedHeapReturn.h"
#include "framework/PassTimes.h"
#include "framework/KeyTable.h"
#include "framework/SceneView.h"
#include "framework/SlowFrameWarning.h"
#include "gl/OpenGLDriverInfo.h"

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a test's scene submits, for the benchmark's results.
struct SceneFigures
{
    long long triangles = 0;
    long long vertices = 0;
    // A key asked for the geometry to be built again, and no frame has done it yet.
    bool rebuildPending = false;
};

// What a test imported from files, handed to the next test of the same number so
// that it starts from it instead of importing again (a benchmark runs every
// scenario on a fresh test). Each test that has such data derives its own type.
struct ImportedTestData
{
    virtual ~ImportedTestData() = default;
};

// The window values (size, VSync, auto-rotation, background, wireframe, HUD,
// motion blur) are the SceneView base: one copy, handed as it is to the keys.
class TestInterface : public SceneView
{
  public:
    int32_t maxTextureWidth = 256;
    int32_t maxTextureHeight = 256;
    OpenGLDriverInfo* driverInfo = nullptr;
    GLuint hudDisplayList = 0;
    bool updateHUD = true;
    bool mouseRotating = false;
    bool mousePanning = false;
    bool mouseZooming = false;
    double mouseX = 0.0;
    double mouseY = 0.0;
    double cameraAngleX = 0.0;
    double cameraAngleY = 0.0;
    double cameraPanX = 0.0;
    double cameraPanY = 0.0;
    double cameraDistance = 0.0;
    double timeStartMicroseconds = 0.0;
    double timeNowMicroseconds = 0.0;
    int64_t timerFrequency = 0;
    int64_t timerStartCount = 0; // 0 until the first frame starts the first interval
    int64_t timerNowCount = 0;
    int32_t frameCount = 0;
    std::string frameRateText; // empty until the first interval of a second or more has passed
    // The HUD and the frame-rate text, drawn into textures only when they change.
    BitmapTextCache hudTextCache;
    BitmapTextCache frameRateTextCache;
    // The pass-time lines below the frame rate (PassTimer::showOnHUD), and the frames of the interval.
    BitmapTextCache passTextCache;
    std::vector<PassFrame> passFramesOfInterval;
    GLuint textureName = 0;
    std::string texturesDirectory;
    std::string textureFileName;
    std::string modelsDirectory;
    std::string modelFileName;
    std::string modelLoaderDescriptorFileName;
    bool useMultiSample;
    float timer = 0.0f;
    // Reports frames of 5 s and more (finishFrame), at most once every 30 s.
    SlowFrameWarning slowFrameWarning;
    // prepareTexture could not load or convert the image (a scripted run ends with a failure status).
    bool textureLoadFailed = false;
    // A model file the test was given could not be imported (likewise).
    bool modelLoadFailed = false;
    // Gives freed heap back after frames that freed a lot (finishFrame).
    FreedHeapReturn freedHeapReturn;
    // A key or a resize may have changed what the frames hold: once they settle, the freed heap is given
    // back (freedHeapReturn).
    void settingsChanged();

    // Needs a current GL context with initialised GL entry points. Prints the
    // driver report, initialises DevIL and sets the starting GL state.
    TestInterface(int32_t screenWidth, int32_t screenHeight, std::string texturesDirectory,
                  std::string textureFileName, std::string modelsDirectory, std::string modelFileName,
                  std::string modelLoaderDescriptorFileName, bool useMultiSample);
    // Releases memory only; GL objects are released in close().
    virtual ~TestInterface();

    TestInterface(const TestInterface&) = delete;
    TestInterface& operator=(const TestInterface&) = delete;

    virtual void renderScene() = 0;
    virtual void changeSize(int width, int height) = 0;
    // A key: what its row did (written, acted on), and what became of it.
    virtual KeyOutcome keyboard(unsigned char key, int x, int y) = 0;
    virtual KeyOutcome specialKeys(int key, int x, int y) = 0;
    // The mouse camera, the same for every test.
    virtual void mouse(int button, int state, int x, int y);
    virtual void motion(int x, int y);
    virtual void close() = 0;

    // Counts the frame and, once an interval of a second or more has passed,
    // logs frames / seconds of that interval and starts the next one. Draws the
    // last rate in the top-right corner in frameRateColour() (nothing before the
    // first report), from its cache. With the pass times on the HUD, their
    // averages over the same interval are logged and drawn below it.
    void showFrameRate();

    // Clears the window and draws the texture over the whole viewport.
    void drawFullScreenTexturedQuad(GLuint texture);

    // Loads texturesDirectory + textureFileName into textureName (unit 0), fitted
    // to powers of two within maxTextureWidth x maxTextureHeight.
    void prepareTexture();

    // The HUD, cached in hudTextCache: shown from the cache while updateHUD is
    // false; otherwise hudLines() are built and drawn into the cache again when
    // they differ from what it holds. A resize sets updateHUD.
    void drawHUD();

    // The test's HUD as lines of text at window positions (pixels from the
    // lower-left corner); no GL needed, so it can be checked directly.
    virtual std::vector<HUDLine> hudLines() const = 0;

    // The triangles and vertices the scene submits per frame, and whether a rebuild is pending.
    virtual SceneFigures sceneFigures() const = 0;

    // The settings a slow-frame report names as what makes frames heavy: none in the base (test 1).
    virtual std::string heavySettingsText() const;

    // Gives up what the test imported, for the next test of its number; none in the base. The test
    // is not drawn again afterwards.
    virtual std::unique_ptr<ImportedTestData> releaseImportedData() { return nullptr; }

    // Black text on the white background, white text on the black one.
    const float* hudTextColour() const;
    // The clear colour for the current background.
    const float* backgroundColour() const;

  protected:
    // The pass-time lines of the last interval, drawn every frame (showFrameRate).
    void showPassTimes(bool intervalEnded);
    std::vector<HUDLine> passHudLinesShown;

    // The frame-rate text colour; tests 2 and 3 use the HUD text colour.
    virtual const float* frameRateColour() const { return hudTextColour(); }

    // The VSync request, made early in every frame and in every resize.
    void requestVSync() const;

    // The camera transform shared by the tests: pan and distance, then the two angles.
    void applyCameraTransform() const;

    // Resize steps shared by every test up to the viewing transform: stores the
    // size, logs it, requests VSync and sets up the projection and the model-view
    // identity. The test then calls its own gluLookAt.
    void beginChangeSize(int width, int height);
    // Flushes and reports a GL error of the resize.
    void endChangeSize();
    // Flushes, swaps and reports a GL error of the frame, and a frame that took seconds.
    void finishFrame();
    // Camera reset (key 'r'): the five camera fields back to 0; mouseX/mouseY stay.
    void resetCamera();
    // Deletes the HUD caches (their textures and hudDisplayList) and the driver
    // object; every test's close() ends with it.
    void releaseBaseResources();
};

// Called by every test right before it swaps the buffers of a frame, when set:
// the entry point uses it to keep a finished frame for its screenshot.
using FrameHook = void (*)();
extern FrameHook beforeBufferSwap;

// Enables or disables the six lighting states: GL_LIGHTING, GL_NORMALIZE, GL_LIGHT0, GL_LIGHT1,
// GL_COLOR_MATERIAL and GL_VERTEX_PROGRAM_TWO_SIDE.
void setSceneLightingStates(bool enable);

// The starting quality state: multisampling, smoothing and the nicest hints.
void enableQualityRendering(bool multiSample, bool nvidia);
// The mirror image for render-to-texture passes: everything off, fastest hints.
void disableQualityRendering(bool multiSample, bool nvidia);

// One line of bitmap text at window position (x, y) in the 9x15 font. Leaves
// GL_TEXTURE_2D enabled, whatever it was before.
void drawBitmapString(const char* text, int x, int y, const float colour[4]);
