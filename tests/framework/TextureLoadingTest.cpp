// Loading the test's image into a texture: real image files written into a
// temporary folder, loaded by prepareTexture() on a real context, and checked by
// reading level 0 of the uploaded texture back.

#include "framework/TestInterface.h"
#include "framework/TextureLoading.h"

#include <IL/il.h>
#include <IL/ilu.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

namespace
{
using Rgba = std::array<unsigned char, 4>;

// An image as rows of RGBA pixels, row 0 first.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    Rgba at(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    std::vector<unsigned char> row(int y) const
    {
        const auto begin = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width * 4;
        return std::vector<unsigned char>(begin, begin + width * 4);
    }
};

Image makeImage(int width, int height, const std::function<Rgba(int x, int y)>& colour)
{
    Image image{width, height, std::vector<unsigned char>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Rgba c = colour(x, y);
            std::copy(c.begin(), c.end(), image.pixels.begin() + (static_cast<size_t>(y) * width + x) * 4);
        }
    return image;
}

std::string captureOutput(const std::function<void()>& action)
{
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    action();
    std::cout.rdbuf(previous);
    return captured.str();
}

// Writes the image with DevIL, in the format the file name's extension selects,
// row 0 as the top row of the file (the first row a decoder delivers).
void writeImage(const std::string& path, const Image& image)
{
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    ASSERT_TRUE(ilTexImage(image.width, image.height, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE,
                           const_cast<unsigned char*>(image.pixels.data())));
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    ilEnable(IL_FILE_OVERWRITE);
    ASSERT_TRUE(ilSaveImage(path.c_str())) << path;
    ilDeleteImages(1, &name);
}

// The file as DevIL decodes it, in 8-bit RGBA.
Image decodeImage(const std::string& path)
{
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    Image image;
    if (ilLoadImage(path.c_str()) && ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE))
    {
        image.width = ilGetInteger(IL_IMAGE_WIDTH);
        image.height = ilGetInteger(IL_IMAGE_HEIGHT);
        const ILubyte* data = ilGetData();
        image.pixels.assign(data, data + static_cast<size_t>(image.width) * image.height * 4);
    }
    ilDeleteImages(1, &name);
    return image;
}

// Level 0 of a 2D texture, read back in RGBA.
Image readTexture(GLuint texture)
{
    Image image;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!image.pixels.empty())
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    return image;
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The smallest concrete test: nothing but the base.
class BareTest : public TestInterface
{
  public:
    BareTest(std::string texturesDirectory, std::string textureFileName)
        : TestInterface(640, 480, std::move(texturesDirectory), std::move(textureFileName), "", "", "", false)
    {
    }
    void renderScene() override {}
    void changeSize(int, int) override {}
    KeyOutcome keyboard(unsigned char, int, int) override { return KeyOutcome::NoRow; }
    KeyOutcome specialKeys(int, int, int) override { return KeyOutcome::NoRow; }
    void close() override { releaseBaseResources(); }
    std::vector<HUDLine> hudLines() const override { return {}; }
    SceneFigures sceneFigures() const override { return {}; }
};

class TextureLoadingTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/tl_textures_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        directory = std::string(pattern) + "/";
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(directory); }

    void SetUp() override
    {
        // The base prints the driver report and initialises DevIL.
        captureOutput([this] { test = new BareTest(directory, ""); });
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    void TearDown() override
    {
        if (test->textureName != 0)
            glDeleteTextures(1, &test->textureName);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        test->close();
        delete test;
        EXPECT_EQ(GL_NO_ERROR, glGetError());
    }

    // prepareTexture() on `fileName` with both maximum sides set to `maximum`;
    // returns what it printed.
    std::string load(const std::string& fileName, int32_t maximum)
    {
        test->textureFileName = fileName;
        test->maxTextureWidth = test->maxTextureHeight = maximum;
        return captureOutput([this] { test->prepareTexture(); });
    }

    static std::string directory;
    BareTest* test = nullptr;
};

std::string TextureLoadingTest::directory;

