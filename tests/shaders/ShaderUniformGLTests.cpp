// setUniforms on the real driver: the values arrive in the program, the texturing
// block is only sent with texturing, and each location is asked for once.

#include "CoutCapture.h"
#include "ShaderGLTestSupport.h"
#include "ShaderProgramInspection.h"

#include "shaders/SurfaceLightingShaders.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Tessaloom;

namespace
{
// An 8 x 8 viewport with identity matrices, no depth test, culling or colour material; everything
// is restored when it goes.
struct EightPixelView
{
    EightPixelView()
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glViewport(0, 0, 8, 8);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_COLOR_MATERIAL);
    }
    ~EightPixelView()
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    EightPixelView(const EightPixelView&) = delete;
    EightPixelView& operator=(const EightPixelView&) = delete;
};

// Red, green and blue of the view's centre pixel.
std::vector<int> centrePixel()
{
    GLubyte pixel[4] = {0, 0, 0, 0};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2]};
}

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

// The uniforms a linked program has, by name.
std::set<std::string> activeUniforms(GLuint program)
{
    std::set<std::string> names;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
        if (std::string(name).rfind("gl_", 0) != 0)
            names.insert(name);
    }
    return names;
}

TEST(SurfaceLightingUniformsGL, ValuesArriveInTheDrawnProgramAndItStaysCurrent)
{
    const OpenGLDriverInfo& driver = testDriver();
    for (const bool geometry : {false, true})
    {
        SCOPED_TRACE(geometry ? "with geometry stage" : "without geometry stage");
        OpenGLShaderSurfaceLightingModels program(&driver, geometry, geometry);
        program.buildShaderProgram();
        CoutCapture out;
        program.setUniforms(GOOCH, true, 2.5f, true, true, true, true, false, true, true, true, 0.75f, 12.5f);
        EXPECT_EQ("", out.text());
        const GLuint object = program.getProgramObject();
        EXPECT_EQ(static_cast<GLint>(object), currentProgram());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

        expectUniforms(object, {{"numberOfLights", false, 2},
                                {"lightingModel", false, GOOCH},
                                {"useOrenNayarDiffuseModel", false, 1},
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
                                {"opacity", true, 0.75f}});
        if (driver.supportsGLSL330)
        {
            // A variant specialised for these settings: the settings that shape
            // the code are constants in it (gamma correction too), what remains are
            // the values that only scale a result (and, with a geometry stage, its effects).
            EXPECT_NE(program.getBuiltProgramObject(), object);
            EXPECT_EQ(1u, program.variantCount());
            std::set<std::string> expected = {"opacity"};
            if (geometry)
                expected.insert({"shrinkTriangles", "normals", "blackOrWhite"});
            EXPECT_EQ(expected, activeUniforms(object));
        }
        glUseProgram(0);
    }
}

// A variant is built the first time its settings are drawn and kept; settings
// that change only uniform values reuse it. Below OpenGL 3.3 the one simple
// program serves everything.
TEST(SurfaceLightingUniformsGL, VariantsAreBuiltOnFirstUseAndKept)
{
    auto program = builtSurfaceProgram();
    auto draw = [&](int lightingModel, bool texturing, bool fog, float opacity)
    {
        program->setUniforms(lightingModel, false, 1.0f, false, false, texturing, false, false, false, false,
                             fog, opacity, 0.0f);
        EXPECT_EQ(static_cast<GLint>(program->getProgramObject()), currentProgram());
        return program->getProgramObject();
    };
    const GLuint phong = draw(PHONG, false, false, 1.0f);
    EXPECT_EQ(phong, draw(PHONG, false, false, 0.5f)) << "opacity is a value, not a variant";
    const GLuint toon = draw(TOON, false, false, 1.0f);
    const GLuint foggy = draw(PHONG, false, true, 1.0f);
    const GLuint textured = draw(PHONG, true, false, 1.0f);
    EXPECT_EQ(phong, draw(PHONG, false, false, 1.0f));
    if (testDriver().supportsGLSL330)
    {
        EXPECT_EQ(4u, std::set<GLuint>({phong, toon, foggy, textured}).size());
        EXPECT_EQ(4u, program->variantCount());
        GLint opacity = glGetUniformLocation(phong, "opacity");
        GLfloat value = 0.0f;
        glGetUniformfv(phong, opacity, &value);
        EXPECT_FLOAT_EQ(1.0f, value);
    }
    else
    {
        EXPECT_EQ(0u, program->variantCount());
        EXPECT_EQ(program->getBuiltProgramObject(), phong);
        EXPECT_EQ(phong, toon);
    }
    glUseProgram(0);
}

