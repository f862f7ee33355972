// Unpacking of packed shader texts on arbitrary bytes: the result is one line
// feed per non-empty packed line, each unpacked line at most 8192 bytes.
#include "shaders/ShaderTextUnpacking.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The failure message of every broken line would only slow the run down.
    std::streambuf* previous = std::cout.rdbuf(nullptr);
    const std::string packed(reinterpret_cast<const char*>(data), size);
    const std::string text = Tessaloom::unpackShaderText(packed);
    std::cout.rdbuf(previous);
    std::cout.clear();

    size_t packedLines = 0;
    size_t start = 0;
    while (start < packed.size())
    {
        size_t end = packed.find('\n', start);
        if (end == std::string::npos)
            end = packed.size();
        if (end > start)
            ++packedLines;
        start = end + 1;
    }
    size_t lines = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n')
        {
            if (i - lineStart > Tessaloom::maxUnpackedLineBytes)
                std::abort();
            ++lines;
            lineStart = i + 1;
        }
    }
    // Unpacked lines may hold line feeds of their own, so there can be more.
    if (lines < packedLines || lineStart != text.size())
        std::abort();
    return 0;
}
