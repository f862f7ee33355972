/*
 * Builds a name-to-text table from the packed shader entries once, and looks stage sources up in
 * it by library, program and stage name.
 */
#include "shaders/PackedShaderLibrary.h"

#include "shaders/ShaderStages.h"

#include <iostream>

namespace Tessaloom
{
const PackedShaderLibrary& packedShaderLibrary()
{
    // A function-local static is built on the first call only; concurrent first calls wait for it.
    static const PackedShaderLibrary library = []
    {
        PackedShaderLibrary table;
        for (std::size_t i = 0; i < packedShaderEntryCount; ++i)
            table.emplace(packedShaderEntries[i].name, packedShaderEntries[i].packedText);
        return table;
    }();
    return library;
}

std::string lookUpShaderText(const std::string& library, const std::string& program, const std::string& stage)
{
    const std::string name = shaderEntryName(library, program, stage);
    const PackedShaderLibrary& table = packedShaderLibrary();
    const auto entry = table.find(name);
    if (entry == table.end())
    {
        // A missing name is printed to standard output and yields an empty string instead of an
        // error.
        std::cout << "Could not find shader name:\n" << name << std::endl;
        return std::string();
    }
    return entry->second;
}
} // namespace Tessaloom
