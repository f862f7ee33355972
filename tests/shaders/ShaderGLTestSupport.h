#pragma once
// Shared pieces of the shader GL tests: the driver information of the test
// window's context, and a program class that exposes the loader steps so tests
// can assemble programs set by set.

#include "gl/OpenGLDriverInfo.h"
#include "shaders/OpenGLShaderProgram.h"

#include <GL/glew.h>

#include <cstdlib>
#include <string>

// Detected once, after the test environment has made the context current.
inline const OpenGLDriverInfo& testDriver()
{
    static const OpenGLDriverInfo info;
    return info;
}

// The level asked for with MESA_GL_VERSION_OVERRIDE ("4.1COMPAT" -> "4.1"), or "".
inline std::string requestedGLLevel()
{
    const char* value = std::getenv("MESA_GL_VERSION_OVERRIDE");
    return value == nullptr ? std::string() : std::string(value).substr(0, 3);
}

class LibraryTestProgram : public Tessaloom::OpenGLShaderProgram
{
  public:
    explicit LibraryTestProgram(const OpenGLDriverInfo* driverInfo) : OpenGLShaderProgram(driverInfo) {}

    int buildShaderProgram() override { return 0; }

    using OpenGLShaderProgram::addShaderLibrary;
    using OpenGLShaderProgram::linkShaderProgram;

    Tessaloom::ShaderSourceHeader& writableHeader() { return *header; }
    void deleteProgramObjectUnderneath() { glDeleteProgram(programObject); }
};
