#pragma once
// The shader objects one library set contributes to a program: up to one per
// pipeline stage, in the slot order of the stage table (ShaderStages.h).

#include "shaders/ShaderStages.h"

#include <GL/glew.h>

#include <array>

namespace Tessaloom
{
struct ShaderObjectSet
{
    // Stage mask, low six bits only (bit k = stage k of the stage table).
    int stages = 0;
    // Shader object names by stage slot, 0 where the stage is absent.
    std::array<GLuint, shaderStageCount> shaderObjects{};

    bool hasStage(int bit) const { return (stages & bit) != 0; }

    int requestedStageCount() const
    {
        int count = 0;
        for (const ShaderStage& stage : shaderStages)
            count += hasStage(stage.bit) ? 1 : 0;
        return count;
    }

    int createdShaderCount() const
    {
        int count = 0;
        for (GLuint name : shaderObjects)
            count += name != 0 ? 1 : 0;
        return count;
    }
};
} // namespace Tessaloom
