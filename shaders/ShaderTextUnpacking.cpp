/*
 * Reverses the packing of the shader library line by line: each packed line is base64-decoded,
 * bytewise inverted, XORed with the library key and zlib-inflated, in that order, and the results
 * are joined with line feeds. The helpers are pure string transforms with no shared state. Only
 * decompressAllCharacters reports a failure, by printing a message and returning an empty string,
 * which unpackShaderText turns into an empty source line.
 */
#include "shaders/ShaderTextUnpacking.h"

#include "shaders/ShaderLibraryKey.h"

#include <zlib.h>

#include <iostream>
#include <vector>

namespace Tessaloom
{
namespace
{
// The 6-bit value of a base64 character, or -1 outside the alphabet.
int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

std::string decodeBase64(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    unsigned int group = 0; // bits of the characters read so far in this group
    int groupLength = 0;
    for (unsigned char c : text)
    {
        const int value = base64Value(c);
        if (value < 0) // "=" or anything else ends the data
            break;
        // Each character adds 6 bits at the bottom of the group; after four characters the 24 bits
        // hold three bytes, taken from the top down.
        group = (group << 6) | static_cast<unsigned int>(value);
        if (++groupLength == 4)
        {
            bytes.push_back(static_cast<char>((group >> 16) & 0xFF));
            bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
            bytes.push_back(static_cast<char>(group & 0xFF));
            group = 0;
            groupLength = 0;
        }
    }
    // A trailing group of 2 or 3 characters carries 1 or 2 whole bytes.
    if (groupLength == 2)
    {
        // Two characters carry 12 bits: the top 8 are the byte, and the shift drops the 4 padding
        // bits.
        bytes.push_back(static_cast<char>((group >> 4) & 0xFF));
    }
    else if (groupLength == 3)
    {
        // Three characters carry 18 bits: bits 17..10 and 9..2 are the two bytes, and the low 2
        // bits are padding.
        bytes.push_back(static_cast<char>((group >> 10) & 0xFF));
        bytes.push_back(static_cast<char>((group >> 2) & 0xFF));
    }
    return bytes;
}

std::string invertAllCharacters(const std::string& bytes)
{
    std::string result(bytes);
    for (char& b : result)
        b = static_cast<char>(~static_cast<unsigned char>(b));
    return result;
}

std::string xorAllCharacters(const std::string& bytes)
{
    std::string result(bytes);
    // i & (length - 1) equals i modulo the key length only for a power-of-two length such as 16;
    // byte 17 then uses key byte 1.
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char>(result[i] ^ shaderLibraryKey[i & (shaderLibraryKeyLength - 1)]);
    return result;
}

std::string decompressAllCharacters(const std::string& bytes)
{
    std::vector<Bytef> buffer(maxUnpackedLineBytes);
    uLongf length = static_cast<uLongf>(buffer.size());
    // On success uncompress sets length to the inflated size. A line inflating past the buffer
    // fails and takes the error branch.
    const int result = uncompress(buffer.data(), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                                  static_cast<uLong>(bytes.size()));
    if (result != Z_OK)
    {
        std::cout << "decompressAllCharacters() failed.\nReturning empty string." << std::endl;
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(buffer.data()), length);
}

std::string unpackShaderText(const std::string& packedText)
{
    std::string text;
    std::size_t start = 0;
    while (start < packedText.size())
    {
        // The last line need not end in a line feed. start = end + 1 then passes the text size, so
        // a trailing line feed adds no empty line.
        std::size_t end = packedText.find('\n', start);
        if (end == std::string::npos)
            end = packedText.size();
        if (end > start)
        {
            const std::string packedLine = packedText.substr(start, end - start);
            text += decompressAllCharacters(xorAllCharacters(invertAllCharacters(decodeBase64(packedLine))));
            text += '\n';
        }
        start = end + 1;
    }
    return text;
}
} // namespace Tessaloom
