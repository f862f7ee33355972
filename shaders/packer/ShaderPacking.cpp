/*
 * Packs a GLSL source line by line. splitSourceLines cuts the text at line feeds. Each line is
 * deflated by one reused zlib stream, then XORed and inverted with the unpacker's own helpers,
 * then base64-encoded. packShaderText joins the packed lines with line feeds.
 * firstOverlongSourceLine splits the text the same way, so its line numbers match the packed
 * lines.
 */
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
        // next is taken before end is clamped, so a last line without a line feed ends the loop at
        // source.size().
        const std::size_t next = (end == std::string::npos) ? source.size() : end + 1;
        if (end == std::string::npos)
            end = source.size();
        std::size_t lineEnd = end;
        // A '\r' is dropped only when a '\n' follows it: "a\r\nb" gives "a" and "b", but a text
        // ending in "a\r" keeps "a\r".
        if (lineEnd > start && source[lineEnd - 1] == '\r' && end < source.size())
            --lineEnd;
        lines.push_back(source.substr(start, lineEnd - start));
        start = next;
    }
    return lines;
}

namespace
{
// One deflate state reused for many lines: setting one up costs far more than
// compressing a short source line.
class LineCompressor
{
  public:
    LineCompressor() { ready = deflateInit(&stream, Z_BEST_COMPRESSION) == Z_OK; }
    ~LineCompressor()
    {
        if (ready)
            deflateEnd(&stream);
    }
    LineCompressor(const LineCompressor&) = delete;
    LineCompressor& operator=(const LineCompressor&) = delete;

    std::string compress(const std::string& bytes)
    {
        // deflateReset makes every line its own complete zlib stream, so each packed line inflates
        // alone; any zlib failure yields an empty string.
        if (!ready || deflateReset(&stream) != Z_OK)
            return std::string();
        // deflateBound is the worst-case output size, so a single deflate call with Z_FINISH must
        // reach Z_STREAM_END; anything else counts as failure.
        std::string compressed(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream.avail_in = static_cast<uInt>(bytes.size());
        stream.next_out = reinterpret_cast<Bytef*>(&compressed[0]);
        stream.avail_out = static_cast<uInt>(compressed.size());
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
            return std::string();
        // deflateReset also zeroes total_out, so it holds just this line's compressed length.
        compressed.resize(stream.total_out);
        return compressed;
    }

  private:
    z_stream stream{};
    bool ready = false;
};

std::string packLine(LineCompressor& compressor, const std::string& line)
{
    // The unpacker inverts first and XORs second; XOR and NOT are their own
    // inverses, so packing applies them in the opposite order.
    return encodeBase64(invertAllCharacters(xorAllCharacters(compressor.compress(line))));
}
} // namespace

std::string compressAllCharacters(const std::string& bytes)
{
    LineCompressor compressor;
    return compressor.compress(bytes);
}

std::string encodeBase64(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters per started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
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
    // A leftover byte gives 12 bits, so two characters plus two pads; two leftover bytes give
    // three characters plus one pad.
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
    LineCompressor compressor;
    return packLine(compressor, line);
}

std::string packShaderText(const std::string& source)
{
    LineCompressor compressor;
    std::string packed;
    const std::vector<std::string> lines = splitSourceLines(source);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        // Separators only between lines: no trailing line feed, and an empty source packs to an
        // empty text.
        if (i > 0)
            packed += '\n';
        packed += packLine(compressor, lines[i]);
    }
    return packed;
}

std::size_t firstOverlongSourceLine(const std::string& source)
{
    const std::vector<std::string> lines = splitSourceLines(source);
    // Returns i + 1 so that 0 is free to mean that every line fits.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > maxUnpackedLineBytes)
            return i + 1;
    return 0;
}
} // namespace Tessaloom
