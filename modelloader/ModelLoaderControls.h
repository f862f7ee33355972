#pragma once

// The settings, keys and HUD of the model loader test (test 3) as plain data and functions, so every key
// effect, log line and HUD line can be checked without a GL context. The keys and HUD groups that test 3
// shares with the super quadrics test come from framework/SceneKeyTable.h's table; this file adds what only
// test 3 has: environment mapping ('e'), back-face culling ('q'), the adaptive tessellation modes cycled
// by the space key, the model's face and vertex totals, and the placement of every HUD group.

#include "framework/FrameHelpers.h"
#include "framework/SceneKeyTable.h"
#include "framework/ShadedSceneSettings.h"
#include "shaders/ShaderProgramEnumerations.h"

#include <cstdint>
#include <string>
#include <vector>

// The switches of the model loader test: the shared ones and test 3's own.
// The test's name: its window title and its Escape line.
inline constexpr char modelLoaderTestsName[] = "Model Loader Tests";

struct ModelLoaderSettings : ShadedSceneSettings
{
    Tessaloom::AdaptiveTesselationMode currentAdaptiveTesselationMode =
        Tessaloom::ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC;
    int32_t useEnvironmentMapping = 0; // texture = the scene rendered into the environment-mapping target
    int32_t useBackFaceCulling = 0;
    float lightAngle = 0.0f; // radians; the two lights circle with it

    // Test 3 starts with the display list.
    ModelLoaderSettings() : ShadedSceneSettings(USE_DISPLAY_LISTS) {}
};

// What test 3's own keys change and read.
struct ModelLoaderKeyState
{
    ModelLoaderSettings& settings;
    SceneView& view;
    const SceneCapabilities& capabilities;
};

// The rows of test 3's own keys: 'q' (back-face culling), 'u' (HUD), 'e'
// (environment mapping, needs a framebuffer object), space (next adaptive
// tessellation mode, while tessellation is on) and Escape. Every other key of
// the test has its row in sceneKeyTable().
const KeyTable<ModelLoaderKeyState>& modelLoaderKeyTable();

// Every keyboard key of test 3, letters in either case: its own table first, then the shared one.
SceneKeyResult applyModelLoaderKey(unsigned char key, ModelLoaderSettings& settings, SceneView& view,
                                   const SceneCapabilities& capabilities);

// F1 to F12: the shared table.
SceneKeyResult applyModelLoaderSpecialKey(int key, ModelLoaderSettings& settings, SceneView& view,
                                          const SceneCapabilities& capabilities);

// The mode that follows mode: 0, 1, 2, 3, 4, 0, ...
Tessaloom::AdaptiveTesselationMode nextAdaptiveTesselationMode(Tessaloom::AdaptiveTesselationMode mode);
// "NO_ADAPTIVE_TESSELLATION" ... "ADAPTIVE_TESSELLATION_ALL_METRICS".
const char* adaptiveTesselationModeName(Tessaloom::AdaptiveTesselationMode mode);
// The HUD's metric name: 2 "Light", 3 "Contour", 4 "All", any other value "Triangle Position".
const char* adaptiveMetricName(int mode);

// The figures the HUD shows beside the settings, as they were when it was rebuilt.
struct ModelLoaderHUDFigures
{
    int32_t totalFaces = 0;
    int32_t totalVertices = 0;
    std::string videoMemoryText; // the driver's "<n> Mb VRAM" or its no-information text
    int32_t availableVideoMemoryMegabytes = 0;
};

// Every HUD line of test 3, in drawing order: the centre block, the right block, the left block from
// the top and the left block from the bottom.
std::vector<HUDLine> modelLoaderHUDLines(const ModelLoaderSettings& settings, const SceneView& view,
                                         const SceneCapabilities& capabilities,
                                         const ModelLoaderHUDFigures& figures);

// Every row of test 3's tables (its own, then the shared one), pressed once from the start state.
std::vector<KeyListing> modelLoaderKeyListing();

// The built-in benchmark sets (no production set).
BuiltInSetsDescription modelLoaderBuiltInSets();
