#pragma once
// The names and value texts of the shaded scenes' settings (tests 2 and 3), as the log
// and the HUD print them. No GL.

#include "shaders/ShaderProgramEnumerations.h"

#include <cstdint>
#include <string>

// A float in the stream's default format (six significant digits): 0.95, 32, 0.6.
std::string sceneValueText(float value);

// Names in the log ("FIXED_PIPELINE") and on the HUD ("FIXED PIPELINE"; any
// value outside the enumeration is "GOOCH").
const char* lightingModelLogName(Tessaloom::LightingModel model);
const char* lightingModelHUDName(int model);
// "NO_USE", "PASS_THRU", "CREATE_NORMAL_GEOMETRY" / "NO USE", "PASS THRU",
// "CREATE NORMAL GEOMETRY" (any value outside the enumeration).
const char* geometryShaderLogName(Tessaloom::GeometryShaderMode mode);
const char* geometryShaderHUDName(int mode);
// "PN_TRIANGLES", "PHONG_TESSELLATION" / "PN TRIANGLES", "PHONG TESSELLATION".
const char* lodModelLogName(Tessaloom::LODModel model);
const char* lodModelHUDName(Tessaloom::LODModel model);
// "Positional Lights" or "Directional Lights".
const char* lightsText(int32_t usePositionalLights);

// What makes a shaded scene's frames heavy, for the slow-frame line: "tessellation level 32"
// (or "tessellation off" for level 0), the test's own part when not empty ("layers 5, steps 38"),
// "outline off" / "outline on" / "high-quality outline" (outline 0, 1, 2) and "motion blur on/off".
std::string sceneHeavySettingsText(int tessellationLevel, const std::string& testPart, int outline, bool motionBlur);