TEST(SurfaceLightingUniformsGL, WithoutTexturingTheTexturingBlockKeepsItsValues)
{
    auto program = builtSurfaceProgram();
    program->setUniforms(PHONG, false, 1.0f, false, false, true, true, true, false, false, false, 1.0f, 1.0f);
    const GLuint textured = program->getProgramObject();
    expectUniforms(textured, {{"texturing", false, 1},
                              {"sphericalMapping", false, 1},
                              {"texturingMode", false, 0},
                              {"environmentMapping", false, 1}});

    program->setUniforms(BLINN_PHONG, false, 1.0f, false, false, false, false, false, false, false, false,
                         1.0f, 2.0f);
    expectUniforms(program->getProgramObject(),
                   {{"texturing", false, 0}, {"lightingModel", false, BLINN_PHONG}});
    // Nothing of the block was sent: the program drawn with texturing still
    // holds what it was given.
    expectUniforms(textured, {{"sphericalMapping", false, 1},
                              {"texturingMode", false, 0},
                              {"environmentMapping", false, 1},
                              {"texture", false, 0}});

    program->setUniforms(PHONG, false, 1.0f, false, false, true, true, false, false, false, false, 1.0f,
                         3.0f);
    expectUniforms(
        program->getProgramObject(),
        {{"sphericalMapping", false, 1}, {"texturingMode", false, 1}, {"environmentMapping", false, 0}});
    glUseProgram(0);
}

