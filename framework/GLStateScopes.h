#pragma once
// Scope objects for the GL state a pass changes: each sets its state up at
// construction and puts back what the caller had at destruction, so a pass
// reads as one visible pair and leaves the caller's state as it found it.
// All need the window's GL context on the calling thread.

#include <GL/glew.h>

// The texture of a pass on unit 0. With texturing: the environment mode, the
// texture, sphere-map generation of S and T when asked, and 2D texturing on.
// Without: 2D texturing off. Restores the active unit, unit 0's texture and
// environment mode, 2D texturing and S/T generation.
class PassTexturingScope
{
  public:
    PassTexturingScope(bool texturing, GLint textureEnvMode, GLuint texture, bool sphereMapGeneration);
    ~PassTexturingScope();
    PassTexturingScope(const PassTexturingScope&) = delete;
    PassTexturingScope& operator=(const PassTexturingScope&) = delete;

  private:
    GLint activeTexture = GL_TEXTURE0;
    GLint texture = 0;
    GLint textureEnvMode = GL_MODULATE;
    GLboolean texture2D = GL_FALSE;
    GLboolean generateS = GL_FALSE;
    GLboolean generateT = GL_FALSE;
};

// The patch size (GL_PATCH_VERTICES) for the scope's life; nothing where the
// driver does not tessellate.
class PatchSizeScope
{
  public:
    explicit PatchSizeScope(bool driverTessellates);
    ~PatchSizeScope();
    PatchSizeScope(const PatchSizeScope&) = delete;
    PatchSizeScope& operator=(const PatchSizeScope&) = delete;

  private:
    bool active;
    GLint patchVertices = 3;
};

// The current program: the caller's is current again at the end.
class ProgramScope
{
  public:
    ProgramScope();
    ~ProgramScope();
    ProgramScope(const ProgramScope&) = delete;
    ProgramScope& operator=(const ProgramScope&) = delete;

  private:
    GLint program = 0;
};
