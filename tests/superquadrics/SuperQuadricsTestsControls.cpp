// The keys and HUD of the super quadrics scene (test 2), and the shared
// settings logic of the shaded scenes they are built on, checked without GL:
// log lines byte for byte, the state each key leaves, the rebuild it asks for,
// the keys a driver refuses, and every HUD line with its position.

#include "framework/SceneUniformValues.h"
#include "framework/ScenePasses.h"
#include "superquadrics/SuperQuadricSubmission.h"
#include "superquadrics/SuperQuadricsControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessaloom;

namespace
{
// The function-key codes match GLUT's GLUT_KEY_F1 to GLUT_KEY_F12 values, so the special-key tests
// pass the same integers a GLUT callback would, and the failure messages print them after an "F".
constexpr int F1 = 1, F2 = 2, F3 = 3, F4 = 4, F5 = 5, F6 = 6, F7 = 7, F8 = 8, F9 = 9, F10 = 10, F11 = 11,
              F12 = 12;

// Mesa on this machine: tessellation, core geometry shaders (no
// GL_ARB_geometry_shader4, none needed), framebuffer objects and packed
// depth-stencil.
SceneCapabilities fullDriver()
{
    // All four capability flags are on here, so a key refused under this driver is refused because
    // of scene state, such as LOD being off, and not because of missing hardware.
    SceneCapabilities capabilities;
    capabilities.tessellation = true;
    capabilities.geometryShader = true;
    capabilities.frameBufferObject = true;
    capabilities.depthStencil = true;
    return capabilities;
}

SceneCapabilities bareDriver()
{
    // A default-constructed capability set, which the tests treat as lacking tessellation and
    // geometry shaders: the HUD then reports both as "Not Supported!".
    return SceneCapabilities{};
}

// gtest builds a new fixture for each test, so every test starts from default settings, a 1280 x
// 720 view and the full driver. Keys pressed within one test build on each other's results.
class SuperQuadricsControlsTest : public ::testing::Test
{
  protected:
    // Default settings mean VBOs, the Phong model, 38 slices and segments, repetition 1, LOD off,
    // tessellation level 32 and alpha 1, as the starting HUD and the refusal checks show.
    SuperQuadricsSceneSettings settings;
    SceneView view;
    // Tests that need a poorer driver overwrite this before pressing keys. The helpers read it on
    // each call, so the change takes effect at once.
    SceneCapabilities capabilities = fullDriver();

    void SetUp() override
    {
        // Every HUD position in the start-up test depends on this size. For example, the top lines
        // sit at y 705, fifteen pixels below the height of 720.
        view.screenWidth = 1280;
        view.screenHeight = 720;
    }

    // Both helpers work on the fixture's own settings, view and capabilities, so the state each
    // key leaves is the state the next key sees.
    SceneKeyResult key(unsigned char k) { return applySuperQuadricsKey(k, settings, view, capabilities); }
    SceneKeyResult special(int k) { return applySuperQuadricsSpecialKey(k, settings, view, capabilities); }

    // A key's log line, or "<nothing>" for a key that writes nothing.
    std::string logOf(unsigned char k)
    {
        // The key is applied for its side effects as well, so calling logOf twice toggles a
        // setting twice. The motion-blur test relies on this to step the size repeatedly.
        const SceneKeyResult result = key(k);
        return result.logLine.empty() ? "<nothing>" : result.logLine;
    }
    std::string logOfSpecial(int k)
    {
        const SceneKeyResult result = special(k);
        return result.logLine.empty() ? "<nothing>" : result.logLine;
    }

    // The default of 311904 position doubles gives the starting HUD's 103968 vertices and 34656
    // triangles, a third and a ninth of it. memoryNow feeds both memory lines.
    std::vector<HUDLine> hud(size_t positionDoubles = 311904, int32_t memoryNow = 0)
    {
        SuperQuadricsHUDFigures figures;
        figures.positionDoubles = positionDoubles;
        // A fixed vendor text keeps the memory line identical on every machine, so the start-up
        // HUD can be compared byte for byte.
        figures.videoMemoryText = "No information available for this GL vendor";
        figures.videoMemoryMegabytes = memoryNow;
        return superQuadricsHUDLines(settings, view, capabilities, figures);
    }

