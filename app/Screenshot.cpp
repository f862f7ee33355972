/*
 * Moves frames between GL, memory and PNG files using DevIL. readColourBuffer reads a colour
 * buffer as opaque RGBA, bottom row first. savePixelsAsPNG encodes those pixels in memory, writes
 * them to a temporary file in the target folder, checks it and reads it back, then renames it over
 * the target. rgbPictureOf and savePictureAsPNG convert between bottom-first RGBA and top-first
 * RGB. loadPicture turns any picture DevIL can load into top-first RGB.
 */
#include "app/Screenshot.h"

#include "platform/OutputFolder.h"

#include <GL/glew.h>
#include <IL/il.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The folder part of path ("." when it has none) and its last part.
// The PNG bytes of the pixels, encoded in memory.
bool encodePNG(const FramePixels& pixels, std::vector<unsigned char>& png, std::string& error)
{
    // DevIL is initialised on each call. The image is generated and bound so that the following il
    // calls act on it, and it is deleted on both paths.
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool encoded = false;
    if (ilTexImage(static_cast<ILuint>(pixels.width), static_cast<ILuint>(pixels.height), 1, 4, IL_RGBA,
                   IL_UNSIGNED_BYTE, const_cast<unsigned char*>(pixels.rgba.data())) == IL_TRUE)
    {
        // GL rows start at the bottom: DevIL's lower-left origin.
        ilRegisterOrigin(IL_ORIGIN_LOWER_LEFT);
        // Room for the pixels stored uncompressed, with every row's filter byte and the chunks around them.
        png.resize(pixels.rgba.size() + static_cast<size_t>(pixels.height) * 8 + 65536);
        // ilSaveL returns the number of bytes written, and 0 counts as failure, as does a result
        // larger than the buffer. For example, a 640x480 frame gets a buffer of 1228800 + 3840 +
        // 65536 bytes.
        const ILuint size = ilSaveL(IL_PNG, png.data(), static_cast<ILuint>(png.size()));
        encoded = size > 0 && size <= png.size();
        if (encoded)
            png.resize(size);
        else
            error = "the picture could not be encoded as PNG";
    }
    else
        error = "no memory for the image";
    ilDeleteImages(1, &image);
    return encoded;
}

// Whether the file at path reads back as a PNG of the given size.
bool readsBackAs(const std::string& path, int width, int height)
{
    // There is no ilInit here because this is called only from savePixelsAsPNG, after encodePNG
    // has initialised DevIL.
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // The file must load as PNG and match both dimensions, so a truncated or wrongly sized file
    // fails.
    const bool read = ilLoad(IL_PNG, path.c_str()) == IL_TRUE && ilGetInteger(IL_IMAGE_WIDTH) == width &&
                      ilGetInteger(IL_IMAGE_HEIGHT) == height;
    ilDeleteImages(1, &image);
    return read;
}

// Writes all bytes to fd; false with errno set on failure.
bool writeAll(int fd, const std::vector<unsigned char>& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // A short write advances done and the loop writes the rest. On EINTR the write is retried
        // with nothing counted.
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A zero-byte write sets no errno, so ENOSPC is supplied for the caller's strerror
            // message.
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}
} // namespace

FramePixels readColourBuffer(unsigned int buffer, int width, int height)
{
    FramePixels frame;
    // A non-positive size returns an empty frame, which savePixelsAsPNG rejects as no frame
    // rendered.
    if (width <= 0 || height <= 0)
        return frame;
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);

    // Pack alignment 1 and row length 0 pack rows tightly at width*4 bytes, and the push and pop
    // restore the caller's pixel-store state.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(buffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    // The read buffer is set to GL_BACK afterwards, whatever it was before.
    glReadBuffer(GL_BACK);
    glPopClientAttrib();

    // The picture is opaque whatever alpha the frame buffer holds.
    for (size_t i = 3; i < frame.rgba.size(); i += 4)
        frame.rgba[i] = 255;
    return frame;
}

