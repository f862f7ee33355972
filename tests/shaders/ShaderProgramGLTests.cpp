// Every surface lighting program, with and without a geometry stage, built on the
// real driver at the level this run reports: it must compile and link without a
// message. Also the creation helpers the tests use, and clean destruction.

#include "CoutCapture.h"
#include "ShaderGLTestSupport.h"
#include "ShaderProgramInspection.h"

#include "shaders/SurfaceLightingShaders.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessaloom;

namespace
{
struct Variant
{
    bool useGeometryShader;
    bool applyNormalsGeometry;
};

const Variant variants[] = {{false, false}, {true, false}, {true, true}, {false, true}};

std::string describe(const Variant& v)
{
    return std::string("geometry ") + (v.useGeometryShader ? "on" : "off") + ", normals " +
           (v.applyNormalsGeometry ? "on" : "off");
}
} // namespace

TEST(ShaderPrograms, RunsAtTheRequestedDriverLevel)
{
    // An empty level means none was requested, so the driver must reach GLSL 4.30; otherwise find
    // returning 0 requires the reported version string to begin with the requested level.
    const std::string level = requestedGLLevel();
    if (level.empty())
    {
        EXPECT_TRUE(testDriver().supportsGLSL430) << testDriver().version;
    }
    else
    {
        EXPECT_EQ(0u, testDriver().version.find(level)) << testDriver().version;
    }
}

TEST(ShaderPrograms, SurfaceLightingBuildsSilentlyAndLinks)
{
    // Every combination of the two constructor flags is built, including normals without a
    // geometry stage, so a flag mishandled alone still fails here.
    const OpenGLDriverInfo& driver = testDriver();
    for (const Variant& v : variants)
    {
        // describe labels each pass, so {true, false} fails as "geometry on, normals off" instead
        // of an anonymous loop iteration.
        SCOPED_TRACE(describe(v));
        // The capture is opened before building, so any compiler or linker message printed to
        // standard output breaks the empty-text expectation.
        CoutCapture out;
        auto program = std::make_unique<OpenGLShaderSurfaceLightingModels>(&driver, v.useGeometryShader,
                                                                           v.applyNormalsGeometry);
        const int error = program->buildShaderProgram();
        EXPECT_EQ("", out.text());

        // The driver is asked directly for link status, attached shaders and compile status, and
        // the info logs in problems are streamed on failure.
        const ProgramInspection state = inspectProgram(program->getProgramObject());
        EXPECT_TRUE(state.linked) << state.problems;
        EXPECT_TRUE(state.allCompiled) << state.problems;

        // A geometry stage is expected only when the driver has GLSL 3.30 and the variant asks for
        // one, so {false, true} expects none at any level.
        const bool geometry = driver.supportsGLSL330 && v.useGeometryShader;
        EXPECT_EQ(geometry, program->hasGeometryShader());
        // Also with a geometry stage: no geometry parameter the driver rejects.
        EXPECT_EQ(GL_NO_ERROR, error);
        if (driver.supportsGLSL330)
        {
            // CommonFunctions and ApplySurfaceLightingModels give a vertex (and
            // geometry) stage each; all three sets give a fragment stage.
            EXPECT_EQ(2, state.countOf(GL_VERTEX_SHADER));
            // Two geometry shaders when present, one from each of the two sets that also give a
            // vertex stage.
            EXPECT_EQ(geometry ? 2 : 0, state.countOf(GL_GEOMETRY_SHADER));
            EXPECT_EQ(3, state.countOf(GL_FRAGMENT_SHADER));
            EXPECT_NE(nullptr,
                      program->getLoader().findSet("SurfaceLightingModels_ApplySurfaceLightingModels"));
        }
        else
        {
            // The simple Phong fallback: one vertex stage, three fragment parts.
            EXPECT_EQ(1, state.countOf(GL_VERTEX_SHADER));
            EXPECT_EQ(3, state.countOf(GL_FRAGMENT_SHADER));
            // Four shaders in all rules out any stage beyond the one vertex and three fragment
            // parts.
            EXPECT_EQ(4u, state.shaders.size());
            // The fallback's header is compared exactly: GLSL 1.20 and a line reset, nothing else.
            EXPECT_EQ("#version 120\n#line 1\n", program->getHeader().text());
            EXPECT_NE(nullptr, program->getLoader().findSet(
                                   "SurfaceLightingModels_ApplySurfaceSimplePhongLightingModel"));
        }
    }
}