    // The HUD line at (x, y); fails the test when there is none.
    std::string hudTextAt(int x, int y)
    {
        // The HUD is rebuilt from the current settings on every lookup, so a lookup made after a
        // key press sees the change. The first line at the given position wins.
        for (const HUDLine& line : hud())
            if (line.x == x && line.y == y)
                return line.text;
        // ADD_FAILURE records the failure without stopping the test, and the empty return then
        // also fails the caller's string comparison.
        ADD_FAILURE() << "no HUD line at " << x << ", " << y;
        return "";
    }
};

// The cases run as one sequence, so each line shows the state left by the ones before. Upper-case
// letters act on the same setting as their lower-case keys: 'V' after 'v' turns VSynch back on,
// and 'Z' undoes 'x', going from 39 back to 38.
TEST_F(SuperQuadricsControlsTest, EveryKeyLogsItsLineExactly)
{
    struct Case
    {
        unsigned char key;
        const char* line;
    };
    // Applied in order from the starting settings.
    const Case cases[] = {
        {'v', "Toggle VSynch: off"},
        {'V', "Toggle VSynch: on"},
        {'a', "Toggle AutoRotate: on"},
        {'r', "Camera reset."},
        {'b', "Toggle BlackOrWhiteBackground: off"},
        {'B', "Toggle BlackOrWhiteBackground: on"},
        {'w', "Toggle Wireframe: on"},
        {'x', "Slices: 39 Segments: 39\n"},
        {'Z', "Slices: 38 Segments: 38\n"},
        {'p', "Geometry repetition: 2\n"},
        {'O', "Geometry repetition: 1\n"},
        {'c', "Toggle Colored Objects: off"},
        {'e', "Toggle Geometry Explosion: on"},
        {'g', "Toggle Gouraud Shading: off"},
        {'u', "Toggle UI Information Display: off"},
        {'U', "Toggle UI Information Display: on"},
        {'1', "currentLightingModel: FIXED_PIPELINE"},
        {'2', "currentLightingModel: PHONG"},
        {'3', "currentLightingModel: BLINN_PHONG"},
        {'4', "currentLightingModel: GAUSSIAN"},
        {'5', "currentLightingModel: TOON"},
        {'6', "currentLightingModel: GOOCH"},
        {'9', "currentLODModel: PN_TRIANGLES"},
        {'0', "currentLODModel: PHONG_TESSELLATION"},
        {'l', "Toggle Lights: Positional Lights"},
        {'L', "Toggle Lights: Directional Lights"},
        {'d', "Toggle Oren Nayar Diffure Model:on"},
        {'f', "Toggle Fog:on"},
        {'F', "Toggle Fog:off"},
        {'t', "Toggle Texturing:on"},
        {'s', "Toggle Spherical Mapping:on"},
        {'j', "Toggle Outline:off"}, // '6' switched the outline on
        {'k', "Toggle High Quality Outline:on"},
        {'[', "motionBlurSize: 0.55"},
        {']', "motionBlurSize: 0.6"},
        {'q', "<nothing>"},
        {27, "\nEscape pressed, now exiting Test: Super Quadrics Tests.\n"},
    };
    // A key that logs nothing is compared as "<nothing>", so a silent key and a key with an empty
    // expected line cannot be confused.
    for (const Case& c : cases)
        EXPECT_EQ(c.line, logOf(c.key)) << "key '" << c.key << "'";
}

// F6 appears twice because it toggles. F7 to F9 choose the geometry shader with LOD off, and F10
// to F12 the same modes with LOD on. Codes 0, 13 and 100 are not handled and must log nothing.
TEST_F(SuperQuadricsControlsTest, FunctionKeysLogTheirLines)
{
    struct Case
    {
        int key;
        const char* line;
    };
    const Case cases[] = {
        {F1, "currentVBOTest: USE_NO_CACHING_METHOD_1"},
        {F2, "currentVBOTest: USE_NO_CACHING_METHOD_2"},
        {F3, "currentVBOTest: USE_VERTEX_ARRAYS"},
        {F4, "currentVBOTest: USE_DISPLAY_LISTS"},
        {F5, "currentVBOTest: USE_VBOS"},
        {F6, "useMotionBlurForScene: ACCUM BUFFER"},
        {F6, "useMotionBlurForScene: NO_USE"},
        {F7, "currentGeometryShader: NO_USE with LOD turned off."},
        {F8, "currentGeometryShader: PASS_THRU with LOD turned off."},
        {F9, "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned off."},
        {F10, "currentGeometryShader: NO_USE with LOD turned on."},
        {F11, "currentGeometryShader: PASS_THRU with LOD turned on."},
        {F12, "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned on."},
        {0, "<nothing>"},
        {13, "<nothing>"},
        {100, "<nothing>"}, // GLUT_KEY_LEFT
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, logOfSpecial(c.key)) << "F" << c.key;
    // The unhandled codes after F12 must leave the last real choices in place:
    // CREATE_NORMAL_GEOMETRY with LOD on from F12, and VBOs from F5.
    EXPECT_EQ(CREATE_NORMAL_GEOMETRY, settings.currentGeometryShader);
    EXPECT_TRUE(settings.useTessellationLOD);
    EXPECT_EQ(USE_VBOS, settings.currentVBOTest);
}

TEST_F(SuperQuadricsControlsTest, TessellationKeysStepWithinTheirBounds)
{
    // F10 turns tessellation LOD on first. With LOD off, the alpha, level and space keys are
    // refused even on a driver with tessellation, as the refusal test shows.
    special(F10);
    struct Case
    {
        unsigned char key;
        float before;
        const char* line;
        float after;
    };
    // Alpha moves in steps of 0.05 and is clamped to [0, 1]. For example, 0.03 minus 0.05 gives 0,
    // and 0.97 plus 0.05 gives 1. Setting the field before each key makes every case independent.
    const Case alphaCases[] = {
        {'7', 1.0f, "tessellationAlpha: 0.95", 0.95f}, {'8', 1.0f, "tessellationAlpha: 1", 1.0f},
        {'7', 0.03f, "tessellationAlpha: 0", 0.0f},    {'8', 0.97f, "tessellationAlpha: 1", 1.0f},
        {'8', 0.5f, "tessellationAlpha: 0.55", 0.55f},
    };
    for (const Case& c : alphaCases)
    {
        settings.tessellationAlpha = c.before;
        EXPECT_EQ(c.line, logOf(c.key)) << c.key << " at " << c.before;
        EXPECT_FLOAT_EQ(c.after, settings.tessellationAlpha);
    }
    // The level moves in whole steps and is clamped to [1, 64]: 63 plus 1 gives 64, 64 stays, and
    // 1 stays. 'M' raises the level like 'm'.
    const Case levelCases[] = {
        {'m', 64.0f, "tessellationLevel: 64", 64.0f}, {'m', 63.0f, "tessellationLevel: 64", 64.0f},
        {'n', 1.0f, "tessellationLevel: 1", 1.0f},    {'n', 32.0f, "tessellationLevel: 31", 31.0f},
        {'M', 32.0f, "tessellationLevel: 33", 33.0f},
    };
    for (const Case& c : levelCases)
    {
        settings.tessellationLevel = c.before;
        EXPECT_EQ(c.line, logOf(c.key)) << c.key << " at " << c.before;
        // An exact comparison is sound here because the levels are small whole numbers, which a
        // float holds exactly.
        EXPECT_EQ(c.after, settings.tessellationLevel);
    }
    // Adaptive tessellation starts on, so two presses of space give false and then true.
    EXPECT_EQ("useAdaptiveTessellation: false", logOf(' '));
    EXPECT_EQ("useAdaptiveTessellation: true", logOf(' '));
}

TEST_F(SuperQuadricsControlsTest, MotionBlurSizeStepsStayBetweenFiveAndNinetyFivePercent)
{
    // From the default of 0.6, seven presses of ']' reach 0.95. The eighth press stays at 0.95,
    // which shows the upper clamp.
    const std::vector<std::string> raised = {"0.65", "0.7", "0.75", "0.8", "0.85", "0.9", "0.95", "0.95"};
    for (const std::string& value : raised)
        EXPECT_EQ("motionBlurSize: " + value, logOf(']'));

    // 0.92 plus 0.05 would be 0.97, which is clamped to 0.95. Likewise, 0.08 minus 0.05 would be
    // 0.03, which is clamped to 0.05, and a further press stays there.
    view.motionBlurSize = 0.92f;
    EXPECT_EQ("motionBlurSize: 0.95", logOf(']'));
    view.motionBlurSize = 0.08f;
    EXPECT_EQ("motionBlurSize: 0.05", logOf('['));
    EXPECT_EQ("motionBlurSize: 0.05", logOf('['));
    EXPECT_FLOAT_EQ(0.05f, view.motionBlurSize);
}

TEST_F(SuperQuadricsControlsTest, GeometryKeysClampButAlwaysRebuild)
{
    struct Case
    {
        unsigned char key;
        int32_t slices;
        int32_t repetition;
        const char* line;
        int32_t slicesAfter;
        int32_t repetitionAfter;
    };
    // Slices and segments move together within [3, 50], and repetition within [1, 250]. A key at a
    // bound changes nothing, yet it still asks for a rebuild and logs the value.
    const Case cases[] = {
        {'x', 50, 1, "Slices: 50 Segments: 50\n", 50, 1},
        {'x', 49, 1, "Slices: 50 Segments: 50\n", 50, 1},
        {'z', 3, 1, "Slices: 3 Segments: 3\n", 3, 1},
        {'z', 4, 1, "Slices: 3 Segments: 3\n", 3, 1},
        {'p', 38, 250, "Geometry repetition: 250\n", 38, 250},
        {'p', 38, 249, "Geometry repetition: 250\n", 38, 250},
        {'o', 38, 1, "Geometry repetition: 1\n", 38, 1},
    };
    for (const Case& c : cases)
    {
        settings.slices = settings.segments = c.slices;
        settings.geometryRepetition = c.repetition;
        // Clearing the flag before each case means a true flag afterwards can only come from this
        // key.
        settings.geometryNeedsRebuild = false;
        EXPECT_EQ(c.line, logOf(c.key)) << c.key;
        EXPECT_EQ(c.slicesAfter, settings.slices);
        EXPECT_EQ(c.slicesAfter, settings.segments);
        EXPECT_EQ(c.repetitionAfter, settings.geometryRepetition);
        EXPECT_TRUE(settings.geometryNeedsRebuild) << c.key;
    }
}

TEST_F(SuperQuadricsControlsTest, LightingModelKeysSetTheOutlines)
{
    // The toon model brings an outline along when none is on.
    key('5');
    // Starting from no outline, the toon model switches the simple outline on and leaves the
    // high-quality one off.
    EXPECT_EQ(TOON, settings.currentLightingModel);
    EXPECT_EQ(1, settings.useOutline);
    EXPECT_EQ(0, settings.useHighQualityOutline);
    // Any other model switches both outlines off.
    key('2');
    EXPECT_EQ(0, settings.useOutline);
    EXPECT_EQ(0, settings.useHighQualityOutline);

    // With the high-quality outline on, '5' and '6' keep it as it is.
    key('k');
    // The high-quality outline is on when '6' is pressed, so GOOCH takes neither outline change:
    // the simple outline stays off and the high-quality one stays on.
    key('6');
    EXPECT_EQ(GOOCH, settings.currentLightingModel);
    EXPECT_EQ(0, settings.useOutline);
    EXPECT_EQ(1, settings.useHighQualityOutline);
    key('2');
    EXPECT_EQ(0, settings.useOutline);
    EXPECT_EQ(0, settings.useHighQualityOutline);

    // The two outlines exclude each other when switched on.
    key('j');
    // Switching one outline on switches the other off. Pressing 'j' again therefore trades the
    // high-quality outline back for the simple one.
    key('k');
    EXPECT_EQ(0, settings.useOutline);
    EXPECT_EQ(1, settings.useHighQualityOutline);
    key('j');
    EXPECT_EQ(1, settings.useOutline);
    EXPECT_EQ(0, settings.useHighQualityOutline);
}

TEST_F(SuperQuadricsControlsTest, TexturingAndSphereMappingMoveTogether)
{
    // 's' turns spherical mapping and texturing on or off together. 't' from sphere mapping keeps
    // texturing on but drops the mapping.
    EXPECT_EQ("Toggle Spherical Mapping:on", logOf('s'));
    EXPECT_EQ(1, settings.useTexturing);
    EXPECT_EQ(1, settings.useSphericalMapping);
    EXPECT_EQ("Toggle Spherical Mapping:off", logOf('s'));
    EXPECT_EQ(0, settings.useTexturing);
    EXPECT_EQ(0, settings.useSphericalMapping);

    // From sphere mapping, 't' leaves plain texturing.
    key('s');
    EXPECT_EQ("Toggle Texturing:on", logOf('t'));
    EXPECT_EQ(1, settings.useTexturing);
    EXPECT_EQ(0, settings.useSphericalMapping);
    EXPECT_EQ("Toggle Texturing:off", logOf('t'));
    EXPECT_EQ(0, settings.useTexturing);
}

TEST_F(SuperQuadricsControlsTest, EnvironmentMappingIsClearedByTextureKeysOfATestThatHasIt)
{
    int32_t useEnvironmentMapping = 1;
    settings.useTexturing = settings.useSphericalMapping = 1;
    // The shared applySceneKey takes a pointer to an environment-mapping flag for scenes that have
    // one. 't' clears that flag while leaving plain texturing on.
    applySceneKey('t', settings, view, capabilities, &useEnvironmentMapping);
    EXPECT_EQ(1, settings.useTexturing);
    EXPECT_EQ(0, settings.useSphericalMapping);
    EXPECT_EQ(0, useEnvironmentMapping);

    useEnvironmentMapping = 1;
    settings.useTexturing = settings.useSphericalMapping = 1;
    // With environment mapping on, 's' from both flags on keeps sphere mapping on and logs "on",
    // unlike the off toggle at 439, where no such flag was passed.
    const SceneKeyResult result = applySceneKey('s', settings, view, capabilities, &useEnvironmentMapping);
    EXPECT_EQ("Toggle Spherical Mapping:on", result.logLine);
    EXPECT_EQ(1, settings.useSphericalMapping);
    EXPECT_EQ(1, settings.useTexturing);
    EXPECT_EQ(0, useEnvironmentMapping);
}

TEST_F(SuperQuadricsControlsTest, KeysTheDriverCannotServeDoNothing)
{
    struct Driver
    {
        const char* name;
        SceneCapabilities capabilities;
        bool lodOn;
        std::vector<unsigned char> refusedKeys;
        std::vector<int> refusedSpecials;
    };
    // Each variant takes one capability away from, or adds the amdati flag to, the full driver, so
    // each refused key can be tied to a single difference.
    SceneCapabilities amd = fullDriver();
    amd.amdati = true;
    SceneCapabilities noDepthStencil = fullDriver();
    noDepthStencil.depthStencil = false;
    SceneCapabilities noFramebuffers = fullDriver();
    noFramebuffers.frameBufferObject = false;
    const Driver drivers[] = {
        {"no tessellation", bareDriver(), false, {'7', '8', '9', '0', 'n', 'm', ' ', 'k'}, {F10, F11, F12}},
        {"tessellation, LOD off", fullDriver(), false, {'7', '8', 'n', 'm', ' '}, {}},
        {"ATI/AMD", amd, false, {'[', ']'}, {F6}},
        {"no packed depth-stencil", noDepthStencil, false, {'k'}, {}},
        {"no framebuffer objects", noFramebuffers, false, {'k'}, {}},
    };
    for (const Driver& driver : drivers)
    {
        for (unsigned char k : driver.refusedKeys)
        {
            // Fresh settings and view for each key mean every refusal is checked against the
            // defaults: alpha 1, level 32, adaptive on, PN_TRIANGLES, no high-quality outline and
            // a blur size of 0.6.
            SuperQuadricsSceneSettings fresh;
            // Defaults ask for a rebuild, so the flag is cleared here, or the rebuild check below
            // could not fail.
            fresh.geometryNeedsRebuild = false;
            SceneView freshView = view;
            const SceneKeyResult result = applySuperQuadricsKey(k, fresh, freshView, driver.capabilities);
            EXPECT_TRUE(result.logLine.empty()) << driver.name << ": '" << k << "'";
            EXPECT_EQ(1.0f, fresh.tessellationAlpha);
            EXPECT_EQ(32.0f, fresh.tessellationLevel);
            EXPECT_TRUE(fresh.useAdaptiveTessellation);
            EXPECT_EQ(PN_TRIANGLES, fresh.currentLODModel);
            EXPECT_EQ(0, fresh.useHighQualityOutline);
            EXPECT_EQ(0.6f, freshView.motionBlurSize);
            EXPECT_FALSE(fresh.geometryNeedsRebuild);
        }
        for (int k : driver.refusedSpecials)
        {
            SuperQuadricsSceneSettings fresh;
            SceneView freshView = view;
            const SceneKeyResult result =
                applySuperQuadricsSpecialKey(k, fresh, freshView, driver.capabilities);
            EXPECT_TRUE(result.logLine.empty()) << driver.name << ": F" << k;
            // A refused F10 to F12 must leave LOD off, and a refused F6 must leave motion blur
            // off.
            EXPECT_FALSE(fresh.useTessellationLOD);
            EXPECT_FALSE(freshView.useMotionBlurForScene);
        }
    }
    // F7 to F9 never check the geometry stage: the bare driver takes them.
    capabilities = bareDriver();
    EXPECT_EQ("currentGeometryShader: PASS_THRU with LOD turned off.", logOfSpecial(F8));
}

TEST_F(SuperQuadricsControlsTest, MotionBlurKeyAsksForAFreshAccumulationBuffer)
{
    // Switching motion blur on asks for the accumulation buffer to be reset. Switching it off does
    // not ask for a reset.
    special(F6);
    EXPECT_TRUE(view.useMotionBlurForScene);
    EXPECT_TRUE(view.resetAccumulationBuffer);
    // The test clears the request by hand, as a rendered frame would, so the check after the
    // second F6 shows that turning off does not raise it again.
    view.resetAccumulationBuffer = false; // the next frame reloads it
    special(F6);
    EXPECT_FALSE(view.useMotionBlurForScene);
    EXPECT_FALSE(view.resetAccumulationBuffer);
}

TEST_F(SuperQuadricsControlsTest, RebuildFlagsFollowKeyAndMethod)
{
    enum Rule
    {
        NEVER,
        IF_LISTS,
        ALWAYS
    };
    struct KeyRule
    {
        unsigned char key;
        Rule rule;
    };
    struct SpecialRule
    {
        int key;
        Rule rule;
    };
    // Lighting-model keys and F1 to F3, F5 and F7 to F12 rebuild only when display lists are the
    // method. The geometry keys and F4 always rebuild, even from display lists. The remaining keys
    // listed never rebuild.
    const KeyRule keyRules[] = {
        {'1', IF_LISTS}, {'2', IF_LISTS}, {'3', IF_LISTS}, {'4', IF_LISTS}, {'5', IF_LISTS}, {'6', IF_LISTS},
        {'z', ALWAYS},   {'x', ALWAYS},   {'o', ALWAYS},   {'p', ALWAYS},   {'e', ALWAYS},   {'c', NEVER},
        {'g', NEVER},    {'f', NEVER},    {'t', NEVER},    {'s', NEVER},    {'j', NEVER},    {'k', NEVER},
        {'l', NEVER},    {'d', NEVER},    {'w', NEVER},    {'b', NEVER},    {'[', NEVER},    {'9', NEVER},
    };
    const SpecialRule specialRules[] = {
        {F1, IF_LISTS}, {F2, IF_LISTS}, {F3, IF_LISTS}, {F4, ALWAYS},    {F5, IF_LISTS},  {F6, NEVER},
        {F7, IF_LISTS}, {F8, IF_LISTS}, {F9, IF_LISTS}, {F10, IF_LISTS}, {F11, IF_LISTS}, {F12, IF_LISTS},
    };
    const VBOTestMode methods[] = {USE_NO_CACHING_METHOD_1, USE_NO_CACHING_METHOD_2, USE_VERTEX_ARRAYS,
                                   USE_DISPLAY_LISTS, USE_VBOS};
    // For example, '1' under USE_VERTEX_ARRAYS expects no rebuild, while '1' under
    // USE_DISPLAY_LISTS and 'x' under any method expect one.
    auto expected = [](Rule rule, VBOTestMode method)
    { return rule == ALWAYS || (rule == IF_LISTS && method == USE_DISPLAY_LISTS); };

    for (VBOTestMode method : methods)
    {
        for (const KeyRule& r : keyRules)
        {
            // Every key and method pair starts from fresh settings, so no earlier key's rebuild
            // request can hide a missing one.
            SuperQuadricsSceneSettings fresh;
            fresh.currentVBOTest = method;
            fresh.geometryNeedsRebuild = false;
            SceneView freshView = view;
            applySuperQuadricsKey(r.key, fresh, freshView, capabilities);
            EXPECT_EQ(expected(r.rule, method), fresh.geometryNeedsRebuild)
                << "'" << r.key << "' from " << vboTestModeLogName(method);
        }
        for (const SpecialRule& r : specialRules)
        {
            SuperQuadricsSceneSettings fresh;
            fresh.currentVBOTest = method;
            fresh.geometryNeedsRebuild = false;
            SceneView freshView = view;
            applySuperQuadricsSpecialKey(r.key, fresh, freshView, capabilities);
            EXPECT_EQ(expected(r.rule, method), fresh.geometryNeedsRebuild)
                << "F" << r.key << " from " << vboTestModeLogName(method);
        }
    }
}

TEST_F(SuperQuadricsControlsTest, AKeyNeverCancelsARebuildAlreadyAskedFor)
{
    // 'x' and then F1 before the next frame: the geometry of 39 slices must still be built.
    settings.geometryNeedsRebuild = false;
    // 'x' asks for a rebuild. F1 switches from VBOs to a no-caching method, after which '2' and F7
    // need no rebuild. Keys only set the flag and never clear it, so it stays true.
    key('x');
    special(F1);
    key('2');
    special(F7);
    EXPECT_TRUE(settings.geometryNeedsRebuild);
}

TEST_F(SuperQuadricsControlsTest, CameraResetIsLeftToTheTest)
{
    // The key handler only reports the reset and the exit through its result. Moving the camera
    // and leaving the loop are left to the caller.
    const SceneKeyResult reset = key('r');
    EXPECT_TRUE(reset.resetCamera);
    EXPECT_FALSE(key('a').resetCamera);
    EXPECT_TRUE(key(27).leaveMainLoop);
    EXPECT_FALSE(key('e').leaveMainLoop);
}

TEST_F(SuperQuadricsControlsTest, HUDAtTheStartIn1280By720)
{
    // The order is fixed: six centre lines about geometry and memory, two at the lower right, then
    // the left column from top to bottom. The centre "Tessellation Level" shows the slice count,
    // while the left "TessellationLevel" shows "-" while LOD is off.
    const std::vector<HUDLine> expected = {
        {491, 705, "Number of Rendered Triangles: 34656"},
        {491, 690, "Number of Rendered Vertices:  103968"},
        {491, 675, "Tessellation Level:           38"},
        {491, 660, "Geometry Repetition:          1"},
        {491, 645, "Current Video Memory Usage:   No information available for this GL vendor"},
        {491, 630, "Memory difference from last Test Scenario: 0"},
        {1136, 25, "VSynch: on"},
        {1136, 10, "AutoRotate: off"},
        {1, 705, "Press F1-F2-F3-F4-F5 for Testing Scenarios"},
        {1, 690, "CurrentVBOTest: USE VBOS"},
        {1, 670, "Press 1-2-3-4-5-6 for Testing Lighting Models"},
        {1, 655, "CurrentLightingModel: PHONG"},
        {1, 635, "Press 'l' key for Directional Lights"},
        {1, 620, "Press 'd' key to toggle the Oren Nayar Diffure Model on"},
        {1, 600, "Press F6 for Scene Motion Blur"},
        {1, 585, "Motion Blur: NO USE"},
        {1, 570, "Motion Blur Size: -"},
        {1, 550, "Press F7-to-F12 for Testing GS & Tess LOD Performance"},
        {1, 535, "CurrentGeometryShader: NO USE"},
        {1, 515, "Press '9' & '0' for Tess LOD Model"},
        {1, 500, "CurrentLODModel: NO USE"},
        {1, 485, "TessellationLevel: -"},
        {1, 470, "TessellationAlpha: -"},
        {1, 450, "Press 't' key to toggle Texturing on"},
        {1, 435, "Press 's' key to toggle Spherical Mapping on"},
        {1, 420, "Press 'j' key to toggle Outline on"},
        {1, 405, "Press 'k' key to toggle High Quality Outline on"},
        {1, 390, "Press '7' key to lower  Tessellation Alpha "},
        {1, 375, "Press '8' key to refine Tessellation Alpha "},
        {1, 360, "Press '[' key to lower  Motion Blur Size "},
        {1, 345, "Press ']' key to refine Motion Blur Size "},
        {1, 330, "Press 'n' key to lower  Tessellation Level "},
        {1, 315, "Press 'm' key to refine Tessellation Level "},
        {1, 300, "Press 'space' key for AutoLOD off"},
        {1, 205, "Press 'f' key to toggle Fog on"},
        {1, 190, "Press 'g' key to toggle Gouraud Shading off (Fixed Pipeline only)"},
        {1, 175, "Press 'c' key to toggle Colored Objects off"},
        {1, 160, "Press 'e' key to toggle Geometry Explosion on"},
        {1, 145, "Press 'o' key to lower  Geometry Repetition levels"},
        {1, 130, "Press 'p' key to refine Geometry Repetition levels"},
        {1, 115, "Press 'z' key to lower  Super Quadrics tessellation levels"},
        {1, 100, "Press 'x' key to refine Super Quadrics tessellation levels"},
        {1, 85, "Press 'b' key to toggle Black background"},
        {1, 70, "Press 'w' key to toggle Wireframe on"},
        {1, 55, "Press 'a' key to toggle AutoRotate on"},
        {1, 40, "Press 'r' key to reset  the camera"},
        {1, 25, "Press 'v' key to toggle VSynch off"},
        {1, 10, "Press 'u' key to toggle UI Information off"},
    };
    const std::vector<HUDLine> lines = hud();
    // Checking the sizes first makes the indexed comparisons below stay in range.
    ASSERT_EQ(expected.size(), lines.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].x, lines[i].x) << expected[i].text;
        EXPECT_EQ(expected[i].y, lines[i].y) << expected[i].text;
        EXPECT_EQ(expected[i].text, lines[i].text);
    }
}

