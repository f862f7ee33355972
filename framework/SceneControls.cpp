/*
 * Turns keyboard keys into changes to ShadedSceneSettings and SceneView, and builds the HUD text
 * that shows them. applySceneKey and applySceneSpecialKey edit the settings in place and return a
 * SceneKeyResult. The result says whether the key was handled, whether cached geometry must be
 * rebuilt, whether the camera resets and what to log; the caller acts on those flags. Capability
 * flags gate keys the driver cannot serve; such a key is still reported as handled but changes
 * nothing and logs nothing. The HUD builders read the same structures and place lines at fixed
 * pixel offsets from the screen edges.
 */
#include "framework/SceneControls.h"

#include <cstdlib>
#include <sstream>

using namespace Tessaloom;

namespace
{
// These are GLUT's special-key codes for F1 and F12, so function key Fn arrives as n.
const int GLUT_F1 = 1;
const int GLUT_F12 = 12;

// '1' to '6': the lighting model, a rebuild when the display list records
// programs, and the outline rule (the toon and Gooch models come with an
// outline, the others switch both outlines off).
SceneKeyResult chooseLightingModel(LightingModel model, ShadedSceneSettings& settings)
{
    SceneKeyResult result;
    result.handled = true;
    settings.currentLightingModel = model;
    result.rebuildCaches = settings.currentVBOTest == USE_DISPLAY_LISTS;
    // Switching to TOON or GOOCH with both outlines off turns on the plain outline. If either
    // outline is already on, it is kept. Switching to any other model turns both outlines off.
    const bool anyOutline = settings.useOutline != 0 || settings.useHighQualityOutline != 0;
    if (model == TOON || model == GOOCH)
    {
        if (!anyOutline)
        {
            settings.useOutline = 1;
            settings.useHighQualityOutline = 0;
        }
    }
    else if (anyOutline)
    {
        settings.useOutline = 0;
        settings.useHighQualityOutline = 0;
    }
    result.logLine = std::string("currentLightingModel: ") + lightingModelLogName(model);
    return result;
}
} // namespace

float lowerTessellationAlpha(float alpha)
{
    // Steps down by 0.05 with a floor of 0. For example, 0.03 becomes 0.
    return alpha >= 0.05f ? alpha - 0.05f : 0.0f;
}

float raiseTessellationAlpha(float alpha)
{
    // Steps up by 0.05 with a ceiling of 1. For example, 0.97 becomes 1.
    return alpha <= 0.95f ? alpha + 0.05f : 1.0f;
}

float lowerMotionBlurSize(float size)
{
    // Keeps the size between 0.05 and 0.95. For example, 0.08 becomes 0.05 and 0.92 rises to 0.95.
    return size >= 0.1f ? size - 0.05f : 0.05f;
}

float raiseMotionBlurSize(float size)
{
    return size <= 0.9f ? size + 0.05f : 0.95f;
}

float lowerTessellationLevel(float level)
{
    // Levels move by 1 within 1 to 64. A level already at an end stays where it is.
    return level > 1.0f ? level - 1.0f : level;
}

float raiseTessellationLevel(float level)
{
    return level < 64.0f ? level + 1.0f : level;
}

