/*
 * Defines the shaded scenes' keyboard table and the helpers around it. Each row pairs a key with
 * an optional condition, an action on a SceneKeyState, a log line, a HUD hint and an optional
 * benchmark tag; the state bundles settings, view, capabilities and an optional
 * environment-mapping flag. applySceneKey and applySceneSpecialKey wrap the caller's live state
 * and dispatch through applyKeyRow, and sceneKeyHUDText reads hints from the same rows. The
 * listing and built-in-set builders run rows against fresh copies of the start settings with every
 * capability on, leaving live state untouched. The step functions at the top clamp alpha, blur
 * size and tessellation level.
 */
#include "framework/SceneKeyTable.h"

#include "framework/SceneNames.h"

using namespace Tessaloom;

// Steps down by 0.05 with a floor of 0: 0.5 becomes 0.45, and 0.03 becomes 0.
float lowerTessellationAlpha(float alpha)
{
    return alpha >= 0.05f ? alpha - 0.05f : 0.0f;
}

// Steps up by 0.05 with a ceiling of 1: 0.9 becomes 0.95, and 0.97 becomes 1.
float raiseTessellationAlpha(float alpha)
{
    return alpha <= 0.95f ? alpha + 0.05f : 1.0f;
}

// The floor is 0.05 rather than 0: 0.12 becomes 0.07, and 0.08 becomes 0.05.
float lowerMotionBlurSize(float size)
{
    return size >= 0.1f ? size - 0.05f : 0.05f;
}

// The ceiling is 0.95: 0.5 becomes 0.55, and 0.92 becomes 0.95.
float raiseMotionBlurSize(float size)
{
    return size <= 0.9f ? size + 0.05f : 0.95f;
}

// A level at or below 1 is returned unchanged; 5 becomes 4.
float lowerTessellationLevel(float level)
{
    return level > 1.0f ? level - 1.0f : level;
}

// Adds 1 while the level is below 64; 64 itself is left as is, while 63.5 becomes 64.5.
float raiseTessellationLevel(float level)
{
    return level < 64.0f ? level + 1.0f : level;
}

namespace
{
using S = SceneKeyState;

// Each condition is a description and a predicate on the state; a row carrying one is gated by it.
// Apart from tessellationOn, these predicates read only the capabilities, so they depend on the
// driver rather than on the settings.
constexpr KeyCondition<S> tessellationOn = tessellationOnCondition<S>;
constexpr KeyCondition<S> tessellationSupported{"driver tessellates",
                                                [](const S& s) { return s.capabilities.tessellation; }};
constexpr KeyCondition<S> notAMDATI{"no ATI/AMD driver", [](const S& s) { return !s.capabilities.amdati; }};
constexpr KeyCondition<S> highQualityOutlineSupported{
    "framebuffer objects with packed depth-stencil", [](const S& s) { return s.capabilities.highQualityOutline(); }};
constexpr KeyCondition<S> geometryStageSupported{"driver has geometry shaders",
                                                 [](const S& s) { return s.capabilities.geometryShader; }};

// A tag is a group, a set name and a position, all carried into the key listing. The group names
// which built-in set family the row belongs to.
constexpr KeyBenchmarkTag effect(const char* name, int position)
{
    return {"effects", name, position};
}
constexpr KeyBenchmarkTag method(const char* name, int position)
{
    return {"methods", name, position};
}
constexpr KeyBenchmarkTag lighting(const char* name, int position)
{
    return {"lighting", name, position};
}
// A geometry-stage key with tessellation on: measured at the sweep's top level.
constexpr const char* tessellatedEffects = "tessellated-effects";
// sceneBuiltInSets compares listing rows against this same string, so those rows are added only at
// the sweep's top level and not as plain effects.
constexpr KeyBenchmarkTag tessellatedEffect(const char* name)
{
    return {tessellatedEffects, name, sceneEffectPosition::tessellatedGeometryStage};
}

} // namespace

// Turns on the four flags the conditions read, so the listing and set builders can run every gated
// row. amdati keeps whatever SceneCapabilities defaults to.
SceneCapabilities everySceneCapability()
{
    SceneCapabilities capabilities;
    capabilities.tessellation = capabilities.geometryShader = true;
    capabilities.frameBufferObject = capabilities.depthStencil = true;
    return capabilities;
}

