// The keys and the HUD of the model loader test as plain logic: every log line, the rules between the
// texturing switches, the adaptive tessellation cycle, refused keys and the HUD text at its positions.

#include "modelloader/ModelLoaderControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessaloom;

namespace
{
// Turns on every feature flag the key logic checks, so no key is refused for a missing feature.
// The refusal test starts again from a default SceneCapabilities instead.
SceneCapabilities everything()
{
    SceneCapabilities capabilities;
    capabilities.tessellation = true;
    capabilities.geometryShader = true;
    capabilities.frameBufferObject = true;
    capabilities.depthStencil = true;
    return capabilities;
}

// Only the screen size is set; the other view fields keep their defaults, such as the motion blur
// size of 0.6 that the bracket keys start from.
SceneView viewOf(int width, int height)
{
    SceneView view;
    view.screenWidth = width;
    view.screenHeight = height;
    return view;
}

// Each test gets a fresh fixture, so it starts from the default settings. Within one test,
// settings, view and capabilities persist across presses because every call takes them by
// reference, so the order of presses decides each expected line.
class ModelLoaderKeysTest : public ::testing::Test
{
  protected:
    // Returns only the log line. Tests that need the rebuild, reset or leave flags call
    // applyModelLoaderKey directly.
    std::string press(unsigned char key)
    {
        const SceneKeyResult result = applyModelLoaderKey(key, settings, view, capabilities);
        return result.logLine;
    }
    // The key is the function key's number, 1 for F1 through 12 for F12, as the tests below pass
    // it.
    std::string pressSpecial(int key)
    {
        return applyModelLoaderSpecialKey(key, settings, view, capabilities).logLine;
    }

    ModelLoaderSettings settings;
    SceneView view = viewOf(1280, 720);
    SceneCapabilities capabilities = everything();
};
} // namespace

// Several other tests rely on these defaults: display lists as the method, tessellation LOD off
// (so '7' and space are refused), alpha 1, level 32 and the triangle-position metric.
TEST(ModelLoaderSettingsTest, StartValues)
{
    const ModelLoaderSettings settings;
    EXPECT_EQ(USE_DISPLAY_LISTS, settings.currentVBOTest);
    EXPECT_EQ(PHONG, settings.currentLightingModel);
    EXPECT_EQ(NO_USE, settings.currentGeometryShader);
    EXPECT_EQ(PN_TRIANGLES, settings.currentLODModel);
    EXPECT_EQ(ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC, settings.currentAdaptiveTesselationMode);
    EXPECT_FALSE(settings.useTessellationLOD);
    EXPECT_EQ(1.0f, settings.tessellationAlpha);
    EXPECT_EQ(32.0f, settings.tessellationLevel);
    EXPECT_TRUE(settings.useAdaptiveTessellation);
    EXPECT_TRUE(settings.useTrianglePositionAdaptiveTessellationMetric);
    EXPECT_FALSE(settings.useLightAdaptiveTessellationMetric);
    EXPECT_FALSE(settings.useContourAdaptiveTessellationMetric);
    EXPECT_EQ(0, settings.useEnvironmentMapping);
    EXPECT_EQ(0, settings.useBackFaceCulling);
    EXPECT_EQ(1, settings.useColoredObjects);
    EXPECT_EQ(1, settings.useGouraudShading);
    EXPECT_EQ(0.0f, settings.lightAngle);
}

