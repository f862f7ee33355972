#pragma once
// The keys and HUD lines that the two shaded scenes (tests 2 and 3) share, as
// plain functions over ShadedSceneSettings and SceneView: no GL, so every key
// effect, log line and HUD line can be checked directly. Each test handles its
// own keys ('u', Escape, space and its letters) and places the shared HUD
// groups among its own lines.

#include "framework/FrameHelpers.h"
#include "framework/ShadedSceneSettings.h"

#include <cstdint>
#include <string>
#include <vector>

// What one key did.
struct SceneKeyResult
{
    // The key belongs to the table that was asked, whether or not its
    // condition held (a refused key is handled and writes nothing).
    bool handled = false;
    // Written to standard output followed by an end of line; empty when the
    // key writes nothing. May hold "\n" for lines that end with two line ends.
    std::string logLine;
    // The test's geometry caches must be rebuilt. The test ORs this into its
    // flag: a key never cancels a rebuild that an earlier key asked for.
    bool rebuildCaches = false;
    // 'r': the test sets its five camera fields to 0.
    bool resetCamera = false;
    // Escape: the test leaves the main loop (glutLeaveMainLoop) after the log line.
    bool leaveMainLoop = false;
};

// The stepped settings, in single precision.
// tessellationAlpha: -0.05 if at least 0.05, else 0; +0.05 if at most 0.95, else 1.
float lowerTessellationAlpha(float alpha);
float raiseTessellationAlpha(float alpha);
// motionBlurSize: -0.05 if at least 0.1, else 0.05; +0.05 if at most 0.9, else 0.95.
float lowerMotionBlurSize(float size);
float raiseMotionBlurSize(float size);
// tessellationLevel: -1 while above 1; +1 while below 64.
float lowerTessellationLevel(float level);
float raiseTessellationLevel(float level);

// The shared keyboard keys, letters in either case:
// 'v' 'a' 'r' 'b' 'w' (view), 'c' 'g', '1' to '6' (lighting model, with the
// outline rules), '7' '8' '9' '0' 'n' 'm' (tessellation), 'l' 'd' 'f', 't' 's'
// (texturing and sphere mapping), 'j' 'k' (outlines), '[' ']' (motion blur).
// useEnvironmentMapping: test 3's switch, which 't' and 's' clear as well;
// null for a test without environment mapping. Any other key: not handled.
SceneKeyResult applySceneKey(unsigned char key, ShadedSceneSettings& settings, SceneView& view,
                             const SceneCapabilities& capabilities, int32_t* useEnvironmentMapping = nullptr);

// F1 to F12 (GLUT special key codes 1 to 12): submission method, motion blur,
// geometry-shader mode with tessellation off (F7-F9) or on (F10-F12).
SceneKeyResult applySceneSpecialKey(int key, ShadedSceneSettings& settings, SceneView& view,
                                    const SceneCapabilities& capabilities);

// "\nEscape pressed, now exiting Test: <testName>.\n"
std::string escapeLogLine(const std::string& testName);

// A float in the stream's default format (six significant digits): 0.95, 32, 0.6.
std::string sceneValueText(float value);

// Names in the log ("FIXED_PIPELINE") and on the HUD ("FIXED PIPELINE"; any
// value above 4 is "GOOCH").
const char* lightingModelLogName(Tessaloom::LightingModel model);
const char* lightingModelHUDName(int model);
// "NO_USE", "PASS_THRU", "CREATE_NORMAL_GEOMETRY" / "NO USE", "PASS THRU",
// "CREATE NORMAL GEOMETRY" (any value above 1).
const char* geometryShaderLogName(Tessaloom::GeometryShaderMode mode);
const char* geometryShaderHUDName(int mode);
// "PN_TRIANGLES", "PHONG_TESSELLATION".
const char* lodModelLogName(Tessaloom::LODModel model);
// "Positional Lights" or "Directional Lights".
const char* lightsText(int32_t usePositionalLights);

// ---- HUD lines ----

// x of the top-centre block: (screenWidth - 297) / 2, rounding towards zero.
int hudCentreX(int screenWidth);
// x of the bottom-right block: screenWidth - 144.
int hudRightX(int screenWidth);

// Bottom right: "VSynch: " and "AutoRotate: " with their current states.
std::vector<HUDLine> sceneHUDRightLines(const SceneView& view);

// Top left, from "Press F1-F2-F3-F4-F5 for Testing Scenarios" (H - 15) to
// "TessellationAlpha: " (H - 250): method, lighting model, lights, Oren-Nayar,
// motion blur, geometry shader and tessellation.
std::vector<HUDLine> sceneHUDSettingsLines(const ShadedSceneSettings& settings, const SceneView& view,
                                           const SceneCapabilities& capabilities);

// Top left, 15 pixels apart from H - firstDepth: texturing, spherical mapping,
// environment mapping (only when useEnvironmentMapping is given), outline,
// high-quality outline, then the '7' '8' '[' ']' 'n' 'm' hints.
std::vector<HUDLine> sceneHUDToolLines(const ShadedSceneSettings& settings, const SceneView& view,
                                       int firstDepth, const int32_t* useEnvironmentMapping = nullptr);

// Bottom left, y = 85 down to 10: background, wireframe, auto-rotation, camera
// reset, VSync and HUD hints.
std::vector<HUDLine> sceneHUDViewKeyLines(const SceneView& view);

// Single hint lines that both tests show at their own heights.
std::string fogHintText(const ShadedSceneSettings& settings);
std::string gouraudHintText(const ShadedSceneSettings& settings);
std::string coloredObjectsHintText(const ShadedSceneSettings& settings);

// "Current Video Memory Usage:   " and the memory text of the driver.
std::string videoMemoryUsageText(const std::string& videoMemoryText);
// "Memory difference from last Test Scenario: " and |memoryAtLastRebuild - memoryNow|.
std::string videoMemoryDifferenceText(int32_t memoryAtLastRebuild, int32_t memoryNow);
