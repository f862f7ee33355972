#pragma once
// Base of every GLSL program: owns one GL program object, the header put in front
// of each stage source, and the loader that compiles and attaches sets of the
// packed shader library. A subclass's buildShaderProgram writes the header, adds
// its sets and links; its per-frame setter sends uniforms through the cached
// locations. Build right after construction; delete while the context exists.

#include "gl/OpenGLDriverInfo.h"
#include "shaders/ShaderLibraryLoader.h"
#include "shaders/ShaderSourceHeader.h"
#include "shaders/UniformValueList.h"

#include <GL/glew.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Tessaloom
{
struct SurfaceLightingVariant;

class OpenGLShaderProgram
{
  public:
    // Creates the program object and an empty header; builds nothing yet.
    explicit OpenGLShaderProgram(const OpenGLDriverInfo* driverInfo);

    // Writes the header, adds the sets, links; returns glGetError() afterwards.
    virtual int buildShaderProgram() = 0;

    // Unbinds, deletes the shader objects and the program object.
    virtual ~OpenGLShaderProgram();

    OpenGLShaderProgram(const OpenGLShaderProgram&) = delete;
    OpenGLShaderProgram& operator=(const OpenGLShaderProgram&) = delete;

    // The program object the last uniform setter made current: a variant
    // specialised for the values set, or, before any, this program's own object.
    GLuint getProgramObject() const { return drawnProgramObject != 0 ? drawnProgramObject : programObject; }
    // The program object buildShaderProgram built (the general program, where
    // the uniform setter draws with specialised variants).
    GLuint getBuiltProgramObject() const { return programObject; }
    bool hasGeometryShader() const { return loader->hasGeometryShader(); }
    const ShaderSourceHeader& getHeader() const { return *header; }
    const ShaderLibraryLoader& getLoader() const { return *loader; }

    // The uniform's location, asked of the driver only the first time (a missing
    // uniform's -1 is remembered too).
    GLint getUniformLocation(const std::string& name);

  protected:
    void addShaderLibrary(const std::string& library, const std::string& program, int stageMask)
    {
        loader->addShaderLibrary(library, program, stageMask);
    }
    void linkShaderProgram(GLenum topology, int maxOutputVertices)
    {
        loader->linkShaderProgram(topology, maxOutputVertices);
    }

    // Bit i set where light i of the GL state is directional (its eye-space
    // position's w is 0), for lights 0 .. lights - 1.
    static int directionalLightMask(int lights);

    // True when the GL state gives front and back faces the same emission,
    // specular colour and shininess, and colour material does not track one of
    // them on one side only.
    static bool bothSidesShareMaterial();

    // Fills in what a lit surface lighting variant takes from the GL state besides
    // the light positions: whether both sides share their material, and which
    // light and material colours it may have as constants (black ambient, white
    // diffuse and specular lights, black emission and specular colour). Lights
    // 0 .. key.numberOfLights - 1; nothing for a variant that lights nothing.
    static void readLightingState(SurfaceLightingVariant& key);

    // glUseProgram with this program if it is a valid program object.
    void useProgram();

    // Sends each value in order with glUniform1i or glUniform1f; uniforms the
    // linked program lacks are skipped.
    void setUniformValues(const UniformValueList& values);

  public:
    // Asks the driver once whether the program linked and keeps the answer
    // (ProgramVariantDrawing.h calls it when a variant has been built).
    void rememberLinkStatus();
    bool linkedWhenBuilt() const { return linkedAtBuild; }

  protected:

    const OpenGLDriverInfo* driverInfo;
    std::unique_ptr<ShaderSourceHeader> header;
    std::unique_ptr<ShaderLibraryLoader> loader;
    GLuint programObject = 0;
    GLuint drawnProgramObject = 0; // 0: programObject itself
    bool linkedAtBuild = false;    // set by rememberLinkStatus
    std::map<std::string, GLint, std::less<>> uniformLocations;

  private:
    GLint cachedUniformLocation(const char* name);
};
} // namespace Tessaloom
