#pragma once
// The keyboard, function keys and HUD lines of the super quadrics scene
// (test 2), as plain data over its settings: its own key table (the geometry
// keys 'z' 'x' 'o' 'p' 'e', 'u', space and Escape) before the shared table of
// the shaded scenes. No GL: SuperQuadricsTests prints the log line, applies the
// camera reset and leaves the main loop as the result says.

#include "framework/FrameHelpers.h"
#include "framework/SceneKeyTable.h"
#include "superquadrics/SuperQuadricsSceneSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The test's name: its window title and its Escape line.
inline constexpr char superQuadricsTestsName[] = "Super Quadrics Tests";

// What test 2's own keys change and read.
struct SuperQuadricsKeyState
{
    SuperQuadricsSceneSettings& settings;
    SceneView& view;
    const SceneCapabilities& capabilities;
};

// The rows of test 2's own keys: 'z' 'x' (slices), 'o' 'p' (layers), 'e'
// (explosion), 'u', space and Escape. Every other key of the test has its row
// in sceneKeyTable().
const KeyTable<SuperQuadricsKeyState>& superQuadricsKeyTable();

// One keyboard key. Keys that change the geometry set geometryNeedsRebuild
// (never clear it); the result says what to print and do.
SceneKeyResult applySuperQuadricsKey(unsigned char key, SuperQuadricsSceneSettings& settings, SceneView& view,
                                     const SceneCapabilities& capabilities);

// One special key (F1 to F12; anything else does nothing).
SceneKeyResult applySuperQuadricsSpecialKey(int key, SuperQuadricsSceneSettings& settings, SceneView& view,
                                            const SceneCapabilities& capabilities);

// The figures the HUD shows beside the settings.
struct SuperQuadricsHUDFigures
{
    std::size_t positionDoubles = 0;  // size of the position array: triangles = / 9, vertices = / 3
    std::string videoMemoryText;      // the driver's "<n> Mb VRAM" or no-information text
    int32_t videoMemoryMegabytes = 0; // the current video memory figure
};

// Every HUD line of the test, in drawing order: top centre, bottom right, top
// left, bottom left.
std::vector<HUDLine> superQuadricsHUDLines(const SuperQuadricsSceneSettings& settings, const SceneView& view,
                                           const SceneCapabilities& capabilities,
                                           const SuperQuadricsHUDFigures& figures);

// Every row of test 2's tables (its own, then the shared one), pressed once from the start state.
std::vector<KeyListing> superQuadricsKeyListing();

// The built-in benchmark sets, with the production sweep of steps and layers.
BuiltInSetsDescription superQuadricsBuiltInSets();