TEST(ShaderPrograms, TessellatedLODBuildsSilentlyAndLinks)
{
    const OpenGLDriverInfo& driver = testDriver();
    // The skip message ties tessellation to OpenGL 4.2 with the extension, so below it the whole
    // test is skipped rather than failed.
    if (!tessellationLODSupported(driver))
        GTEST_SKIP() << "no OpenGL 4.2 with GL_ARB_tessellation_shader at this level";
    for (const Variant& v : variants)
    {
        SCOPED_TRACE(describe(v));
        CoutCapture out;
        auto program = std::make_unique<OpenGLShaderSurfaceLightingLODModels>(&driver, v.useGeometryShader,
                                                                              v.applyNormalsGeometry);
        const int error = program->buildShaderProgram();
        EXPECT_EQ("", out.text());

        const ProgramInspection state = inspectProgram(program->getProgramObject());
        EXPECT_TRUE(state.linked) << state.problems;
        EXPECT_TRUE(state.allCompiled) << state.problems;
        EXPECT_EQ(GL_NO_ERROR, error);

        // Here the flag maps straight to a geometry stage with no GLSL 3.30 condition, since this
        // test runs only where tessellation programs are supported.
        EXPECT_EQ(v.useGeometryShader, program->hasGeometryShader());
        EXPECT_EQ(2, state.countOf(GL_VERTEX_SHADER));
        EXPECT_EQ(2, state.countOf(GL_TESS_CONTROL_SHADER));
        EXPECT_EQ(2, state.countOf(GL_TESS_EVALUATION_SHADER));
        EXPECT_EQ(v.useGeometryShader ? 2 : 0, state.countOf(GL_GEOMETRY_SHADER));
        EXPECT_EQ(3, state.countOf(GL_FRAGMENT_SHADER));

        const ShaderObjectSet* common = program->getLoader().findSet("CommonFunctions_CommonFunctions");
        const ShaderObjectSet* lighting =
            program->getLoader().findSet("SurfaceLightingModels_SurfaceLightingModels");
        ASSERT_NE(nullptr, common);
        ASSERT_NE(nullptr, lighting);
        // The common set creates one shader more when a geometry stage is requested.
        EXPECT_EQ(v.useGeometryShader ? 5 : 4, common->createdShaderCount());
        EXPECT_EQ(1, lighting->createdShaderCount());
        // The fragment and geometry stages are the untessellated program's, reading the tessellator's outputs.
        const ShaderObjectSet* shared =
            program->getLoader().findSet("SurfaceLightingModels_ApplySurfaceLightingModels");
        ASSERT_NE(nullptr, shared);
        EXPECT_EQ(v.useGeometryShader ? 2 : 1, shared->createdShaderCount());
    }
}