SceneKeyResult applySceneKey(unsigned char key, ShadedSceneSettings& settings, SceneView& view,
                             const SceneCapabilities& capabilities, int32_t* useEnvironmentMapping)
{
    SceneKeyResult result;
    result.handled = true;
    // '7', '8', 'n' and 'm' need tessellation both supported and switched on. '9' and '0' need
    // only driver support.
    const bool tessellationOn = capabilities.tessellation && settings.useTessellationLOD;

    switch (key)
    {
    case 'v':
    case 'V':
        view.useVSynch = toggled(view.useVSynch);
        result.logLine = onOffLine("Toggle VSynch: ", view.useVSynch);
        break;
    case 'a':
    case 'A':
        view.autoRotate = toggled(view.autoRotate);
        result.logLine = onOffLine("Toggle AutoRotate: ", view.autoRotate);
        break;
    case 'r':
    case 'R':
        // The camera itself is reset by the caller when it sees this flag.
        result.resetCamera = true;
        result.logLine = "Camera reset.";
        break;
    case 'b':
    case 'B':
        view.blackOrWhiteBackground = !view.blackOrWhiteBackground;
        result.logLine = onOffLine("Toggle BlackOrWhiteBackground: ", view.blackOrWhiteBackground);
        break;
    case 'w':
    case 'W':
        view.wireframe = toggled(view.wireframe);
        result.logLine = onOffLine("Toggle Wireframe: ", view.wireframe);
        break;
    case 'c':
    case 'C':
        settings.useColoredObjects = toggled(settings.useColoredObjects);
        result.logLine = onOffLine("Toggle Colored Objects: ", settings.useColoredObjects);
        break;
    case 'g':
    case 'G':
        settings.useGouraudShading = toggled(settings.useGouraudShading);
        result.logLine = onOffLine("Toggle Gouraud Shading: ", settings.useGouraudShading);
        break;
    case '1':
        return chooseLightingModel(FIXED_PIPELINE, settings);
    case '2':
        return chooseLightingModel(PHONG, settings);
    case '3':
        return chooseLightingModel(BLINN_PHONG, settings);
    case '4':
        return chooseLightingModel(GAUSSIAN, settings);
    case '5':
        return chooseLightingModel(TOON, settings);
    case '6':
        return chooseLightingModel(GOOCH, settings);
    case '7':
        if (tessellationOn)
        {
            settings.tessellationAlpha = lowerTessellationAlpha(settings.tessellationAlpha);
            result.logLine = "tessellationAlpha: " + sceneValueText(settings.tessellationAlpha);
        }
        break;
    case '8':
        if (tessellationOn)
        {
            settings.tessellationAlpha = raiseTessellationAlpha(settings.tessellationAlpha);
            result.logLine = "tessellationAlpha: " + sceneValueText(settings.tessellationAlpha);
        }
        break;
    case '9':
        if (capabilities.tessellation)
        {
            settings.currentLODModel = PN_TRIANGLES;
            result.logLine = std::string("currentLODModel: ") + lodModelLogName(PN_TRIANGLES);
        }
        break;
    case '0':
        if (capabilities.tessellation)
        {
            settings.currentLODModel = PHONG_TESSELLATION;
            result.logLine = std::string("currentLODModel: ") + lodModelLogName(PHONG_TESSELLATION);
        }
        break;
    case 'l':
    case 'L':
        settings.usePositionalLights = toggled(settings.usePositionalLights);
        result.logLine = std::string("Toggle Lights: ") + lightsText(settings.usePositionalLights);
        break;
    case 'd':
    case 'D':
        settings.useOrenNayarDiffuseModel = toggled(settings.useOrenNayarDiffuseModel);
        result.logLine = onOffLine("Toggle Oren Nayar Diffure Model:", settings.useOrenNayarDiffuseModel);
        break;
    case 'f':
    case 'F':
        settings.useFog = toggled(settings.useFog);
        result.logLine = onOffLine("Toggle Fog:", settings.useFog);
        break;
    case 't':
    case 'T':
        // From sphere (or environment) mapping, 't' gives plain texturing.
        if (settings.useSphericalMapping != 0)
        {
            settings.useSphericalMapping = 0;
            settings.useTexturing = 0;
            if (useEnvironmentMapping != nullptr)
                *useEnvironmentMapping = 0;
        }
        settings.useTexturing = toggled(settings.useTexturing);
        // Switching texturing off also ends sphere and environment mapping, which depend on it.
        if (settings.useTexturing == 0)
        {
            settings.useSphericalMapping = 0;
            if (useEnvironmentMapping != nullptr)
                *useEnvironmentMapping = 0;
        }
        result.logLine = onOffLine("Toggle Texturing:", settings.useTexturing);
        break;
    case 's':
    case 'S':
        // Coming from environment mapping, all three flags are cleared first, so the toggle below
        // switches sphere mapping on.
        if (useEnvironmentMapping != nullptr && *useEnvironmentMapping != 0)
        {
            settings.useSphericalMapping = 0;
            settings.useTexturing = 0;
            *useEnvironmentMapping = 0;
        }
        settings.useSphericalMapping = toggled(settings.useSphericalMapping);
        // Texturing follows sphere mapping, on together and off together.
        settings.useTexturing = settings.useSphericalMapping;
        if (useEnvironmentMapping != nullptr && settings.useSphericalMapping != 0)
            *useEnvironmentMapping = 0;
        result.logLine = onOffLine("Toggle Spherical Mapping:", settings.useSphericalMapping);
        break;
    case 'j':
    case 'J':
        // The two outlines exclude each other. Turning one on switches the other off, while
        // turning one off leaves the other alone.
        settings.useOutline = toggled(settings.useOutline);
        if (settings.useOutline != 0)
            settings.useHighQualityOutline = 0;
        result.logLine = onOffLine("Toggle Outline:", settings.useOutline);
        break;
    case 'k':
    case 'K':
        if (capabilities.highQualityOutline())
        {
            settings.useHighQualityOutline = toggled(settings.useHighQualityOutline);
            if (settings.useHighQualityOutline != 0)
                settings.useOutline = 0;
            result.logLine = onOffLine("Toggle High Quality Outline:", settings.useHighQualityOutline);
        }
        break;
    case '[':
        // The motion-blur keys, like F6, do nothing when capabilities.amdati is set.
        if (!capabilities.amdati)
        {
            view.motionBlurSize = lowerMotionBlurSize(view.motionBlurSize);
            result.logLine = "motionBlurSize: " + sceneValueText(view.motionBlurSize);
        }
        break;
    case ']':
        if (!capabilities.amdati)
        {
            view.motionBlurSize = raiseMotionBlurSize(view.motionBlurSize);
            result.logLine = "motionBlurSize: " + sceneValueText(view.motionBlurSize);
        }
        break;
    case 'n':
    case 'N':
        if (tessellationOn)
        {
            settings.tessellationLevel = lowerTessellationLevel(settings.tessellationLevel);
            result.logLine = "tessellationLevel: " + sceneValueText(settings.tessellationLevel);
        }
        break;
    case 'm':
    case 'M':
        if (tessellationOn)
        {
            settings.tessellationLevel = raiseTessellationLevel(settings.tessellationLevel);
            result.logLine = "tessellationLevel: " + sceneValueText(settings.tessellationLevel);
        }
        break;
    default:
        result.handled = false;
        break;
    }
    return result;
}

