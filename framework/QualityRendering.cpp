// The quality switches: smoothing, multisampling and hints, on for the window
// and off while drawing into a framebuffer object.
#include "framework/TestInterface.h"

namespace
{
void setQualityRendering(bool enable, bool multiSample, bool nvidia)
{
    const GLenum hint = enable ? GL_NICEST : GL_FASTEST;
    auto toggle = [enable](GLenum capability)
    {
        if (enable)
            glEnable(capability);
        else
            glDisable(capability);
    };

    // Multisampling is switched off whether or not it was requested.
    if (multiSample || !enable)
        toggle(GL_MULTISAMPLE);
    toggle(GL_POINT_SMOOTH);
    toggle(GL_LINE_SMOOTH);
    if (multiSample)
        toggle(GL_POLYGON_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, hint);
    glHint(GL_LINE_SMOOTH_HINT, hint);
    if (multiSample)
        glHint(GL_POLYGON_SMOOTH_HINT, hint);
    glHint(GL_FOG_HINT, hint);
    glHint(GL_GENERATE_MIPMAP_HINT, hint);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, hint);
    if (nvidia)
    {
        if (multiSample)
            glHint(GL_MULTISAMPLE_FILTER_HINT_NV, hint);
        glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT, hint);
    }
}
} // namespace

void enableQualityRendering(bool multiSample, bool nvidia)
{
    setQualityRendering(true, multiSample, nvidia);
}

void disableQualityRendering(bool multiSample, bool nvidia)
{
    setQualityRendering(false, multiSample, nvidia);
}