TEST_F(TextureLoadingTest, PowerOfTwoImageIsUploadedAsItIsWithRowsReversed)
{
    const Image written =
        makeImage(256, 256,
                  [](int x, int y)
                  {
                      return Rgba{static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                  static_cast<unsigned char>(x * 7 + y * 13), 255};
                  });
    writeImage(directory + "square.png", written);
    const Image decoded = decodeImage(directory + "square.png");
    ASSERT_EQ(written.pixels, decoded.pixels) << "the fixture must decode to what was written";

    const std::string output = load("square.png", 8192);

    EXPECT_EQ("\nprepareTexture('" + directory + "square.png') initialized ok.\n\n", output);
    ASSERT_NE(0u, test->textureName);
    const Image uploaded = readTexture(test->textureName);
    ASSERT_EQ(256, uploaded.width);
    ASSERT_EQ(256, uploaded.height);
    for (int y = 0; y < 256; ++y)
        ASSERT_EQ(decoded.row(y), uploaded.row(255 - y)) << "decoded row " << y;
}

TEST_F(TextureLoadingTest, TextureIsConfiguredOnUnitZero)
{
    writeImage(directory + "small.png", makeImage(16, 8, [](int, int) { return Rgba{10, 20, 30, 255}; }));
    glActiveTexture(GL_TEXTURE1);

    load("small.png", 8192);

    GLint value = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(GL_TEXTURE0, value);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<GLint>(test->textureName), value);

    const std::pair<GLenum, GLint> parameters[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                                                   {GL_TEXTURE_WRAP_T, GL_REPEAT},
                                                   {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                                   {GL_TEXTURE_MIN_FILTER, GL_LINEAR}};
    for (const auto& parameter : parameters)
    {
        glGetTexParameteriv(GL_TEXTURE_2D, parameter.first, &value);
        EXPECT_EQ(parameter.second, value) << std::hex << parameter.first;
    }

    // Sphere-map generation is configured, not switched on.
    for (GLenum coordinate : {GL_S, GL_T})
    {
        glGetTexGeniv(coordinate, GL_TEXTURE_GEN_MODE, &value);
        EXPECT_EQ(GL_SPHERE_MAP, value);
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));

    const Image uploaded = readTexture(test->textureName);
    EXPECT_EQ(16, uploaded.width);
    EXPECT_EQ(8, uploaded.height);
    EXPECT_EQ((Rgba{10, 20, 30, 255}), uploaded.at(3, 3));
}

TEST_F(TextureLoadingTest, OtherSizesAreScaledToPowersOfTwoWithBilinearFiltering)
{
    // The first 100 decoded rows red, the others blue; one-pixel green columns
    // that only a blending filter turns into intermediate values.
    writeImage(directory + "wide.png",
               makeImage(300, 200,
                         [](int x, int y)
                         {
                             return y < 100 ? Rgba{255, static_cast<unsigned char>(x % 2 * 255), 0, 255}
                                            : Rgba{0, static_cast<unsigned char>(x % 2 * 255), 255, 255};
                         }));
    iluImageParameter(ILU_FILTER, ILU_LINEAR);

    const std::string output = load("wide.png", 8192);

    EXPECT_EQ("\nprepareTexture('" + directory + "wide.png') initialized ok.\n\n", output);
    EXPECT_EQ(ILU_LINEAR, iluGetInteger(ILU_FILTER)) << "the caller's ILU filter is restored";
    const Image uploaded = readTexture(test->textureName);
    ASSERT_EQ(512, uploaded.width);
    ASSERT_EQ(256, uploaded.height);
    EXPECT_EQ(255, uploaded.at(100, 250)[0]);
    EXPECT_EQ(0, uploaded.at(100, 250)[2]);
    EXPECT_EQ(0, uploaded.at(100, 5)[0]);
    EXPECT_EQ(255, uploaded.at(100, 5)[2]);

    int blended = 0;
    for (int x = 0; x < 512; ++x)
    {
        const int green = uploaded.at(x, 5)[1];
        if (green > 10 && green < 245)
            ++blended;
    }
    EXPECT_GT(blended, 50);
}

TEST_F(TextureLoadingTest, PowerOfTwoImageLargerThanTheMaximumIsScaledDown)
{
    writeImage(directory + "large.png",
               makeImage(1024, 1024,
                         [](int, int y) {
                             return y < 512 ? Rgba{255, 255, 0, 255} : Rgba{0, 0, 0, 255};
                         }));

    load("large.png", 512);

    const Image uploaded = readTexture(test->textureName);
    ASSERT_EQ(512, uploaded.width);
    ASSERT_EQ(512, uploaded.height);
    EXPECT_EQ((Rgba{255, 255, 0, 255}), uploaded.at(256, 500));
    EXPECT_EQ((Rgba{0, 0, 0, 255}), uploaded.at(256, 10));
}