namespace
{

// '1' to '6': the lighting model, a rebuild when the display list records
// programs, and the outline rule (the toon and Gooch models come with an
// outline, the others switch both outlines off).
template <LightingModel model> void chooseLightingModel(S& s, KeyResult& result)
{
    ShadedSceneSettings& settings = s.settings;
    settings.currentLightingModel = model;
    // A display list has the programs baked in, so changing the model there requires recompiling
    // it.
    result.rebuildCaches = settings.currentVBOTest == USE_DISPLAY_LISTS;
    // Toon and Gooch switch on the plain outline only when no outline is on; an enabled
    // high-quality outline is kept. Every other model switches both outlines off.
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
}
std::string lightingModelLine(const S& s)
{
    return std::string("currentLightingModel: ") + lightingModelLogName(s.settings.currentLightingModel);
}

// F1 to F5. Leaving the display list frees it; choosing it always compiles it afresh.
template <VBOTestMode method> void chooseMethod(S& s, KeyResult& result)
{
    // This must be computed before the assignment because it reads the old mode. F5 to F4
    // compiles, F4 to F5 frees the list, and F1 to F3 needs neither.
    result.rebuildCaches = method == USE_DISPLAY_LISTS || s.settings.currentVBOTest == USE_DISPLAY_LISTS;
    s.settings.currentVBOTest = method;
}
std::string methodLine(const S& s)
{
    return std::string("currentVBOTest: ") + vboTestModeLogName(s.settings.currentVBOTest);
}

// F7 to F9 switch tessellation off, F10 to F12 on (where the driver has it).
template <GeometryShaderMode mode, bool withLOD> void chooseGeometryShader(S& s, KeyResult& result)
{
    // F7-F9 and F10-F12 set the stage and the LOD flag together. A rebuild is requested only under
    // display lists, for the same reason as the lighting keys.
    s.settings.useTessellationLOD = withLOD;
    s.settings.currentGeometryShader = mode;
    result.rebuildCaches = s.settings.currentVBOTest == USE_DISPLAY_LISTS;
}
std::string geometryShaderLine(const S& s)
{
    return std::string("currentGeometryShader: ") + geometryShaderLogName(s.settings.currentGeometryShader) +
           (s.settings.useTessellationLOD ? " with LOD turned on." : " with LOD turned off.");
}

std::string tessellationAlphaLine(const S& s)
{
    return "tessellationAlpha: " + sceneValueText(s.settings.tessellationAlpha);
}
std::string tessellationLevelLine(const S& s)
{
    return "tessellationLevel: " + sceneValueText(s.settings.tessellationLevel);
}
std::string lodModelLine(const S& s)
{
    return std::string("currentLODModel: ") + lodModelLogName(s.settings.currentLODModel);
}
std::string motionBlurSizeLine(const S& s)
{
    return "motionBlurSize: " + sceneValueText(s.view.motionBlurSize);
}

// 't': from sphere (or environment) mapping, plain texturing.
void switchTexturing(S& s, KeyResult&)
{
    ShadedSceneSettings& settings = s.settings;
    // From sphere mapping, both flags are cleared first so the toggle below turns plain texturing
    // on. For example, sphere on with texturing on ends as texturing on with sphere off.
    if (settings.useSphericalMapping != 0)
    {
        settings.useSphericalMapping = 0;
        settings.useTexturing = 0;
        if (s.useEnvironmentMapping != nullptr)
            *s.useEnvironmentMapping = 0;
    }
    settings.useTexturing = toggled(settings.useTexturing);
    // Turning texturing off also clears sphere and environment mapping. The pointer is null when
    // the caller passes no environment-mapping flag.
    if (settings.useTexturing == 0)
    {
        settings.useSphericalMapping = 0;
        if (s.useEnvironmentMapping != nullptr)
            *s.useEnvironmentMapping = 0;
    }
}

// 's': sphere mapping with texturing, or neither; environment mapping goes.
void switchSphericalMapping(S& s, KeyResult&)
{
    ShadedSceneSettings& settings = s.settings;
    // From environment mapping, everything is cleared first, so the toggle below turns sphere
    // mapping on.
    if (s.useEnvironmentMapping != nullptr && *s.useEnvironmentMapping != 0)
    {
        settings.useSphericalMapping = 0;
        settings.useTexturing = 0;
        *s.useEnvironmentMapping = 0;
    }
    settings.useSphericalMapping = toggled(settings.useSphericalMapping);
    // Texturing follows sphere mapping, so 's' turns both on or both off together.
    settings.useTexturing = settings.useSphericalMapping;
    if (s.useEnvironmentMapping != nullptr && settings.useSphericalMapping != 0)
        *s.useEnvironmentMapping = 0;
}

} // namespace

