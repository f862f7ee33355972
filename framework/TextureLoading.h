#pragma once
// Fitting a decoded image to what a GL driver accepts as a 2D texture: sides that
// are powers of two and no larger than the driver's maximum texture size, and
// rows in the order glTexImage2D expects (the decoded first row last).
// TestInterface::prepareTexture() (framework/) uses these helpers to load the
// test's image and uploads the result. No GL here.

#include <IL/il.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The smallest power of two that is not below value (1 for 0).
uint32_t nextPowerOfTwo(uint32_t value);

struct TextureSize
{
    int32_t width = 0;
    int32_t height = 0;
};

// True when an image of width x height can be uploaded as it is: both sides
// powers of two and within the maximum.
bool fitsTextureLimits(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight);

// The size an image is scaled to: each side rounded up to a power of two, then
// clamped to its maximum.
TextureSize fittedTextureSize(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight);

// False for a PNG file (by its signature) with a chunk whose declared length runs
// past the end of the bytes, or that ends inside a chunk's length and type: DevIL's
// reader then makes libpng checksum gigabytes that are not there, for minutes. True
// for anything else, PNG or not, which is left to DevIL. `bytes` is the whole file.
bool pngChunksFitInFile(const unsigned char* bytes, size_t size);

// False for a GIF file (by its signature) with an image frame that does not fit in
// the file's logical screen: DevIL 1.7.8 decodes such a frame into a buffer of the
// screen's size and writes past its end (a few bytes end the process). Also
// false for a GIF whose blocks do not lead to its trailer (sub-blocks running past
// the end, unknown blocks): DevIL finds frames there of its own. True for anything
// else, which is left to DevIL. A logical screen of more than maximumGifScreenPixels
// is refused too: DevIL allocates it whole, whatever the file holds.
constexpr uint32_t maximumGifScreenPixels = 16384u * 16384u;
bool gifFramesFitInScreen(const unsigned char* bytes, size_t size);

// The checks above on the bytes of a whole file.
bool imageBytesAreSafeForDevIL(const unsigned char* bytes, size_t size);

// The checks above on the file at path; true when it can't be read (DevIL reports that).
bool imageFileIsSafeForDevIL(const std::string& path);

// False when a loaded DevIL image's bytes per pixel disagree with its format and
// type: DevIL 1.7.8 loads an uncompressed 15-bit TGA as 2-byte BGR, and converting
// and copying that image reads far past its pixels. True for any other image,
// and for formats and types not listed here, which are left to DevIL.
bool imageLayoutIsConsistent(int format, int type, int bytesPerPixel);

// The three messages of texture loading (each printed followed by end of line).
std::string textureLoadedMessage(const std::string& path);
std::string textureLoadFailedMessage(const std::string& path);
std::string textureConvertFailedMessage(const std::string& path);

// Makes the DevIL image `image` ready for upload: a colour-indexed image is first
// expanded to its palette's colours, an image that does not fit the limits is
// scaled (bilinear, nearest for colour-indexed images) into a new image, and the
// pixel rows of the result are flipped. Returns the image to upload, bound as
// DevIL's current image: `image` itself or a new image that the caller deletes
// after use. Returns 0 when a DevIL or ILU call fails (nothing new is left behind
// then). The ILU filter setting is restored before returning.
ILuint fitImageForTexture(ILuint image, int32_t maxWidth, int32_t maxHeight);