TEST_F(TextureLoadingTest, BothSidesAreClampedToTheMaximum)
{
    writeImage(directory + "huge.png",
               makeImage(5000, 3000,
                         [](int, int y) {
                             return y < 1500 ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 255, 255};
                         }));

    load("huge.png", 4096);

    const Image uploaded = readTexture(test->textureName);
    ASSERT_EQ(4096, uploaded.width);
    ASSERT_EQ(4096, uploaded.height);
    EXPECT_EQ((Rgba{0, 255, 0, 255}), uploaded.at(2000, 4000));
    EXPECT_EQ((Rgba{255, 0, 255, 255}), uploaded.at(2000, 100));
}

TEST_F(TextureLoadingTest, MissingFileIsReportedAndNoTextureIsMade)
{
    GLint boundBefore = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundBefore);

    test->texturesDirectory = directory + "Textures/";
    const std::string output = load("texture.png", 8192);

    const std::string path = directory + "Textures/texture.png";
    EXPECT_EQ("Error occurred with ilLoadImage('" + path + "') in prepareTexture().\n" +
                  "Now aborting loading texture '" + path + "'.\n",
              output);
    EXPECT_EQ(0u, test->textureName);
    GLint boundAfter = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundAfter);
    EXPECT_EQ(boundBefore, boundAfter);
}

TEST_F(TextureLoadingTest, ImageThatCannotBeConvertedIsReportedAndNoTextureIsMade)
{
    // A colour-mapped TGA whose colour map is empty: DevIL reads it as a
    // colour-indexed image but cannot turn it into RGBA.
    writeBytes(directory + "nocolours.tga",
               {0, 1, 1, 0, 0, 0, 0, 24, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0, 0, 0, 0, 0});

    const std::string output = load("nocolours.tga", 8192);

    const std::string path = directory + "nocolours.tga";
    EXPECT_EQ("Error occurred with ilConvertImage('" + path + "') in prepareTexture().\n" +
                  "Now aborting loading texture '" + path + "'.\n",
              output);
    EXPECT_EQ(0u, test->textureName);
}

// An 8-bit BMP of 3 x 2 pixels with a two-colour palette, the colours alternating
// along each row and between the rows.
std::vector<unsigned char> palettedBitmap()
{
    // clang-format off
    return {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,    // file header
            40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0,   // info header: 3 x 2, 8 bits
            0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            2, 0, 0, 0, 0, 0, 0, 0,                            // two palette colours
            200, 0, 0, 0,                                      // colour 0: blue (B, G, R, reserved)
            0, 0, 150, 0,                                      // colour 1: red
            0, 1, 0, 0,                                        // stored row 0, padded to 4 bytes
            1, 0, 1, 0};                                       // stored row 1
    // clang-format on
}

