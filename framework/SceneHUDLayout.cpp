/*
 * Builds the HUD lines that the shaded scenes share as lists of {x, y, text} records and draws
 * nothing itself. Positions come from the sceneHUDLayout constants. The settings and tool groups
 * are measured down from view.screenHeight, while the view-key and right-hand groups are measured
 * up from the bottom edge. Key hints are fetched through sceneKeyHUDText, so the HUD always shows
 * the same wording as the key table's rows.
 */
#include "framework/SceneHUDLayout.h"

#include "framework/SceneKeyTable.h"
#include "framework/SceneNames.h"

#include <cstdlib>

using namespace Tessaloom;
using namespace sceneHUDLayout;

int hudCentreX(int screenWidth)
{
    // Integer division drops the half pixel, so a width of 1024 gives (1024 - 297) / 2 = 363. A
    // window narrower than 297 gives a negative x.
    return (screenWidth - centreBlockWidth) / 2;
}

int hudRightX(int screenWidth)
{
    return screenWidth - rightBlockInset;
}

std::vector<HUDLine> sceneHUDRightLines(const SceneView& view)
{
    const int x = hudRightX(view.screenWidth);
    return {
        {x, vsyncY, std::string("VSynch: ") + onOffText(view.useVSynch)},
        {x, autoRotateY, std::string("AutoRotate: ") + onOffText(view.autoRotate)},
    };
}

std::vector<HUDLine> sceneHUDSettingsLines(const ShadedSceneSettings& settings, const SceneView& view,
                                           const SceneCapabilities& capabilities)
{
    // Every line's y is this height minus its depth, so in a 768-pixel window the F1-F5 hint sits
    // at 768 - 15 = 753.
    const int top = view.screenHeight;
    const bool lod = settings.useTessellationLOD;

    // Without driver support the name is replaced whatever the setting holds. The level and alpha
    // lines below depend only on useTessellationLOD and show "-" when it is off.
    std::string geometryShader = "Not Supported!";
    if (capabilities.geometryShader)
        geometryShader = geometryShaderHUDName(settings.currentGeometryShader);

    std::string lodModel = "Not Supported!";
    if (capabilities.tessellation)
        lodModel = lod ? lodModelHUDName(settings.currentLODModel) : "NO USE";

    // Only the rows that head a group are asked for: F1 (methods), '1' (lighting models), F6, F7
    // (geometry shader) and '9' (LOD model).
    const auto keyText = [&settings, &view](int key) { return sceneKeyHUDText(key, settings, view); };
    return {
        {leftX, top - methodKeysDepth, keyText(specialKey(1))},
        {leftX, top - methodDepth, std::string("CurrentVBOTest: ") + vboTestModeHUDName(settings.currentVBOTest)},
        {leftX, top - lightingKeysDepth, keyText('1')},
        {leftX, top - lightingModelDepth,
         std::string("CurrentLightingModel: ") + lightingModelHUDName(settings.currentLightingModel)},
        {leftX, top - lightsKeyDepth, keyText('l')},
        {leftX, top - orenNayarKeyDepth, keyText('d')},
        {leftX, top - motionBlurKeyDepth, keyText(specialKey(6))},
        {leftX, top - motionBlurDepth,
         std::string("Motion Blur: ") + (view.useMotionBlurForScene ? "ACCUM BUFFER" : "NO USE")},
        {leftX, top - motionBlurSizeDepth,
         "Motion Blur Size: " + (view.useMotionBlurForScene ? sceneValueText(view.motionBlurSize) : "-")},
        {leftX, top - geometryShaderKeysDepth, keyText(specialKey(7))},
        {leftX, top - geometryShaderDepth, "CurrentGeometryShader: " + geometryShader},
        {leftX, top - lodModelKeysDepth, keyText('9')},
        {leftX, top - lodModelDepth, "CurrentLODModel: " + lodModel},
        {leftX, top - tessellationLevelDepth,
         "TessellationLevel: " + (lod ? sceneValueText(settings.tessellationLevel) : "-")},
        {leftX, top - tessellationAlphaDepth,
         "TessellationAlpha: " + (lod ? sceneValueText(settings.tessellationAlpha) : "-")},
    };
}

std::vector<HUDLine> sceneHUDToolLines(const ShadedSceneSettings& settings, const SceneView& view,
                                       int firstDepth, const int32_t* useEnvironmentMapping)
{
    const auto keyText = [&settings, &view](int key) { return sceneKeyHUDText(key, settings, view); };
    std::vector<std::string> texts = {keyText('t'), keyText('s')};
    if (useEnvironmentMapping != nullptr)
        texts.push_back(environmentMappingHintText(*useEnvironmentMapping));
    // The order is fixed, and each entry goes one hudLineHeight lower than the last. The list
    // holds 10 lines, or 11 when an environment-mapping flag is passed.
    for (int key : {'j', 'k', '7', '8', '[', ']', 'n', 'm'})
        texts.push_back(keyText(key));

    std::vector<HUDLine> lines;
    int depth = firstDepth;
    for (const std::string& text : texts)
    {
        lines.push_back({leftX, view.screenHeight - depth, text});
        depth += hudLineHeight;
    }
    return lines;
}

std::vector<HUDLine> sceneHUDViewKeyLines(const SceneView& view)
{
    // These hints read only view fields, so a settings object built once with USE_VBOS is enough
    // to satisfy the signature.
    static const ShadedSceneSettings noSettings(USE_VBOS);
    const auto keyText = [&view](int key) { return sceneKeyHUDText(key, noSettings, view); };
    return {
        {leftX, backgroundKeyY, keyText('b')},   {leftX, wireframeKeyY, keyText('w')},
        {leftX, autoRotateKeyY, keyText('a')},   {leftX, cameraResetKeyY, keyText('r')},
        {leftX, vsyncKeyY, keyText('v')},        {leftX, uiInformationKeyY, uiInformationHintText(view)},
    };
}

std::string videoMemoryUsageText(const std::string& videoMemoryText)
{
    return "Current Video Memory Usage:   " + videoMemoryText;
}

std::string videoMemoryDifferenceText(int32_t memoryAtLastRebuild, int32_t memoryNow)
{
    // The sign is dropped, so 500 then 420 and 420 then 500 both print 80.
    const long difference = std::labs(static_cast<long>(memoryAtLastRebuild) - static_cast<long>(memoryNow));
    return "Memory difference from last Test Scenario: " + std::to_string(difference);
}
