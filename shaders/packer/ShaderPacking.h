#pragma once
// Packing GLSL sources into the packed-text format of the shader library, the
// reverse of ShaderTextUnpacking: each source line is zlib-compressed, XORed
// with the library key, inverted bit by bit and base64-encoded; the packed lines
// are joined with line feeds. Used by the build-time packer.

#include <cstddef>
#include <string>
#include <vector>

namespace Tessaloom
{
// The lines of a source text without their line ends ("\n" or "\r\n"). A line
// feed at the very end starts no further line; an empty text has no lines.
std::vector<std::string> splitSourceLines(const std::string& source);

// zlib stream (RFC 1950, 15-bit window) of bytes at the best compression level.
std::string compressAllCharacters(const std::string& bytes);

// Standard base64 with "=" padding.
std::string encodeBase64(const std::string& bytes);

// One source line (without its line end) as one packed line.
std::string packShaderLine(const std::string& line);

// A whole source text as a packed text: one packed line per source line.
std::string packShaderText(const std::string& source);

// The 1-based number of the first line longer than the unpacker can inflate
// (8192 bytes), or 0 when every line fits.
std::size_t firstOverlongSourceLine(const std::string& source);
} // namespace Tessaloom