// Each drawn program asks for each location once: a frame with settings seen
// before asks for none.
TEST(SurfaceLightingUniformsGL, EachLocationIsAskedForOncePerDrawnProgram)
{
    auto program = builtSurfaceProgram();
    UniformLocationSpy spy;
    auto frame = [&](int lightingModel, bool texturing, bool sphericalMapping)
    {
        program->setUniforms(lightingModel, false, 1.0f, false, false, texturing, sphericalMapping, true,
                             false, false, false, 1.0f, 0.0f);
    };
    frame(PHONG, false, false);
    EXPECT_EQ(13, UniformLocationSpy::total());
    EXPECT_EQ(13u, UniformLocationSpy::queries.size());
    for (int repeat = 0; repeat < 3; ++repeat)
        frame(PHONG, false, false);
    EXPECT_EQ(13, UniformLocationSpy::total());

    // Texturing adds the four names of its block.
    frame(PHONG, true, true);
    const int afterTexturing = UniformLocationSpy::total();
    EXPECT_EQ(testDriver().supportsGLSL330 ? 13 + 17 : 17, afterTexturing);
    frame(PHONG, true, true);
    frame(PHONG, false, false);
    EXPECT_EQ(afterTexturing, UniformLocationSpy::total());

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
    glPatchParameteri(GL_PATCH_VERTICES, 3);

    CoutCapture out;
    {
        UniformLocationSpy spy;
        program.setUniforms(PHONG_TESSELLATION, 0.65f, 17.0f, true, true, false, true, GAUSSIAN, true, 3.0f,
                            false, false, false, true, true, false, true, false, 0.5f, 9.0f);
        EXPECT_EQ(20, UniformLocationSpy::total());
    }
    EXPECT_EQ("", out.text());
    const GLuint object = program.getProgramObject();
    EXPECT_EQ(static_cast<GLint>(object), currentProgram());
    EXPECT_NE(program.getBuiltProgramObject(), object);

    const std::set<std::string> missing =
        expectUniforms(object, {{"tessellationAlpha", true, 0.65f},
                                {"tessellationLevel", true, 17.0f},
                                {"useAdaptiveTessellation", false, 1},
                                {"useTrianglePositionAdaptiveTessellationMetric", false, 1},
                                {"useLightAdaptiveTessellationMetric", false, 0},
                                {"useContourAdaptiveTessellationMetric", false, 1},
                                {"numberOfLights", false, 2},
                                {"blackOrWhite", false, 1},
                                {"opacity", true, 0.5f}});
    // The control stage's levels and the evaluation stage's shape factor stay
    // values; the surface model and the lighting model are compiled in.
    for (const char* name : {"tessellationAlpha", "tessellationLevel", "useAdaptiveTessellation",
                             "useTrianglePositionAdaptiveTessellationMetric",
                             "useLightAdaptiveTessellationMetric", "useContourAdaptiveTessellationMetric"})
        EXPECT_EQ(0u, missing.count(name)) << name << " is not used by the tessellation program";
    for (const char* name : {"LODModel", "lightingModel", "useOrenNayarDiffuseModel", "fog"})
        EXPECT_EQ(-1, glGetUniformLocation(object, name)) << name;

    {
        // A new variant (other surface model, lighting model, texturing): each
        // of its 24 names asked once, then no more.
        UniformLocationSpy spy;
        program.setUniforms(PN_TRIANGLES, 1.0f, 32.0f, false, false, false, false, PHONG, false, 1.0f, false,
                            false, true, false, false, false, false, false, 1.0f, 10.0f);
        program.setUniforms(PN_TRIANGLES, 1.0f, 32.0f, false, false, false, false, PHONG, false, 1.0f, false,
                            false, true, false, false, false, false, false, 1.0f, 11.0f);
        EXPECT_EQ(24, UniformLocationSpy::total());
    }
    expectUniforms(
        program.getProgramObject(),
        {{"tessellationLevel", true, 32.0f}, {"useAdaptiveTessellation", false, 0}, {"texture", false, 0}});
    EXPECT_EQ(2u, program.variantCount());
    glUseProgram(0);
}

namespace
{
// Counts glGetProgramiv(…, GL_LINK_STATUS, …) queries while alive.
class LinkStatusSpy
{
  public:
    LinkStatusSpy() : saved(__glewGetProgramiv)
    {
        queries = 0;
        original = saved;
        __glewGetProgramiv = &record;
    }
    ~LinkStatusSpy() { __glewGetProgramiv = saved; }

    static int queries;

  private:
    static void GLAPIENTRY record(GLuint program, GLenum name, GLint* value)
    {
        if (name == GL_LINK_STATUS)
            ++queries;
        original(program, name, value);
    }
    static PFNGLGETPROGRAMIVPROC original;
    PFNGLGETPROGRAMIVPROC saved;
};
int LinkStatusSpy::queries = 0;
PFNGLGETPROGRAMIVPROC LinkStatusSpy::original = nullptr;
} // namespace

