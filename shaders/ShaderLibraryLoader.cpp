/*
 * Turns packed library sets into compiled shader objects attached to one GL program, then links
 * that program and reports each failure with the driver's information log. addShaderLibrary
 * creates one object per requested stage and compiles each from the shared header text plus the
 * unpacked library text. It attaches them at once when a program was given. The loader owns the
 * sets in a map keyed by set name. The destructor detaches and deletes every object, so the GL
 * context must be current then too.
 */
#include "shaders/ShaderLibraryLoader.h"

#include "shaders/PackedShaderLibrary.h"
#include "shaders/ShaderTextUnpacking.h"

#include <iostream>
#include <vector>

namespace Tessaloom
{
namespace
{
// An information log without its trailing line ends; a placeholder when empty.
std::string tidyInfoLog(std::string log)
{
    // Drivers pad logs with newlines, spaces or a terminating NUL; stripping them keeps the
    // printed message on clean lines.
    while (!log.empty() &&
           (log.back() == '\n' || log.back() == '\r' || log.back() == ' ' || log.back() == '\0'))
        log.pop_back();
    return log.empty() ? std::string("(the driver gave no information log)") : log;
}

std::string shaderInfoLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // A reported length of 0 still gets a one-element zeroed buffer, so data() is a valid empty C
    // string and tidyInfoLog supplies its placeholder.
    std::vector<GLchar> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return tidyInfoLog(log.data());
}

std::string programInfoLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<GLchar> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return tidyInfoLog(log.data());
}
} // namespace

ShaderLibraryLoader::ShaderLibraryLoader(const OpenGLDriverInfo* driverInfo, ShaderSourceHeader* header,
                                         GLuint programObject)
    : driverInfo(driverInfo), header(header), programObject(programObject)
{
}

ShaderLibraryLoader::~ShaderLibraryLoader()
{
    detachAndDeleteShaders();
}

void ShaderLibraryLoader::addShaderLibrary(const std::string& library, const std::string& program,
                                           int stageMask)
{
    const std::string setName = library + "_" + program;
    // A duplicate is caught before any GL object is created, so nothing has to be deleted.
    if (sets.count(setName) != 0)
    {
        std::cout << "This Shader Library has already been added:\n" << setName << std::endl;
        return;
    }

    auto set = std::make_unique<ShaderObjectSet>();
    // Bits beyond the stage table are dropped, so they neither create objects nor count as
    // requested stages.
    set->stages = stageMask & shaderStageMaskBits;
    for (std::size_t slot = 0; slot < shaderStageCount; ++slot)
        if (set->hasStage(shaderStages[slot].bit))
            set->shaderObjects[slot] = glCreateShader(shaderStages[slot].glType);

    const int created = set->createdShaderCount();
    // An empty mask gives 0 created. A stage whose glCreateShader returned 0 gives a mismatch:
    // vertex and fragment requested with only vertex created gives 1 against 2. The set is then
    // dropped with its objects and never registered.
    if (created == 0 || created != set->requestedStageCount())
    {
        std::cout
            << "Error: No shader object was created or the number of the shader type programmable stages "
               "do not match the created shader objects.\nShader loading process now aborted."
            << std::endl;
        for (GLuint name : set->shaderObjects)
            if (name != 0)
                glDeleteShader(name);
        return;
    }

    // The reference is taken before the move empties set; the object itself stays where it is
    // inside the map's unique_ptr.
    ShaderObjectSet& registered = *set;
    sets.emplace(setName, std::move(set));
    // Every stage of the table is offered; compileShaderStage returns at once for a stage the set
    // lacks.
    for (const ShaderStage& stage : shaderStages)
        compileShaderStage(library, program, stage.name, stage.bit, registered);
    // With programObject 0 the stages are compiled but stay unattached.
    if (programObject != 0)
        attachShaders(registered, programObject);
}

void ShaderLibraryLoader::compileShaderStage(const std::string& library, const std::string& program,
                                             const std::string& stageName, int stageBit, ShaderObjectSet& set)
{
    // The slot whose table bit matches gives the object; it stays 0 when the set did not request
    // that stage.
    GLuint shader = 0;
    for (std::size_t slot = 0; slot < shaderStageCount; ++slot)
        if (shaderStages[slot].bit == stageBit)
            shader = set.shaderObjects[slot];
    if (shader == 0)
        return;

    const std::string text = unpackShaderText(lookUpShaderText(library, program, stageName));
    const std::string source = header->ensureLineDirective() + text;
    if (source.empty())
        return;

    const GLchar* sourceText = source.c_str();
    const GLint sourceLength = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &sourceText, &sourceLength);
    glCompileShader(shader);

    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
        std::cout << "Compile Shader Error: " << shaderEntryName(library, program, stageName)
                  << " did not compile:\n"
                  << shaderInfoLog(shader) << std::endl;
}

void ShaderLibraryLoader::attachShaders(const ShaderObjectSet& set, GLuint program)
{
    if (glIsProgram(program) != GL_TRUE)
    {
        std::cout
            << "Attach Shader Error: Shader objects were attempted to be attached to a non-valid shader "
               "program!"
            << std::endl;
        return;
    }
    for (GLuint name : set.shaderObjects)
        if (name != 0)
            glAttachShader(program, name);
}

