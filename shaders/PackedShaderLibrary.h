#pragma once
// The packed shader library: every GLSL source of the program, packed at build
// time by tl_shaderpacker and compiled in as constants. The table maps a shader
// name ("Library_Program::stageName") to its packed text and is built on first
// use; no shader file is read at run time.

#include <cstddef>
#include <map>
#include <string>

namespace Tessaloom
{
// One generated constant: a shader name and its packed text.
struct PackedShaderEntry
{
    const char* name;
    const char* packedText;
};

// Written by the packer into the build directory. The array always ends with one
// {nullptr, nullptr} entry that is not counted, so it exists with no sources too.
extern const PackedShaderEntry packedShaderEntries[];
extern const std::size_t packedShaderEntryCount;

using PackedShaderLibrary = std::map<std::string, std::string>;

// The process-wide table, filled from the generated constants on the first call.
const PackedShaderLibrary& packedShaderLibrary();

// The packed text stored under library "_" program "::" stage. An absent name
// prints "Could not find shader name:\n" and the name, and gives an empty text.
std::string lookUpShaderText(const std::string& library, const std::string& program,
                             const std::string& stage);
} // namespace Tessaloom
