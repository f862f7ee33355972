#include "framework/SceneNames.h"

#include <sstream>

using namespace Tessaloom;

// The switches below name every enumerator and have no default, so an enumerator
// added without a name stops the build (-Werror=switch). The return after a switch
// covers values outside the enumeration.

std::string sceneValueText(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

const char* lightingModelLogName(LightingModel model)
{
    switch (model)
    {
    case FIXED_PIPELINE:
        return "FIXED_PIPELINE";
    case PHONG:
        return "PHONG";
    case BLINN_PHONG:
        return "BLINN_PHONG";
    case GAUSSIAN:
        return "GAUSSIAN";
    case TOON:
        return "TOON";
    case GOOCH:
        return "GOOCH";
    }
    return "GOOCH";
}

const char* lightingModelHUDName(int model)
{
    if (model < FIXED_PIPELINE || model > GOOCH)
        return "GOOCH";
    switch (static_cast<LightingModel>(model))
    {
    case FIXED_PIPELINE:
        return "FIXED PIPELINE";
    case PHONG:
        return "PHONG";
    case BLINN_PHONG:
        return "BLINN_PHONG";
    case GAUSSIAN:
        return "GAUSSIAN";
    case TOON:
        return "TOON";
    case GOOCH:
        return "GOOCH";
    }
    return "GOOCH";
}

const char* geometryShaderLogName(GeometryShaderMode mode)
{
    switch (mode)
    {
    case NO_USE:
        return "NO_USE";
    case PASS_THRU:
        return "PASS_THRU";
    case CREATE_NORMAL_GEOMETRY:
        return "CREATE_NORMAL_GEOMETRY";
    }
    return "CREATE_NORMAL_GEOMETRY";
}

const char* geometryShaderHUDName(int mode)
{
    if (mode < NO_USE || mode > CREATE_NORMAL_GEOMETRY)
        return "CREATE NORMAL GEOMETRY";
    switch (static_cast<GeometryShaderMode>(mode))
    {
    case NO_USE:
        return "NO USE";
    case PASS_THRU:
        return "PASS THRU";
    case CREATE_NORMAL_GEOMETRY:
        return "CREATE NORMAL GEOMETRY";
    }
    return "CREATE NORMAL GEOMETRY";
}

const char* lodModelLogName(LODModel model)
{
    switch (model)
    {
    case PN_TRIANGLES:
        return "PN_TRIANGLES";
    case PHONG_TESSELLATION:
        return "PHONG_TESSELLATION";
    }
    return "PHONG_TESSELLATION";
}

const char* lodModelHUDName(LODModel model)
{
    switch (model)
    {
    case PN_TRIANGLES:
        return "PN TRIANGLES";
    case PHONG_TESSELLATION:
        return "PHONG TESSELLATION";
    }
    return "PHONG TESSELLATION";
}

const char* lightsText(int32_t usePositionalLights)
{
    return usePositionalLights != 0 ? "Positional Lights" : "Directional Lights";
}

std::string sceneHeavySettingsText(int tessellationLevel, const std::string& testPart, int outline, bool motionBlur)
{
    std::string text = tessellationLevel > 0 ? "tessellation level " + std::to_string(tessellationLevel)
                                             : std::string("tessellation off");
    if (!testPart.empty())
        text += ", " + testPart;
    static const char* const outlines[] = {"outline off", "outline on", "high-quality outline"};
    text += std::string(", ") + outlines[(outline >= 0 && outline <= 2) ? outline : 0];
    text += std::string(", motion blur ") + (motionBlur ? "on" : "off");
    return text;
}
