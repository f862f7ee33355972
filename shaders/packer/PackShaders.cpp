// tl_shaderpacker: packs GLSL files into the C++ constants of the shader library.
//
//   tl_shaderpacker <output.cpp> [glsl files...]
//
// Every file becomes one library entry named after the file. The build fails with
// a message naming the file when a name does not fit the library's scheme, two
// files give the same entry, a file cannot be read, or a line is too long for
// the unpacker.

#include "shaders/packer/ShaderPacking.h"
#include "shaders/packer/ShaderSourceFiles.h"

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace
{
bool readWholeFile(const std::string& path, std::string& contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    contents = buffer.str();
    return !in.bad();
}

int fail(const std::string& message)
{
    std::cerr << "tl_shaderpacker: " << message << std::endl;
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return fail("usage: tl_shaderpacker <output.cpp> [glsl files...]");

    std::map<std::string, std::string> packedTexts;
    std::map<std::string, std::string> sourceOfName;
    for (int i = 2; i < argc; ++i)
    {
        const std::string path = argv[i];
        if (Tessaloom::isIgnoredShaderFile(path))
            continue;
        const std::string name = Tessaloom::shaderNameFromFilePath(path);
        if (!Tessaloom::isValidShaderName(name))
            return fail(path + ": the file name is not a shader library entry (Library_Program::stageName)");
        if (sourceOfName.count(name) != 0)
            return fail(path + ": entry " + name + " is already given by " + sourceOfName[name]);
        std::string source;
        if (!readWholeFile(path, source))
            return fail(path + ": cannot be read");
        if (const std::size_t line = Tessaloom::firstOverlongSourceLine(source))
            return fail(path + ":" + std::to_string(line) + ": line longer than 8192 bytes");
        sourceOfName[name] = path;
        packedTexts[name] = Tessaloom::packShaderText(source);
    }

    const std::string outputPath = argv[1];
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out << Tessaloom::generatePackedShaderSource(packedTexts);
    out.close();
    if (!out)
        return fail(outputPath + ": cannot be written");
    return 0;
}
