#include "app/Screenshot.h"

#include <GL/glew.h>
#include <IL/il.h>

FramePixels readColourBuffer(unsigned int buffer, int width, int height)
{
    FramePixels frame;
    if (width <= 0 || height <= 0)
        return frame;
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);

    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(buffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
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

    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool saved = false;
    if (ilTexImage(static_cast<ILuint>(pixels.width), static_cast<ILuint>(pixels.height), 1, 4, IL_RGBA,
                   IL_UNSIGNED_BYTE, const_cast<unsigned char*>(pixels.rgba.data())) == IL_TRUE)
    {
        // GL rows start at the bottom: DevIL's lower-left origin.
        ilRegisterOrigin(IL_ORIGIN_LOWER_LEFT);
        ilEnable(IL_FILE_OVERWRITE);
        saved = ilSave(IL_PNG, path.c_str()) == IL_TRUE;
        if (!saved)
            error = "the file could not be written";
    }
    else
        error = "no memory for the image";
    ilDeleteImages(1, &image);
    return saved;
}
