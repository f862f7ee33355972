/*
 * Holds what every shader program shares: the constructor creates the GL program object and gives
 * it, with a header, to a loader that a subclass's buildShaderProgram fills and links. Uniform
 * locations are asked of the driver once per name and kept in uniformLocations, which
 * setUniformValues reads for each value it sends. The static helpers read the current
 * fixed-function light and material state so a subclass can fold it into a variant key. The
 * destructor works in the reverse order: unbind, let the loader drop its shader objects, then
 * delete the program.
 */
#include "shaders/OpenGLShaderProgram.h"

#include "shaders/SurfaceLightingVariant.h"

namespace Tessaloom
{
OpenGLShaderProgram::OpenGLShaderProgram(const OpenGLDriverInfo* driverInfo) : driverInfo(driverInfo)
{
    // Lets the vertex stage write separate front and back colours; this is context state, so it
    // stays on for everything drawn afterwards in the same context.
    glEnable(GL_VERTEX_PROGRAM_TWO_SIDE);
    // programObject starts at 0, which glIsProgram never reports as a program, so a new object is
    // created here.
    if (glIsProgram(programObject) != GL_TRUE)
        programObject = glCreateProgram();
    header = std::make_unique<ShaderSourceHeader>(driverInfo);
    // The loader is given the header's address and the program object, so both must exist before
    // it is made.
    loader = std::make_unique<ShaderLibraryLoader>(driverInfo, header.get(), programObject);
}

OpenGLShaderProgram::~OpenGLShaderProgram()
{
    // Unbinds first so the program is not current while it and its shaders are deleted.
    glUseProgram(0);
    header->clear();
    header.reset();
    loader.reset(); // detaches and deletes the shader objects
    // Deleted only after the loader has detached its shader objects from it.
    if (glIsProgram(programObject) == GL_TRUE)
        glDeleteProgram(programObject);
    uniformLocations.clear();
}

GLint OpenGLShaderProgram::getUniformLocation(const std::string& name)
{
    return cachedUniformLocation(name.c_str());
}

GLint OpenGLShaderProgram::cachedUniformLocation(const char* name)
{
    // std::less<> lets find take the char pointer directly; a std::string is built only when a new
    // name is stored.
    const auto cached = uniformLocations.find(name);
    if (cached != uniformLocations.end())
        return cached->second;
    const GLint location = glGetUniformLocation(programObject, name);
    // A missing uniform's -1 is stored as well, so later misses on the same name do not go back to
    // the driver.
    uniformLocations.emplace(name, location);
    return location;
}

int OpenGLShaderProgram::directionalLightMask(int lights)
{
    GLint maxLights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    int mask = 0;
    // Stops at the requested count, at GL_MAX_LIGHTS and at 30, which keeps 1 << i inside an int.
    // Example: lights 8 with lights 0 and 2 directional gives 0b101, that is 5.
    for (int i = 0; i < lights && i < maxLights && i < 30; ++i)
    {
        GLfloat position[4] = {0, 0, 0, 0};
        glGetLightfv(static_cast<GLenum>(GL_LIGHT0 + i), GL_POSITION, position);
        if (position[3] == 0.0f)
            mask |= 1 << i;
    }
    return mask;
}

bool OpenGLShaderProgram::bothSidesShareMaterial()
{
    if (glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE)
    {
        GLint face = GL_FRONT_AND_BACK;
        GLint parameter = GL_AMBIENT_AND_DIFFUSE;
        glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
        glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &parameter);
        // Colour material driving emission or specular on one face only makes the faces differ
        // whatever glMaterial holds; tracking ambient or diffuse does not matter, since neither is
        // compared below.
        if (face != GL_FRONT_AND_BACK && (parameter == GL_EMISSION || parameter == GL_SPECULAR))
            return false;
    }
    for (const GLenum name : {GL_EMISSION, GL_SPECULAR, GL_SHININESS})
    {
        GLfloat front[4] = {0, 0, 0, 0};
        GLfloat back[4] = {0, 0, 0, 0};
        glGetMaterialfv(GL_FRONT, name, front);
        glGetMaterialfv(GL_BACK, name, back);
        // Shininess is one value, so only its first float is compared; emission and specular
        // compare all four components, alpha included.
        const int count = name == GL_SHININESS ? 1 : 4;
        for (int i = 0; i < count; ++i)
            if (front[i] != back[i])
                return false;
    }
    return true;
}

