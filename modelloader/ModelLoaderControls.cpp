#include "modelloader/ModelLoaderControls.h"

using namespace Tessaloom;

const char* const modelLoaderTestName = "Model Loader Tests";

namespace
{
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
} // namespace

SceneKeyResult applyModelLoaderKey(unsigned char key, ModelLoaderSettings& settings, SceneView& view,
                                   const SceneCapabilities& capabilities)
{
    SceneKeyResult result;
    result.handled = true;
    switch (key)
    {
    case 'q':
    case 'Q':
        settings.useBackFaceCulling = toggled(settings.useBackFaceCulling);
        result.logLine = onOffLine("Toggle Back Face Culling: ", settings.useBackFaceCulling);
        return result;
    case 'u':
    case 'U':
        view.showUIInformation = toggled(view.showUIInformation);
        result.logLine = onOffLine("Toggle UI Information: ", view.showUIInformation);
        return result;
    case 'e':
    case 'E':
        if (capabilities.frameBufferObject)
        {
            settings.useEnvironmentMapping = toggled(settings.useEnvironmentMapping);
            settings.useSphericalMapping = settings.useEnvironmentMapping;
            settings.useTexturing = settings.useEnvironmentMapping;
            result.logLine = onOffLine("Toggle Environment Mapping:", settings.useEnvironmentMapping);
        }
        return result;
    case ' ':
        if (capabilities.tessellation && settings.useTessellationLOD)
        {
            settings.currentAdaptiveTesselationMode =
                nextAdaptiveTesselationMode(settings.currentAdaptiveTesselationMode);
            const AdaptiveTessellationSwitches switches =
                adaptiveTessellationSwitches(settings.currentAdaptiveTesselationMode);
            settings.useAdaptiveTessellation = switches.useAdaptiveTessellation;
            settings.useTrianglePositionAdaptiveTessellationMetric =
                switches.useTrianglePositionAdaptiveTessellationMetric;
            settings.useLightAdaptiveTessellationMetric = switches.useLightAdaptiveTessellationMetric;
            settings.useContourAdaptiveTessellationMetric = switches.useContourAdaptiveTessellationMetric;
            result.logLine = std::string("currentAdaptiveTesselationMode: ") +
                             adaptiveTesselationModeName(settings.currentAdaptiveTesselationMode);
        }
        return result;
    case 27:
        result.logLine = escapeLogLine(modelLoaderTestName);
        result.leaveMainLoop = true;
        return result;
    default:
        return applySceneKey(key, settings, view, capabilities, &settings.useEnvironmentMapping);
    }
}

SceneKeyResult applyModelLoaderSpecialKey(int key, ModelLoaderSettings& settings, SceneView& view,
                                          const SceneCapabilities& capabilities)
{
    return applySceneSpecialKey(key, settings, view, capabilities);
}

AdaptiveTesselationMode nextAdaptiveTesselationMode(AdaptiveTesselationMode mode)
{
    return static_cast<AdaptiveTesselationMode>((static_cast<int>(mode) + 1) % 5);
}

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
    default:
        return "ADAPTIVE_TESSELLATION_ALL_METRICS";
    }
}

const char* adaptiveMetricName(int mode)
{
    switch (mode)
    {
    case ADAPTIVE_TESSELLATION_LIGHT_METRIC:
        return "Light";
    case ADAPTIVE_TESSELLATION_CONTOUR_METRIC:
        return "Contour";
    case ADAPTIVE_TESSELLATION_ALL_METRICS:
        return "All";
    default:
        return "Triangle Position";
    }
}

std::vector<HUDLine> modelLoaderHUDLines(const ModelLoaderSettings& settings, const SceneView& view,
                                         const SceneCapabilities& capabilities,
                                         const ModelLoaderHUDFigures& figures)
{
    const int top = view.screenHeight;
    const int centre = hudCentreX(view.screenWidth);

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
    lines.push_back(
        {1, top - 450,
         hint("Press 'space' to toggle Adaptive Tessellation ", settings.useAdaptiveTessellation)});
    lines.push_back({1, 145, fogHintText(settings)});
    lines.push_back({1, 130, hint("Press 'q' key to toggle BackFace Culling ", settings.useBackFaceCulling)});
    lines.push_back({1, 115, gouraudHintText(settings)});
    lines.push_back({1, 100, coloredObjectsHintText(settings)});
    append(lines, sceneHUDViewKeyLines(view));
    return lines;
}
