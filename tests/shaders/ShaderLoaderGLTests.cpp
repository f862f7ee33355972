// Assembling programs set by set on the real driver: the loader's refusals and
// their messages, the geometry-stage checks at link time, and the compile and
// link reports with the driver's information log.

#include "CoutCapture.h"
#include "ShaderGLTestSupport.h"
#include "ShaderProgramInspection.h"

#include "shaders/OpenGLShaderSurfaceLightingModels.h"
#include "shaders/ShaderLibraryLoader.h"
#include "shaders/SurfaceLightingHeaders.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tessaloom;

namespace
{
// Printed when a mask names no stage, or when a stage's shader object cannot be created; in both
// cases no set is added.
const std::string noShaderObjectMessage = "Error: No shader object was created or the number of the shader "
                                          "type programmable stages do not match the "
                                          "created shader objects.\nShader loading process now aborted.\n";
// Printed by linkShaderProgram when a geometry stage is present and the input topology is neither
// points nor triangles.
const std::string topologyMessage = "Error: You have not specified a supported Geometry Shader Input "
                                    "Topology.\nShader loading process now aborted.\n";

// The surface lighting program's sets, assembled by hand so the link call can
// be varied. Needs OpenGL 3.3.
std::unique_ptr<LibraryTestProgram> surfaceLightingSets(const OpenGLDriverInfo* driver, bool geometry)
{
    auto program = std::make_unique<LibraryTestProgram>(driver);
    // The header is written before any set is added, because every stage's source starts with it.
    // fromGLEW reads the extensions of the current context.
    writeSurfaceLightingHeader(program->writableHeader(), DriverExtensionFlags::fromGLEW(), geometry, false);
    // Bit 0 is the vertex stage and bit 4 the fragment stage, together 17. The value 25 adds bit
    // 3, the stage that a driver without geometry shaders fails to create.
    const int mask = geometry ? 25 : 17;
    program->addShaderLibrary("CommonFunctions", "CommonFunctions", mask);
    // SurfaceLightingModels contributes its fragment stage only (16).
    program->addShaderLibrary("SurfaceLightingModels", "SurfaceLightingModels", 16);
    program->addShaderLibrary("SurfaceLightingModels", "ApplySurfaceLightingModels", mask);
    return program;
}

// Mesa refuses an empty translation unit, so stages without a library entry
// get one declaration to compile.
const char* const compilableHeader = "#version 120\nconst int placeholder = 0;\n";

bool isLinked(const OpenGLShaderProgram& program)
{
    // Reads the link status of the program object back from the driver, not from the loader's
    // printed reports.
    return inspectProgram(program.getProgramObject()).linked;
}

// Counts glProgramParameteri calls while alive, passing them on to the driver.
class ProgramParameterSpy
{
  public:
    // The constructor zeroes the count and swaps GLEW's function pointer, which the
    // glProgramParameteri name calls through, for record.
    ProgramParameterSpy() : saved(__glewProgramParameteri)
    {
        calls = 0;
        // original is static because record, the target of a plain function pointer, cannot reach
        // an instance; only one spy may be alive at a time.
        original = saved;
        __glewProgramParameteri = &record;
    }
    // Restores the pointer saved at construction, so later tests call the driver directly.
    ~ProgramParameterSpy() { __glewProgramParameteri = saved; }

    static int calls;

  private:
    static void GLAPIENTRY record(GLuint program, GLenum name, GLint value)
    {
        ++calls;
        // Forwarding keeps the driver's behaviour, errors included, so the test still sees what
        // the real call does.
        if (original != nullptr)
            original(program, name, value);
    }
    static PFNGLPROGRAMPARAMETERIPROC original;
    PFNGLPROGRAMPARAMETERIPROC saved;
};
int ProgramParameterSpy::calls = 0;
PFNGLPROGRAMPARAMETERIPROC ProgramParameterSpy::original = nullptr;
} // namespace

