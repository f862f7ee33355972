// Fitting the test's image for a GL texture with DevIL and ILU, without GL.
//
// The image read by DevIL is fitted to power-of-two sides within the driver's
// maximum texture size (ILU scaling) and flipped so that the first decoded row
// becomes the last texture row; TestInterface::prepareTexture (framework/)
// loads it, converts it to 8-bit RGBA and uploads the result. Files that DevIL
// mishandles are recognised from their bytes first. Only DevIL's public
// interface is used: image names, ilCopyImage and ILU's in-place operations on
// the bound image.

#include "framework/TextureLoading.h"

#include <IL/ilu.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace
{
// A new DevIL image holding a copy of `source`, bound; 0 when the copy fails.
ILuint copyIntoNewImage(ILuint source)
{
    ILuint copy = 0;
    ilGenImages(1, &copy);
    ilBindImage(copy);
    if (!ilCopyImage(source))
    {
        ilDeleteImages(1, &copy);
        return 0;
    }
    return copy;
}

bool hasPalette()
{
    return ilGetPalette() != nullptr && ilGetInteger(IL_PALETTE_NUM_COLS) != 0 &&
           ilGetInteger(IL_PALETTE_TYPE) != IL_PAL_NONE;
}
} // namespace

uint32_t nextPowerOfTwo(uint32_t value)
{
    uint64_t power = 1;
    while (power < value)
        power <<= 1;
    return power > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(power);
}

namespace
{
int32_t fittedSide(int32_t side, int32_t maximum)
{
    const uint32_t power = nextPowerOfTwo(side > 0 ? static_cast<uint32_t>(side) : 0u);
    return power >= static_cast<uint32_t>(std::max(maximum, 0)) ? maximum : static_cast<int32_t>(power);
}
} // namespace

bool fitsTextureLimits(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight)
{
    return width > 0 && height > 0 && static_cast<uint32_t>(width) == nextPowerOfTwo(width) &&
           static_cast<uint32_t>(height) == nextPowerOfTwo(height) && width <= maxWidth &&
           height <= maxHeight;
}

TextureSize fittedTextureSize(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight)
{
    return {fittedSide(width, maxWidth), fittedSide(height, maxHeight)};
}

bool pngChunksFitInFile(const unsigned char* bytes, size_t size)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < sizeof(signature) || !std::equal(signature, signature + sizeof(signature), bytes))
        return true;
    // Chunks: 4-byte big-endian length, 4-byte type, the data, 4-byte CRC.
    size_t offset = sizeof(signature);
    while (offset + 8 <= size)
    {
        const uint64_t length = (uint64_t(bytes[offset]) << 24) | (uint64_t(bytes[offset + 1]) << 16) |
                                (uint64_t(bytes[offset + 2]) << 8) | uint64_t(bytes[offset + 3]);
        const bool imageEnd = std::equal(bytes + offset + 4, bytes + offset + 8, "IEND");
        const uint64_t next = uint64_t(offset) + 12 + length;
        if (next > size)
            return false;
        if (imageEnd)
            return true;
        offset = static_cast<size_t>(next);
    }
    // A file cut between chunks: the reader stops at its end. One cut inside a chunk's length and type
    // is not: the reader takes a length from what is left and the bytes after the end, and can spend
    // minutes checksumming memory that is not the file's.
    return offset == size;
}

bool gifFramesFitInScreen(const unsigned char* bytes, size_t size)
{
    // DevIL takes the signature in any case ("gif89A" too), so the walk does as well.
    const auto signatureIs = [bytes](const char* signature)
    {
        return std::equal(bytes, bytes + 6, signature,
                          [](unsigned char b, char s) { return std::toupper(b) == std::toupper(s); });
    };
    if (size < 10 || !(signatureIs("GIF87a") || signatureIs("GIF89a")))
        return true;
    const auto word = [bytes](size_t at) { return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8); };
    const uint32_t screenWidth = word(6);
    const uint32_t screenHeight = word(8);
    // DevIL allocates and clears the whole logical screen before it reads a frame, so a few bytes can
    // cost gigabytes; no driver takes a texture above 16384 x 16384.
    if (uint64_t(screenWidth) * screenHeight > uint64_t(maximumGifScreenPixels))
        return false;
    if (size < 13)
        return true;
    const auto colourTableBytes = [](unsigned char flags)
    { return (flags & 0x80) != 0 ? size_t(3) << ((flags & 0x07) + 1) : size_t(0); };
    size_t at = 13 + colourTableBytes(bytes[10]);
    // Data sub-blocks: a length byte and that many bytes, up to a zero length.
    const auto skipSubBlocks = [bytes, size](size_t from)
    {
        while (from < size && bytes[from] != 0)
            from += size_t(bytes[from]) + 1;
        return from + 1;
    };
    while (at < size)
    {
        const unsigned char introducer = bytes[at];
        if (introducer == 0x21 && at + 1 < size) // extension: label, sub-blocks
        {
            at = skipSubBlocks(at + 2);
        }
        else if (introducer == 0x2C && at + 10 <= size) // image: left, top, width, height, flags
        {
            if (word(at + 1) + word(at + 5) > screenWidth || word(at + 3) + word(at + 7) > screenHeight)
                return false;
            at = skipSubBlocks(at + 10 + colourTableBytes(bytes[at + 9]) + 1);
        }
        else
        {
            // The trailer ends a sound file; any other byte is a block structure that
            // DevIL reads its own way (it has found frames there that this walk does not
            // see), so it is not handed over.
            return introducer == 0x3B;
        }
    }
    // A file cut at a block boundary; sub-blocks running past the end are not sound.
    return at == size;
}

