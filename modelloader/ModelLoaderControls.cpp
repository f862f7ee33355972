/*
 * Turns the model loader test's key presses into settings changes and builds its HUD lines, key
 * listing and built-in test sets. One static key table drives all of these: each row holds a key,
 * a condition, an action, a log line and a HUD text. applyModelLoaderKey tries that table first
 * and passes any key it does not handle on to the shared scene keys. The HUD reads its key texts
 * from the same rows, and the built-in sets count space presses from the start state. Space cycles
 * the adaptive mode through five values and copies that mode's four metric switches into the
 * settings.
 */
#include "modelloader/ModelLoaderControls.h"

#include "framework/SceneHUDLayout.h"

using namespace Tessaloom;

namespace
{
// Three states, checked in order: a dash while tessellation LOD is off, OFF while adaptive
// tessellation is off, otherwise ON with the name of the current mode's metric.
std::string adaptiveTessellationHUDText(const ModelLoaderSettings& settings)
{
    if (!settings.useTessellationLOD)
        return "Adaptive Tessellation: -";
    if (!settings.useAdaptiveTessellation)
        return "Adaptive Tessellation: OFF";
    return std::string("Adaptive Tessellation: ON (Metric: ") +
           adaptiveMetricName(settings.currentAdaptiveTesselationMode) + ")";
}

void append(std::vector<HUDLine>& lines, const std::vector<HUDLine>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
}

using S = ModelLoaderKeyState;

// The 'e' row is conditioned on this: the scene's capabilities must report frame buffer objects.
constexpr KeyCondition<S> frameBufferObjects{"framebuffer objects",
                                             [](const S& s) { return s.capabilities.frameBufferObject; }};

// A named array rather than a literal, because it is passed as a template argument to
// uiInformationKeyRow, and a string literal cannot be one.
constexpr char uiInformationLogLabel[] = "Toggle UI Information: ";
// Runs use on the scene's start state for these settings. The listing and the built-in sets count
// from that state, not from the live one.
template <class F> void withStartState(F use)
{
    withSceneStartState<S, ModelLoaderSettings>(use);
}

// Space: the next mode, and the four adaptive switches of that mode.
void nextAdaptiveMode(S& s, KeyResult&)
{
    // The mode and its four switches change together, and the switches always come from the new
    // mode's table entry, so they cannot drift apart from it.
    ModelLoaderSettings& settings = s.settings;
    settings.currentAdaptiveTesselationMode =
        nextAdaptiveTesselationMode(settings.currentAdaptiveTesselationMode);
    const AdaptiveTessellationSwitches switches =
        adaptiveTessellationSwitches(settings.currentAdaptiveTesselationMode);
    settings.useAdaptiveTessellation = switches.useAdaptiveTessellation;
    settings.useTrianglePositionAdaptiveTessellationMetric =
        switches.useTrianglePositionAdaptiveTessellationMetric;
    settings.useLightAdaptiveTessellationMetric = switches.useLightAdaptiveTessellationMetric;
    settings.useContourAdaptiveTessellationMetric = switches.useContourAdaptiveTessellationMetric;
}
} // namespace

