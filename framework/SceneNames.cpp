/*
 * Turns the shaded scenes' lighting-model, geometry-shader and LOD-model enumerators into the
 * names the log and the HUD print, and formats single float values and the slow-frame summary.
 * Each public name function reads one private switch that returns a log/HUD pair, so both texts of
 * an enumerator come from one place. The HUD functions take a plain int and replace anything
 * outside the enumeration with its last enumerator before switching; the log functions take the
 * enumeration type directly.
 */
#include "framework/SceneNames.h"

#include <sstream>

using namespace Tessaloom;

namespace
{
// The log and HUD names of one enumerator. Each switch below names every enumerator and has no
// default, so an enumerator added without names stops the build (-Werror=switch); the return after
// a switch covers values outside the enumeration.
struct LogAndHUDName
{
    const char* log;
    const char* hud;
};

LogAndHUDName lightingModelNames(LightingModel model)
{
    switch (model)
    {
    case FIXED_PIPELINE:
        return {"FIXED_PIPELINE", "FIXED PIPELINE"};
    case PHONG:
        return {"PHONG", "PHONG"};
    case BLINN_PHONG:
        return {"BLINN_PHONG", "BLINN_PHONG"};
    case GAUSSIAN:
        return {"GAUSSIAN", "GAUSSIAN"};
    case TOON:
        return {"TOON", "TOON"};
    case GOOCH:
        return {"GOOCH", "GOOCH"};
    }
    return {"GOOCH", "GOOCH"};
}

LogAndHUDName geometryShaderNames(GeometryShaderMode mode)
{
    switch (mode)
    {
    case NO_USE:
        return {"NO_USE", "NO USE"};
    case PASS_THRU:
        return {"PASS_THRU", "PASS THRU"};
    case CREATE_NORMAL_GEOMETRY:
        return {"CREATE_NORMAL_GEOMETRY", "CREATE NORMAL GEOMETRY"};
    }
    return {"CREATE_NORMAL_GEOMETRY", "CREATE NORMAL GEOMETRY"};
}

LogAndHUDName lodModelNames(LODModel model)
{
    switch (model)
    {
    case PN_TRIANGLES:
        return {"PN_TRIANGLES", "PN TRIANGLES"};
    case PHONG_TESSELLATION:
        return {"PHONG_TESSELLATION", "PHONG TESSELLATION"};
    }
    return {"PHONG_TESSELLATION", "PHONG TESSELLATION"};
}
} // namespace

// The stream's default precision rounds to six significant digits, so 0.95f prints as "0.95" and
// not as its longer binary expansion.
std::string sceneValueText(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

const char* lightingModelLogName(LightingModel model)
{
    return lightingModelNames(model).log;
}

const char* lightingModelHUDName(int model)
{
    // The range check treats FIXED_PIPELINE to GOOCH as one contiguous range and runs before the
    // cast, so the switch only sees an enumerator.
    const bool named = model >= FIXED_PIPELINE && model <= GOOCH;
    return lightingModelNames(named ? static_cast<LightingModel>(model) : GOOCH).hud;
}

const char* geometryShaderLogName(GeometryShaderMode mode)
{
    return geometryShaderNames(mode).log;
}

const char* geometryShaderHUDName(int mode)
{
    const bool named = mode >= NO_USE && mode <= CREATE_NORMAL_GEOMETRY;
    return geometryShaderNames(named ? static_cast<GeometryShaderMode>(mode) : CREATE_NORMAL_GEOMETRY).hud;
}

const char* lodModelLogName(LODModel model)
{
    return lodModelNames(model).log;
}

const char* lodModelHUDName(LODModel model)
{
    return lodModelNames(model).hud;
}

const char* lightsText(int32_t usePositionalLights)
{
    return usePositionalLights != 0 ? "Positional Lights" : "Directional Lights";
}

std::string sceneHeavySettingsText(int tessellationLevel, const std::string& testPart, int outline, bool motionBlur)
{
    // Any level of 0 or below reads "tessellation off".
    std::string text = tessellationLevel > 0 ? "tessellation level " + std::to_string(tessellationLevel)
                                             : std::string("tessellation off");
    if (!testPart.empty())
        text += ", " + testPart;
    static const char* const outlines[] = {"outline off", "outline on", "high-quality outline"};
    // An outline value outside 0 to 2 falls back to index 0, "outline off". For example, (32,
    // "layers 5, steps 38", 1, true) gives "tessellation level 32, layers 5, steps 38, outline on,
    // motion blur on".
    text += std::string(", ") + outlines[(outline >= 0 && outline <= 2) ? outline : 0];
    text += std::string(", motion blur ") + (motionBlur ? "on" : "off");
    return text;
}