// Each key is pressed twice, so the first line shows the state right after one toggle. For
// example, 'v' first logs off because VSynch starts on. The table order matters: 'q' and 'Q' share
// one flag, and 'E', 's', 't' each leave all three texturing flags off before the next entry runs.
TEST_F(ModelLoaderKeysTest, LogLineOfEveryToggle)
{
    // The key, the log line after its first press and the log line after its second.
    struct Case
    {
        unsigned char key;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {'v', "Toggle VSynch: off", "Toggle VSynch: on"},
        {'A', "Toggle AutoRotate: on", "Toggle AutoRotate: off"},
        {'b', "Toggle BlackOrWhiteBackground: off", "Toggle BlackOrWhiteBackground: on"},
        {'W', "Toggle Wireframe: on", "Toggle Wireframe: off"},
        {'c', "Toggle Colored Objects: off", "Toggle Colored Objects: on"},
        {'g', "Toggle Gouraud Shading: off", "Toggle Gouraud Shading: on"},
        {'q', "Toggle Back Face Culling: on", "Toggle Back Face Culling: off"},
        {'Q', "Toggle Back Face Culling: on", "Toggle Back Face Culling: off"},
        {'u', "Toggle UI Information: off", "Toggle UI Information: on"},
        {'l', "Toggle Lights: Positional Lights", "Toggle Lights: Directional Lights"},
        {'d', "Toggle Oren Nayar Diffure Model:on", "Toggle Oren Nayar Diffure Model:off"},
        {'F', "Toggle Fog:on", "Toggle Fog:off"},
        {'j', "Toggle Outline:on", "Toggle Outline:off"},
        {'k', "Toggle High Quality Outline:on", "Toggle High Quality Outline:off"},
        {'E', "Toggle Environment Mapping:on", "Toggle Environment Mapping:off"},
        {'s', "Toggle Spherical Mapping:on", "Toggle Spherical Mapping:off"},
        {'t', "Toggle Texturing:on", "Toggle Texturing:off"},
        {'r', "Camera reset.", "Camera reset."},
    };
    for (const Case& c : cases)
    {
        // The key is streamed into the failure message to tell the cases apart.
        EXPECT_EQ(c.first, press(c.key)) << c.key;
        EXPECT_EQ(c.second, press(c.key)) << c.key;
    }
    // Upper-case 'R' also resets the camera; the test checks the resetCamera flag rather than the
    // log.
    EXPECT_TRUE(applyModelLoaderKey('R', settings, view, capabilities).resetCamera);
}

TEST_F(ModelLoaderKeysTest, LightingModelsAndTheirOutlines)
{
    // Names are indexed by the lighting model value, so the key '1' + model selects model number
    // model.
    const char* names[] = {"FIXED_PIPELINE", "PHONG", "BLINN_PHONG", "GAUSSIAN", "TOON", "GOOCH"};
    for (int model = 0; model < 6; ++model)
    {
        EXPECT_EQ(std::string("currentLightingModel: ") + names[model],
                  press(static_cast<unsigned char>('1' + model)));
        // The stored model equals the index, which ties '1' to FIXED_PIPELINE and '6' to GOOCH.
        EXPECT_EQ(model, settings.currentLightingModel);
    }

    // '5' with no outline switches the outline on; '2' afterwards switches it off again.
    settings.useOutline = settings.useHighQualityOutline = 0;
    press('5');
    EXPECT_EQ(1, settings.useOutline);
    EXPECT_EQ(0, settings.useHighQualityOutline);
    press('2');
    EXPECT_EQ(0, settings.useOutline);
    // '6' keeps a high-quality outline as it is.
    press('k');
    // GOOCH with a high-quality outline already on (set by 'k') does not add the plain outline.
    press('6');
    EXPECT_EQ(0, settings.useOutline);
    EXPECT_EQ(1, settings.useHighQualityOutline);
    // The fixed pipeline clears the high-quality outline that '6' kept.
    press('1');
    EXPECT_EQ(0, settings.useHighQualityOutline);
}

// The order of the presses is the point here. The settings start in display lists, and each press
// changes the method that the next one is judged against.
TEST_F(ModelLoaderKeysTest, RebuildRequestsFollowTheDisplayList)
{
    // In the display-list method the lighting models and F7-F12 recompile the list.
    EXPECT_TRUE(applyModelLoaderKey('3', settings, view, capabilities).rebuildCaches);
    // F10 in the display-list method also asks for a recompile.
    EXPECT_TRUE(applyModelLoaderSpecialKey(10, settings, view, capabilities).rebuildCaches);
    // F4 selects display lists again, which still asks for a rebuild although the method does not
    // change.
    EXPECT_TRUE(applyModelLoaderSpecialKey(4, settings, view, capabilities).rebuildCaches);
    // Leaving the display list asks for a rebuild; moving between the other methods does not.
    EXPECT_TRUE(applyModelLoaderSpecialKey(1, settings, view, capabilities).rebuildCaches);
    EXPECT_FALSE(applyModelLoaderSpecialKey(5, settings, view, capabilities).rebuildCaches);
    // A lighting model key outside the display-list method needs no rebuild.
    EXPECT_FALSE(applyModelLoaderKey('3', settings, view, capabilities).rebuildCaches);
    EXPECT_FALSE(applyModelLoaderSpecialKey(7, settings, view, capabilities).rebuildCaches);
    EXPECT_FALSE(applyModelLoaderSpecialKey(3, settings, view, capabilities).rebuildCaches);
    // F4 comes back from vertex arrays (F3) into the display list, so it asks for a rebuild again.
    EXPECT_TRUE(applyModelLoaderSpecialKey(4, settings, view, capabilities).rebuildCaches);
}