TEST_F(SuperQuadricsControlsTest, HUDFollowsTheSettings)
{
    // With LOD on, the left LOD lines show the default model, level and alpha instead of "-".
    // After '0', '7' and space, they show the new model and alpha, and the space prompt flips to
    // "on".
    special(F10);
    EXPECT_EQ("CurrentLODModel: PN TRIANGLES", hudTextAt(1, 500));
    EXPECT_EQ("TessellationLevel: 32", hudTextAt(1, 485));
    EXPECT_EQ("TessellationAlpha: 1", hudTextAt(1, 470));
    key('0');
    key('7');
    key(' ');
    EXPECT_EQ("CurrentLODModel: PHONG TESSELLATION", hudTextAt(1, 500));
    EXPECT_EQ("TessellationAlpha: 0.95", hudTextAt(1, 470));
    EXPECT_EQ("Press 'space' key for AutoLOD on", hudTextAt(1, 300));

    special(F6);
    EXPECT_EQ("Motion Blur: ACCUM BUFFER", hudTextAt(1, 585));
    EXPECT_EQ("Motion Blur Size: 0.6", hudTextAt(1, 570));

    // Switching to vertex arrays, the Gaussian model and positional lights flips each prompt to
    // name the other choice. 'x' and 'p' raise the centre lines to 39 slices and a repetition of
    // 2.
    special(F3);
    key('4');
    key('l');
    key('b');
    key('x');
    key('p');
    EXPECT_EQ("CurrentVBOTest: USE VERTEX ARRAYS", hudTextAt(1, 690));
    EXPECT_EQ("CurrentLightingModel: GAUSSIAN", hudTextAt(1, 655));
    EXPECT_EQ("Press 'l' key for Positional Lights", hudTextAt(1, 635));
    EXPECT_EQ("Press 'b' key to toggle White background", hudTextAt(1, 85));
    EXPECT_EQ("Tessellation Level:           39", hudTextAt(491, 675));
    EXPECT_EQ("Geometry Repetition:          2", hudTextAt(491, 660));

    // The memory lines compare the figure of the last rebuild with the current one.
    settings.memoryAtLastRebuild = 5;
    // The difference is unsigned in effect: 12 against 5 and 5 against 12 both give 7.
    EXPECT_EQ("Memory difference from last Test Scenario: 7", hud(311904, 12)[5].text);
    settings.memoryAtLastRebuild = 12;
    EXPECT_EQ("Memory difference from last Test Scenario: 7", hud(311904, 5)[5].text);
    // An empty scene (its memory could not be had) counts nothing.
    EXPECT_EQ("Number of Rendered Triangles: 0", hud(0)[0].text);
}

