#pragma once
// The keyboard, function keys and HUD lines of the super quadrics scene
// (test 2), as plain functions over its settings: the shared keys of the
// shaded scenes plus the geometry keys ('z' 'x' 'o' 'p' 'e'), 'u', space and
// Escape. No GL: SuperQuadricsTests prints the log line, applies the camera
// reset and leaves the main loop as the result says.

#include "framework/FrameHelpers.h"
#include "framework/SceneControls.h"
#include "superquadrics/SuperQuadricsSceneSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The test's name in the window title and the Escape line.
extern const char* const superQuadricsTestName;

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