// Every row: key, condition, action, log line, HUD text.
const KeyTable<ModelLoaderKeyState>& modelLoaderKeyTable()
{
    // Built on the first call and shared after that by key handling, the HUD, the key listing and
    // the built-in sets.
    static const KeyTable<S> table = {
        {'q', nullptr,
         [](S& s, KeyResult&) { s.settings.useBackFaceCulling = toggled(s.settings.useBackFaceCulling); },
         [](const S& s) { return onOffLine("Toggle Back Face Culling: ", s.settings.useBackFaceCulling); },
         [](const S& s)
         { return hint("Press 'q' key to toggle BackFace Culling ", s.settings.useBackFaceCulling); }},
        uiInformationKeyRow<S, sceneUIInformationFlag<S>, uiInformationLogLabel, sceneUIInformationHUD<S>>(),
        {'e', frameBufferObjects,
         [](S& s, KeyResult&)
         {
             // Spherical mapping and texturing follow environment mapping, so one press turns all
             // three on or off together.
             s.settings.useEnvironmentMapping = toggled(s.settings.useEnvironmentMapping);
             s.settings.useSphericalMapping = s.settings.useEnvironmentMapping;
             s.settings.useTexturing = s.settings.useEnvironmentMapping;
         },
         [](const S& s)
         { return onOffLine("Toggle Environment Mapping:", s.settings.useEnvironmentMapping); },
         [](const S& s) { return environmentMappingHintText(s.settings.useEnvironmentMapping); },
         {"effects", "environment-mapping", sceneEffectPosition::environmentMapping}},
        {' ', tessellationOnCondition<S>, nextAdaptiveMode,
         [](const S& s)
         {
             return std::string("currentAdaptiveTesselationMode: ") +
                    adaptiveTesselationModeName(s.settings.currentAdaptiveTesselationMode);
         },
         [](const S& s) {
             return hint("Press 'space' to toggle Adaptive Tessellation ",
                         s.settings.useAdaptiveTessellation);
         }},
        escapeKeyRow<S, modelLoaderTestsName>(),
    };
    return table;
}

SceneKeyResult applyModelLoaderKey(unsigned char key, ModelLoaderSettings& settings, SceneView& view,
                                   const SceneCapabilities& capabilities)
{
    S state{settings, view, capabilities};
    // The model loader's own rows come first. Only a key they leave unhandled reaches the shared
    // scene keys, which also get a pointer to useEnvironmentMapping.
    const SceneKeyResult result = applyKeyRow(modelLoaderKeyTable(), keyboardKey(key), state);
    if (result.handled)
        return result;
    return applySceneKey(key, settings, view, capabilities, &settings.useEnvironmentMapping);
}

SceneKeyResult applyModelLoaderSpecialKey(int key, ModelLoaderSettings& settings, SceneView& view,
                                          const SceneCapabilities& capabilities)
{
    return applySceneSpecialKey(key, settings, view, capabilities);
}

AdaptiveTesselationMode nextAdaptiveTesselationMode(AdaptiveTesselationMode mode)
{
    // Steps by one and wraps after five values: from 4, (4 + 1) % 5 gives 0.
    return static_cast<AdaptiveTesselationMode>((static_cast<int>(mode) + 1) % 5);
}

// The name switches list every mode and have no default, so a mode added without a name
// stops the build (-Werror=switch).
const char* adaptiveTesselationModeName(AdaptiveTesselationMode mode)
{
    switch (mode)
    {
    case NO_ADAPTIVE_TESSELLATION:
        return "NO_ADAPTIVE_TESSELLATION";
    case ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC:
        return "ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC";
    case ADAPTIVE_TESSELLATION_LIGHT_METRIC:
        return "ADAPTIVE_TESSELLATION_LIGHT_METRIC";
    case ADAPTIVE_TESSELLATION_CONTOUR_METRIC:
        return "ADAPTIVE_TESSELLATION_CONTOUR_METRIC";
    case ADAPTIVE_TESSELLATION_ALL_METRICS:
        return "ADAPTIVE_TESSELLATION_ALL_METRICS";
    }
    // Reached only for a value that matches none of the named cases, such as an int cast to the
    // enum.
    return "ADAPTIVE_TESSELLATION_ALL_METRICS";
}

const char* adaptiveMetricName(int mode)
{
    // The int is range-checked before the cast. Anything outside the modes falls back to "Triangle
    // Position", the same name that mode none gets.
    if (mode < NO_ADAPTIVE_TESSELLATION || mode > ADAPTIVE_TESSELLATION_ALL_METRICS)
        return "Triangle Position";
    switch (static_cast<AdaptiveTesselationMode>(mode))
    {
    case NO_ADAPTIVE_TESSELLATION:
    case ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC:
        return "Triangle Position";
    case ADAPTIVE_TESSELLATION_LIGHT_METRIC:
        return "Light";
    case ADAPTIVE_TESSELLATION_CONTOUR_METRIC:
        return "Contour";
    case ADAPTIVE_TESSELLATION_ALL_METRICS:
        return "All";
    }
    return "Triangle Position";
}