// Every row: key, condition, action, log line, HUD text. Keys that share a HUD
// line (F1-F5, '1'-'6', F7-F12, '9' '0') give it on their first row only.
const KeyTable<SceneKeyState>& sceneKeyTable()
{
    // Built once on first use and shared by every caller. The F8, F9, F11 and F12 rows add a
    // second condition after their benchmark tag.
    static const KeyTable<S> table = {
        // ---- view ----
        {'v', nullptr, [](S& s, KeyResult&) { s.view.useVSynch = toggled(s.view.useVSynch); },
         [](const S& s) { return onOffLine("Toggle VSynch: ", s.view.useVSynch); },
         [](const S& s) { return hint("Press 'v' key to toggle VSynch ", s.view.useVSynch); }},
        {'a', nullptr, [](S& s, KeyResult&) { s.view.autoRotate = toggled(s.view.autoRotate); },
         [](const S& s) { return onOffLine("Toggle AutoRotate: ", s.view.autoRotate); },
         [](const S& s) { return hint("Press 'a' key to toggle AutoRotate ", s.view.autoRotate); }},
        {'r', nullptr, [](S&, KeyResult& result) { result.resetCamera = true; },
         [](const S&) { return std::string("Camera reset."); },
         [](const S&) { return std::string("Press 'r' key to reset  the camera"); }},
        {'b', nullptr,
         [](S& s, KeyResult&) { s.view.blackOrWhiteBackground = !s.view.blackOrWhiteBackground; },
         [](const S& s)
         { return onOffLine("Toggle BlackOrWhiteBackground: ", s.view.blackOrWhiteBackground); },
         [](const S& s)
         {
             // The hint names "Black" while the flag is set and "White" otherwise.
             return std::string("Press 'b' key to toggle ") +
                    (s.view.blackOrWhiteBackground ? "Black" : "White") + " background";
         }},
        {'w', nullptr, [](S& s, KeyResult&) { s.view.wireframe = toggled(s.view.wireframe); },
         [](const S& s) { return onOffLine("Toggle Wireframe: ", s.view.wireframe); },
         [](const S& s) { return hint("Press 'w' key to toggle Wireframe ", s.view.wireframe); }},

        // ---- surface ----
        {'c', nullptr,
         [](S& s, KeyResult&) { s.settings.useColoredObjects = toggled(s.settings.useColoredObjects); },
         [](const S& s) { return onOffLine("Toggle Colored Objects: ", s.settings.useColoredObjects); },
         [](const S& s)
         { return hint("Press 'c' key to toggle Colored Objects ", s.settings.useColoredObjects); }},
        {'g', nullptr,
         [](S& s, KeyResult&) { s.settings.useGouraudShading = toggled(s.settings.useGouraudShading); },
         [](const S& s) { return onOffLine("Toggle Gouraud Shading: ", s.settings.useGouraudShading); },
         [](const S& s)
         {
             return hint("Press 'g' key to toggle Gouraud Shading ", s.settings.useGouraudShading) +
                    " (Fixed Pipeline only)";
         }},
        {'l', nullptr,
         [](S& s, KeyResult&) { s.settings.usePositionalLights = toggled(s.settings.usePositionalLights); },
         [](const S& s)
         { return std::string("Toggle Lights: ") + lightsText(s.settings.usePositionalLights); },
         [](const S& s)
         { return std::string("Press 'l' key for ") + lightsText(s.settings.usePositionalLights); }},
        {'d', nullptr,
         [](S& s, KeyResult&)
         { s.settings.useOrenNayarDiffuseModel = toggled(s.settings.useOrenNayarDiffuseModel); },
         [](const S& s)
         { return onOffLine("Toggle Oren Nayar Diffure Model:", s.settings.useOrenNayarDiffuseModel); },
         [](const S& s)
         {
             return hint("Press 'd' key to toggle the Oren Nayar Diffure Model ",
                         s.settings.useOrenNayarDiffuseModel);
         }},
        {'f', nullptr, [](S& s, KeyResult&) { s.settings.useFog = toggled(s.settings.useFog); },
         [](const S& s) { return onOffLine("Toggle Fog:", s.settings.useFog); },
         [](const S& s) { return hint("Press 'f' key to toggle Fog ", s.settings.useFog); },
         effect("fog", sceneEffectPosition::fog)},
        {'t', nullptr, switchTexturing,
         [](const S& s) { return onOffLine("Toggle Texturing:", s.settings.useTexturing); },
         [](const S& s) { return hint("Press 't' key to toggle Texturing ", s.settings.useTexturing); },
         effect("texturing", sceneEffectPosition::texturing)},
        {'s', nullptr, switchSphericalMapping,
         [](const S& s) { return onOffLine("Toggle Spherical Mapping:", s.settings.useSphericalMapping); },
         [](const S& s)
         { return hint("Press 's' key to toggle Spherical Mapping ", s.settings.useSphericalMapping); },
         effect("sphere-mapping", sceneEffectPosition::sphereMapping)},

        // ---- lighting model ----
        {'1', nullptr, chooseLightingModel<FIXED_PIPELINE>, lightingModelLine,
         [](const S&) { return std::string("Press 1-2-3-4-5-6 for Testing Lighting Models"); },
         lighting("fixed", 1)},
        {'2', nullptr, chooseLightingModel<PHONG>, lightingModelLine, nullptr, lighting("phong", 2)},
        {'3', nullptr, chooseLightingModel<BLINN_PHONG>, lightingModelLine, nullptr, lighting("blinn-phong", 3)},
        {'4', nullptr, chooseLightingModel<GAUSSIAN>, lightingModelLine, nullptr, lighting("gaussian", 4)},
        {'5', nullptr, chooseLightingModel<TOON>, lightingModelLine, nullptr, lighting("toon", 5)},
        {'6', nullptr, chooseLightingModel<GOOCH>, lightingModelLine, nullptr, lighting("gooch", 6)},

        // ---- outlines ----
        {'j', nullptr,
         [](S& s, KeyResult&)
         {
             // The two outlines exclude each other: turning one on clears the other, while turning
             // one off leaves the other as it is.
             s.settings.useOutline = toggled(s.settings.useOutline);
             if (s.settings.useOutline != 0)
                 s.settings.useHighQualityOutline = 0;
         },
         [](const S& s) { return onOffLine("Toggle Outline:", s.settings.useOutline); },
         [](const S& s) { return hint("Press 'j' key to toggle Outline ", s.settings.useOutline); },
         effect("outline", sceneEffectPosition::outline)},
        {'k', highQualityOutlineSupported,
         [](S& s, KeyResult&)
         {
             // Mirrors 'j': turning the high-quality outline on clears the plain outline.
             s.settings.useHighQualityOutline = toggled(s.settings.useHighQualityOutline);
             if (s.settings.useHighQualityOutline != 0)
                 s.settings.useOutline = 0;
         },
         [](const S& s)
         { return onOffLine("Toggle High Quality Outline:", s.settings.useHighQualityOutline); },
         [](const S& s)
         { return hint("Press 'k' key to toggle High Quality Outline ", s.settings.useHighQualityOutline); },
         effect("hq-outline", sceneEffectPosition::highQualityOutline)},

        // ---- tessellation ----
        {'7', tessellationOn,
         [](S& s, KeyResult&)
         { s.settings.tessellationAlpha = lowerTessellationAlpha(s.settings.tessellationAlpha); },
         tessellationAlphaLine,
         [](const S&) { return std::string("Press '7' key to lower  Tessellation Alpha "); }},
        {'8', tessellationOn,
         [](S& s, KeyResult&)
         { s.settings.tessellationAlpha = raiseTessellationAlpha(s.settings.tessellationAlpha); },
         tessellationAlphaLine,
         [](const S&) { return std::string("Press '8' key to refine Tessellation Alpha "); }},
        {'9', tessellationSupported, [](S& s, KeyResult&) { s.settings.currentLODModel = PN_TRIANGLES; },
         lodModelLine, [](const S&) { return std::string("Press '9' & '0' for Tess LOD Model"); }},
        {'0', tessellationSupported,
         [](S& s, KeyResult&) { s.settings.currentLODModel = PHONG_TESSELLATION; }, lodModelLine, nullptr},
        {'n', tessellationOn,
         [](S& s, KeyResult&)
         { s.settings.tessellationLevel = lowerTessellationLevel(s.settings.tessellationLevel); },
         tessellationLevelLine,
         [](const S&) { return std::string("Press 'n' key to lower  Tessellation Level "); }},
        {'m', tessellationOn,
         [](S& s, KeyResult&)
         { s.settings.tessellationLevel = raiseTessellationLevel(s.settings.tessellationLevel); },
         tessellationLevelLine,
         [](const S&) { return std::string("Press 'm' key to refine Tessellation Level "); }},

        // ---- motion blur ----
        {'[', notAMDATI,
         [](S& s, KeyResult&) { s.view.motionBlurSize = lowerMotionBlurSize(s.view.motionBlurSize); },
         motionBlurSizeLine,
         [](const S&) { return std::string("Press '[' key to lower  Motion Blur Size "); }},
        {']', notAMDATI,
         [](S& s, KeyResult&) { s.view.motionBlurSize = raiseMotionBlurSize(s.view.motionBlurSize); },
         motionBlurSizeLine,
         [](const S&) { return std::string("Press ']' key to refine Motion Blur Size "); }},
        {specialKey(6), notAMDATI,
         [](S& s, KeyResult&)
         {
             // A reset is requested only when blur is switched on; switching it off leaves
             // resetAccumulationBuffer as it was.
             s.view.useMotionBlurForScene = !s.view.useMotionBlurForScene;
             if (s.view.useMotionBlurForScene)
                 s.view.resetAccumulationBuffer = true;
         },
         [](const S& s)
         {
             return std::string("useMotionBlurForScene: ") +
                    (s.view.useMotionBlurForScene ? "ACCUM BUFFER" : "NO_USE");
         },
         [](const S&) { return std::string("Press F6 for Scene Motion Blur"); },
         effect("motion-blur", sceneEffectPosition::motionBlur)},

        // ---- submission method ----
        {specialKey(1), nullptr, chooseMethod<USE_NO_CACHING_METHOD_1>, methodLine,
         [](const S&) { return std::string("Press F1-F2-F3-F4-F5 for Testing Scenarios"); },
         method("immediate-scalar", 1)},
        {specialKey(2), nullptr, chooseMethod<USE_NO_CACHING_METHOD_2>, methodLine, nullptr,
         method("immediate-pointer", 2)},
        {specialKey(3), nullptr, chooseMethod<USE_VERTEX_ARRAYS>, methodLine, nullptr, method("vertex-arrays", 3)},
        {specialKey(4), nullptr, chooseMethod<USE_DISPLAY_LISTS>, methodLine, nullptr, method("display-list", 4)},
        {specialKey(5), nullptr, chooseMethod<USE_VBOS>, methodLine, nullptr, method("vbo", 5)},

        // ---- geometry shader, tessellation off (F7-F9) or on (F10-F12) ----
        {specialKey(7), nullptr, chooseGeometryShader<NO_USE, false>, geometryShaderLine,
         [](const S&) { return std::string("Press F7-to-F12 for Testing GS & Tess LOD Performance"); }},
        {specialKey(8), nullptr, chooseGeometryShader<PASS_THRU, false>, geometryShaderLine, nullptr,
         effect("gs-shrink", sceneEffectPosition::geometryStage), geometryStageSupported},
        {specialKey(9), nullptr, chooseGeometryShader<CREATE_NORMAL_GEOMETRY, false>, geometryShaderLine,
         nullptr, effect("gs-normals", sceneEffectPosition::geometryStage), geometryStageSupported},
        {specialKey(10), tessellationSupported, chooseGeometryShader<NO_USE, true>, geometryShaderLine,
         nullptr},
        {specialKey(11), tessellationSupported, chooseGeometryShader<PASS_THRU, true>, geometryShaderLine,
         nullptr, tessellatedEffect("gs-shrink"), geometryStageSupported},
        {specialKey(12), tessellationSupported, chooseGeometryShader<CREATE_NORMAL_GEOMETRY, true>,
         geometryShaderLine, nullptr, tessellatedEffect("gs-normals"), geometryStageSupported},
    };
    // Callers hold a reference to the static table, so it outlives every caller.
    return table;
}

