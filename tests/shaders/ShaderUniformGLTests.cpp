// setUniforms on the real driver: the values arrive in the program, the texturing
// block is only sent with texturing, and each location is asked for once.

#include "CoutCapture.h"
#include "ShaderGLTestSupport.h"
#include "ShaderProgramInspection.h"

#include "shaders/SurfaceLightingShaders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Tessaloom;

namespace
{
// Counts glGetUniformLocation queries by name while alive.
class UniformLocationSpy
{
  public:
    UniformLocationSpy() : saved(__glewGetUniformLocation)
    {
        queries.clear();
        original = saved;
        __glewGetUniformLocation = &record;
    }
    ~UniformLocationSpy() { __glewGetUniformLocation = saved; }

    static std::map<std::string, int> queries;

    static int total()
    {
        int sum = 0;
        for (const auto& q : queries)
            sum += q.second;
        return sum;
    }

  private:
    static GLint GLAPIENTRY record(GLuint program, const GLchar* name)
    {
        ++queries[name];
        return original(program, name);
    }
    static PFNGLGETUNIFORMLOCATIONPROC original;
    PFNGLGETUNIFORMLOCATIONPROC saved;
};
std::map<std::string, int> UniformLocationSpy::queries;
PFNGLGETUNIFORMLOCATIONPROC UniformLocationSpy::original = nullptr;

struct Expected
{
    const char* name;
    bool isFloat;
    float value;
};

// Reads every listed uniform the program has back and compares; returns the
// names the linked program does not have.
std::set<std::string> expectUniforms(GLuint program, const std::vector<Expected>& expected)
{
    std::set<std::string> missing;
    for (const Expected& e : expected)
    {
        const GLint location = glGetUniformLocation(program, e.name);
        if (location < 0)
        {
            missing.insert(e.name);
            continue;
        }
        if (e.isFloat)
        {
            GLfloat value = -1;
            glGetUniformfv(program, location, &value);
            EXPECT_FLOAT_EQ(e.value, value) << e.name;
        }
        else
        {
            GLint value = -1;
            glGetUniformiv(program, location, &value);
            EXPECT_EQ(static_cast<GLint>(e.value), value) << e.name;
        }
    }
    return missing;
}

GLint currentProgram()
{
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

std::unique_ptr<OpenGLShaderSurfaceLightingModels> builtSurfaceProgram()
{
    auto program = std::make_unique<OpenGLShaderSurfaceLightingModels>(&testDriver(), false, false);
    program->buildShaderProgram();
    return program;
}
} // namespace

TEST(SurfaceLightingUniformsGL, ValuesArriveInTheProgramAndItStaysCurrent)
{
    const OpenGLDriverInfo& driver = testDriver();
    for (const bool geometry : {false, true})
    {
        SCOPED_TRACE(geometry ? "with geometry stage" : "without geometry stage");
        OpenGLShaderSurfaceLightingModels program(&driver, geometry, geometry);
        program.buildShaderProgram();
        const GLuint object = program.getProgramObject();
        CoutCapture out;
        program.setUniforms(GOOCH, true, 2.5f, true, true, true, true, false, true, true, true, 0.75f, 12.5f);
        EXPECT_EQ("", out.text());
        EXPECT_EQ(static_cast<GLint>(object), currentProgram());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

        std::set<std::string> unused = expectUniforms(object, {{"numberOfLights", false, 2},
                                                               {"lightingModel", false, GOOCH},
                                                               {"useOrenNayarDiffuseModel", false, 1},
                                                               {"sceneScaleFactor", true, 2.5f},
                                                               {"shrinkTriangles", false, 1},
                                                               {"normals", false, 1},
                                                               {"texturing", false, 1},
                                                               {"texture", false, 0},
                                                               {"sphericalMapping", false, 1},
                                                               {"texturingMode", false, 1},
                                                               {"environmentMapping", false, 0},
                                                               {"enforceColor", false, 1},
                                                               {"blackOrWhite", false, 1},
                                                               {"fog", false, 1},
                                                               {"gammaCorrection", false, 0},
                                                               {"opacity", true, 0.75f},
                                                               {"timer", true, 12.5f}});
        if (driver.supportsGLSL330)
        {
            // The geometry effects (shrinking, normal needles, their size and
            // their breathing over time) have nothing to act on without a
            // geometry stage; everything else shapes the picture.
            if (!geometry)
                for (const char* geometryOnly : {"shrinkTriangles", "normals", "sceneScaleFactor", "timer"})
                    unused.erase(geometryOnly);
            EXPECT_TRUE(unused.empty())
                << "uniforms the program ignores: " << ::testing::PrintToString(unused);
        }
        glUseProgram(0);
    }
}

TEST(SurfaceLightingUniformsGL, WithoutTexturingTheTexturingBlockKeepsItsValues)
{
    auto program = builtSurfaceProgram();
    const GLuint object = program->getProgramObject();
    program->setUniforms(PHONG, false, 1.0f, false, false, true, true, true, false, false, false, 1.0f, 1.0f);
    expectUniforms(object, {{"texturing", false, 1},
                            {"sphericalMapping", false, 1},
                            {"texturingMode", false, 0},
                            {"environmentMapping", false, 1}});

    program->setUniforms(BLINN_PHONG, false, 1.0f, false, false, false, false, false, false, false, false,
                         1.0f, 2.0f);
    expectUniforms(object, {{"texturing", false, 0},
                            {"lightingModel", false, BLINN_PHONG},
                            {"sphericalMapping", false, 1},
                            {"texturingMode", false, 0},
                            {"environmentMapping", false, 1},
                            {"timer", true, 2.0f}});

    program->setUniforms(PHONG, false, 1.0f, false, false, true, true, false, false, false, false, 1.0f,
                         3.0f);
    expectUniforms(
        object,
        {{"sphericalMapping", false, 1}, {"texturingMode", false, 1}, {"environmentMapping", false, 0}});
    glUseProgram(0);
}

TEST(SurfaceLightingUniformsGL, EachLocationIsAskedForOnce)
{
    auto program = builtSurfaceProgram();
    UniformLocationSpy spy;
    program->setUniforms(PHONG, false, 1.0f, false, false, false, false, false, false, false, false, 1.0f,
                         0.0f);
    EXPECT_EQ(13, UniformLocationSpy::total());
    EXPECT_EQ(13u, UniformLocationSpy::queries.size());
    for (int frame = 0; frame < 3; ++frame)
        program->setUniforms(TOON, true, 2.0f, true, true, false, false, false, true, true, true, 0.5f, 1.0f);
    EXPECT_EQ(13, UniformLocationSpy::total());

    // Texturing adds the four names of its block, once.
    program->setUniforms(PHONG, false, 1.0f, false, false, true, true, true, false, false, false, 1.0f, 0.0f);
    program->setUniforms(PHONG, false, 1.0f, false, false, true, false, true, false, false, false, 1.0f,
                         0.0f);
    EXPECT_EQ(17, UniformLocationSpy::total());
    EXPECT_EQ(1, UniformLocationSpy::queries["texturingMode"]);

    // A name the program lacks is remembered as missing.
    EXPECT_EQ(-1, program->getUniformLocation("noSuchUniform"));
    EXPECT_EQ(-1, program->getUniformLocation("noSuchUniform"));
    EXPECT_EQ(1, UniformLocationSpy::queries["noSuchUniform"]);
    glUseProgram(0);
}

TEST(SurfaceLightingLODUniformsGL, TessellationValuesArriveAndLocationsAreAskedOnce)
{
    if (!tessellationLODSupported(testDriver()))
        GTEST_SKIP() << "no tessellation programs at this level";
    OpenGLShaderSurfaceLightingLODModels program(&testDriver(), false, false);
    program.buildShaderProgram();
    const GLuint object = program.getProgramObject();

    CoutCapture out;
    {
        UniformLocationSpy spy;
        program.setUniforms(PHONG_TESSELLATION, 0.65f, 17.0f, true, true, false, true, GAUSSIAN, true, 3.0f,
                            false, false, false, true, true, false, true, false, 0.5f, 9.0f);
        EXPECT_EQ(20, UniformLocationSpy::total());
    }
    EXPECT_EQ("", out.text());
    EXPECT_EQ(static_cast<GLint>(object), currentProgram());

    const std::set<std::string> missing =
        expectUniforms(object, {{"LODModel", false, PHONG_TESSELLATION},
                                {"tessellationAlpha", true, 0.65f},
                                {"tessellationLevel", true, 17.0f},
                                {"useAdaptiveTessellation", false, 1},
                                {"useTrianglePositionAdaptiveTessellationMetric", false, 1},
                                {"useLightAdaptiveTessellationMetric", false, 0},
                                {"useContourAdaptiveTessellationMetric", false, 1},
                                {"numberOfLights", false, 2},
                                {"lightingModel", false, GAUSSIAN},
                                {"useOrenNayarDiffuseModel", false, 1},
                                {"sceneScaleFactor", true, 3.0f},
                                {"enforceColor", false, 0},
                                {"blackOrWhite", false, 1},
                                {"fog", false, 0},
                                {"opacity", true, 0.5f},
                                {"timer", true, 9.0f}});
    for (const char* name :
         {"LODModel", "tessellationAlpha", "tessellationLevel", "useAdaptiveTessellation",
          "useTrianglePositionAdaptiveTessellationMetric", "useLightAdaptiveTessellationMetric",
          "useContourAdaptiveTessellationMetric", "lightingModel"})
        EXPECT_EQ(0u, missing.count(name)) << name << " is not used by the tessellation program";

    {
        // Only the texturing block is new: four more names, asked once.
        UniformLocationSpy spy;
        program.setUniforms(PN_TRIANGLES, 1.0f, 32.0f, false, false, false, false, PHONG, false, 1.0f, false,
                            false, true, false, false, false, false, false, 1.0f, 10.0f);
        program.setUniforms(PN_TRIANGLES, 1.0f, 32.0f, false, false, false, false, PHONG, false, 1.0f, false,
                            false, true, false, false, false, false, false, 1.0f, 11.0f);
        EXPECT_EQ(4, UniformLocationSpy::total());
    }
    expectUniforms(object, {{"LODModel", false, PN_TRIANGLES},
                            {"tessellationLevel", true, 32.0f},
                            {"useAdaptiveTessellation", false, 0},
                            {"texturing", false, 1},
                            {"texturingMode", false, 1},
                            {"timer", true, 11.0f}});
    glUseProgram(0);
}
