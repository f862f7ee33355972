#pragma once
// Where the HUD lines that the two shaded scenes (tests 2 and 3) share stand: the
// groups each test places among its own lines, their texts read from the shared key
// table. Every pixel position of these groups is a named constant below. No GL.

#include "framework/FrameHelpers.h"
#include "framework/ShadedSceneSettings.h"

#include <cstdint>
#include <string>
#include <vector>

// Pixel positions of the shared HUD groups, from the lower-left corner of the window.
// "depth" is a distance below the top edge (y = screenHeight - depth).
namespace sceneHUDLayout
{
// The left column's x.
constexpr int leftX = 1;
// The top-centre block is this wide; its x is (screenWidth - centreBlockWidth) / 2.
constexpr int centreBlockWidth = 297;
// The bottom-right block's x is screenWidth - rightBlockInset.
constexpr int rightBlockInset = 144;
// Bottom right: "VSynch: " above "AutoRotate: ".
constexpr int vsyncY = 25;
constexpr int autoRotateY = 10;

// Top left, the settings group (sceneHUDSettingsLines), one depth per line.
constexpr int methodKeysDepth = 15;
constexpr int methodDepth = 30;
constexpr int lightingKeysDepth = 50;
constexpr int lightingModelDepth = 65;
constexpr int lightsKeyDepth = 85;
constexpr int orenNayarKeyDepth = 100;
constexpr int motionBlurKeyDepth = 120;
constexpr int motionBlurDepth = 135;
constexpr int motionBlurSizeDepth = 150;
constexpr int geometryShaderKeysDepth = 170;
constexpr int geometryShaderDepth = 185;
constexpr int lodModelKeysDepth = 205;
constexpr int lodModelDepth = 220;
constexpr int tessellationLevelDepth = 235;
constexpr int tessellationAlphaDepth = 250;

// Bottom left, the view keys (sceneHUDViewKeyLines), bottom line last.
constexpr int backgroundKeyY = 85;
constexpr int wireframeKeyY = 70;
constexpr int autoRotateKeyY = 55;
constexpr int cameraResetKeyY = 40;
constexpr int vsyncKeyY = 25;
constexpr int uiInformationKeyY = 10;
} // namespace sceneHUDLayout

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

// "Current Video Memory Usage:   " and the memory text of the driver.
std::string videoMemoryUsageText(const std::string& videoMemoryText);
// "Memory difference from last Test Scenario: " and |memoryAtLastRebuild - memoryNow|.
std::string videoMemoryDifferenceText(int32_t memoryAtLastRebuild, int32_t memoryNow);
