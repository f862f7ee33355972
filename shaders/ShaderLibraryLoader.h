#pragma once
// Assembles a GL program from sets of the packed shader library. Each set
// (library, program, stage mask) gets one shader object per requested stage,
// compiled from the program's header plus the unpacked library text and attached
// at once; several sets may feed the same stage and are linked together. Every
// problem is one message on standard output and the program goes on.

#include "gl/OpenGLDriverInfo.h"
#include "shaders/ShaderObjectSet.h"
#include "shaders/ShaderSourceHeader.h"

#include <GL/glew.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace Tessaloom
{
class ShaderLibraryLoader
{
  public:
    // header is the program's (not owned); programObject is copied as it is now.
    ShaderLibraryLoader(const OpenGLDriverInfo* driverInfo, ShaderSourceHeader* header, GLuint programObject);
    ~ShaderLibraryLoader();

    ShaderLibraryLoader(const ShaderLibraryLoader&) = delete;
    ShaderLibraryLoader& operator=(const ShaderLibraryLoader&) = delete;

    // Creates, compiles and attaches the stages of stageMask of the set
    // library "_" program. A set already added, an empty mask or a stage the
    // driver cannot create rejects the whole set with a message.
    void addShaderLibrary(const std::string& library, const std::string& program, int stageMask);

    // Links the program. With a geometry stage, the input topology must be
    // GL_POINTS or GL_TRIANGLES and maxOutputVertices within the driver's limit.
    // A failed link prints the driver's information log.
    void linkShaderProgram(GLenum topology, int maxOutputVertices);
    // Programs linked by any loader so far in this process (a benchmark sees a
    // variant built while it measures).
    static long linkCount();

    // True when some added set has a geometry stage.
    bool hasGeometryShader() const;

    // Detaches every shader object from the program and deletes it; drops the sets.
    void detachAndDeleteShaders();

    // The set registered under library "_" program, or null.
    const ShaderObjectSet* findSet(const std::string& setName) const;
    std::size_t setCount() const { return sets.size(); }

  private:
    void compileShaderStage(const std::string& library, const std::string& program,
                            const std::string& stageName, int stageBit, ShaderObjectSet& set);
    void attachShaders(const ShaderObjectSet& set, GLuint program);
    void setGeometryProgramParameters(GLenum topology, int maxOutputVertices);
    // The set names joined by " + ", naming the program in link messages.
    std::string programDescription() const;

    const OpenGLDriverInfo* driverInfo;
    ShaderSourceHeader* header;
    GLuint programObject;
    std::map<std::string, std::unique_ptr<ShaderObjectSet>> sets;

    static long programsLinked;
};
} // namespace Tessaloom