TEST_F(TextureLoadingTest, ColourIndexedImageIsExpandedAndScaledWithoutBlending)
{
    const std::string path = directory + "paletted.bmp";
    writeBytes(path, palettedBitmap());

    ILuint given = 0;
    ilGenImages(1, &given);
    ilBindImage(given);
    ASSERT_TRUE(ilLoadImage(path.c_str()));
    ASSERT_EQ(IL_COLOUR_INDEX, ilGetInteger(IL_IMAGE_FORMAT));
    // The colours of the given image, through its palette.
    const ILubyte* palette = ilGetPalette();
    const int paletteBytes = ilGetInteger(IL_PALETTE_BPP);
    const std::vector<ILubyte> indices(ilGetData(), ilGetData() + 6);
    const auto paletteColour = [&](int index)
    { return std::vector<ILubyte>(palette + index * paletteBytes, palette + index * paletteBytes + 3); };

    const ILuint fitted = fitImageForTexture(given, 8192, 8192);

    ASSERT_NE(0u, fitted);
    EXPECT_NE(given, fitted) << "the expanded image is a new one";
    ilBindImage(fitted);
    EXPECT_EQ(IL_PAL_NONE, ilGetInteger(IL_PALETTE_TYPE));
    EXPECT_NE(IL_COLOUR_INDEX, ilGetInteger(IL_IMAGE_FORMAT));
    ASSERT_EQ(4, ilGetInteger(IL_IMAGE_WIDTH));
    ASSERT_EQ(2, ilGetInteger(IL_IMAGE_HEIGHT));
    const int bytesPerPixel = ilGetInteger(IL_IMAGE_BPP);
    ASSERT_GE(bytesPerPixel, 3);
    const ILubyte* data = ilGetData();
    const auto fittedColour = [&](int x, int y)
    {
        const ILubyte* pixel = data + (y * 4 + x) * bytesPerPixel;
        return std::vector<ILubyte>(pixel, pixel + 3);
    };

    // Nearest scaling keeps every pixel one of the palette's colours.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const std::vector<ILubyte> colour = fittedColour(x, y);
            EXPECT_TRUE(colour == paletteColour(0) || colour == paletteColour(1)) << "x " << x << " y " << y;
        }
    // The rows come out in reverse order.
    EXPECT_EQ(paletteColour(indices[3]), fittedColour(0, 0));
    EXPECT_EQ(paletteColour(indices[0]), fittedColour(0, 1));
    EXPECT_EQ(paletteColour(indices[5]), fittedColour(3, 0));
    EXPECT_EQ(paletteColour(indices[2]), fittedColour(3, 1));

    ilBindImage(given);
    EXPECT_EQ(IL_COLOUR_INDEX, ilGetInteger(IL_IMAGE_FORMAT)) << "the given image is left alone";
    ilDeleteImages(1, &fitted);
    ilDeleteImages(1, &given);
}

