#include "shaders/OpenGLShaderProgram.h"

namespace Tessaloom
{
OpenGLShaderProgram::OpenGLShaderProgram(const OpenGLDriverInfo* driverInfo) : driverInfo(driverInfo)
{
    glEnable(GL_VERTEX_PROGRAM_TWO_SIDE);
    if (glIsProgram(programObject) != GL_TRUE)
        programObject = glCreateProgram();
    header = std::make_unique<ShaderSourceHeader>(driverInfo);
    loader = std::make_unique<ShaderLibraryLoader>(driverInfo, header.get(), programObject);
}

OpenGLShaderProgram::~OpenGLShaderProgram()
{
    glUseProgram(0);
    header->clear();
    header.reset();
    loader.reset(); // detaches and deletes the shader objects
    if (glIsProgram(programObject) == GL_TRUE)
        glDeleteProgram(programObject);
    uniformLocations.clear();
}

GLint OpenGLShaderProgram::getUniformLocation(const std::string& name)
{
    return cachedUniformLocation(name.c_str());
}

GLint OpenGLShaderProgram::cachedUniformLocation(const char* name)
{
    const auto cached = uniformLocations.find(name);
    if (cached != uniformLocations.end())
        return cached->second;
    const GLint location = glGetUniformLocation(programObject, name);
    uniformLocations.emplace(name, location);
    return location;
}

int OpenGLShaderProgram::directionalLightMask(int lights)
{
    GLint maxLights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    int mask = 0;
    for (int i = 0; i < lights && i < maxLights && i < 30; ++i)
    {
        GLfloat position[4] = {0, 0, 0, 0};
        glGetLightfv(static_cast<GLenum>(GL_LIGHT0 + i), GL_POSITION, position);
        if (position[3] == 0.0f)
            mask |= 1 << i;
    }
    return mask;
}

void OpenGLShaderProgram::rememberLinkStatus()
{
    GLint linked = GL_FALSE;
    if (glIsProgram(programObject) == GL_TRUE)
        glGetProgramiv(programObject, GL_LINK_STATUS, &linked);
    linkedAtBuild = linked == GL_TRUE;
}

void OpenGLShaderProgram::useProgram()
{
    if (glIsProgram(programObject) == GL_TRUE)
        glUseProgram(programObject);
}

void OpenGLShaderProgram::setUniformValues(const UniformValueList& values)
{
    for (const UniformValue& value : values)
    {
        const GLint location = cachedUniformLocation(value.name);
        if (location < 0)
            continue;
        if (value.isFloat)
            glUniform1f(location, value.floatValue);
        else
            glUniform1i(location, value.intValue);
    }
}
} // namespace Tessaloom