// F1–F5 pick the submission method and F6 toggles motion blur. F7–F9 pick the geometry shader mode
// with LOD off, and F10–F12 pick the same three modes with LOD on.
TEST_F(ModelLoaderKeysTest, FunctionKeys)
{
    const char* lines[] = {"currentVBOTest: USE_NO_CACHING_METHOD_1",
                           "currentVBOTest: USE_NO_CACHING_METHOD_2",
                           "currentVBOTest: USE_VERTEX_ARRAYS",
                           "currentVBOTest: USE_DISPLAY_LISTS",
                           "currentVBOTest: USE_VBOS",
                           "useMotionBlurForScene: ACCUM BUFFER",
                           "currentGeometryShader: NO_USE with LOD turned off.",
                           "currentGeometryShader: PASS_THRU with LOD turned off.",
                           "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned off.",
                           "currentGeometryShader: NO_USE with LOD turned on.",
                           "currentGeometryShader: PASS_THRU with LOD turned on.",
                           "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned on."};
    // All twelve keys are pressed in order, so the state checked next is what F5, F6 and F12 left.
    for (int key = 1; key <= 12; ++key)
        EXPECT_EQ(lines[key - 1], pressSpecial(key)) << "F" << key;
    EXPECT_EQ(USE_VBOS, settings.currentVBOTest);
    EXPECT_TRUE(view.useMotionBlurForScene);
    // Switching motion blur on also asks for the accumulation buffer to be reset.
    EXPECT_TRUE(view.resetAccumulationBuffer);
    EXPECT_TRUE(settings.useTessellationLOD);
    EXPECT_EQ(CREATE_NORMAL_GEOMETRY, settings.currentGeometryShader);
    // A second F6 turns motion blur off again.
    EXPECT_EQ("useMotionBlurForScene: NO_USE", pressSpecial(6));

    // F7-F12 leave the outlines alone.
    settings.useOutline = 1;
    pressSpecial(8);
    EXPECT_EQ(1, settings.useOutline);
    // F8 switches LOD off, as F7–F9 all do, while the outline flag set above stays.
    EXPECT_FALSE(settings.useTessellationLOD);
}

TEST_F(ModelLoaderKeysTest, TessellationAlphaSteps)
{
    // Refused while tessellation is off.
    EXPECT_EQ("", press('7'));
    EXPECT_EQ(1.0f, settings.tessellationAlpha);
    // F10 switches LOD on, so the alpha keys are accepted from here.
    pressSpecial(10);
    // From the initial 1.0, '7' gives 0.95 and '8' leaves 1.0.
    EXPECT_EQ("tessellationAlpha: 0.95", press('7'));
    EXPECT_EQ("tessellationAlpha: 1", press('8'));
    // At the upper bound of 1 the key still logs but the value stays.
    EXPECT_EQ("tessellationAlpha: 1", press('8'));
    EXPECT_EQ(1.0f, settings.tessellationAlpha);
    settings.tessellationAlpha = 0.03f;
    // From 0.03 a step down would go negative, so the value stops at the lower bound of 0, and a
    // further press keeps 0.
    EXPECT_EQ("tessellationAlpha: 0", press('7'));
    EXPECT_EQ("tessellationAlpha: 0", press('7'));
}