TEST_F(SuperQuadricsControlsTest, HUDNamesWhatTheDriverLacks)
{
    capabilities = bareDriver();
    // Without a geometry stage or tessellation, both lines say "Not Supported!" instead of naming
    // a mode.
    EXPECT_EQ("CurrentGeometryShader: Not Supported!", hudTextAt(1, 535));
    EXPECT_EQ("CurrentLODModel: Not Supported!", hudTextAt(1, 500));

    capabilities.geometryShader = true;
    const std::pair<int, const char*> modes[] = {
        {F7, "CurrentGeometryShader: NO USE"},
        {F8, "CurrentGeometryShader: PASS THRU"},
        {F9, "CurrentGeometryShader: CREATE NORMAL GEOMETRY"},
    };
    // Once geometry shaders are present, each of F7 to F9 is named on the HUD with underscores
    // turned into spaces.
    for (const auto& [fKey, text] : modes)
    {
        special(fKey);
        EXPECT_EQ(text, hudTextAt(1, 535));
    }
}

TEST_F(SuperQuadricsControlsTest, HUDBlocksMoveWithTheWindow)
{
    view.screenWidth = 1536;
    view.screenHeight = 864;
    const std::vector<HUDLine> lines = hud();
    // At 1536 x 864 the centre block moves right, to x 619 from 491, and the right block moves to
    // x 1392 from 1136. Both top lines sit at y 849, while the bottom lines keep their y.
    EXPECT_EQ((HUDLine{619, 849, "Number of Rendered Triangles: 34656"}), lines[0]);
    EXPECT_EQ((HUDLine{1392, 25, "VSynch: on"}), lines[6]);
    EXPECT_EQ((HUDLine{1, 849, "Press F1-F2-F3-F4-F5 for Testing Scenarios"}), lines[8]);
    EXPECT_EQ((HUDLine{1, 10, "Press 'u' key to toggle UI Information off"}), lines.back());
    // The centre block rounds towards zero, also left of the window's edge.
    view.screenWidth = 100;
    // In a 100-pixel window the centre block starts left of the edge, at x -98.
    EXPECT_EQ(-98, hud()[0].x);
}