std::vector<HUDLine> modelLoaderHUDLines(const ModelLoaderSettings& settings, const SceneView& view,
                                         const SceneCapabilities& capabilities,
                                         const ModelLoaderHUDFigures& figures)
{
    const int top = view.screenHeight;
    const int centre = hudCentreX(view.screenWidth);
    // The key rows' HUD texts are built against default capabilities, not the ones this function
    // receives.
    const SceneCapabilities noCapabilities;
    // The HUD column only reads; the state's references are not written through.
    const S state{const_cast<ModelLoaderSettings&>(settings), const_cast<SceneView&>(view), noCapabilities};
    const auto keyText = [&state](int key) { return keyHUDText(modelLoaderKeyTable(), key, state); };

    // The figures rows sit 15 pixels apart in the centre column, counted down from the top of the
    // screen. Most later lines use fixed y positions in the left column at x 1.
    std::vector<HUDLine> lines = {
        {centre, top - 15, "Total Number of Rendered Faces: " + std::to_string(figures.totalFaces)},
        {centre, top - 30, "Total Number of Rendered Vertices:  " + std::to_string(figures.totalVertices)},
        {centre, top - 45, videoMemoryUsageText(figures.videoMemoryText)},
        {centre, top - 60,
         videoMemoryDifferenceText(settings.memoryAtLastRebuild, figures.availableVideoMemoryMegabytes)},
    };
    append(lines, sceneHUDRightLines(view));
    append(lines, sceneHUDSettingsLines(settings, view, capabilities));
    lines.push_back({1, top - 265, adaptiveTessellationHUDText(settings)});
    append(lines, sceneHUDToolLines(settings, view, 285, &settings.useEnvironmentMapping));
    lines.push_back({1, top - 450, keyText(' ')});
    lines.push_back({1, 145, sceneKeyHUDText('f', settings, view)});
    lines.push_back({1, 130, keyText('q')});
    lines.push_back({1, 115, sceneKeyHUDText('g', settings, view)});
    lines.push_back({1, 100, sceneKeyHUDText('c', settings, view)});
    append(lines, sceneHUDViewKeyLines(view));
    return lines;
}

std::vector<KeyListing> modelLoaderKeyListing()
{
    std::vector<KeyListing> listing;
    // First this test's own rows, listed from the start state, then the shared scene keys for
    // default settings.
    appendKeyListing(modelLoaderKeyTable(), [](auto use) { withStartState(use); }, listing);
    appendSceneKeyListing(ModelLoaderSettings(), listing);
    return listing;
}

BuiltInSetsDescription modelLoaderBuiltInSets()
{
    // The model is the user's, and the default one is slow at level 1 already: the sweep stays there, with
    // each adaptive mode that space steps through.
    TessellationSweep sweep;
    sweep.levels = {1};
    // One sweep entry for each of the five modes that space steps through, each with the name used
    // for the set.
    const std::pair<const char*, AdaptiveTesselationMode> metrics[] = {
        {"none", NO_ADAPTIVE_TESSELLATION},
        {"position", ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC},
        {"light", ADAPTIVE_TESSELLATION_LIGHT_METRIC},
        {"contour", ADAPTIVE_TESSELLATION_CONTOUR_METRIC},
        {"all", ADAPTIVE_TESSELLATION_ALL_METRICS}};
    for (const auto& metric : metrics)
        withStartState(
            [&](S& s)
            {
                const AdaptiveTesselationMode mode = metric.second;
                // Counts the space presses needed to go from the start state to a state whose mode
                // equals the target. That count becomes a repeated space key sequence under the
                // metric's name.
                const int presses = pressesUntil(modelLoaderKeyTable(), ' ', s, [mode](const S& t)
                                                 { return t.settings.currentAdaptiveTesselationMode == mode; });
                sweep.metrics.push_back({metric.first, repeatedKey(keyCodeName(' '), presses)});
            });
    return sceneBuiltInSets(modelLoaderKeyListing(), ModelLoaderSettings(), sweep);
}