std::string sceneKeyHUDText(int key, const ShadedSceneSettings& settings, const SceneView& view)
{
    // The HUD column only reads; the state's references are not written through.
    static const SceneCapabilities noCapabilities;
    // SceneKeyState holds non-const references, hence the casts; keyHUDText is handed a const
    // state. Default capabilities and no environment-mapping pointer are enough, because the hints
    // read only settings and view.
    const SceneKeyState state{const_cast<ShadedSceneSettings&>(settings), const_cast<SceneView&>(view),
                              noCapabilities};
    return keyHUDText(sceneKeyTable(), key, state);
}

void appendSceneKeyListing(const ShadedSceneSettings& startSettings, std::vector<KeyListing>& listing)
{
    appendKeyListing(sceneKeyTable(),
                     [&startSettings](auto use)
                     {
                         // Each use gets its own copy of the start settings, so actions run for
                         // the listing never change startSettings or affect one another. The local
                         // environment-mapping flag gives 't' and 's' a pointer to write to.
                         ShadedSceneSettings settings = startSettings;
                         SceneView view;
                         const SceneCapabilities capabilities = everySceneCapability();
                         int32_t useEnvironmentMapping = 0;
                         S state{settings, view, capabilities, &useEnvironmentMapping};
                         use(state);
                     },
                     listing);
}