TEST_F(ModelLoaderKeysTest, MotionBlurSizeSteps)
{
    // From the initial 0.6, ']' seven times; more presses keep 0.95.
    const char* values[] = {"0.65", "0.7", "0.75", "0.8", "0.85", "0.9", "0.95", "0.95"};
    for (const char* value : values)
        EXPECT_EQ(std::string("motionBlurSize: ") + value, press(']'));
    view.motionBlurSize = 0.05f;
    // 0.05 is the lower bound: '[' there still logs but leaves the size unchanged.
    EXPECT_EQ("motionBlurSize: 0.05", press('['));
    EXPECT_EQ(0.05f, view.motionBlurSize);
}

TEST_F(ModelLoaderKeysTest, TessellationLevelSteps)
{
    // F10 switches LOD on; otherwise the level keys are refused.
    pressSpecial(10);
    settings.tessellationLevel = 64.0f;
    // The level moves in whole steps between 1 and 64. 'm' at 64 keeps 64 but still logs.
    EXPECT_EQ("tessellationLevel: 64", press('m'));
    // Upper-case 'N' lowers the level as 'n' does: 64 becomes 63.
    EXPECT_EQ("tessellationLevel: 63", press('N'));
    settings.tessellationLevel = 1.0f;
    // At the lower bound of 1, 'n' keeps 1 and still logs.
    EXPECT_EQ("tessellationLevel: 1", press('n'));
}

TEST_F(ModelLoaderKeysTest, LODModelKeys)
{
    // Unlike the alpha keys, '9' and '0' are accepted here without F10. Only the tessellation
    // capability gates them, as the refusal test shows.
    EXPECT_EQ("currentLODModel: PHONG_TESSELLATION", press('0'));
    EXPECT_EQ(PHONG_TESSELLATION, settings.currentLODModel);
    EXPECT_EQ("currentLODModel: PN_TRIANGLES", press('9'));
}

TEST_F(ModelLoaderKeysTest, TexturingSphereAndEnvironmentMapping)
{
    // 'e' switches all three on; 't' leaves plain texturing; a second 't' turns texturing off.
    press('e');
    EXPECT_EQ(1, settings.useEnvironmentMapping);
    EXPECT_EQ(1, settings.useSphericalMapping);
    EXPECT_EQ(1, settings.useTexturing);
    EXPECT_EQ("Toggle Texturing:on", press('t'));
    EXPECT_EQ(0, settings.useEnvironmentMapping);
    EXPECT_EQ(0, settings.useSphericalMapping);
    EXPECT_EQ(1, settings.useTexturing);
    EXPECT_EQ("Toggle Texturing:off", press('t'));
    EXPECT_EQ(0, settings.useTexturing);

    // 's' from environment mapping gives plain sphere mapping.
    press('e');
    EXPECT_EQ("Toggle Spherical Mapping:on", press('s'));
    EXPECT_EQ(0, settings.useEnvironmentMapping);
    EXPECT_EQ(1, settings.useSphericalMapping);
    EXPECT_EQ(1, settings.useTexturing);
    // 'e' from sphere mapping switches environment mapping on; 'e' again switches all three off.
    press('e');
    EXPECT_EQ(1, settings.useEnvironmentMapping);
    EXPECT_EQ("Toggle Environment Mapping:off", press('e'));
    EXPECT_EQ(0, settings.useSphericalMapping);
    EXPECT_EQ(0, settings.useTexturing);
}