TEST(ShaderPrograms, CreationHelpersMakeOneProgramPerGeometryShaderMode)
{
    const OpenGLDriverInfo& driver = testDriver();
    // One capture spans both creation helpers, so neither may print while building its programs.
    CoutCapture out;
    SurfaceLightingShaders shaders;
    initSurfaceLightingShaders(&driver, shaders);
    SurfaceLightingLODShaders lodShaders;
    const bool lodMade = initSurfaceLightingLODShaders(&driver, lodShaders);
    EXPECT_EQ("", out.text());
    // The LOD helper reports false where tessellation is unsupported, instead of failing, and then
    // leaves every slot null (checked at 168).
    EXPECT_EQ(tessellationLODSupported(driver), lodMade);

    // Mesa offers no GL_ARB_geometry_shader4 but core geometry shaders: from
    // OpenGL 3.3 on (the GLSL 3.30 programs) PASS_THRU and
    // CREATE_NORMAL_GEOMETRY get their geometry stage; below it none does.
    const bool geometry = geometryShaderProgramsSupported(driver);
    EXPECT_EQ(driver.supportsGLSL330, geometry) << driver.version;
    // The driver offers no geometry shader extension, so the geometry stages counted above come
    // from core GLSL 3.30 support only.
    EXPECT_FALSE(driver.hasGeometryShaderExtension);
    // Program names are kept here because the deletion helpers null the pointers and the names
    // could no longer be read afterwards.
    std::vector<GLuint> programObjects;
    for (int mode = NO_USE; mode < geometryShaderModeCount; ++mode)
    {
        SCOPED_TRACE(mode);
        ASSERT_NE(nullptr, shaders[mode]);
        // NO_USE never gets a geometry stage; every other mode gets one only where geometry
        // programs are supported.
        EXPECT_EQ(mode != NO_USE && geometry, shaders[mode]->getUseGeometryShader());
        // Only CREATE_NORMAL_GEOMETRY applies the normals geometry.
        EXPECT_EQ(mode == CREATE_NORMAL_GEOMETRY, shaders[mode]->getApplyNormalsGeometry());
        EXPECT_TRUE(inspectProgram(shaders[mode]->getProgramObject()).linked);
        programObjects.push_back(shaders[mode]->getProgramObject());
        if (lodMade)
        {
            ASSERT_NE(nullptr, lodShaders[mode]);
            EXPECT_EQ(mode != NO_USE && geometry, lodShaders[mode]->getUseGeometryShader());
            EXPECT_EQ(mode == CREATE_NORMAL_GEOMETRY, lodShaders[mode]->getApplyNormalsGeometry());
            EXPECT_TRUE(inspectProgram(lodShaders[mode]->getProgramObject()).linked);
            programObjects.push_back(lodShaders[mode]->getProgramObject());
        }
        else
        {
            EXPECT_EQ(nullptr, lodShaders[mode]);
        }
    }

    // The helpers must both delete each program and set each slot to null, which 176 to 180 check
    // separately.
    deleteSurfaceLightingShaders(shaders);
    deleteSurfaceLightingLODShaders(lodShaders);
    for (int mode = NO_USE; mode < geometryShaderModeCount; ++mode)
    {
        EXPECT_EQ(nullptr, shaders[mode]);
        EXPECT_EQ(nullptr, lodShaders[mode]);
    }
    for (GLuint program : programObjects)
        EXPECT_EQ(GL_FALSE, glIsProgram(program)) << program;
}

TEST(ShaderPrograms, DestructionDeletesProgramAndShaderObjects)
{
    const OpenGLDriverInfo& driver = testDriver();
    // The geometry flag follows GLSL 3.30 support, so where possible shader objects from a
    // geometry stage are also checked for deletion.
    auto program = std::make_unique<OpenGLShaderSurfaceLightingModels>(&driver, driver.supportsGLSL330, true);
    program->buildShaderProgram();
    // setUniforms leaves a program current, so destruction must also unbind it for the
    // current-program check at 199 to see 0.
    program->setUniforms(PHONG, false, 1.0f, false, false, false, false, false, false, false, false, 1.0f,
                         0.0f);
    const GLuint programObject = program->getProgramObject();
    // The attached shader names are read before reset, because they cannot be listed from a
    // deleted program.
    const ProgramInspection state = inspectProgram(programObject);
    ASSERT_FALSE(state.shaders.empty());

    CoutCapture out;
    program.reset();
    EXPECT_EQ("", out.text());
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(0, current);
    EXPECT_EQ(GL_FALSE, glIsProgram(programObject));
    for (GLuint shader : state.shaders)
        EXPECT_EQ(GL_FALSE, glIsShader(shader)) << shader;
    // Neither deleting the program nor querying the deleted names may leave a GL error behind.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}