BuiltInSetsDescription sceneBuiltInSets(const std::vector<KeyListing>& listing, const ShadedSceneSettings& startSettings,
                                        const TessellationSweep& sweep)
{
    BuiltInSetsDescription sets = taggedBuiltInSets(listing);
    const int tessellationKey = specialKey(10);
    const int lowerLevelKey = 'n';
    // Starts from a fresh copy, runs F10 so LOD is on and tessellationOn passes, then counts 'n'
    // presses until the level reaches the target or below. If the start level were 10, a target of
    // 4 would need 6 presses.
    const auto levelKeys = [&](int level)
    {
        ShadedSceneSettings settings = startSettings;
        SceneView view;
        const SceneCapabilities capabilities = everySceneCapability();
        S state{settings, view, capabilities};
        KeyResult unused;
        findKeyRow(sceneKeyTable(), tessellationKey)->action(state, unused);
        const int presses = pressesUntil(sceneKeyTable(), lowerLevelKey, state,
                                         [level](const S& s) { return s.settings.tessellationLevel <= level; });
        return repeatedKey(keyCodeName(lowerLevelKey), presses);
    };
    // One set per level and metric, for example level 16 with a metric named "fps" gives
    // "tess-16-fps". Its keys are the sweep's base keys, F10, the 'n' presses, then the metric's
    // keys.
    for (int level : sweep.levels)
        for (const ScenarioLine& metric : sweep.metrics)
            sets.effects.push_back({"tess-" + std::to_string(level) + "-" + metric.name,
                                    joinedKeys(joinedKeys(joinedKeys(sweep.base, keyCodeName(tessellationKey)),
                                                          levelKeys(level)),
                                               metric.keys),
                                    sceneEffectPosition::tessellationSweep});
    // "top" is the last listed level, not necessarily the largest. Rows tagged tessellated-effects
    // (F11 and F12) are added with their own key in place of F10, followed by the presses for that
    // level.
    if (!sweep.levels.empty())
    {
        const int top = sweep.levels.back();
        for (const KeyListing& row : listing)
            if (row.benchmark.group != nullptr && std::string(row.benchmark.group) == tessellatedEffects)
                sets.effects.push_back({"tess-" + std::to_string(top) + "-" + row.benchmark.name,
                                        joinedKeys(joinedKeys(sweep.base, row.key), levelKeys(top)),
                                        row.benchmark.position});
    }
    return sets;
}