TEST_F(ModelLoaderKeysTest, SpaceCyclesTheAdaptiveModes)
{
    // The message after << is the failure note. With LOD off, space neither logs nor moves the
    // mode.
    EXPECT_EQ("", press(' ')) << "refused while tessellation is off";
    EXPECT_EQ(ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC, settings.currentAdaptiveTesselationMode);
    // F11 switches LOD on (PASS_THRU with LOD) so the cycle is accepted.
    pressSpecial(11);
    struct Step
    {
        const char* line;
        // The four flags each mode sets. Mode 4 turns all three metrics on, and mode 0 turns
        // adaptive tessellation off with every metric.
        bool adaptive, position, light, contour;
    };
    const Step steps[] = {
        {"currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_LIGHT_METRIC", true, false, true, false},
        {"currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_CONTOUR_METRIC", true, false, false, true},
        {"currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_ALL_METRICS", true, true, true, true},
        {"currentAdaptiveTesselationMode: NO_ADAPTIVE_TESSELLATION", false, false, false, false},
        {"currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC", true, true, false,
         false},
    };
    // Each press advances from the mode the previous one left, in the order 2, 3, 4, 0, 1, ending
    // where it started.
    for (const Step& step : steps)
    {
        EXPECT_EQ(step.line, press(' '));
        EXPECT_EQ(step.adaptive, settings.useAdaptiveTessellation) << step.line;
        EXPECT_EQ(step.position, settings.useTrianglePositionAdaptiveTessellationMetric) << step.line;
        EXPECT_EQ(step.light, settings.useLightAdaptiveTessellationMetric) << step.line;
        EXPECT_EQ(step.contour, settings.useContourAdaptiveTessellationMetric) << step.line;
    }
}

TEST_F(ModelLoaderKeysTest, KeysOfMissingFeaturesDoNothing)
{
    // Every feature flag off, with only amdati set, so every feature-gated key should be refused.
    capabilities = SceneCapabilities();
    capabilities.amdati = true;
    // Copies taken before the presses, to show below that the refused keys changed nothing.
    const ModelLoaderSettings before = settings;
    const SceneView viewBefore = view;
    // Keys for environment mapping, high-quality outline, motion blur size, tessellation alpha,
    // LOD model, tessellation level and the adaptive cycle.
    for (unsigned char key : {'e', 'k', '[', ']', '7', '8', '9', '0', 'n', 'm', ' '})
    {
        const SceneKeyResult result = applyModelLoaderKey(key, settings, view, capabilities);
        EXPECT_EQ("", result.logLine) << key;
    }
    // F6 and the LOD function keys F10–F12 are refused as well; F7–F9 are not part of this list.
    for (int key : {6, 10, 11, 12})
        EXPECT_EQ("", pressSpecial(key)) << "F" << key;
    EXPECT_EQ(before.useEnvironmentMapping, settings.useEnvironmentMapping);
    EXPECT_EQ(before.useHighQualityOutline, settings.useHighQualityOutline);
    EXPECT_EQ(before.currentLODModel, settings.currentLODModel);
    EXPECT_EQ(before.useTessellationLOD, settings.useTessellationLOD);
    EXPECT_EQ(viewBefore.motionBlurSize, view.motionBlurSize);
    EXPECT_EQ(viewBefore.useMotionBlurForScene, view.useMotionBlurForScene);
}

TEST_F(ModelLoaderKeysTest, EscapeAndUnknownKeys)
{
    // 27 is the ASCII escape code. Its log line carries a leading and a trailing newline, and the
    // result asks the main loop to end.
    const SceneKeyResult escape = applyModelLoaderKey(27, settings, view, capabilities);
    EXPECT_EQ("\nEscape pressed, now exiting Test: Model Loader Tests.\n", escape.logLine);
    EXPECT_TRUE(escape.leaveMainLoop);
    // Keys with no binding log nothing and never ask for a cache rebuild.
    for (unsigned char key : {'x', 'z', 'o', 'p', 'h', '-'})
    {
        const SceneKeyResult result = applyModelLoaderKey(key, settings, view, capabilities);
        EXPECT_EQ("", result.logLine) << key;
        EXPECT_FALSE(result.rebuildCaches) << key;
    }
}

TEST(AdaptiveMetricNameTest, NamesByMode)
{
    // Mode 0 (no adaptive tessellation) and an out-of-range mode such as 9 both fall back to the
    // triangle-position name.
    EXPECT_STREQ("Triangle Position", adaptiveMetricName(0));
    EXPECT_STREQ("Triangle Position", adaptiveMetricName(1));
    EXPECT_STREQ("Light", adaptiveMetricName(2));
    EXPECT_STREQ("Contour", adaptiveMetricName(3));
    EXPECT_STREQ("All", adaptiveMetricName(4));
    EXPECT_STREQ("Triangle Position", adaptiveMetricName(9));
}

