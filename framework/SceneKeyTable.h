#pragma once
// The keys that the two shaded scenes (tests 2 and 3) share: a key table over
// ShadedSceneSettings and SceneView, its listing and built-in sets, and the hint
// texts of the keys each test has a row of its own for. No GL, so every key effect,
// log line and HUD text can be checked directly. Each test has its own table for its
// own keys ('u', Escape, space and its letters).

#include "framework/FrameHelpers.h"
#include "framework/KeyTable.h"
#include "framework/ShadedSceneSettings.h"

#include <cstdint>
#include <string>
#include <vector>

// The hint lines of keys that each test has a row of its own for, and that the
// shared HUD groups show: 'u' ("Press 'u' key to toggle UI Information " and
// the toggle hint) and test 3's 'e'.
std::string uiInformationHintText(const SceneView& view);
std::string environmentMappingHintText(int32_t useEnvironmentMapping);

// What one key did (framework/KeyTable.h).
using SceneKeyResult = KeyResult;

// What the shared keys of the shaded scenes change and read.
struct SceneKeyState
{
    ShadedSceneSettings& settings;
    SceneView& view;
    const SceneCapabilities& capabilities;
    // Test 3's environment-mapping switch, which 't' and 's' clear as well;
    // null for a test without environment mapping.
    int32_t* useEnvironmentMapping = nullptr;
};

// "tessellation on": the driver tessellates and LOD is on; for the shared
// table and the tests' own tables alike.
template <class State> bool tessellationIsOn(const State& s)
{
    return s.capabilities.tessellation && s.settings.useTessellationLOD;
}
template <class State>
inline constexpr KeyCondition<State> tessellationOnCondition{"tessellation on", tessellationIsOn<State>};

// Every capability on: the key list shows what each key does where the driver has it all.
SceneCapabilities everySceneCapability();

// Calls use(state) with a test's key state on fresh start settings, the default window values and
// every capability.
template <class State, class Settings, class Use> void withSceneStartState(Use use)
{
    Settings settings;
    SceneView view;
    const SceneCapabilities capabilities = everySceneCapability();
    State state{settings, view, capabilities};
    use(state);
}

// The 'u' row's switch and HUD line of a shaded test's own key table.
template <class State> int32_t& sceneUIInformationFlag(State& s)
{
    return s.view.showUIInformation;
}
template <class State> std::string sceneUIInformationHUD(const State& s)
{
    return uiInformationHintText(s.view);
}

// Where the effects of the shaded scenes stand in the benchmark's effects set.
namespace sceneEffectPosition
{
constexpr int fog = 1;
constexpr int texturing = 2;
constexpr int sphereMapping = 3;
constexpr int environmentMapping = 4;
constexpr int outline = 5;
constexpr int highQualityOutline = 6;
constexpr int motionBlur = 7;
constexpr int tessellationSweep = 8;
constexpr int geometryStage = 9;
constexpr int tessellatedGeometryStage = 10;
} // namespace sceneEffectPosition

// The rows of the keys both shaded scenes have, keyboard and function keys (see
// applySceneKey and applySceneSpecialKey for the list). Each test's own table
// comes first; a key has a row in one of the two, never in both.
const KeyTable<SceneKeyState>& sceneKeyTable();

// Appends the rows of sceneKeyTable(), each pressed once from these start settings
// (copied for every row) and the default window values.
void appendSceneKeyListing(const ShadedSceneSettings& startSettings, std::vector<KeyListing>& listing);

// The tessellation sweep of a shaded test's effects set.
struct TessellationSweep
{
    std::string base;                  // keys that set the scene up first (may be empty)
    std::vector<int> levels;           // the levels, each reached from the level F10 starts at
    std::vector<ScenarioLine> metrics; // each adaptive metric: name and the keys that choose it
};

// A shaded test's built-in sets: the rows of its listing tagged as methods,
// lighting and effects, then the sweep of F10 at each level with each metric,
// and the tessellated geometry-stage keys at the sweep's top level.
BuiltInSetsDescription sceneBuiltInSets(const std::vector<KeyListing>& listing, const ShadedSceneSettings& startSettings,
                                        const TessellationSweep& sweep);

// The HUD text of a row of sceneKeyTable() for these settings ("" for a key
// without a row or without a line of its own).
std::string sceneKeyHUDText(int key, const ShadedSceneSettings& settings, const SceneView& view);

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