void ShaderLibraryLoader::linkShaderProgram(GLenum topology, int maxOutputVertices)
{
    if (programObject == 0)
    {
        std::cout
            << "Link Shader Error: Shader objects were attempted to be linked to a non-valid shader program!"
            << std::endl;
        return;
    }

    if (hasGeometryShader())
    {
        // Checked only with a geometry stage; programs without one link with any topology.
        if (topology != GL_POINTS && topology != GL_TRIANGLES)
        {
            std::cout << "Error: You have not specified a supported Geometry Shader Input Topology.\nShader "
                         "loading "
                         "process now aborted."
                      << std::endl;
            return;
        }
        // With no driver info the limit is 0, so any positive vertex count is rejected and the
        // program is left unlinked.
        const int limit = driverInfo != nullptr ? driverInfo->maxGeometryOutputVertices : 0;
        if (maxOutputVertices > limit)
        {
            std::cout
                << "Error: You have specified a larger number of Geometry Shader output vertices than this "
                   "GPU can handle.\nGL_MAX_GEOMETRY_OUTPUT_VERTICES: "
                << limit << "\nShader loading process now aborted." << std::endl;
            return;
        }
        // The geometry parameters belong to GL_ARB/EXT_geometry_shader4; core
        // geometry shaders reject them (GL_INVALID_ENUM) and read the layouts
        // the GLSL declares. Intel drivers get none either.
        if (driverInfo != nullptr && driverInfo->hasGeometryShaderExtension && !driverInfo->isIntel)
            setGeometryProgramParameters(topology, maxOutputVertices);
    }

    glLinkProgram(programObject);
    // Counted before the status check, so a link that fails still counts.
    ++programsLinked;

    GLint linked = GL_FALSE;
    glGetProgramiv(programObject, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
        std::cout << "Link Shader Error: the program of " << programDescription() << " did not link:\n"
                  << programInfoLog(programObject) << std::endl;
}

long ShaderLibraryLoader::programsLinked = 0;

long ShaderLibraryLoader::linkCount()
{
    return programsLinked;
}

void ShaderLibraryLoader::setGeometryProgramParameters(GLenum topology, int maxOutputVertices)
{
    // The core entry point where the driver has it, else one of the geometry
    // shader extensions' (a driver below 4.1 may lack the core one).
    PFNGLPROGRAMPARAMETERIPROC programParameter = glProgramParameteri;
    // GLEW leaves each entry point null when the driver lacks it; with none available the
    // parameters are skipped and the link goes ahead.
    if (programParameter == nullptr)
        programParameter = glProgramParameteriARB;
    if (programParameter == nullptr)
        programParameter = glProgramParameteriEXT;
    if (programParameter == nullptr)
        return;
    programParameter(programObject, GL_GEOMETRY_INPUT_TYPE_EXT, static_cast<GLint>(topology));
    programParameter(programObject, GL_GEOMETRY_OUTPUT_TYPE_EXT, GL_TRIANGLE_STRIP);
    programParameter(programObject, GL_GEOMETRY_VERTICES_OUT_EXT, maxOutputVertices);
}

bool ShaderLibraryLoader::hasGeometryShader() const
{
    for (const auto& set : sets)
        if (set.second->hasStage(geometryStageBit))
            return true;
    return false;
}

void ShaderLibraryLoader::detachAndDeleteShaders()
{
    for (auto& entry : sets)
    {
        ShaderObjectSet& set = *entry.second;
        // Objects of a loader without a program are only deleted; with an invalid program they are
        // still deleted after the message.
        if (programObject != 0)
        {
            if (glIsProgram(programObject) == GL_TRUE)
            {
                for (GLuint name : set.shaderObjects)
                    if (name != 0)
                        glDetachShader(programObject, name);
            }
            else
            {
                std::cout
                    << "Detach Shader Error: Shader objects were attempted to be detached from a non-valid "
                       "shader program!"
                    << std::endl;
            }
        }
        // glIsShader skips names the driver no longer knows, and slots outside the mask hold 0
        // anyway.
        for (std::size_t slot = 0; slot < shaderStageCount; ++slot)
            if (set.hasStage(shaderStages[slot].bit) && glIsShader(set.shaderObjects[slot]) == GL_TRUE)
                glDeleteShader(set.shaderObjects[slot]);
    }
    // Emptying the map frees the sets, so a later call, such as the destructor's, finds nothing to
    // delete.
    sets.clear();
}

const ShaderObjectSet* ShaderLibraryLoader::findSet(const std::string& setName) const
{
    const auto entry = sets.find(setName);
    return entry == sets.end() ? nullptr : entry->second.get();
}

std::string ShaderLibraryLoader::programDescription() const
{
    std::string description;
    for (const auto& set : sets)
        description += (description.empty() ? "" : " + ") + set.first;
    return description.empty() ? std::string("no shader library") : description;
}
} // namespace Tessaloom