SceneKeyResult applySceneKey(unsigned char key, ShadedSceneSettings& settings, SceneView& view,
                             const SceneCapabilities& capabilities, int32_t* useEnvironmentMapping)
{
    // Only plain keys carry the environment-mapping pointer; the special-key path below passes
    // none.
    SceneKeyState state{settings, view, capabilities, useEnvironmentMapping};
    return applyKeyRow(sceneKeyTable(), keyboardKey(key), state);
}

SceneKeyResult applySceneSpecialKey(int key, ShadedSceneSettings& settings, SceneView& view,
                                    const SceneCapabilities& capabilities)
{
    SceneKeyState state{settings, view, capabilities};
    // F-key numbers go through specialKey and characters through keyboardKey, so both kinds of key
    // live in one table without clashing.
    return applyKeyRow(sceneKeyTable(), specialKey(key), state);
}

std::string uiInformationHintText(const SceneView& view)
{
    // The hint's wording follows whether the UI information is currently shown.
    return hint("Press 'u' key to toggle UI Information ", view.showUIInformation);
}

std::string environmentMappingHintText(int32_t useEnvironmentMapping)
{
    // Takes the flag by value because the HUD only displays it; the 't' and 's' actions change it
    // through SceneKeyState's pointer.
    return hint("Press 'e' key to toggle Environment Mapping ", useEnvironmentMapping);
}