bool savePixelsAsPNG(const FramePixels& pixels, const std::string& path, std::string& error)
{
    if (pixels.rgba.empty())
    {
        error = "no frame was rendered";
        return false;
    }
    std::vector<unsigned char> png;
    if (!encodePNG(pixels, png, error))
        return false;

    // The temporary file sits in the target's folder, so the final rename stays within one file
    // system and replaces the target in one step.
    const std::string folder = folderOfPath(path);
    // A short name of its own: a target name near the longest allowed still gets a temporary file.
    std::string temporary = folder + "/.tessaloom-screenshot-XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
    {
        error = std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the picture gets the mode a newly created file would have.
    const mode_t mask = umask(0);
    umask(mask);
    // Each step runs only if the one before succeeded, so errno belongs to the call that failed.
    bool saved = fchmod(fd, 0666 & ~mask) == 0 && writeAll(fd, png) && fsync(fd) == 0;
    if (!saved)
        error = std::strerror(errno);
    struct stat written
    {
    };
    // The size on disk must equal the encoded byte count.
    if (saved && (fstat(fd, &written) != 0 || static_cast<size_t>(written.st_size) != png.size()))
    {
        error = "the file is incomplete";
        saved = false;
    }
    // A close error is reported only when nothing failed before, which keeps the first error
    // message.
    if (close(fd) != 0 && saved)
    {
        error = std::strerror(errno);
        saved = false;
    }
    if (saved && !readsBackAs(temporary, pixels.width, pixels.height))
    {
        error = "the written file does not read back as the picture";
        saved = false;
    }
    // The file replaces the target only after every check passes. Any failure unlinks the
    // temporary file and leaves an existing target untouched.
    if (saved && std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = std::strerror(errno);
        saved = false;
    }
    if (!saved)
        unlink(temporary.c_str());
    return saved;
}

bool checkScreenshotFolder(const std::string& path, std::string& error)
{
    // The path needs a name part as well as a writable folder.
    if (nameOfPath(path).empty())
    {
        error = "'" + path + "' names a folder, not a file";
        return false;
    }
    return checkWritableFolder(folderOfPath(path), error);
}

RgbPicture rgbPictureOf(const FramePixels& pixels)
{
    RgbPicture picture;
    picture.width = pixels.width;
    picture.height = pixels.height;
    picture.rgb.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 3);
    // Rows are flipped so that output row y takes frame row height-1-y; in a two-row frame, the
    // bottom row becomes the first. Alpha is dropped.
    for (int y = 0; y < pixels.height; ++y)
    {
        // GL rows start at the bottom.
        const unsigned char* in = &pixels.rgba[static_cast<size_t>(pixels.height - 1 - y) * pixels.width * 4];
        unsigned char* out = &picture.rgb[static_cast<size_t>(y) * pixels.width * 3];
        for (int x = 0; x < pixels.width; ++x)
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = in[x * 4 + c];
    }
    return picture;
}

bool loadPicture(const std::string& path, RgbPicture& picture, std::string& error)
{
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // Any format DevIL loads is converted to 8-bit RGB, so the copy below can take width*3 bytes
    // per row.
    bool loaded = ilLoadImage(path.c_str()) == IL_TRUE && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) == IL_TRUE;
    if (loaded)
    {
        picture.width = ilGetInteger(IL_IMAGE_WIDTH);
        picture.height = ilGetInteger(IL_IMAGE_HEIGHT);
        const size_t row = static_cast<size_t>(picture.width) * 3;
        picture.rgb.resize(row * static_cast<size_t>(picture.height));
        const unsigned char* data = ilGetData();
        // The result is always top row first: with a lower-left origin the rows are reversed,
        // otherwise they are copied in order.
        const bool bottomFirst = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT;
        // A null data pointer or a non-positive size counts as unreadable, and the copy loop is
        // skipped.
        loaded = data != nullptr && picture.width > 0 && picture.height > 0;
        for (int y = 0; loaded && y < picture.height; ++y)
        {
            const size_t from = static_cast<size_t>(bottomFirst ? picture.height - 1 - y : y) * row;
            std::memcpy(&picture.rgb[static_cast<size_t>(y) * row], data + from, row);
        }
    }
    if (!loaded)
        error = "'" + path + "' could not be read as a picture";
    ilDeleteImages(1, &image);
    return loaded;
}

bool savePictureAsPNG(const RgbPicture& picture, const std::string& path, std::string& error)
{
    FramePixels pixels;
    pixels.width = picture.width;
    pixels.height = picture.height;
    pixels.rgba.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
    // Reverses rgbPictureOf: top-first RGB rows become bottom-first RGBA with opaque alpha, so the
    // same PNG writer and its checks apply.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const unsigned char* in = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            unsigned char* out =
                &pixels.rgba[(static_cast<size_t>(picture.height - 1 - y) * picture.width + x) * 4];
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    return savePixelsAsPNG(pixels, path, error);
}