namespace
{
bool rgbAllEqual(const GLfloat colour[4], GLfloat value)
{
    return colour[0] == value && colour[1] == value && colour[2] == value;
}

// Bit i set where light i's colour `parameter` is value in red, green and blue.
int lightColourMask(int lights, GLenum parameter, GLfloat value)
{
    GLint maxLights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    int mask = 0;
    for (int i = 0; i < lights && i < maxLights && i < 30; ++i)
    {
        // Starting at -1 means a light whose colour the query leaves unwritten matches neither 0
        // nor 1.
        GLfloat colour[4] = {-1, -1, -1, -1};
        glGetLightfv(static_cast<GLenum>(GL_LIGHT0 + i), parameter, colour);
        if (rgbAllEqual(colour, value))
            mask |= 1 << i;
    }
    return mask;
}

// Both sides' material colour `parameter` is black in red, green and blue, and
// colour material does not replace it with the vertex colour.
bool materialColourIsBlack(GLenum parameter)
{
    if (glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE)
    {
        GLint tracked = GL_AMBIENT_AND_DIFFUSE;
        glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &tracked);
        // A tracked colour comes from each vertex, so it cannot be taken as a constant; the face
        // being tracked is not checked, so tracking on either side counts.
        if (static_cast<GLenum>(tracked) == parameter)
            return false;
    }
    for (const GLenum face : {GL_FRONT, GL_BACK})
    {
        GLfloat colour[4] = {-1, -1, -1, -1};
        glGetMaterialfv(face, parameter, colour);
        if (!rgbAllEqual(colour, 0.0f))
            return false;
    }
    return true;
}
} // namespace

void OpenGLShaderProgram::readLightingState(SurfaceLightingVariant& key)
{
    // A variant that only draws a fixed colour keeps these fields as they came in, whatever the
    // light and material state.
    if (key.enforceColor)
        return;
    key.frontMaterialOnly = bothSidesShareMaterial();
    key.lightsWithoutAmbient = lightColourMask(key.numberOfLights, GL_AMBIENT, 0.0f);
    // A light counts as white only when both its diffuse and specular red, green and blue are 1:
    // diffuse 1 with specular 0.5 leaves its bit clear.
    key.whiteLights = lightColourMask(key.numberOfLights, GL_DIFFUSE, 1.0f) &
                      lightColourMask(key.numberOfLights, GL_SPECULAR, 1.0f);
    key.noEmission = materialColourIsBlack(GL_EMISSION);
    key.noSpecular = materialColourIsBlack(GL_SPECULAR);
}

void OpenGLShaderProgram::rememberLinkStatus()
{
    // Stays GL_FALSE when programObject is not a program, so linkedAtBuild then reads false.
    GLint linked = GL_FALSE;
    if (glIsProgram(programObject) == GL_TRUE)
        glGetProgramiv(programObject, GL_LINK_STATUS, &linked);
    linkedAtBuild = linked == GL_TRUE;
}

void OpenGLShaderProgram::useProgram()
{
    if (glIsProgram(programObject) == GL_TRUE)
        glUseProgram(programObject);
}

void OpenGLShaderProgram::setUniformValues(const UniformValueList& values)
{
    for (const UniformValue& value : values)
    {
        const GLint location = cachedUniformLocation(value.name);
        // -1 marks a uniform the linked program lacks; nothing is sent for it.
        if (location < 0)
            continue;
        // Each value carries its own type flag: a float value goes through glUniform1f and every
        // other through glUniform1i.
        if (value.isFloat)
            glUniform1f(location, value.floatValue);
        else
            glUniform1i(location, value.intValue);
    }
}
} // namespace Tessaloom