SceneKeyResult applySceneSpecialKey(int key, ShadedSceneSettings& settings, SceneView& view,
                                    const SceneCapabilities& capabilities)
{
    SceneKeyResult result;
    // Keys outside F1 to F12 return with handled false and nothing changed.
    if (key < GLUT_F1 || key > GLUT_F12)
        return result;
    result.handled = true;
    const bool displayLists = settings.currentVBOTest == USE_DISPLAY_LISTS;

    switch (key)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    {
        // F1 to F5 map to VBOTestMode values 0 to 4 via key - GLUT_F1, so the enum order must
        // follow the key order.
        const VBOTestMode method = static_cast<VBOTestMode>(key - GLUT_F1);
        // Leaving the display list frees it; choosing it always compiles it afresh.
        result.rebuildCaches = method == USE_DISPLAY_LISTS || displayLists;
        settings.currentVBOTest = method;
        result.logLine = std::string("currentVBOTest: ") + vboTestModeLogName(method);
        break;
    }
    case 6:
        if (!capabilities.amdati)
        {
            view.useMotionBlurForScene = !view.useMotionBlurForScene;
            // Turning blur on sets resetAccumulationBuffer. Turning it off leaves that flag as it
            // was.
            if (view.useMotionBlurForScene)
                view.resetAccumulationBuffer = true;
            result.logLine = std::string("useMotionBlurForScene: ") +
                             (view.useMotionBlurForScene ? "ACCUM BUFFER" : "NO_USE");
        }
        break;
    default:
    {
        // F7-F9 switch tessellation off, F10-F12 on where the driver has it.
        const bool withLOD = key >= 10;
        // F10 to F12 without driver tessellation are handled but change nothing.
        if (withLOD && !capabilities.tessellation)
            break;
        // (key - 7) % 3 makes F7 and F10 mode 0, F8 and F11 mode 1, and F9 and F12 mode 2.
        const GeometryShaderMode mode = static_cast<GeometryShaderMode>((key - 7) % 3);
        settings.useTessellationLOD = withLOD;
        settings.currentGeometryShader = mode;
        // Only the display-list mode needs a rebuild after the shader choice changes.
        result.rebuildCaches = displayLists;
        result.logLine = std::string("currentGeometryShader: ") + geometryShaderLogName(mode) +
                         (withLOD ? " with LOD turned on." : " with LOD turned off.");
        break;
    }
    }
    return result;
}

std::string escapeLogLine(const std::string& testName)
{
    // The leading and trailing newlines set the message apart from the surrounding log.
    return "\nEscape pressed, now exiting Test: " + testName + ".\n";
}

std::string sceneValueText(float value)
{
    std::ostringstream text;
    // Uses default stream formatting, so 2.0f prints as "2" and 0.35f as "0.35".
    text << value;
    return text.str();
}