// Whether a variant linked is asked when it is built, not at every draw: frames
// that repeat their settings ask the driver nothing about the link, and the
// linked variant is what they draw with.
TEST(SurfaceLightingUniformsGL, LinkStatusIsAskedWhenAVariantIsBuiltNotPerDraw)
{
    if (!testDriver().supportsGLSL330)
        GTEST_SKIP() << "no variants below OpenGL 3.3";
    auto surface = builtSurfaceProgram();
    std::unique_ptr<OpenGLShaderSurfaceLightingLODModels> lod;
    if (tessellationLODSupported(testDriver()))
    {
        lod = std::make_unique<OpenGLShaderSurfaceLightingLODModels>(&testDriver(), false, false);
        lod->buildShaderProgram();
        glPatchParameteri(GL_PATCH_VERTICES, 3);
    }
    const std::vector<std::pair<const char*, std::function<GLuint()>>> frames = {
        {"surface",
         [&]()
         {
             surface->setUniforms(PHONG, false, 1.0f, false, false, false, false, false, false, false, false,
                                  1.0f, 0.0f);
             return surface->getProgramObject();
         }},
        {"tessellated",
         [&]()
         {
             if (!lod)
                 return GLuint(0);
             lod->setUniforms(PN_TRIANGLES, 1.0f, 4.0f, false, false, false, false, PHONG, false, 1.0f, false,
                              false, false, false, false, false, false, false, 1.0f, 0.0f);
             return lod->getProgramObject();
         }}};
    for (const auto& [name, frame] : frames)
    {
        SCOPED_TRACE(name);
        LinkStatusSpy spy;
        const GLuint drawn = frame();
        if (drawn == 0)
            continue; // no tessellation at this level
        EXPECT_GE(LinkStatusSpy::queries, 1) << "the new variant's link is checked";
        const int afterBuild = LinkStatusSpy::queries;
        for (int repeat = 0; repeat < 3; ++repeat)
            EXPECT_EQ(drawn, frame());
        EXPECT_EQ(afterBuild, LinkStatusSpy::queries);
        GLint linked = GL_FALSE;
        glGetProgramiv(drawn, GL_LINK_STATUS, &linked);
        EXPECT_EQ(GL_TRUE, linked);
        EXPECT_EQ(static_cast<GLint>(drawn), currentProgram());
    }
    glUseProgram(0);
}

