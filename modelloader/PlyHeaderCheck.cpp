#include "modelloader/PlyHeaderCheck.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r' || c == '\f' || c == '\0';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads the lines of bytes[0, size) one after the other, as the PLY reader does.
class LineReader
{
  public:
    LineReader(const char* bytes, std::size_t size) : bytes(bytes), size(size) {}

    // The next line ([begin, end), without its line end); complete is false for a line the end of the bytes
    // cuts off. False when no line starts within the bytes.
    bool next(const char*& begin, const char*& end, bool& complete)
    {
        if (position >= size)
        {
            return false;
        }
        if (isLineEnd(bytes[position]))
        {
            // What is left of a line end (the '\n' of "\r\n", or text after a NUL byte) up to the next '\n'.
            const void* newline = std::memchr(bytes + position, '\n', size - position);
            if (newline == nullptr)
            {
                return false;
            }
            position = static_cast<std::size_t>(static_cast<const char*>(newline) - bytes) + 1;
            if (position >= size)
            {
                return false;
            }
        }
        std::size_t stop = position;
        while (stop < size && !isLineEnd(bytes[stop]))
        {
            ++stop;
        }
        begin = bytes + position;
        end = bytes + stop;
        complete = stop < size;
        position = stop + 1;
        return true;
    }

  private:
    const char* bytes;
    std::size_t size;
    std::size_t position = 0;
};

const char* skipBlanks(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin))
    {
        ++begin;
    }
    return begin;
}

bool startsWith(const char* begin, const char* end, const char* text)
{
    const std::size_t length = std::strlen(text);
    return static_cast<std::size_t>(end - begin) >= length && std::memcmp(begin, text, length) == 0;
}

// The token at begin, followed by a blank or the end of the line.
bool isToken(const char* begin, const char* end, const char* token)
{
    const std::size_t length = std::strlen(token);
    return startsWith(begin, end, token) && (begin + length == end || isBlank(begin[length]));
}

// Whether the reader takes the line for a format line it reads on: "format", one blank, then "ascii" or
// "binary_..." (any other line makes it fail at once, before the header).
bool isFormatLineRead(const char* begin, const char* end)
{
    begin = skipBlanks(begin, end);
    if (!startsWith(begin, end, "format") || end - begin < 7 || !isBlank(begin[6]))
    {
        return false;
    }
    begin += 7;
    return isToken(begin, end, "ascii") || startsWith(begin, end, "binary_");
}

bool isEndHeaderLine(const char* begin, const char* end)
{
    return isToken(skipBlanks(begin, end), end, "end_header");
}

// The name of an "element NAME COUNT" line, or an empty string for any other line.
std::string elementName(const char* begin, const char* end)
{
    begin = skipBlanks(begin, end);
    if (!isToken(begin, end, "element"))
    {
        return {};
    }
    begin = skipBlanks(begin + 7, end);
    const char* nameEnd = begin;
    while (nameEnd < end && !isBlank(*nameEnd))
    {
        ++nameEnd;
    }
    return std::string(begin, nameEnd);
}

} // namespace

bool startsLikePly(const char* bytes, std::size_t size)
{
    // The first line, even one the bytes cut off.
    std::size_t begin = 0;
    if (size > 0 && isLineEnd(bytes[0]))
    {
        const void* newline = std::memchr(bytes, '\n', size);
        if (newline == nullptr)
        {
            return false;
        }
        begin = static_cast<std::size_t>(static_cast<const char*>(newline) - bytes) + 1;
    }
    if (size < begin + 3)
    {
        return false;
    }
    for (std::size_t k = 0; k < 3; ++k)
    {
        if (std::tolower(static_cast<unsigned char>(bytes[begin + k])) != "ply"[k])
        {
            return false;
        }
    }
    return true;
}

bool plyHeaderEnds(const char* bytes, std::size_t size)
{
    if (!startsLikePly(bytes, size))
    {
        return true;
    }
    // A line cut off by the bound (not by the end of the file) may go on into a header that never ends.
    const bool cutByBound = size > PLY_HEADER_MAX_BYTES;
    LineReader lines(bytes, std::min(size, PLY_HEADER_MAX_BYTES));
    const char* begin = nullptr;
    const char* end = nullptr;
    bool complete = false;
    // The magic line, then the format line: without one the reader reports the file at once.
    if (!lines.next(begin, end, complete) || !complete)
    {
        return !cutByBound;
    }
    if (!lines.next(begin, end, complete))
    {
        return true;
    }
    if (!isFormatLineRead(begin, end))
    {
        return complete || !cutByBound;
    }
    // The header loop starts at the third line and ends only at a complete end_header line.
    std::set<std::string> elements;
    while (complete && lines.next(begin, end, complete))
    {
        if (complete && isEndHeaderLine(begin, end))
        {
            return true;
        }
        const std::string element = complete ? elementName(begin, end) : std::string();
        if (!element.empty() && !elements.insert(element).second)
        {
            // The reader writes the second one's data past the arrays it made for the first.
            return false;
        }
    }
    return false;
}

bool plyFileHeaderEnds(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        return true;
    }
    std::vector<char> bytes(PLY_HEADER_MAX_BYTES);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return plyHeaderEnds(bytes.data(), static_cast<std::size_t>(file.gcount()));
}