const char* lightingModelLogName(LightingModel model)
{
    switch (model)
    {
    case FIXED_PIPELINE:
        return "FIXED_PIPELINE";
    case PHONG:
        return "PHONG";
    case BLINN_PHONG:
        return "BLINN_PHONG";
    case GAUSSIAN:
        return "GAUSSIAN";
    case TOON:
        return "TOON";
    case GOOCH:
    default:
        // GOOCH shares the default case, so any value outside the enum logs as GOOCH.
        return "GOOCH";
    }
}

// Takes an int, unlike the log variant; the HUD spells the fixed pipeline with a space.
const char* lightingModelHUDName(int model)
{
    switch (model)
    {
    case FIXED_PIPELINE:
        return "FIXED PIPELINE";
    case PHONG:
        return "PHONG";
    case BLINN_PHONG:
        return "BLINN_PHONG";
    case GAUSSIAN:
        return "GAUSSIAN";
    case TOON:
        return "TOON";
    default:
        return "GOOCH";
    }
}

const char* geometryShaderLogName(GeometryShaderMode mode)
{
    switch (mode)
    {
    case NO_USE:
        return "NO_USE";
    case PASS_THRU:
        return "PASS_THRU";
    case CREATE_NORMAL_GEOMETRY:
    default:
        // Values outside the enum log as CREATE_NORMAL_GEOMETRY.
        return "CREATE_NORMAL_GEOMETRY";
    }
}

const char* geometryShaderHUDName(int mode)
{
    switch (mode)
    {
    case NO_USE:
        return "NO USE";
    case PASS_THRU:
        return "PASS THRU";
    default:
        return "CREATE NORMAL GEOMETRY";
    }
}

const char* lodModelLogName(LODModel model)
{
    // Any value other than PN_TRIANGLES logs as PHONG_TESSELLATION.
    return model == PN_TRIANGLES ? "PN_TRIANGLES" : "PHONG_TESSELLATION";
}

const char* lightsText(int32_t usePositionalLights)
{
    // Any nonzero value counts as positional lights.
    return usePositionalLights != 0 ? "Positional Lights" : "Directional Lights";
}

int hudCentreX(int screenWidth)
{
    // For example, a width of 1024 gives (1024 - 297) / 2 = 363.
    return (screenWidth - 297) / 2;
}

int hudRightX(int screenWidth)
{
    // For example, a width of 1024 gives 880.
    return screenWidth - 144;
}

std::vector<HUDLine> sceneHUDRightLines(const SceneView& view)
{
    // y counts up from the bottom edge, so VSynch sits above AutoRotate in the bottom-right
    // corner.
    const int x = hudRightX(view.screenWidth);
    return {
        {x, 25, std::string("VSynch: ") + onOffText(view.useVSynch)},
        {x, 10, std::string("AutoRotate: ") + onOffText(view.autoRotate)},
    };
}

std::vector<HUDLine> sceneHUDSettingsLines(const ShadedSceneSettings& settings, const SceneView& view,
                                           const SceneCapabilities& capabilities)
{
    const int top = view.screenHeight;
    // With LOD off, the level and alpha lines show "-" instead of values.
    const bool lod = settings.useTessellationLOD;

    // Without driver support, the line reads "Not Supported!" whatever the setting is.
    std::string geometryShader = "Not Supported!";
    if (capabilities.geometryShader)
        geometryShader = geometryShaderHUDName(settings.currentGeometryShader);

    // The LOD line has three states: unsupported, "NO USE" when LOD is off, and the chosen model's
    // name.
    std::string lodModel = "Not Supported!";
    if (capabilities.tessellation)
    {
        if (!lod)
            lodModel = "NO USE";
        else
            lodModel = settings.currentLODModel == PN_TRIANGLES ? "PN TRIANGLES" : "PHONG TESSELLATION";
    }

    // Lines within a group are 15 px apart and groups are 20 px apart, counted down from the top
    // edge.
    return {
        {1, top - 15, "Press F1-F2-F3-F4-F5 for Testing Scenarios"},
        {1, top - 30, std::string("CurrentVBOTest: ") + vboTestModeHUDName(settings.currentVBOTest)},
        {1, top - 50, "Press 1-2-3-4-5-6 for Testing Lighting Models"},
        {1, top - 65,
         std::string("CurrentLightingModel: ") + lightingModelHUDName(settings.currentLightingModel)},
        {1, top - 85, std::string("Press 'l' key for ") + lightsText(settings.usePositionalLights)},
        {1, top - 100,
         hint("Press 'd' key to toggle the Oren Nayar Diffure Model ", settings.useOrenNayarDiffuseModel)},
        {1, top - 120, "Press F6 for Scene Motion Blur"},
        {1, top - 135,
         std::string("Motion Blur: ") + (view.useMotionBlurForScene ? "ACCUM BUFFER" : "NO USE")},
        {1, top - 150,
         "Motion Blur Size: " + (view.useMotionBlurForScene ? sceneValueText(view.motionBlurSize) : "-")},
        {1, top - 170, "Press F7-to-F12 for Testing GS & Tess LOD Performance"},
        {1, top - 185, "CurrentGeometryShader: " + geometryShader},
        {1, top - 205, "Press '9' & '0' for Tess LOD Model"},
        {1, top - 220, "CurrentLODModel: " + lodModel},
        {1, top - 235, "TessellationLevel: " + (lod ? sceneValueText(settings.tessellationLevel) : "-")},
        {1, top - 250, "TessellationAlpha: " + (lod ? sceneValueText(settings.tessellationAlpha) : "-")},
    };
}

