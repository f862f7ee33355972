// Image loading and texture fitting on arbitrary bytes: DevIL decodes the bytes
// from memory (ilLoadL, any format it recognises), the image is converted to
// 8-bit RGBA and fitted exactly as the program fits the test's image
// (fitImageForTexture), and every pixel of the result is read.
#include "framework/TextureLoading.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <cstdint>
#include <cstdlib>

namespace
{
// The program takes the driver's GL_MAX_TEXTURE_SIZE; a smaller maximum keeps
// each run short and still exercises the down-scaling.
constexpr int32_t MAX_TEXTURE_SIZE = 1024;
constexpr int64_t MAX_FITTED_PIXELS = int64_t(4096) * 4096;

// DevIL's icon reader seeks from entry to entry by each entry's length up to the length the header
// declares; reading from memory, a seek past the end never reaches end-of-file and the walk does not
// end. The program reads files, where it does, so such input is not handed to the memory reader.
bool icnsWalkLeavesTheLump(const uint8_t* data, size_t size)
{
    if (size < 8 || data[0] != 'i' || data[1] != 'c' || data[2] != 'n' || data[3] != 's')
        return false;
    const auto bigEndian = [data](size_t at)
    {
        return (uint64_t(data[at]) << 24) | (uint64_t(data[at + 1]) << 16) | (uint64_t(data[at + 2]) << 8) |
               data[at + 3];
    };
    const uint64_t declaredEnd = bigEndian(4);
    for (uint64_t at = 8; at < declaredEnd;)
    {
        if (at + 8 > size)
            return true;
        const uint64_t length = bigEndian(static_cast<size_t>(at) + 4);
        if (length < 8 || at + length > size)
            return true;
        at += length;
    }
    return false;
}

bool initialise()
{
    ilInit();
    iluInit();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = initialise();
    (void)initialised;
    if (size == 0 || size > 0xFFFFFFFFu)
        return 0;

    // The program's own check before DevIL reads a file.
    if (!imageBytesAreSafeForDevIL(data, size) || icnsWalkLeavesTheLump(data, size))
        return 0;

    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // The program's own check of what DevIL loaded.
    const bool loaded = ilLoadL(IL_TYPE_UNKNOWN, data, static_cast<ILuint>(size)) &&
                        imageLayoutIsConsistent(ilGetInteger(IL_IMAGE_FORMAT), ilGetInteger(IL_IMAGE_TYPE),
                                                ilGetInteger(IL_IMAGE_BPP));
    // A few bytes can declare an image of hundreds of megabytes (an 86-byte TGA of
    // 53768 x 2048, tests/fuzz/known_hangs/), which DevIL fills, converts and the
    // fitting copies and scales for many seconds: legal, only slow. Such images
    // go no further here, so the run stays on the parsing.
    if (loaded && static_cast<int64_t>(ilGetInteger(IL_IMAGE_WIDTH)) * ilGetInteger(IL_IMAGE_HEIGHT) >
                      MAX_FITTED_PIXELS)
    {
        ilDeleteImages(1, &image);
        return 0;
    }
    if (loaded && ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE))
    {
        const ILuint fitted = fitImageForTexture(image, MAX_TEXTURE_SIZE, MAX_TEXTURE_SIZE);
        if (fitted != 0)
        {
            ilBindImage(fitted);
            const ILint width = ilGetInteger(IL_IMAGE_WIDTH);
            const ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
            const ILint bytesPerPixel = ilGetInteger(IL_IMAGE_BPP);
            if (!fitsTextureLimits(width, height, MAX_TEXTURE_SIZE, MAX_TEXTURE_SIZE) || bytesPerPixel != 4 ||
                ilGetInteger(IL_IMAGE_FORMAT) != IL_RGBA)
            {
                std::abort();
            }
            // What glTexImage2D would read.
            const ILubyte* pixels = ilGetData();
            unsigned sum = 0;
            for (size_t i = 0; i < static_cast<size_t>(width) * height * 4; ++i)
                sum += pixels[i];
            volatile unsigned sink = sum;
            (void)sink;
            if (fitted != image)
                ilDeleteImages(1, &fitted);
        }
    }
    while (ilGetError() != IL_NO_ERROR)
    {
    }
    ilDeleteImages(1, &image);
    return 0;
}
