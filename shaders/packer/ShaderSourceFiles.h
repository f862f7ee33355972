#pragma once
// How the packer maps GLSL files to library entries and writes the generated
// C++ constants. A file is named after its entry ("Library_Program::stageName"),
// optionally followed by ".glsl".

#include <map>
#include <string>

namespace Tessaloom
{
// The entry name of a GLSL file path: its last path component without a ".glsl"
// suffix, the stage after the last '.' joined with "::" ("A_B.vertexShader.glsl"
// is the entry "A_B::vertexShader").
std::string shaderNameFromFilePath(const std::string& path);

// True for files the packer leaves out silently: hidden files and editor backups.
bool isIgnoredShaderFile(const std::string& path);

// True when name has the form library "_" program "::" stage, with a library name
// without underscores, a non-empty program name and one of the six stage names.
bool isValidShaderName(const std::string& name);

// The C++ source that defines packedShaderEntries and packedShaderEntryCount
// (see PackedShaderLibrary.h) for the given name -> packed text map.
std::string generatePackedShaderSource(const std::map<std::string, std::string>& packedTexts);
} // namespace Tessaloom