std::vector<HUDLine> sceneHUDToolLines(const ShadedSceneSettings& settings, const SceneView& view,
                                       int firstDepth, const int32_t* useEnvironmentMapping)
{
    std::vector<std::string> texts = {
        hint("Press 't' key to toggle Texturing ", settings.useTexturing),
        hint("Press 's' key to toggle Spherical Mapping ", settings.useSphericalMapping),
    };
    // The environment-mapping line appears only when the pointer is given, pushing every later
    // line down one hudLineHeight.
    if (useEnvironmentMapping != nullptr)
        texts.push_back(hint("Press 'e' key to toggle Environment Mapping ", *useEnvironmentMapping));
    const std::vector<std::string> rest = {
        hint("Press 'j' key to toggle Outline ", settings.useOutline),
        hint("Press 'k' key to toggle High Quality Outline ", settings.useHighQualityOutline),
        "Press '7' key to lower  Tessellation Alpha ",
        "Press '8' key to refine Tessellation Alpha ",
        "Press '[' key to lower  Motion Blur Size ",
        "Press ']' key to refine Motion Blur Size ",
        "Press 'n' key to lower  Tessellation Level ",
        "Press 'm' key to refine Tessellation Level ",
    };
    texts.insert(texts.end(), rest.begin(), rest.end());

    std::vector<HUDLine> lines;
    // firstDepth is the first line's distance below the top edge.
    int depth = firstDepth;
    for (const std::string& text : texts)
    {
        lines.push_back({1, view.screenHeight - depth, text});
        depth += hudLineHeight;
    }
    return lines;
}

std::vector<HUDLine> sceneHUDViewKeyLines(const SceneView& view)
{
    // This block sits in the bottom-left corner, rising in 15 px steps from y = 10.
    return {
        {1, 85,
         std::string("Press 'b' key to toggle ") + (view.blackOrWhiteBackground ? "Black" : "White") +
             " background"},
        {1, 70, hint("Press 'w' key to toggle Wireframe ", view.wireframe)},
        {1, 55, hint("Press 'a' key to toggle AutoRotate ", view.autoRotate)},
        {1, 40, "Press 'r' key to reset  the camera"},
        {1, 25, hint("Press 'v' key to toggle VSynch ", view.useVSynch)},
        {1, 10, hint("Press 'u' key to toggle UI Information ", view.showUIInformation)},
    };
}

std::string fogHintText(const ShadedSceneSettings& settings)
{
    return hint("Press 'f' key to toggle Fog ", settings.useFog);
}

std::string gouraudHintText(const ShadedSceneSettings& settings)
{
    // The fixed-pipeline note is appended after the on/off hint.
    return hint("Press 'g' key to toggle Gouraud Shading ", settings.useGouraudShading) +
           " (Fixed Pipeline only)";
}

std::string coloredObjectsHintText(const ShadedSceneSettings& settings)
{
    return hint("Press 'c' key to toggle Colored Objects ", settings.useColoredObjects);
}

std::string videoMemoryUsageText(const std::string& videoMemoryText)
{
    return "Current Video Memory Usage:   " + videoMemoryText;
}

std::string videoMemoryDifferenceText(int32_t memoryAtLastRebuild, int32_t memoryNow)
{
    // Only the size of the change is shown. For example, 500 and 620 both give 120, whichever is
    // larger.
    const long difference = std::labs(static_cast<long>(memoryAtLastRebuild) - static_cast<long>(memoryNow));
    return "Memory difference from last Test Scenario: " + std::to_string(difference);
}
