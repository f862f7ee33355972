#pragma once
// The block of text a shader program puts in front of the source of every stage
// it compiles: the "#version" line chosen from the driver's OpenGL level, the
// program's #defines and a closing "#line 1", so compiler messages count lines
// from the start of the library text. Plain text building, no GL calls.

#include "gl/OpenGLDriverInfo.h"

#include <string>

namespace Tessaloom
{
// The version line for this driver, without its line end: "#version 430
// compatibility", "#version 420 compatibility", "#version 330 compatibility" or
// "#version 120", by the first of supportsGLSL430, 420 and 330 that is set
// (no driver information reads as none of them).
std::string glslVersionLine(const OpenGLDriverInfo* driverInfo);

class ShaderSourceHeader
{
  public:
    // driverInfo is not owned; it may be null, which reads as a driver below 3.3.
    explicit ShaderSourceHeader(const OpenGLDriverInfo* driverInfo);

    void append(const std::string& text);

    // Writes the version line and a line end, unless the text already holds
    // "#version" somewhere.
    void writeVersionLine();

    // "#define <name> 0|1"
    void writeFlagDefine(const std::string& name, bool flag);

    // "#define <name> <value>"; an empty value leaves the line ending in a space.
    void writeValueDefine(const std::string& name, const std::string& value);

    // "#line 1"
    void writeLineDirective();

    // Appends "#line 1" unless the text already holds it, then returns the text.
    const std::string& ensureLineDirective();

    void clear();

    const std::string& text() const { return headerText; }
    const OpenGLDriverInfo* getDriverInfo() const { return driverInfo; }

  private:
    const OpenGLDriverInfo* driverInfo;
    std::string headerText;
};
} // namespace Tessaloom