// ---- HUD ----

TEST(ModelLoaderHUDTest, EveryLineAtItsPositionWithTheStartSettings)
{
    const ModelLoaderSettings settings;
    SceneCapabilities capabilities = everything();
    // Without a geometry stage the HUD shows "Not Supported!" for the geometry shader line.
    capabilities.geometryShader = false;
    ModelLoaderHUDFigures figures;
    figures.totalFaces = 1200;
    figures.totalVertices = 3600;
    figures.videoMemoryText = "No information available for this GL vendor";
    const int W = 1280, H = 720;
    // The centre block starts at (1280 − 297) / 2 = 491 in integer division.
    const int c = (W - 297) / 2;
    // The lines are compared in order, one by one. The left column steps 15 pixels down from the
    // top, with 20 between groups. The status pair sits at W − 144, and the bottom block has fixed
    // heights from 145 down to 10 whatever H is. With LOD and motion blur off, the level, alpha,
    // adaptive and blur size lines show "-".
    const std::vector<HUDLine> expected = {
        {c, H - 15, "Total Number of Rendered Faces: 1200"},
        {c, H - 30, "Total Number of Rendered Vertices:  3600"},
        {c, H - 45, "Current Video Memory Usage:   No information available for this GL vendor"},
        {c, H - 60, "Memory difference from last Test Scenario: 0"},
        {W - 144, 25, "VSynch: on"},
        {W - 144, 10, "AutoRotate: off"},
        {1, H - 15, "Press F1-F2-F3-F4-F5 for Testing Scenarios"},
        {1, H - 30, "CurrentVBOTest: USE DISPLAY LISTS"},
        {1, H - 50, "Press 1-2-3-4-5-6 for Testing Lighting Models"},
        {1, H - 65, "CurrentLightingModel: PHONG"},
        {1, H - 85, "Press 'l' key for Directional Lights"},
        {1, H - 100, "Press 'd' key to toggle the Oren Nayar Diffure Model on"},
        {1, H - 120, "Press F6 for Scene Motion Blur"},
        {1, H - 135, "Motion Blur: NO USE"},
        {1, H - 150, "Motion Blur Size: -"},
        {1, H - 170, "Press F7-to-F12 for Testing GS & Tess LOD Performance"},
        {1, H - 185, "CurrentGeometryShader: Not Supported!"},
        {1, H - 205, "Press '9' & '0' for Tess LOD Model"},
        {1, H - 220, "CurrentLODModel: NO USE"},
        {1, H - 235, "TessellationLevel: -"},
        {1, H - 250, "TessellationAlpha: -"},
        {1, H - 265, "Adaptive Tessellation: -"},
        {1, H - 285, "Press 't' key to toggle Texturing on"},
        {1, H - 300, "Press 's' key to toggle Spherical Mapping on"},
        {1, H - 315, "Press 'e' key to toggle Environment Mapping on"},
        {1, H - 330, "Press 'j' key to toggle Outline on"},
        {1, H - 345, "Press 'k' key to toggle High Quality Outline on"},
        {1, H - 360, "Press '7' key to lower  Tessellation Alpha "},
        {1, H - 375, "Press '8' key to refine Tessellation Alpha "},
        {1, H - 390, "Press '[' key to lower  Motion Blur Size "},
        {1, H - 405, "Press ']' key to refine Motion Blur Size "},
        {1, H - 420, "Press 'n' key to lower  Tessellation Level "},
        {1, H - 435, "Press 'm' key to refine Tessellation Level "},
        {1, H - 450, "Press 'space' to toggle Adaptive Tessellation off"},
        {1, 145, "Press 'f' key to toggle Fog on"},
        {1, 130, "Press 'q' key to toggle BackFace Culling on"},
        {1, 115, "Press 'g' key to toggle Gouraud Shading off (Fixed Pipeline only)"},
        {1, 100, "Press 'c' key to toggle Colored Objects off"},
        {1, 85, "Press 'b' key to toggle Black background"},
        {1, 70, "Press 'w' key to toggle Wireframe on"},
        {1, 55, "Press 'a' key to toggle AutoRotate on"},
        {1, 40, "Press 'r' key to reset  the camera"},
        {1, 25, "Press 'v' key to toggle VSynch off"},
        {1, 10, "Press 'u' key to toggle UI Information off"},
    };
    const std::vector<HUDLine> lines = modelLoaderHUDLines(settings, viewOf(W, H), capabilities, figures);
    // Asserting the count first stops the index loop from reading past the end of either vector.
    ASSERT_EQ(expected.size(), lines.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].x, lines[i].x) << expected[i].text;
        EXPECT_EQ(expected[i].y, lines[i].y) << expected[i].text;
        EXPECT_EQ(expected[i].text, lines[i].text);
    }
}