// ---- Plain pieces of the frame ----

TEST(SuperQuadricsSubmissionPlanTest, GridPlacesAndColoursTheTwelveSolids)
{
    struct Case
    {
        int preset;
        float x, y;
        float red, green;
    };
    // The presets fill a grid of four columns and three rows. preset / 3 picks the column, with x
    // = -4.5 + 3 * column, and preset % 3 picks the row, with y = 3 - 3 * row. Preset 7 gives
    // column 2, so x 1.5, and row 1, so y 0. Red is column / 4, and green is row / 3.
    const Case cases[] = {
        {0, -4.5f, 3.0f, 0.0f, 0.0f},         {1, -4.5f, 0.0f, 0.0f, 1.0f / 3.0f},
        {2, -4.5f, -3.0f, 0.0f, 2.0f / 3.0f}, {3, -1.5f, 3.0f, 0.25f, 0.0f},
        {7, 1.5f, 0.0f, 0.5f, 1.0f / 3.0f},   {11, 4.5f, -3.0f, 0.75f, 2.0f / 3.0f},
    };
    for (const Case& c : cases)
    {
        float translation[3];
        superQuadricGridTranslation(c.preset, translation);
        EXPECT_EQ(c.x, translation[0]) << c.preset;
        EXPECT_EQ(c.y, translation[1]) << c.preset;
        EXPECT_EQ(0.0f, translation[2]);
        float colour[4];
        superQuadricShapeColour(c.preset, true, colour);
        EXPECT_FLOAT_EQ(c.red, colour[0]) << c.preset;
        EXPECT_FLOAT_EQ(c.green, colour[1]) << c.preset;
        EXPECT_EQ(0.5f, colour[2]);
        EXPECT_EQ(1.0f, colour[3]);
        superQuadricShapeColour(c.preset, false, colour);
        // Without colouring, the four components must multiply to 1, as they do for opaque white.
        EXPECT_EQ(1.0f, colour[0] * colour[1] * colour[2] * colour[3]);
    }
}