TEST(ShaderLibraryLoader, ASetAddedTwiceKeepsTheFirst)
{
    const OpenGLDriverInfo& driver = testDriver();
    // CommonFunctions' vertex stage needs GLSL 3.30, so below that level the set would fail to
    // compile.
    if (!driver.supportsGLSL330)
        GTEST_SKIP() << "CommonFunctions' vertex stage is GLSL 3.30 and later";
    LibraryTestProgram program(&driver);
    writeSurfaceLightingHeader(program.writableHeader(), DriverExtensionFlags::fromGLEW(), false, false);
    // Captures standard output from here on; each take() returns only what was printed since the
    // last take().
    CoutCapture out;
    program.addShaderLibrary("CommonFunctions", "CommonFunctions", 17);
    const ShaderObjectSet* first = program.getLoader().findSet("CommonFunctions_CommonFunctions");
    ASSERT_NE(nullptr, first);
    // A copy of the object names, used later to show that the duplicate calls left them as they
    // were.
    const auto firstObjects = first->shaderObjects;
    EXPECT_EQ("", out.take());

    program.addShaderLibrary("CommonFunctions", "CommonFunctions", 17);
    EXPECT_EQ("This Shader Library has already been added:\nCommonFunctions_CommonFunctions\n", out.take());
    // A different mask, here all five low bits, still counts as the same set: the name alone
    // decides.
    program.addShaderLibrary("CommonFunctions", "CommonFunctions", 31);
    EXPECT_EQ("This Shader Library has already been added:\nCommonFunctions_CommonFunctions\n", out.take());

    EXPECT_EQ(1u, program.getLoader().setCount());
    const ShaderObjectSet* kept = program.getLoader().findSet("CommonFunctions_CommonFunctions");
    ASSERT_EQ(first, kept);
    EXPECT_EQ(17, kept->stages);
    EXPECT_EQ(firstObjects, kept->shaderObjects);
    // Indexes 0 and 4 hold the vertex and fragment objects, the two stages of mask 17.
    EXPECT_NE(0u, kept->shaderObjects[0]);
    EXPECT_NE(0u, kept->shaderObjects[4]);
    EXPECT_EQ(2, kept->createdShaderCount());
    const ProgramInspection state = inspectProgram(program.getProgramObject());
    EXPECT_EQ(2u, state.shaders.size());
    EXPECT_TRUE(state.allCompiled) << state.problems;
}

TEST(ShaderLibraryLoader, MasksWithoutStagesAreRefusedAndHighBitsDropped)
{
    LibraryTestProgram program(&testDriver());
    program.writableHeader().append(compilableHeader);
    CoutCapture out;
    // Mask 0 names no stage at all, and 64 sets only a bit above the stages.
    program.addShaderLibrary("NoSuchLibrary", "Empty", 0);
    EXPECT_EQ(noShaderObjectMessage, out.take());
    program.addShaderLibrary("NoSuchLibrary", "Beyond", 64);
    EXPECT_EQ(noShaderObjectMessage, out.take());
    // Neither refused call left a set behind or attached a shader.
    EXPECT_EQ(0u, program.getLoader().setCount());
    EXPECT_EQ(0u, inspectProgram(program.getProgramObject()).shaders.size());

    // 64 + 17: only vertex and fragment remain.
    program.addShaderLibrary("NoSuchLibrary", "Masked", 81);
    // Each stage missing from the library is reported on its own line, yet the set is still added
    // with the masked stages.
    EXPECT_EQ("Could not find shader name:\nNoSuchLibrary_Masked::vertexShader\n"
              "Could not find shader name:\nNoSuchLibrary_Masked::fragmentShader\n",
              out.take());
    const ShaderObjectSet* set = program.getLoader().findSet("NoSuchLibrary_Masked");
    ASSERT_NE(nullptr, set);
    // The stored stages are 17, not 81: bit 6 was dropped.
    EXPECT_EQ(17, set->stages);
}

TEST(ShaderLibraryLoader, AStageTheDriverCannotCreateRejectsTheWholeSet)
{
    // Mesa keeps compute and tessellation shaders at every level it reports,
    // but below OpenGL 3.2 it creates no geometry shader objects.
    if (GLEW_VERSION_3_2 || GLEW_ARB_geometry_shader4 || GLEW_EXT_geometry_shader4)
        GTEST_SKIP() << "this level has geometry shaders";
    LibraryTestProgram program(&testDriver());
    program.writableHeader().append(compilableHeader);
    CoutCapture out;
    // Mask 25 holds vertex, fragment and bit 3. The one stage that fails takes the vertex and
    // fragment objects down with it, so setCount stays 0.
    program.addShaderLibrary("SurfaceLightingModels", "ApplySurfaceLightingModels", 25);
    glGetError(); // the refused glCreateShader
    EXPECT_EQ(noShaderObjectMessage, out.take());
    EXPECT_EQ(0u, program.getLoader().setCount());
    EXPECT_EQ(0u, inspectProgram(program.getProgramObject()).shaders.size());

    // Later sets are still added.
    program.addShaderLibrary("NoSuchLibrary", "Later", 16);
    // One refusal does not stop the loader: the next set gets its own report and is counted.
    EXPECT_EQ("Could not find shader name:\nNoSuchLibrary_Later::fragmentShader\n", out.take());
    EXPECT_EQ(1u, program.getLoader().setCount());
}

