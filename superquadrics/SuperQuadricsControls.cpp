/*
 * Turns test 2's keys into changes of its settings through one static key table, and falls back to
 * the shared scene keys for every other key. The same table also yields the HUD texts, the key
 * listing and the benchmark key sequences. A key is applied through a SuperQuadricsKeyState that
 * holds references to the settings, view and capabilities. Any result that asks for a cache
 * rebuild also sets geometryNeedsRebuild. The benchmark sequences are counted by pressing the
 * table's own rows on a start state until a condition holds, so they follow the rows' steps and
 * clamp bounds.
 */
#include "superquadrics/SuperQuadricsControls.h"

#include "framework/SceneHUDLayout.h"

#include <algorithm>

namespace
{
using S = SuperQuadricsKeyState;

// 'z' and 'x': both step counts follow slices; the geometry is rebuilt even
// when the bound keeps the value.
template <int32_t step> void stepSlices(S& s, KeyResult& result)
{
    s.settings.slices =
        std::clamp(s.settings.slices + step, minimumSuperQuadricSlices, maximumSuperQuadricSlices);
    // Segments is copied from the clamped slices, so the pair stays equal. At 38, 'z' gives 37 and
    // 37; at 3, 'z' leaves 3 and 3 but still asks for a rebuild.
    s.settings.segments = s.settings.slices;
    result.rebuildCaches = true;
}
std::string slicesLine(const S& s)
{
    return "Slices: " + std::to_string(s.settings.slices) +
           " Segments: " + std::to_string(s.settings.segments) + "\n";
}

// 'o' and 'p': the number of nested layers, rebuilt even at a bound.
template <int32_t step> void stepRepetition(S& s, KeyResult& result)
{
    // Clamped to 1 to 250. At 250, 'p' keeps 250 and the geometry is still rebuilt.
    s.settings.geometryRepetition = std::clamp(s.settings.geometryRepetition + step,
                                               minimumGeometryRepetition, maximumGeometryRepetition);
    result.rebuildCaches = true;
}
std::string repetitionLine(const S& s)
{
    return "Geometry repetition: " + std::to_string(s.settings.geometryRepetition) + "\n";
}

std::string text(const char* line)
{
    // Wraps a literal so that these HUD lambdas return std::string, like the rows built with
    // hint().
    return line;
}

constexpr char uiInformationLogLabel[] = "Toggle UI Information Display: ";
template <class F> void withStartState(F use)
{
    withSceneStartState<S, SuperQuadricsSceneSettings>(use);
}

// The keys that take slices from the start to `target`: 'z' down or 'x' up.
std::string slicesKeys(int32_t target)
{
    std::string keys;
    withStartState(
        [&](S& s)
        {
            // The direction comes from comparing with the current slices: with 38, a target of 10
            // picks 'z' and a target of 50 picks 'x'.
            const int key = target < s.settings.slices ? 'z' : 'x';
            // The count comes from pressing the table's own row on the state, so the sequence
            // obeys the same step and bounds as a real press.
            keys = repeatedKey(keyCodeName(key), pressesUntil(superQuadricsKeyTable(), key, s,
                                                              [target](const S& t) { return t.settings.slices == target; }));
        });
    return keys;
}

// The keys that take the layers from the start to `target` ('p' up).
std::string layersKeys(int32_t target)
{
    std::string keys;
    withStartState(
        [&](S& s)
        {
            // Only 'p' is used, so a target below the current layer count cannot be reached this
            // way.
            keys = repeatedKey("p", pressesUntil(superQuadricsKeyTable(), 'p', s, [target](const S& t)
                                                 { return t.settings.geometryRepetition == target; }));
        });
    return keys;
}
} // namespace

// Every row: key, condition, action, log line, HUD text.
const KeyTable<SuperQuadricsKeyState>& superQuadricsKeyTable()
{
    // Function-local static, built once on first use and shared by key application, the HUD texts
    // and the listing.
    static const KeyTable<S> table = {
        {'z', nullptr, stepSlices<-1>, slicesLine,
         [](const S&) { return text("Press 'z' key to lower  Super Quadrics tessellation levels"); }},
        {'x', nullptr, stepSlices<1>, slicesLine,
         [](const S&) { return text("Press 'x' key to refine Super Quadrics tessellation levels"); }},
        {'o', nullptr, stepRepetition<-1>, repetitionLine,
         [](const S&) { return text("Press 'o' key to lower  Geometry Repetition levels"); }},
        {'p', nullptr, stepRepetition<1>, repetitionLine,
         [](const S&) { return text("Press 'p' key to refine Geometry Repetition levels"); }},
        {'e', nullptr,
         [](S& s, KeyResult& result)
         {
             // The explosion is passed to the geometry production, so the arrays must be produced
             // again.
             s.settings.useGeometryExplosion = toggled(s.settings.useGeometryExplosion);
             result.rebuildCaches = true;
         },
         [](const S& s)
         { return std::string("Toggle Geometry Explosion: ") + onOffText(s.settings.useGeometryExplosion); },
         [](const S& s)
         { return hint("Press 'e' key to toggle Geometry Explosion ", s.settings.useGeometryExplosion); }},
        uiInformationKeyRow<S, sceneUIInformationFlag<S>, uiInformationLogLabel, sceneUIInformationHUD<S>>(),
        {' ', tessellationOnCondition<S>,
         [](S& s, KeyResult&) { s.settings.useAdaptiveTessellation = !s.settings.useAdaptiveTessellation; },
         [](const S& s)
         {
             // Space changes no geometry: its action leaves rebuildCaches unset, and the adaptive
             // choice is read at draw time.
             return std::string("useAdaptiveTessellation: ") +
                    (s.settings.useAdaptiveTessellation ? "true" : "false");
         },
         [](const S& s)
         { return hint("Press 'space' key for AutoLOD ", s.settings.useAdaptiveTessellation); }},
        escapeKeyRow<S, superQuadricsTestsName>(),
    };
    return table;
}

