#include "superquadrics/SuperQuadricsControls.h"

#include <algorithm>

const char* const superQuadricsTestName = "Super Quadrics Tests";

namespace
{
// 'z' and 'x': both step counts follow slices; the geometry is rebuilt even
// when the bound keeps the value.
SceneKeyResult stepSlices(SuperQuadricsSceneSettings& settings, int32_t step)
{
    SceneKeyResult result;
    result.handled = true;
    settings.slices =
        std::clamp(settings.slices + step, minimumSuperQuadricSlices, maximumSuperQuadricSlices);
    settings.segments = settings.slices;
    result.rebuildCaches = true;
    result.logLine = "Slices: " + std::to_string(settings.slices) +
                     " Segments: " + std::to_string(settings.segments) + "\n";
    return result;
}

// 'o' and 'p': the number of nested layers, rebuilt even at a bound.
SceneKeyResult stepRepetition(SuperQuadricsSceneSettings& settings, int32_t step)
{
    SceneKeyResult result;
    result.handled = true;
    settings.geometryRepetition =
        std::clamp(settings.geometryRepetition + step, minimumGeometryRepetition, maximumGeometryRepetition);
    result.rebuildCaches = true;
    result.logLine = "Geometry repetition: " + std::to_string(settings.geometryRepetition) + "\n";
    return result;
}

SceneKeyResult ownKey(unsigned char key, SuperQuadricsSceneSettings& settings, SceneView& view,
                      const SceneCapabilities& capabilities)
{
    SceneKeyResult result;
    result.handled = true;
    switch (key)
    {
    case 'z':
    case 'Z':
        return stepSlices(settings, -1);
    case 'x':
    case 'X':
        return stepSlices(settings, 1);
    case 'o':
    case 'O':
        return stepRepetition(settings, -1);
    case 'p':
    case 'P':
        return stepRepetition(settings, 1);
    case 'e':
    case 'E':
        settings.useGeometryExplosion = toggled(settings.useGeometryExplosion);
        result.rebuildCaches = true;
        result.logLine =
            std::string("Toggle Geometry Explosion: ") + onOffText(settings.useGeometryExplosion);
        break;
    case 'u':
    case 'U':
        view.showUIInformation = toggled(view.showUIInformation);
        result.logLine = std::string("Toggle UI Information Display: ") + onOffText(view.showUIInformation);
        break;
    case ' ':
        if (capabilities.tessellation && settings.useTessellationLOD)
        {
            settings.useAdaptiveTessellation = !settings.useAdaptiveTessellation;
            result.logLine = std::string("useAdaptiveTessellation: ") +
                             (settings.useAdaptiveTessellation ? "true" : "false");
        }
        break;
    case 27:
        result.logLine = escapeLogLine(superQuadricsTestName);
        result.leaveMainLoop = true;
        break;
    default:
        result.handled = false;
        break;
    }
    return result;
}
} // namespace

SceneKeyResult applySuperQuadricsKey(unsigned char key, SuperQuadricsSceneSettings& settings, SceneView& view,
                                     const SceneCapabilities& capabilities)
{
    SceneKeyResult result = ownKey(key, settings, view, capabilities);
    if (!result.handled)
        result = applySceneKey(key, settings, view, capabilities);
    if (result.rebuildCaches)
        settings.geometryNeedsRebuild = true;
    return result;
}

SceneKeyResult applySuperQuadricsSpecialKey(int key, SuperQuadricsSceneSettings& settings, SceneView& view,
                                            const SceneCapabilities& capabilities)
{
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
    lines.push_back({1, top - 420, hint("Press 'space' key for AutoLOD ", settings.useAdaptiveTessellation)});
    append({
        {1, 205, fogHintText(settings)},
        {1, 190, gouraudHintText(settings)},
        {1, 175, coloredObjectsHintText(settings)},
        {1, 160, hint("Press 'e' key to toggle Geometry Explosion ", settings.useGeometryExplosion)},
        {1, 145, "Press 'o' key to lower  Geometry Repetition levels"},
        {1, 130, "Press 'p' key to refine Geometry Repetition levels"},
        {1, 115, "Press 'z' key to lower  Super Quadrics tessellation levels"},
        {1, 100, "Press 'x' key to refine Super Quadrics tessellation levels"},
    });
    append(sceneHUDViewKeyLines(view));
    return lines;
}
