/*
 * Each constructor reads the GL state it may change before changing it, and each destructor writes
 * that saved state back.
 */
#include "framework/GLStateScopes.h"

PassTexturingScope::PassTexturingScope(bool texturing, GLint envMode, GLuint passTexture, bool sphereMapGeneration)
{
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    // Binding, environment and enables are per unit, so unit 0 is made active before they are
    // read, and it stays active until destruction.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &textureEnvMode);
    texture2D = glIsEnabled(GL_TEXTURE_2D);
    generateS = glIsEnabled(GL_TEXTURE_GEN_S);
    generateT = glIsEnabled(GL_TEXTURE_GEN_T);
    // Without texturing, only 2D texturing is turned off, yet the destructor still restores every
    // saved value.
    if (!texturing)
    {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    glBindTexture(GL_TEXTURE_2D, passTexture);
    if (sphereMapGeneration)
    {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    glEnable(GL_TEXTURE_2D);
}

namespace
{
void setEnabled(GLenum cap, GLboolean on)
{
    if (on != GL_FALSE)
        glEnable(cap);
    else
        glDisable(cap);
}
} // namespace

PassTexturingScope::~PassTexturingScope()
{
    // Unit 0 is made active first so the restores land on it even if the pass switched units; the
    // caller's unit comes back last.
    glActiveTexture(GL_TEXTURE0);
    setEnabled(GL_TEXTURE_GEN_S, generateS);
    setEnabled(GL_TEXTURE_GEN_T, generateT);
    setEnabled(GL_TEXTURE_2D, texture2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, textureEnvMode);
    glActiveTexture(static_cast<GLenum>(activeTexture));
}

PatchSizeScope::PatchSizeScope(bool driverTessellates) : active(driverTessellates)
{
    // Where the driver does not tessellate, the patch size is neither read nor written.
    if (active)
        glGetIntegerv(GL_PATCH_VERTICES, &patchVertices);
}

PatchSizeScope::~PatchSizeScope()
{
    if (active)
        glPatchParameteri(GL_PATCH_VERTICES, patchVertices);
}

ProgramScope::ProgramScope()
{
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
}

ProgramScope::~ProgramScope()
{
    glUseProgram(static_cast<GLuint>(program));
}