TEST(ShaderLibraryLoader, AStageWithoutLibraryEntryCompilesFromTheHeaderAlone)
{
    const std::string notFound = "Could not find shader name:\nNoSuchLibrary_NoSuchProgram::vertexShader\n";
    // Whether the bare version line compiles depends on the driver; the header with a declaration
    // must compile.
    for (const std::string& header : {std::string("#version 120\n"), std::string(compilableHeader)})
    {
        SCOPED_TRACE(header);
        LibraryTestProgram program(&testDriver());
        program.writableHeader().append(header);
        CoutCapture out;
        // Mask 1 asks for the vertex stage alone; with no library entry, its source is just the
        // header.
        program.addShaderLibrary("NoSuchLibrary", "NoSuchProgram", 1);

        const ShaderObjectSet* set = program.getLoader().findSet("NoSuchLibrary_NoSuchProgram");
        ASSERT_NE(nullptr, set);
        // 256 bytes hold either source together with its line directive and terminator.
        char source[256] = {0};
        glGetShaderSource(set->shaderObjects[0], sizeof(source), nullptr, source);
        EXPECT_EQ(header + "#line 1\n", std::string(source));
        // The loader appended the directive to the program's own header, so the header now carries
        // it too.
        EXPECT_EQ(header + "#line 1\n", program.getHeader().text());

        // Whatever the driver makes of the bare header, the report agrees with
        // its compile status (Mesa refuses an empty translation unit).
        const bool compiled = inspectProgram(program.getProgramObject()).allCompiled;
        const std::string text = out.text();
        // Either way, the report starts with the missing-name line.
        EXPECT_EQ(0u, text.find(notFound)) << text;
        if (compiled)
        {
            EXPECT_EQ(notFound, text);
        }
        else
        {
            // A failed compile is reported right after the missing-name line, at an offset equal
            // to that line's length.
            EXPECT_EQ(
                notFound.size(),
                text.find(
                    "Compile Shader Error: NoSuchLibrary_NoSuchProgram::vertexShader did not compile:\n"))
                << text;
        }
        if (header == compilableHeader)
        {
            EXPECT_TRUE(compiled);
        }
    }
}

TEST(ShaderLibraryLoader, ACompileFailureIsReportedWithTheStageAndTheDriverLog)
{
    LibraryTestProgram program(&testDriver());
    // The header alone becomes the fragment source, so this line makes the compile fail.
    program.writableHeader().append("#version 120\nthis is not a declaration\n");
    CoutCapture out;
    program.addShaderLibrary("NoSuchLibrary", "Broken", 16);
    const std::string text = out.text();
    const std::string expectedStart =
        "Could not find shader name:\nNoSuchLibrary_Broken::fragmentShader\n"
        "Compile Shader Error: NoSuchLibrary_Broken::fragmentShader did not compile:\n";
    EXPECT_EQ(0u, text.find(expectedStart)) << text;
    // At least two characters must follow the fixed part, so that text[text.size() - 2] below
    // stays inside the log.
    ASSERT_GT(text.size(), expectedStart.size() + 1);
    // The search starts after the fixed part, so it finds the error text in the driver's log.
    EXPECT_NE(std::string::npos, text.find("error", expectedStart.size())) << text;
    EXPECT_EQ('\n', text.back());
    EXPECT_NE('\n', text[text.size() - 2]) << "the log ends in one line end";
}

TEST(ShaderLibraryLoader, ALinkFailureIsReportedWithTheProgramAndTheDriverLog)
{
    LibraryTestProgram program(&testDriver());
    program.writableHeader().append(compilableHeader);
    CoutCapture out;
    // Vertex and fragment both compile from the declaration-only header, but neither has main, so
    // linking fails.
    program.addShaderLibrary("NoSuchLibrary", "NoMain", 17);
    // Drops the not-found lines so that only the link report is compared.
    out.take();
    // The set has no geometry stage, so the topology and the output count go unchecked and the
    // failure comes from the link itself.
    program.linkShaderProgram(GL_TRIANGLES, 256);
    const std::string text = out.text();
    const std::string expectedStart =
        "Link Shader Error: the program of NoSuchLibrary_NoMain did not link:\n";
    EXPECT_EQ(0u, text.find(expectedStart)) << text;
    EXPECT_GT(text.size(), expectedStart.size() + 1) << "the driver's log follows";
    EXPECT_FALSE(isLinked(program));
}

