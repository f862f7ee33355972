#pragma once
// What the driver says about a built program: link status, the shader objects
// attached to it and whether each compiled, with the logs of those that did not.

#include <GL/glew.h>

#include <string>
#include <vector>

struct ProgramInspection
{
    bool linked = false;
    std::vector<GLuint> shaders;
    std::vector<GLenum> shaderTypes;
    bool allCompiled = true;
    std::string problems; // info logs of what failed

    int countOf(GLenum type) const
    {
        int count = 0;
        for (GLenum t : shaderTypes)
            count += t == type ? 1 : 0;
        return count;
    }
};

inline ProgramInspection inspectProgram(GLuint program)
{
    ProgramInspection result;
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    result.linked = status == GL_TRUE;

    GLint count = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    result.shaders.resize(static_cast<std::size_t>(count));
    if (count > 0)
        glGetAttachedShaders(program, count, nullptr, result.shaders.data());
    for (GLuint shader : result.shaders)
    {
        GLint type = 0, compiled = GL_FALSE;
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        result.shaderTypes.push_back(static_cast<GLenum>(type));
        if (compiled != GL_TRUE)
        {
            result.allCompiled = false;
            char log[4096] = {0};
            glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
            result.problems += std::string("shader type ") + std::to_string(type) + ": " + log + "\n";
        }
    }
    if (!result.linked)
    {
        char log[4096] = {0};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        result.problems += std::string("link: ") + log + "\n";
    }
    return result;
}