TEST(SuperQuadricsSubmissionPlanTest, UntessellatedShapesAreTheSameInEveryLayer)
{
    using P = SuperQuadricPrimitive;
    std::vector<int> untessellated;
    for (int preset = 0; preset < 12; ++preset)
    {
        // The true argument asks for the tessellated layer. Only presets 2, 8 and 11 stay plain
        // triangles drawn with the lighting program, and the rest become patches.
        const P primitive = superQuadricShapePrimitive(true, preset);
        if (primitive == P::TRIANGLES_WITH_LIGHTING_PROGRAM)
            untessellated.push_back(preset);
        else
            EXPECT_EQ(P::PATCHES, primitive);
    }
    EXPECT_EQ((std::vector<int>{2, 8, 11}), untessellated);
    // Without tessellation, every preset is plain triangles, so the untessellated shapes look the
    // same in both layers.
    for (int preset = 0; preset < 12; ++preset)
        EXPECT_EQ(P::TRIANGLES, superQuadricShapePrimitive(false, preset));
}

TEST(SuperQuadricsSubmissionPlanTest, LightingValuesFollowTheGeometryShaderMode)
{
    SuperQuadricsSceneSettings settings;
    settings.useTexturing = 1;
    settings.useFog = 1;
    settings.currentLightingModel = GOOCH;
    // PASS_THRU turns on triangle shrinking, CREATE_NORMAL_GEOMETRY turns on normals, and NO_USE
    // turns on neither. The other values come from the settings and arguments and must not depend
    // on the mode.
    const std::pair<GeometryShaderMode, std::pair<bool, bool>> modes[] = {
        {NO_USE, {false, false}}, {PASS_THRU, {true, false}}, {CREATE_NORMAL_GEOMETRY, {false, true}}};
    for (const auto& [mode, flags] : modes)
    {
        settings.currentGeometryShader = mode;
        const SurfaceLightingValues values = surfaceLightingValues(settings, false, 0.25f, true);
        EXPECT_EQ(GOOCH, values.lightingModel);
        EXPECT_EQ(flags.first, values.shrinkTriangles) << mode;
        EXPECT_EQ(flags.second, values.normals) << mode;
        EXPECT_TRUE(values.texturing);
        EXPECT_FALSE(values.environmentMapping);
        EXPECT_TRUE(values.enforceColor);
        EXPECT_FALSE(values.blackOrWhite);
        EXPECT_TRUE(values.fog);
        EXPECT_EQ(1.0f, values.sceneScaleFactor);
        EXPECT_EQ(1.0f, values.opacity);
        EXPECT_EQ(0.25f, values.timer);
    }
    settings.currentLODModel = PHONG_TESSELLATION;
    settings.tessellationAlpha = 0.5f;
    // The LOD values copy the model and alpha set just above, and the level and adaptive flag keep
    // their defaults of 32 and true.
    const TessellationLODValues lod = tessellationLODValues(settings);
    EXPECT_EQ(PHONG_TESSELLATION, lod.lodModel);
    EXPECT_EQ(0.5f, lod.tessellationAlpha);
    EXPECT_EQ(32.0f, lod.tessellationLevel);
    EXPECT_TRUE(lod.useAdaptiveTessellation);
    EXPECT_TRUE(lod.useTrianglePositionAdaptiveTessellationMetric);
    EXPECT_FALSE(lod.useLightAdaptiveTessellationMetric);
    EXPECT_FALSE(lod.useContourAdaptiveTessellationMetric);
}

