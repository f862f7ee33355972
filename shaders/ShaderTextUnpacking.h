#pragma once
// Turning a packed text of the shader library back into GLSL. A packed text is one
// packed line per source line, separated by line feeds; each packed line is
// base64 over the bitwise NOT of the key-XORed zlib stream of that source line.
// Unpacking reverses the four steps line by line. No GL is involved.

#include <cstddef>
#include <string>

namespace Tessaloom
{
// Largest source line a packed line may inflate to.
constexpr std::size_t maxUnpackedLineBytes = 8192;

// Decodes standard base64 from the start of text. Decoding stops at the first "="
// or at the first character outside the alphabet; a final group of k = 2 or 3
// characters yields k - 1 bytes, a lone final character yields nothing.
std::string decodeBase64(const std::string& text);

// Every byte replaced by its bitwise NOT.
std::string invertAllCharacters(const std::string& bytes);

// Byte i XORed with byte (i & 15) of the library key, i counted from 0.
std::string xorAllCharacters(const std::string& bytes);

// zlib-inflates bytes into at most maxUnpackedLineBytes. On any failure prints
// "decompressAllCharacters() failed.\nReturning empty string." and returns "".
std::string decompressAllCharacters(const std::string& bytes);

// The GLSL text of a packed text: every packed line unpacked and followed by one
// line feed. Empty packed lines are skipped; a line that fails to inflate comes
// out as an empty line and the rest is still unpacked.
std::string unpackShaderText(const std::string& packedText);
} // namespace Tessaloom
