#include "shaders/packer/ShaderPacking.h"

#include "shaders/ShaderTextUnpacking.h"

#include <zlib.h>

namespace Tessaloom
{
std::vector<std::string> splitSourceLines(const std::string& source)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < source.size())
    {
        std::size_t end = source.find('\n', start);
        const std::size_t next = (end == std::string::npos) ? source.size() : end + 1;
        if (end == std::string::npos)
            end = source.size();
        std::size_t lineEnd = end;
        if (lineEnd > start && source[lineEnd - 1] == '\r' && end < source.size())
            --lineEnd;
        lines.push_back(source.substr(start, lineEnd - start));
        start = next;
    }
    return lines;
}

std::string compressAllCharacters(const std::string& bytes)
{
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string compressed(length, '\0');
    compress2(reinterpret_cast<Bytef*>(&compressed[0]), &length, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    compressed.resize(length);
    return compressed;
}

std::string encodeBase64(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        const unsigned int group = (static_cast<unsigned char>(bytes[i]) << 16) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                   static_cast<unsigned char>(bytes[i + 2]);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1)
    {
        const unsigned int group = static_cast<unsigned char>(bytes[i]) << 16;
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += "==";
    }
    else if (rest == 2)
    {
        const unsigned int group =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += '=';
    }
    return text;
}

std::string packShaderLine(const std::string& line)
{
    // The unpacker inverts first and XORs second; XOR and NOT are their own
    // inverses, so packing applies them in the opposite order.
    return encodeBase64(invertAllCharacters(xorAllCharacters(compressAllCharacters(line))));
}

std::string packShaderText(const std::string& source)
{
    std::string packed;
    for (const std::string& line : splitSourceLines(source))
    {
        if (!packed.empty())
            packed += '\n';
        packed += packShaderLine(line);
    }
    return packed;
}

std::size_t firstOverlongSourceLine(const std::string& source)
{
    const std::vector<std::string> lines = splitSourceLines(source);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > maxUnpackedLineBytes)
            return i + 1;
    return 0;
}
} // namespace Tessaloom
