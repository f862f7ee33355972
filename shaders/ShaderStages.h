#pragma once
// The six programmable pipeline stages in their fixed order. The order is also
// the bit order of a stage mask (vertex = 1 ... compute = 32) and the slot order
// of a shader object set. The GL shader types are spelled as numbers so that
// code without GL headers (the packer) can share the table.

#include <array>
#include <cstddef>
#include <string>

namespace Tessaloom
{
struct ShaderStage
{
    int bit;
    const char* name;
    unsigned int glType;
};

constexpr std::size_t shaderStageCount = 6;

constexpr std::array<ShaderStage, shaderStageCount> shaderStages = {{
    {1, "vertexShader", 0x8B31u},                 // GL_VERTEX_SHADER
    {2, "tessellationControlShader", 0x8E88u},    // GL_TESS_CONTROL_SHADER
    {4, "tessellationEvaluationShader", 0x8E87u}, // GL_TESS_EVALUATION_SHADER
    {8, "geometryShader", 0x8DD9u},               // GL_GEOMETRY_SHADER
    {16, "fragmentShader", 0x8B30u},              // GL_FRAGMENT_SHADER
    {32, "computeShader", 0x91B9u},               // GL_COMPUTE_SHADER
}};

// Stage mask bits by name (the bits of shaderStages above).
constexpr int vertexStageBit = 1;
constexpr int tessellationControlStageBit = 2;
constexpr int tessellationEvaluationStageBit = 4;
constexpr int geometryStageBit = 8;
constexpr int fragmentStageBit = 16;

// Only the low six bits of a mask name stages.
constexpr int shaderStageMaskBits = 0x3F;

// The library entry name of one stage: library "_" program "::" stage.
inline std::string shaderEntryName(const std::string& library, const std::string& program,
                                   const std::string& stage)
{
    return library + "_" + program + "::" + stage;
}
} // namespace Tessaloom