TEST(ShaderLibraryLoader, GeometryInputTopologyMustBePointsOrTriangles)
{
    const OpenGLDriverInfo& driver = testDriver();
    if (!driver.supportsGLSL330)
        GTEST_SKIP() << "the surface lighting sets need OpenGL 3.3";

    auto withGeometry = surfaceLightingSets(&driver, true);
    CoutCapture out;
    // Refused before linking: only the topology message is printed and the program stays unlinked.
    withGeometry->linkShaderProgram(GL_LINES, 3);
    EXPECT_EQ(topologyMessage, out.take());
    EXPECT_FALSE(isLinked(*withGeometry));

    // The same program links once the topology is triangles, so the earlier refusal left it
    // usable.
    withGeometry->linkShaderProgram(GL_TRIANGLES, 3);
    glGetError(); // Mesa refuses the EXT geometry parameters
    EXPECT_EQ("", out.take());
    EXPECT_TRUE(isLinked(*withGeometry)) << inspectProgram(withGeometry->getProgramObject()).problems;

    auto withoutGeometry = surfaceLightingSets(&driver, false);
    // Without a geometry stage the topology is not checked, so even GL_LINES links.
    withoutGeometry->linkShaderProgram(GL_LINES, 3);
    EXPECT_EQ("", out.take());
    EXPECT_TRUE(isLinked(*withoutGeometry));
}

TEST(ShaderLibraryLoader, GeometryOutputVerticesUpToTheDriverLimit)
{
    const OpenGLDriverInfo& driver = testDriver();
    if (!driver.supportsGLSL330)
        GTEST_SKIP() << "the surface lighting sets need OpenGL 3.3";
    // The last case lowers the limit to 11; asserting at least 12 here makes that copy a real
    // reduction of this driver's limit.
    ASSERT_GE(driver.maxGeometryOutputVertices, 12);
    CoutCapture out;

    auto overLimit = surfaceLightingSets(&driver, true);
    // One above the limit is refused before linking, and the message names the limit.
    overLimit->linkShaderProgram(GL_TRIANGLES, driver.maxGeometryOutputVertices + 1);
    EXPECT_EQ(
        "Error: You have specified a larger number of Geometry Shader output vertices than this GPU can "
        "handle.\nGL_MAX_GEOMETRY_OUTPUT_VERTICES: " +
            std::to_string(driver.maxGeometryOutputVertices) + "\nShader loading process now aborted.\n",
        out.take());
    EXPECT_FALSE(isLinked(*overLimit));

    auto atLimit = surfaceLightingSets(&driver, true);
    // Exactly the limit passes, so the bound is inclusive.
    atLimit->linkShaderProgram(GL_TRIANGLES, driver.maxGeometryOutputVertices);
    // Clears any error the link left behind, so later GL checks start clean.
    glGetError();
    EXPECT_EQ("", out.take());
    EXPECT_TRUE(isLinked(*atLimit));

    // A GPU whose limit is below the normal geometry's 12 vertices.
    OpenGLDriverInfo small = driver;
    // Only the copy changes; testDriver() stays as detected for the other tests.
    small.maxGeometryOutputVertices = 11;
    OpenGLShaderSurfaceLightingModels normals(&small, true, true);
    // With both flags set, the program asks for 12 output vertices and so hits the output-vertex
    // check.
    normals.buildShaderProgram();
    EXPECT_EQ(
        "Error: You have specified a larger number of Geometry Shader output vertices than this GPU can "
        "handle.\nGL_MAX_GEOMETRY_OUTPUT_VERTICES: 11\nShader loading process now aborted.\n",
        out.take());
    EXPECT_FALSE(isLinked(normals));
}