std::string textureLoadedMessage(const std::string& path)
{
    return "\nprepareTexture('" + path + "') initialized ok.\n";
}

bool imageLayoutIsConsistent(int format, int type, int bytesPerPixel)
{
    int channels = 0;
    switch (format)
    {
    case IL_COLOUR_INDEX:
    case IL_ALPHA:
    case IL_LUMINANCE:
        channels = 1;
        break;
    case IL_LUMINANCE_ALPHA:
        channels = 2;
        break;
    case IL_RGB:
    case IL_BGR:
        channels = 3;
        break;
    case IL_RGBA:
    case IL_BGRA:
        channels = 4;
        break;
    default:
        return true;
    }
    int bytesPerChannel = 0;
    switch (type)
    {
    case IL_BYTE:
    case IL_UNSIGNED_BYTE:
        bytesPerChannel = 1;
        break;
    case IL_SHORT:
    case IL_UNSIGNED_SHORT:
    case IL_HALF:
        bytesPerChannel = 2;
        break;
    case IL_INT:
    case IL_UNSIGNED_INT:
    case IL_FLOAT:
        bytesPerChannel = 4;
        break;
    case IL_DOUBLE:
        bytesPerChannel = 8;
        break;
    default:
        return true;
    }
    return bytesPerPixel == channels * bytesPerChannel;
}

std::string textureLoadFailedMessage(const std::string& path)
{
    return "Error occurred with ilLoadImage('" + path +
           "') in prepareTexture().\nNow aborting loading texture '" + path + "'.";
}

std::string textureConvertFailedMessage(const std::string& path)
{
    return "Error occurred with ilConvertImage('" + path +
           "') in prepareTexture().\nNow aborting loading texture '" + path + "'.";
}

ILuint fitImageForTexture(ILuint image, int32_t maxWidth, int32_t maxHeight)
{
    ilBindImage(image);
    const ILint givenFormat = ilGetInteger(IL_IMAGE_FORMAT);

    // The image being worked on, and whether it is a new one of ours.
    ILuint current = image;
    bool madeNewImage = false;

    // A colour-indexed image is expanded to the colours of its palette first.
    if (hasPalette())
    {
        const ILint paletteBaseFormat = ilGetInteger(IL_PALETTE_BASE_TYPE);
        current = copyIntoNewImage(image);
        if (current == 0)
            return 0;
        if (!ilConvertImage(paletteBaseFormat, IL_UNSIGNED_BYTE))
        {
            ilDeleteImages(1, &current);
            return 0;
        }
        madeNewImage = true;
    }

    const int32_t width = ilGetInteger(IL_IMAGE_WIDTH);
    const int32_t height = ilGetInteger(IL_IMAGE_HEIGHT);
    if (!fitsTextureLimits(width, height, maxWidth, maxHeight))
    {
        if (!madeNewImage)
        {
            current = copyIntoNewImage(image);
            if (current == 0)
                return 0;
            madeNewImage = true;
        }

        const ILint savedFilter = iluGetInteger(ILU_FILTER);
        iluImageParameter(ILU_FILTER, givenFormat == IL_COLOUR_INDEX ? ILU_NEAREST : ILU_BILINEAR);
        const TextureSize target = fittedTextureSize(width, height, maxWidth, maxHeight);
        const bool scaled = iluScale(target.width, target.height, 1);
        iluImageParameter(ILU_FILTER, savedFilter);
        if (!scaled)
        {
            ilDeleteImages(1, &current);
            return 0;
        }
    }

    // GL takes the first row it is given as the bottom of the texture; every
    // image is flipped, whatever origin the file recorded.
    if (!iluFlipImage())
    {
        if (madeNewImage)
            ilDeleteImages(1, &current);
        return 0;
    }
    return current;
}

bool imageBytesAreSafeForDevIL(const unsigned char* bytes, size_t size)
{
    return pngChunksFitInFile(bytes, size) && gifFramesFitInScreen(bytes, size);
}

bool imageFileIsSafeForDevIL(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    return imageBytesAreSafeForDevIL(bytes.data(), bytes.size());
}