namespace
{
// Returns the first line at exactly (x, y). The "<no line>" text makes a missing line visible in
// the failure message.
std::string lineAt(const std::vector<HUDLine>& lines, int x, int y)
{
    for (const HUDLine& line : lines)
        if (line.x == x && line.y == y)
            return line.text;
    return "<no line>";
}
} // namespace

TEST(ModelLoaderHUDTest, LinesFollowTheSettings)
{
    ModelLoaderSettings settings;
    // (1297 − 297) / 2 = 500 gives a round x for the centre block.
    SceneView view = viewOf(1297, 600);
    const SceneCapabilities capabilities = everything();
    ModelLoaderHUDFigures figures;
    figures.videoMemoryText = "1024 Mb VRAM";
    figures.availableVideoMemoryMegabytes = 1000;
    // 1024 MB at the last rebuild against 1000 MB available now gives the difference of 24 shown
    // below.
    settings.memoryAtLastRebuild = 1024;
    settings.useTessellationLOD = true;
    settings.currentLODModel = PHONG_TESSELLATION;
    settings.tessellationLevel = 33.0f;
    settings.tessellationAlpha = 0.95f;
    settings.currentAdaptiveTesselationMode = ADAPTIVE_TESSELLATION_CONTOUR_METRIC;
    settings.currentGeometryShader = PASS_THRU;
    settings.useEnvironmentMapping = 1;
    settings.useBackFaceCulling = 1;
    view.useMotionBlurForScene = true;
    view.motionBlurSize = 0.65f;
    view.blackOrWhiteBackground = false;

    const std::vector<HUDLine> lines = modelLoaderHUDLines(settings, view, capabilities, figures);
    // A window 1297 pixels wide puts the centre block at x = 500.
    EXPECT_EQ("Current Video Memory Usage:   1024 Mb VRAM", lineAt(lines, 500, 600 - 45));
    EXPECT_EQ("Memory difference from last Test Scenario: 24", lineAt(lines, 500, 600 - 60));
    EXPECT_EQ("CurrentGeometryShader: PASS THRU", lineAt(lines, 1, 600 - 185));
    EXPECT_EQ("CurrentLODModel: PHONG TESSELLATION", lineAt(lines, 1, 600 - 220));
    EXPECT_EQ("TessellationLevel: 33", lineAt(lines, 1, 600 - 235));
    EXPECT_EQ("TessellationAlpha: 0.95", lineAt(lines, 1, 600 - 250));
    EXPECT_EQ("Adaptive Tessellation: ON (Metric: Contour)", lineAt(lines, 1, 600 - 265));
    EXPECT_EQ("Motion Blur: ACCUM BUFFER", lineAt(lines, 1, 600 - 135));
    EXPECT_EQ("Motion Blur Size: 0.65", lineAt(lines, 1, 600 - 150));
    EXPECT_EQ("Press 'e' key to toggle Environment Mapping off", lineAt(lines, 1, 600 - 315));
    EXPECT_EQ("Press 'q' key to toggle BackFace Culling off", lineAt(lines, 1, 130));
    EXPECT_EQ("Press 'b' key to toggle White background", lineAt(lines, 1, 85));

    // With adaptive tessellation off the line reads OFF, and the contour mode set above is not
    // shown.
    settings.useAdaptiveTessellation = false;
    EXPECT_EQ("Adaptive Tessellation: OFF",
              lineAt(modelLoaderHUDLines(settings, view, capabilities, figures), 1, 600 - 265));
}