TEST(SuperQuadricsSubmissionPlanTest, LightsCircleFromTheFirstFrame)
{
    // Each call adds 2π / 600, about 0.0104720, to the angle, which the 600-frame loop below
    // confirms.
    const float angle = advanceLightAngle(0.0f);
    EXPECT_NEAR(0.0104720, angle, 1e-7);
    const SceneLightPositions first = sceneLightPositions(angle, angle, false);
    const float light0[4] = {2.0105f, 2.99995f, -1.9895f, 0.0f};
    const float light1[4] = {-1.00005f, -1.9895f, 2.99995f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(light0[i], first.light0[i], 1e-4) << i;
        EXPECT_NEAR(light1[i], first.light1[i], 1e-4) << i;
    }
    // The fourth component is the homogeneous w: 0 for directional lights and 1 when positional
    // lights are chosen.
    EXPECT_EQ(1.0f, sceneLightPositions(angle, angle, true).light0[3]);

    // A whole turn takes 600 frames.
    float turning = 0.0f;
    for (int frame = 0; frame < 600; ++frame)
        turning = advanceLightAngle(turning);
    EXPECT_NEAR(2.0 * 3.14159265, turning, 1e-3);
}
} // namespace

TEST(SuperQuadricsSubmissionPlanTest, OutlineTargetFactorFitsTheDriverLimits)
{
    // Limits: renderbuffer, texture, viewport width, viewport height.
    struct
    {
        int32_t width, height;
        OutlineTargetLimits limits;
        int32_t factor, targetWidth, targetHeight, limitingSize;
    } cases[] = {
        // Twice the window where everything fits (Mesa: 16384 everywhere).
        {1536, 864, {16384, 16384, 16384, 16384}, 2, 3072, 1728, 0},
        // Exactly at the limit still fits.
        {8192, 100, {16384, 16384, 16384, 16384}, 2, 16384, 200, 0},
        // A 4K full screen on a 4096 driver: 7680 x 4320 does not fit, the window size does.
        {3840, 2160, {4096, 4096, 4096, 4096}, 1, 3840, 2160, 4096},
        // Only one limit too small: the texture; the height is the one that overflows.
        {1000, 3000, {16384, 4096, 16384, 16384}, 1, 1000, 3000, 4096},
        // The viewport limits count per axis: a tall target against a short viewport height.
        {1000, 2100, {16384, 16384, 16384, 4000}, 1, 1000, 2100, 4000},
        // Of several limits exceeded, the smallest is named.
        {3000, 3000, {5000, 4096, 16384, 16384}, 1, 3000, 3000, 4096},
        // Unknown limits (0) are ignored.
        {3840, 2160, {0, 0, 0, 0}, 2, 7680, 4320, 0},
        // A window larger than every limit stays at factor 1: never below the window.
        {20000, 10, {16384, 16384, 16384, 16384}, 1, 20000, 10, 16384},
        // A height of 1 (after a zero-height resize).
        {800, 1, {16384, 16384, 16384, 16384}, 2, 1600, 2, 0},
        // No wrap-around of the product for a huge window.
        {1 << 30, 10, {16384, 16384, 16384, 16384}, 1, 1 << 30, 10, 16384},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The factor starts at 2 and falls to 1 when either scaled dimension exceeds any non-zero
        // limit. limitingSize is the smallest limit exceeded, or 0 when the target fits, and the
        // factor never drops below the window size.
        const OutlineTargetSize size = outlineTargetSize(c.width, c.height, c.limits);
        EXPECT_EQ(c.factor, size.factor);
        EXPECT_EQ(c.targetWidth, size.width);
        EXPECT_EQ(c.targetHeight, size.height);
        EXPECT_EQ(c.limitingSize, size.limitingSize);
        // The lowered-factor line is empty exactly when the factor stays at 2, so the test ties
        // the message to the case where the factor falls to 1.
        EXPECT_EQ(c.factor == 2, outlineFactorLoweredLine(c.width, c.height, size).empty());
    }
    // A larger preferred factor comes down one step at a time to the first that fits.
    const OutlineTargetSize three = outlineTargetSize(1500, 1000, {4096, 4096, 4096, 4096}, 4);
    EXPECT_EQ(2, three.factor);
    EXPECT_EQ(3000, three.width);

    EXPECT_EQ("Depth Stencil FBO Render-to-texture multiplicationFactor lowered from 2 to 1: 7680x4320 exceeds "
              "the driver's size limit of 4096.",
              outlineFactorLoweredLine(3840, 2160, outlineTargetSize(3840, 2160, {4096, 4096, 4096, 4096})));
}

TEST(ScenePlanning, TessellatedLinesAreWorkedAroundOnlyOnMesaSoftwareDrivers)
{
    struct Case
    {
        bool mesa;
        const char* renderer;
        bool fault;
    };
    // The fault is reported only when the driver is Mesa and the renderer names llvmpipe or
    // softpipe. An empty renderer name never matches.
    const Case cases[] = {
        {true, "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {true, "softpipe", true},
        // Mesa's hardware drivers and other vendors rasterise lines without the software draw module.
        {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {false, "NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        // The name alone is not enough: a non-Mesa driver that happens to mention it is left alone.
        {false, "llvmpipe", false},
        {true, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fault, tessellatedLinesFault(c.mesa, c.renderer)) << c.renderer;
}