SceneKeyResult applySuperQuadricsKey(unsigned char key, SuperQuadricsSceneSettings& settings, SceneView& view,
                                     const SceneCapabilities& capabilities)
{
    // The state holds references, so a row's action writes straight into the caller's settings and
    // view.
    S state{settings, view, capabilities};
    SceneKeyResult result = applyKeyRow(superQuadricsKeyTable(), keyboardKey(key), state);
    // Keys without a row here go to the shared scene keys. Rebuild requests from either path end
    // up in geometryNeedsRebuild below.
    if (!result.handled)
        result = applySceneKey(key, settings, view, capabilities);
    // The flag is only ever set here. Clearing it is left to the draw that produces the geometry.
    if (result.rebuildCaches)
        settings.geometryNeedsRebuild = true;
    return result;
}

SceneKeyResult applySuperQuadricsSpecialKey(int key, SuperQuadricsSceneSettings& settings, SceneView& view,
                                            const SceneCapabilities& capabilities)
{
    // Test 2 has no special keys of its own, so every special key goes straight to the shared
    // handler.
    SceneKeyResult result = applySceneSpecialKey(key, settings, view, capabilities);
    if (result.rebuildCaches)
        settings.geometryNeedsRebuild = true;
    return result;
}

std::vector<HUDLine> superQuadricsHUDLines(const SuperQuadricsSceneSettings& settings, const SceneView& view,
                                           const SceneCapabilities& capabilities,
                                           const SuperQuadricsHUDFigures& figures)
{
    const int centre = hudCentreX(view.screenWidth);
    const int top = view.screenHeight;
    // The test's own rows are given default capabilities for their HUD text, while the shared
    // groups below still receive the real ones.
    const SceneCapabilities noCapabilities;
    // The HUD column only reads; the state's references are not written through.
    const S state{const_cast<SuperQuadricsSceneSettings&>(settings), const_cast<SceneView&>(view),
                  noCapabilities};
    const auto keyText = [&state](int key) { return keyHUDText(superQuadricsKeyTable(), key, state); };

    // Each vertex holds 3 doubles and each triangle 9. For example, 38 steps and one layer give 12
    // x 6 x 38 x 38 = 103968 vertices, which is 311904 doubles and 34656 triangles.
    std::vector<HUDLine> lines = {
        {centre, top - 15, "Number of Rendered Triangles: " + std::to_string(figures.positionDoubles / 9)},
        {centre, top - 30, "Number of Rendered Vertices:  " + std::to_string(figures.positionDoubles / 3)},
        {centre, top - 45, "Tessellation Level:           " + std::to_string(settings.slices)},
        {centre, top - 60, "Geometry Repetition:          " + std::to_string(settings.geometryRepetition)},
        {centre, top - 75, videoMemoryUsageText(figures.videoMemoryText)},
        {centre, top - 90,
         videoMemoryDifferenceText(settings.memoryAtLastRebuild, figures.videoMemoryMegabytes)},
    };
    auto append = [&lines](const std::vector<HUDLine>& group)
    { lines.insert(lines.end(), group.begin(), group.end()); };

    append(sceneHUDRightLines(view));
    append(sceneHUDSettingsLines(settings, view, capabilities));
    append(sceneHUDToolLines(settings, view, 270));
    // The space line stands apart from the other key lines, placed below the top of the screen.
    lines.push_back({1, top - 420, keyText(' ')});
    // The bottom-left column uses fixed heights from 205 down to 100, in 15-pixel steps, whatever
    // the window height.
    append({
        {1, 205, sceneKeyHUDText('f', settings, view)},
        {1, 190, sceneKeyHUDText('g', settings, view)},
        {1, 175, sceneKeyHUDText('c', settings, view)},
        {1, 160, keyText('e')},
        {1, 145, keyText('o')},
        {1, 130, keyText('p')},
        {1, 115, keyText('z')},
        {1, 100, keyText('x')},
    });
    append(sceneHUDViewKeyLines(view));
    return lines;
}

std::vector<KeyListing> superQuadricsKeyListing()
{
    std::vector<KeyListing> listing;
    // Each row of the own table is pressed from a fresh start state supplied by withStartState.
    // The shared rows follow.
    appendKeyListing(superQuadricsKeyTable(), [](auto use) { withStartState(use); }, listing);
    appendSceneKeyListing(SuperQuadricsSceneSettings(), listing);
    return listing;
}

BuiltInSetsDescription superQuadricsBuiltInSets()
{
    // Tessellation costs too much on a software driver for the start mesh: the sweep runs on a mesh of 10
    // steps, at levels 1 to 16, with the position metric and without (space switches it off).
    TessellationSweep sweep;
    sweep.base = slicesKeys(10);
    sweep.levels = {1, 4, 8, 16};
    sweep.metrics = {{"none", keyCodeName(' ')}, {"position", ""}};
    BuiltInSetsDescription sets =
        sceneBuiltInSets(superQuadricsKeyListing(), SuperQuadricsSceneSettings(), sweep);
    // Adds 3 x 4 = 12 production sets, for example "steps-38-layers-4". Each set is the slices
    // keys followed by the layers keys. Both sequences are counted from the start state, which
    // works because the two kinds of keys touch different settings.
    for (int32_t layers : {1, 4, 16})
        for (int32_t steps : {10, 20, 38, 50})
            sets.production.push_back({"steps-" + std::to_string(steps) + "-layers-" + std::to_string(layers),
                                       joinedKeys(slicesKeys(steps), layersKeys(layers))});
    return sets;
}
