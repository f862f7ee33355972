/*
 * Writes a triangle mesh as binary little-endian PLY and an 8-bit RGB image as PNG, building each
 * whole file in memory and passing the bytes to replaceFile, which writes a temporary beside the
 * target and renames it over the target. PNG chunks get their length and CRC from appendPngChunk,
 * with zlib supplying both the deflate stream and the CRC. Each failure prints a message to
 * std::cout and returns false.
 */
#include "DataFiles.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace
{

void appendLittleEndian32(std::vector<char>& out, std::uint32_t value)
{
    for (int b = 0; b < 4; ++b)
    {
        // Lowest byte first: 0x01020304 is appended as 04 03 02 01.
        out.push_back(static_cast<char>((value >> (8 * b)) & 0xFFu));
    }
}

void appendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int b = 3; b >= 0; --b)
    {
        // Highest byte first: 0x01020304 is appended as 01 02 03 04.
        out.push_back(static_cast<std::uint8_t>((value >> (8 * b)) & 0xFFu));
    }
}

std::uint32_t floatBits(float value)
{
    std::uint32_t bits;
    // memcpy copies the float's bit pattern into an integer; a pointer cast would break strict
    // aliasing.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Writes the bytes to path + a process-unique suffix, then renames that file over path.
bool replaceFile(const std::string& path, const char* data, std::size_t size)
{
    // The process id in the name keeps two processes writing the same path from sharing one
    // temporary.
    const std::string temporary = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
        // One check after the write covers both a file that could not be opened and a failed
        // write; the partial temporary is removed.
        if (!out)
        {
            std::cout << "Could not write file: " << temporary << std::endl;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::cout << "Could not replace file: " << path << std::endl;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void appendPngChunk(std::vector<std::uint8_t>& png, const char type[4], const std::vector<std::uint8_t>& data)
{
    appendBigEndian32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeStart = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // The CRC covers the chunk type and data but not the length, which is why typeStart is taken
    // after the length is appended.
    const uLong crc = crc32(0L, png.data() + typeStart, static_cast<uInt>(png.size() - typeStart));
    appendBigEndian32(png, static_cast<std::uint32_t>(crc));
}

} // namespace

bool writeBinaryPly(const std::string& path, const TriangleMesh& mesh, const std::string& comment)
{
    const std::size_t faceCount = mesh.indices.size() / 3;
    const std::string header = "ply\nformat binary_little_endian 1.0\ncomment " + comment +
                               "\nelement vertex " + std::to_string(mesh.vertices.size()) +
                               "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                               std::to_string(faceCount) +
                               "\nproperty list uchar int vertex_indices\nend_header\n";
    std::vector<char> bytes(header.begin(), header.end());
    // Each vertex takes three 4-byte floats (12 bytes); each face takes one count byte plus three
    // 4-byte indices (13 bytes).
    bytes.reserve(header.size() + mesh.vertices.size() * 12 + faceCount * 13);
    for (const Vec3& v : mesh.vertices)
    {
        appendLittleEndian32(bytes, floatBits(v.x));
        appendLittleEndian32(bytes, floatBits(v.y));
        appendLittleEndian32(bytes, floatBits(v.z));
    }
    for (std::size_t f = 0; f < faceCount; ++f)
    {
        // Every face is written as a triangle; indices beyond a multiple of three are dropped by
        // the division above.
        bytes.push_back(3);
        for (int c = 0; c < 3; ++c)
        {
            appendLittleEndian32(bytes, mesh.indices[3 * f + std::size_t(c)]);
        }
    }
    return replaceFile(path, bytes.data(), bytes.size());
}

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb)
{
    // Each row starts with filter type 0 (none).
    const std::size_t rowBytes = std::size_t(width) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * std::size_t(height));
    // rgb must hold at least width * height * 3 bytes, rows top to bottom; a 2x1 image gives 7 raw
    // bytes.
    for (int y = 0; y < height; ++y)
    {
        raw.push_back(0);
        const auto row = rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * std::size_t(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    // compressBound is the largest size deflate can produce; compress2 then lowers compressedSize
    // to the real length, at level 9.
    uLongf compressedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> compressed(compressedSize);
    if (compress2(compressed.data(), &compressedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    {
        std::cout << "Could not compress image: " << path << std::endl;
        return false;
    }
    compressed.resize(compressedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    appendBigEndian32(header, static_cast<std::uint32_t>(width));
    appendBigEndian32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, adaptive filters, no interlace
    appendPngChunk(png, "IHDR", header);
    appendPngChunk(png, "IDAT", compressed);
    appendPngChunk(png, "IEND", {});
    return replaceFile(path, reinterpret_cast<const char*>(png.data()), png.size());
}
