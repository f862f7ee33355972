// The bound on kept program variants, on the real driver: however many settings are drawn, the
// programs of a class keep at most MAX_KEPT_PROGRAM_VARIANTS variants, the ones dropped are deleted
// from GL, and drawing the same settings again and again costs no more memory.

#include "ShaderGLTestSupport.h"

#include "shaders/SurfaceLightingShaders.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <set>
#include <vector>

using namespace Tessaloom;

namespace
{
struct Settings
{
    int lightingModel;
    bool texturing;
    bool fog;
};

// 20 settings that each need a variant of their own: more than the bound.
std::vector<Settings> manySettings()
{
    std::vector<Settings> all;
    for (int model : {PHONG, BLINN_PHONG, GAUSSIAN, TOON, GOOCH})
        for (bool texturing : {false, true})
            for (bool fog : {false, true})
                all.push_back({model, texturing, fog});
    return all;
}

GLuint draw(OpenGLShaderSurfaceLightingModels& program, const Settings& s)
{
    program.setUniforms(s.lightingModel, false, 1.0f, false, false, s.texturing, false, false, false, false,
                        s.fog, 1.0f, 0.0f);
    return program.getProgramObject();
}

std::unique_ptr<OpenGLShaderSurfaceLightingModels> builtProgram(bool geometry)
{
    auto program = std::make_unique<OpenGLShaderSurfaceLightingModels>(&testDriver(), geometry, false);
    program->buildShaderProgram();
    return program;
}

GLint currentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

// Bytes the heap has handed out and not had back.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
} // namespace

TEST(ProgramVariantBoundGL, ProgramsOfAClassKeepAtMostTheBoundAndDeleteTheRest)
{
    if (!testDriver().supportsGLSL330)
        GTEST_SKIP() << "no specialised variants below GLSL 3.30";
    const bool geometry = testDriver().supportsGeometryShaders;
    auto first = builtProgram(false);
    auto second = builtProgram(geometry);
    std::set<GLuint> drawnNames;
    std::size_t drawn = 0;
    for (const Settings& s : manySettings())
    {
        for (OpenGLShaderSurfaceLightingModels* program : {first.get(), second.get()})
        {
            const GLuint name = draw(*program, s);
            ++drawn;
            drawnNames.insert(name);
            EXPECT_EQ(static_cast<GLint>(name), currentProgram());
            GLint linked = GL_FALSE;
            glGetProgramiv(name, GL_LINK_STATUS, &linked);
            EXPECT_EQ(GL_TRUE, linked);
            EXPECT_LE(ProgramVariantCache<OpenGLShaderSurfaceLightingModels>::keptInAllCaches(),
                      MAX_KEPT_PROGRAM_VARIANTS);
        }
    }
    ASSERT_EQ(2 * manySettings().size(), drawn);
    EXPECT_EQ(drawn, drawnNames.size()) << "every setting drew with a variant of its own";
    EXPECT_EQ(MAX_KEPT_PROGRAM_VARIANTS, first->variantCount() + second->variantCount());
    EXPECT_EQ(manySettings().size(), first->variantsBuilt());
    // Kept: the most recently drawn; every other name is no program any more.
    std::size_t live = 0;
    for (GLuint name : drawnNames)
        live += glIsProgram(name) == GL_TRUE ? 1 : 0;
    EXPECT_EQ(MAX_KEPT_PROGRAM_VARIANTS, live);
    glUseProgram(0);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST(ProgramVariantBoundGL, SettingsWithinTheBoundBuildOnceAndSettingsBeyondItCostNoMoreMemory)
{
    if (!testDriver().supportsGLSL330)
        GTEST_SKIP() << "no specialised variants below GLSL 3.30";
    auto program = builtProgram(false);
    const std::vector<Settings> all = manySettings();
    const std::vector<Settings> few(all.begin(), all.begin() + 6);
    for (int round = 0; round < 3; ++round)
        for (const Settings& s : few)
            draw(*program, s);
    EXPECT_EQ(few.size(), program->variantsBuilt()) << "settings within the bound are built once";

    // Rounds over more settings than the bound: each round builds and deletes programs, and the heap
    // in use after a round stays where the first round left it.
    std::vector<std::size_t> inUse;
    for (int round = 0; round < 4; ++round)
    {
        for (const Settings& s : all)
            draw(*program, s);
        glFinish();
        inUse.push_back(heapInUse());
    }
    EXPECT_LE(program->variantCount(), MAX_KEPT_PROGRAM_VARIANTS);
    EXPECT_GE(program->variantsBuilt(), few.size() + 3 * all.size());
    // A sanitizer's allocator replaces glibc's, whose figures then read 0.
    if (inUse[1] == 0)
        GTEST_SKIP() << "no glibc heap figures here (a sanitizer's allocator), memory not compared";
    for (std::size_t round = 2; round < inUse.size(); ++round)
        EXPECT_LT(static_cast<double>(inUse[round]), 1.02 * static_cast<double>(inUse[1]))
            << "heap in use after round " << round << ": " << inUse[round]
            << " bytes, after round 1: " << inUse[1];
    glUseProgram(0);
}
