#include "shaders/ShaderSourceHeader.h"

namespace Tessaloom
{
namespace
{
const std::string lineDirective = "#line 1";
} // namespace

std::string glslVersionLine(const OpenGLDriverInfo* driverInfo)
{
    // Checks from 430 down and takes the first version reported; a null driver info, or one
    // reporting none of the three, gives plain 120.
    if (driverInfo != nullptr && driverInfo->supportsGLSL430)
        return "#version 430 compatibility";
    if (driverInfo != nullptr && driverInfo->supportsGLSL420)
        return "#version 420 compatibility";
    if (driverInfo != nullptr && driverInfo->supportsGLSL330)
        return "#version 330 compatibility";
    return "#version 120";
}

ShaderSourceHeader::ShaderSourceHeader(const OpenGLDriverInfo* driverInfo) : driverInfo(driverInfo) {}

void ShaderSourceHeader::append(const std::string& text)
{
    headerText += text;
}

void ShaderSourceHeader::writeVersionLine()
{
    // Any "#version" already in the text, however it was appended, stops a second version line.
    if (headerText.find("#version") != std::string::npos)
        return;
    append(glslVersionLine(driverInfo) + "\n");
}

void ShaderSourceHeader::writeFlagDefine(const std::string& name, bool flag)
{
    append("#define " + name + " " + (flag ? "1" : "0") + "\n");
}

void ShaderSourceHeader::writeValueDefine(const std::string& name, const std::string& value)
{
    append("#define " + name + " " + value + "\n");
}

void ShaderSourceHeader::writeLineDirective()
{
    append(lineDirective + "\n");
}

const std::string& ShaderSourceHeader::ensureLineDirective()
{
    // Adds the directive only once per header, so every stage compiled with it gets identical
    // text; the whole header is returned for the loader to prefix.
    if (headerText.find(lineDirective) == std::string::npos)
        writeLineDirective();
    return headerText;
}

void ShaderSourceHeader::clear()
{
    headerText.clear();
}
} // namespace Tessaloom