// A broken GIF with two local colour tables, found by fuzzing: DevIL loses the
// first palette (a leak inside its GIF loader, suppressed for the sanitizer tier)
// and then rejects the file. Its blocks do not lead to a trailer, so the program
// now reports it as unreadable before DevIL reads it.
TEST_F(TextureLoadingTest, BrokenGifWithTwoPalettesIsReportedAndNoTextureIsMade)
{
    std::filesystem::copy_file(TL_TEST_DATA_DIR "/two_palettes.gif", directory + "two_palettes.gif",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string output = load("two_palettes.gif", 8192);

    EXPECT_EQ(textureLoadFailedMessage(directory + "two_palettes.gif") + "\n", output);
    EXPECT_EQ(0u, test->textureName);
}

// An 81-byte PNG found by fuzzing: one chunk declares about 2 GB. DevIL and
// libpng would checksum those missing bytes for minutes; the program reports
// the file as unreadable at once.
TEST_F(TextureLoadingTest, PngWithAChunkLongerThanTheFileIsReportedAtOnce)
{
    std::filesystem::copy_file(TL_TEST_DATA_DIR "/chunk_longer_than_file.png", directory + "long_chunk.png",
                               std::filesystem::copy_options::overwrite_existing);
    const auto start = std::chrono::steady_clock::now();
    const std::string output = load("long_chunk.png", 8192);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(textureLoadFailedMessage(directory + "long_chunk.png") + "\n", output);
    EXPECT_EQ(0u, test->textureName);
    EXPECT_LT(seconds, 10.0) << "the broken chunk was read";
}

// A 75-byte GIF found by fuzzing: a 4 x 4 screen holding a frame of 18759 x 14406.
// DevIL writes that frame past its 4 x 4 buffer and the process ends with SIGSEGV;
// the program reports the file as unreadable instead.
TEST_F(TextureLoadingTest, GifFrameLargerThanItsScreenIsReportedWithoutCrashing)
{
    std::filesystem::copy_file(TL_TEST_DATA_DIR "/frame_larger_than_screen.gif", directory + "big_frame.gif",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string output = load("big_frame.gif", 8192);

    EXPECT_EQ(textureLoadFailedMessage(directory + "big_frame.gif") + "\n", output);
    EXPECT_EQ(0u, test->textureName);
}

// A 151-byte uncompressed 15-bit TGA of 3855 x 3855 found by fuzzing: DevIL loads
// it as BGR with 2 bytes a pixel, and the copy made while fitting it read 59 MB
// from a smaller buffer (SIGSEGV). The program reports it as unreadable.
TEST_F(TextureLoadingTest, ImageWhoseLayoutDisagreesWithItsFormatIsReportedWithoutCrashing)
{
    std::filesystem::copy_file(TL_TEST_DATA_DIR "/tga_15bit_3855x3855.tga", directory + "tga15.tga",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string output = load("tga15.tga", 8192);

    EXPECT_EQ(textureLoadFailedMessage(directory + "tga15.tga") + "\n", output);
    EXPECT_EQ(0u, test->textureName);
}

TEST(TextureFitting, ImageLayoutMustMatchFormatAndType)
{
    struct Case
    {
        int format, type, bytesPerPixel;
        bool consistent;
        const char* what;
    };
    const Case cases[] = {
        {IL_RGBA, IL_UNSIGNED_BYTE, 4, true, "RGBA bytes"},
        {IL_BGR, IL_UNSIGNED_BYTE, 3, true, "BGR bytes"},
        {IL_BGR, IL_UNSIGNED_BYTE, 2, false, "the fuzzed 15-bit TGA: BGR in 2 bytes"},
        {IL_LUMINANCE_ALPHA, IL_UNSIGNED_SHORT, 4, true, "16-bit luminance and alpha"},
        {IL_RGB, IL_FLOAT, 12, true, "float RGB"},
        {IL_RGB, IL_FLOAT, 3, false, "float RGB in 3 bytes"},
        {IL_COLOUR_INDEX, IL_UNSIGNED_BYTE, 1, true, "palette indices"},
        {0x1234, IL_UNSIGNED_BYTE, 7, true, "a format not listed: left to DevIL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.consistent, imageLayoutIsConsistent(c.format, c.type, c.bytesPerPixel)) << c.what;
}

TEST(TextureFitting, GifFramesMustFitInTheScreen)
{
    // A 4 x 4 screen without a colour table, then one image descriptor of the given
    // place and size, an LZW code size and an empty data block, then the trailer.
    const auto gif = [](int left, int top, int width, int height)
    {
        std::vector<unsigned char> bytes = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0};
        // A graphic control extension first, as most files have.
        const std::vector<unsigned char> extension = {0x21, 0xF9, 4, 0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), extension.begin(), extension.end());
        const int values[] = {left, top, width, height};
        bytes.push_back(0x2C);
        for (int v : values)
        {
            bytes.push_back(static_cast<unsigned char>(v & 0xFF));
            bytes.push_back(static_cast<unsigned char>(v >> 8));
        }
        const std::vector<unsigned char> rest = {0, 2, 0, 0x3B};
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    };
    struct Case
    {
        std::vector<unsigned char> bytes;
        bool fits;
        const char* what;
    };
    const std::vector<Case> cases = {
        {gif(0, 0, 4, 4), true, "a frame as large as the screen"},
        {gif(1, 2, 3, 2), true, "a frame inside the screen"},
        {gif(0, 0, 5, 4), false, "one column too wide"},
        {gif(2, 0, 3, 4), false, "moved one column past the edge"},
        {gif(0, 0, 18759, 14406), false, "the fuzzed frame"},
        {{'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, true, "not a GIF: left to DevIL"},
        {{'G', 'I', 'F', '8', '9', 'a', 4, 0}, true, "cut inside the screen descriptor"},
        {{'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, 0x21, 0xFF, 3, 'a', 'b', 'c', 40, 'd'}, false,
         "an extension whose sub-blocks run past the end"},
        {{'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, 0x55}, false, "an unknown block"},
        {{'G', 'I', 'F', '8', '9', 'a', 0x04, 0x8F, 0x09, 0xFB, 0xFD, 0x3B}, false,
         "the fuzzed 12-byte file declaring a 36612 x 64265 screen"},
        {{'G', 'I', 'F', '8', '9', 'a', 0x00, 0x40, 0x00, 0x40, 0, 0, 0, 0x3B}, true,
         "a 16384 x 16384 screen, the largest taken"},
        {{'G', 'I', 'F', '8', '9', 'a', 0x01, 0x40, 0x00, 0x40, 0, 0, 0, 0x3B}, false,
         "one column more"},
        // DevIL reads the signature in any case: the walk must not leave such files to it unchecked.
        {{'G', 'I', 'F', '8', '9', 'A', 0x01, 0x40, 0x00, 0x40, 0, 0, 0, 0x3B}, false,
         "one column more, upper-case signature"},
        {{'g', 'i', 'f', '8', '7', 'a', 0x04, 0x8F, 0x09, 0xFB, 0xFD, 0x3B}, false,
         "the 12-byte file with a lower-case signature"},
        {{'G', 'I', 'F', '8', '9', 'A', 4, 0, 4, 0, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0x47, 0x49, 0x46,
          0x38, 0x39, 0x61, 2, 4, 0x84, 0x8F, 9, 5, 0, 0x3B},
         false, "the fuzzed 'GIF89A' whose frame lies below a 4 x 4 screen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fits, gifFramesFitInScreen(c.bytes.data(), c.bytes.size())) << c.what;
}

TEST(TextureFitting, PngChunksMustFitInTheFile)
{
    const std::vector<unsigned char> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A chunk: length, type, data, CRC (the CRC's value does not matter here).
    const auto chunk = [](uint32_t length, const char* type, size_t dataBytes)
    {
        std::vector<unsigned char> bytes = {static_cast<unsigned char>(length >> 24),
                                            static_cast<unsigned char>(length >> 16),
                                            static_cast<unsigned char>(length >> 8),
                                            static_cast<unsigned char>(length)};
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(type[i]));
        bytes.resize(bytes.size() + dataBytes + 4, 0);
        return bytes;
    };
    const auto file = [&](std::vector<std::vector<unsigned char>> chunks)
    {
        std::vector<unsigned char> bytes = signature;
        for (const auto& c : chunks)
            bytes.insert(bytes.end(), c.begin(), c.end());
        return bytes;
    };
    struct Case
    {
        std::vector<unsigned char> bytes;
        bool fits;
        const char* what;
    };
    const std::vector<Case> cases = {
        {file({chunk(13, "IHDR", 13), chunk(3, "IDAT", 3), chunk(0, "IEND", 0)}), true, "a well-formed file"},
        {file({chunk(13, "IHDR", 13), chunk(0x7FFFFFF0u, "cHRM", 3)}), false, "a chunk of 2 GB in a small file"},
        {file({chunk(13, "IHDR", 13), chunk(4, "IDAT", 3)}), false, "the last chunk one byte short"},
        {file({chunk(13, "IHDR", 13)}), true, "a file cut after a whole chunk"},
        {file({chunk(13, "IHDR", 13), {0, 0, 0xFA, 0}}), false, "a file cut inside a chunk's length and type"},
        {file({chunk(0, "IEND", 0), {1, 2, 3, 4, 5, 6, 7, 8, 9}}), true, "bytes after IEND are not chunks"},
        {{'B', 'M', 0xFF, 0xFF, 0xFF, 0xFF}, true, "not a PNG: left to DevIL"},
        {{0x89, 'P', 'N'}, true, "shorter than the signature"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fits, pngChunksFitInFile(c.bytes.data(), c.bytes.size())) << c.what;
}

TEST(TextureFitting, NextPowerOfTwo)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 1},     {1, 1},     {2, 2},       {3, 4},       {255, 256},
        {256, 256}, {257, 512}, {3000, 4096}, {5000, 8192}, {1u << 31, 1u << 31}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, nextPowerOfTwo(c.first)) << c.first;
}

TEST(TextureFitting, TargetSizes)
{
    struct Case
    {
        int32_t width, height, maximum;
        bool fits;
        int32_t fittedWidth, fittedHeight;
    };
    const Case cases[] = {
        {256, 256, 8192, true, 256, 256},   {300, 200, 8192, false, 512, 256},
        {1024, 1024, 512, false, 512, 512}, {5000, 3000, 4096, false, 4096, 4096},
        {512, 512, 512, true, 512, 512},    {1, 1, 256, true, 1, 1},
        {1, 300, 256, false, 1, 256},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.fits, fitsTextureLimits(c.width, c.height, c.maximum, c.maximum))
            << c.width << "x" << c.height;
        const TextureSize size = fittedTextureSize(c.width, c.height, c.maximum, c.maximum);
        EXPECT_EQ(c.fittedWidth, size.width) << c.width << "x" << c.height;
        EXPECT_EQ(c.fittedHeight, size.height) << c.width << "x" << c.height;
    }
}
} // namespace