// A variant reads the back material only where the two sides differ: with
// equal materials both sides draw the front one, and as soon as the back
// emission differs the back face shows it again, from another variant.
TEST(SurfaceLightingUniformsGL, BackFacesShowTheBackMaterialWhereItDiffers)
{
    if (!testDriver().supportsGLSL330)
        GTEST_SKIP() << "no variants below OpenGL 3.3";
    auto program = builtSurfaceProgram();
    {
        const EightPixelView view;
        const GLfloat black[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);

        // The quad's colour (ambient and diffuse) is black: what is left is the emission of the side drawn.
        auto drawBackFace = [&]()
        {
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            program->setUniforms(PHONG, false, 1.0f, false, false, false, false, false, false, false, false,
                                 1.0f, 0.0f);
            const GLuint drawn = program->getProgramObject();
            glColor4f(0, 0, 0, 1);
            glBegin(GL_QUADS); // clockwise: the back face is towards the viewer
            glVertex2f(-1, -1);
            glVertex2f(-1, 1);
            glVertex2f(1, 1);
            glVertex2f(1, -1);
            glEnd();
            glUseProgram(0);
            return std::make_pair(drawn, centrePixel());
        };

        const GLfloat green[4] = {0, 1, 0, 1};
        const GLfloat red[4] = {1, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, green);
        const auto same = drawBackFace();
        EXPECT_EQ((std::vector<int>{0, 255, 0}), same.second) << "equal materials";

        glMaterialfv(GL_BACK, GL_EMISSION, red);
        const auto differing = drawBackFace();
        EXPECT_EQ((std::vector<int>{255, 0, 0}), differing.second) << "back emission red, front green";
        EXPECT_NE(same.first, differing.first);

        glMaterialfv(GL_FRONT, GL_EMISSION, red);
        const auto sameAgain = drawBackFace();
        EXPECT_EQ((std::vector<int>{255, 0, 0}), sameAgain.second) << "both red";
        EXPECT_EQ(same.first, sameAgain.first) << "the variant for equal materials is kept";
        EXPECT_EQ(2u, program->variantCount());

        const GLfloat defaultEmission[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, defaultEmission);
        glColor4f(1, 1, 1, 1);
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// Light and material colours a variant has as constants (black ambient, white
// lights, black emission and specular colour) follow the GL state: each change
// of one of them draws its own colour, from another variant, and going back
// reuses the first variant.
TEST(SurfaceLightingUniformsGL, LightAndMaterialColoursTakenAsConstantsFollowTheState)
{
    if (!testDriver().supportsGLSL330)
        GTEST_SKIP() << "no variants below OpenGL 3.3";
    auto program = builtSurfaceProgram();
    {
        const EightPixelView view;

        const GLfloat black[4] = {0, 0, 0, 1};
        const GLfloat white[4] = {1, 1, 1, 1};
        const GLfloat red[4] = {1, 0, 0, 1};
        const GLfloat green[4] = {0, 1, 0, 1};
        const GLfloat blue[4] = {0, 0, 1, 1};
        const GLfloat towardsViewer[4] = {0, 0, 1, 0};
        // Light 0 shines straight at the quad; light 1 and the global ambient are black.
        auto baseState = [&]()
        {
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
            glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);
            glLightfv(GL_LIGHT1, GL_POSITION, towardsViewer);
            for (const GLenum parameter : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR})
            {
                glLightfv(GL_LIGHT0, parameter, parameter == GL_AMBIENT ? black : white);
                glLightfv(GL_LIGHT1, parameter, black);
            }
            glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 1.0f);
        };
        // A white front face half a unit in front of the eye, facing it.
        auto draw = [&]()
        {
            glClearColor(0.5f, 0.5f, 0.5f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            program->setUniforms(PHONG, false, 1.0f, false, false, false, false, false, false, false, false,
                                 1.0f, 0.0f);
            const GLuint drawn = program->getProgramObject();
            glColor4f(1, 1, 1, 1);
            glNormal3f(0, 0, 1);
            glBegin(GL_QUADS);
            glVertex3f(-1, -1, -0.5f);
            glVertex3f(1, -1, -0.5f);
            glVertex3f(1, 1, -0.5f);
            glVertex3f(-1, 1, -0.5f);
            glEnd();
            glUseProgram(0);
            return std::make_pair(drawn, centrePixel());
        };
        struct Case
        {
            const char* name;
            std::function<void()> change;
            std::vector<int> expected; // a channel of -1: more than 200
        };
        const Case cases[] = {
            {"white light", [] {}, {255, 255, 255}},
            {"red diffuse light", [&] { glLightfv(GL_LIGHT0, GL_DIFFUSE, red); }, {255, 0, 0}},
            {"blue ambient light",
             [&]
             {
                 glLightfv(GL_LIGHT0, GL_DIFFUSE, black);
                 glLightfv(GL_LIGHT1, GL_AMBIENT, blue);
             },
             {0, 0, 255}},
            {"green emission",
             [&]
             {
                 glLightfv(GL_LIGHT0, GL_DIFFUSE, black);
                 glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, green);
             },
             {0, 255, 0}},
            {"white highlight",
             [&]
             {
                 glLightfv(GL_LIGHT0, GL_DIFFUSE, black);
                 glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
             },
             {-1, -1, -1}},
        };
        std::set<GLuint> programs;
        GLuint first = 0;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            baseState();
            c.change();
            const auto [drawn, pixel] = draw();
            for (int channel = 0; channel < 3; ++channel)
            {
                if (c.expected[channel] < 0)
                    EXPECT_GT(pixel[channel], 200) << "channel " << channel;
                else
                    EXPECT_NEAR(c.expected[channel], pixel[channel], 2) << "channel " << channel;
            }
            programs.insert(drawn);
            if (first == 0)
                first = drawn;
        }
        EXPECT_EQ(std::size(cases), programs.size()) << "each state has its own variant";
        baseState();
        EXPECT_EQ(first, draw().first) << "the first state's variant is kept";
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}