TEST(ShaderLibraryLoader, GeometryParametersOnlyWithTheExtensionAndNotOnIntel)
{
    const OpenGLDriverInfo& driver = testDriver();
    if (!driver.supportsGLSL330)
        GTEST_SKIP() << "the surface lighting sets need OpenGL 3.3";
    // This driver: core geometry shaders, no GL_ARB/EXT_geometry_shader4. The
    // parameters would be GL_INVALID_ENUM here; the GLSL layouts do their work.
    ASSERT_FALSE(driver.hasGeometryShaderExtension);
    {
        // Each spy lives in its own block, so the pointer is restored before the next spy takes
        // it.
        ProgramParameterSpy spy;
        OpenGLShaderSurfaceLightingModels program(&driver, true, false);
        // buildShaderProgram returns a GL error code; here it is none, since no rejected parameter
        // was sent.
        EXPECT_EQ(GL_NO_ERROR, program.buildShaderProgram());
        EXPECT_EQ(0, ProgramParameterSpy::calls);
        EXPECT_TRUE(isLinked(program));
        EXPECT_TRUE(program.hasGeometryShader());
    }
    // A driver with the extension gets the three parameters (this driver
    // rejects them, so the error is cleared afterwards).
    OpenGLDriverInfo withExtension = driver;
    // Claiming the extension by hand makes the loader send the parameters to a driver that rejects
    // them.
    withExtension.hasGeometryShaderExtension = true;
    {
        ProgramParameterSpy spy;
        OpenGLShaderSurfaceLightingModels program(&withExtension, true, false);
        program.buildShaderProgram();
        // Three calls are counted, whatever the driver makes of them.
        EXPECT_EQ(3, ProgramParameterSpy::calls);
        // Drains every error raised, because each glGetError call returns and clears only one.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }
    // Not on Intel, even with the extension.
    OpenGLDriverInfo intel = withExtension;
    intel.isIntel = true;
    {
        ProgramParameterSpy spy;
        OpenGLShaderSurfaceLightingModels program(&intel, true, false);
        // The Intel flag alone turns the parameters off, and the link still succeeds.
        EXPECT_EQ(GL_NO_ERROR, program.buildShaderProgram());
        EXPECT_EQ(0, ProgramParameterSpy::calls);
        EXPECT_TRUE(isLinked(program));
    }
    {
        ProgramParameterSpy spy;
        OpenGLShaderSurfaceLightingModels program(&withExtension, false, false);
        program.buildShaderProgram();
        EXPECT_EQ(0, ProgramParameterSpy::calls) << "no geometry stage, no geometry parameters";
    }
}

TEST(ShaderLibraryLoader, AProgramObjectGoneUnderneathIsReportedOnAttachAndDetach)
{
    auto program = std::make_unique<LibraryTestProgram>(&testDriver());
    program->writableHeader().append(compilableHeader);
    // Deletes the program object behind the class's back; the class still holds its name.
    program->deleteProgramObjectUnderneath();
    CoutCapture out;
    // The set is still created and compiled; only the attach step reports the dead program.
    program->addShaderLibrary("NoSuchLibrary", "Orphan", 16);
    EXPECT_EQ(
        "Could not find shader name:\nNoSuchLibrary_Orphan::fragmentShader\n"
        "Attach Shader Error: Shader objects were attempted to be attached to a non-valid shader program!\n",
        out.take());
    const ShaderObjectSet* set = program->getLoader().findSet("NoSuchLibrary_Orphan");
    ASSERT_NE(nullptr, set);
    const GLuint shader = set->shaderObjects[4];
    // The shader outlives the failed attach, because the set still holds it.
    EXPECT_EQ(GL_TRUE, glIsShader(shader));

    // Destroying the program detaches its sets' shaders, which reports the dead program again, and
    // then deletes them anyway.
    program.reset();
    EXPECT_EQ("Detach Shader Error: Shader objects were attempted to be detached from a non-valid shader "
              "program!\n",
              out.take());
    EXPECT_EQ(GL_FALSE, glIsShader(shader));
    // Clears the errors raised by calls on the deleted program object.
    glGetError();
}

TEST(ShaderLibraryLoader, WithoutProgramObjectNothingIsAttachedOrLinked)
{
    ShaderSourceHeader header(&testDriver());
    header.append(compilableHeader);
    GLuint shader = 0;
    CoutCapture out;
    {
        // Program object 0 means no program: the set is built but nothing is attached, so no
        // attach error appears.
        ShaderLibraryLoader loader(&testDriver(), &header, 0);
        loader.addShaderLibrary("NoSuchLibrary", "Alone", 1);
        ASSERT_NE(nullptr, loader.findSet("NoSuchLibrary_Alone"));
        shader = loader.findSet("NoSuchLibrary_Alone")->shaderObjects[0];
        EXPECT_EQ("Could not find shader name:\nNoSuchLibrary_Alone::vertexShader\n", out.take());

        // Linking is refused with its own message, because there is no program object.
        loader.linkShaderProgram(GL_TRIANGLES, 3);
        EXPECT_EQ(
            "Link Shader Error: Shader objects were attempted to be linked to a non-valid shader program!\n",
            out.take());
    }
    // The loader's destructor prints nothing for program 0, since there is nothing to detach, yet
    // it still deletes the shader.
    EXPECT_EQ("", out.take());
    EXPECT_EQ(GL_FALSE, glIsShader(shader));
}
