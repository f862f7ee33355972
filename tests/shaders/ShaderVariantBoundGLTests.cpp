// The bound on kept program variants, on the real driver: however many settings are drawn, the
// programs of a class keep at most MAX_KEPT_PROGRAM_VARIANTS variants, the ones dropped are deleted
// from GL, and drawing the same settings again and again costs no more memory. And the release at the
// frame end: variants not drawn for VARIANT_RELEASE_FRAMES frames and VARIANT_RELEASE_SECONDS seconds
// are deleted, the ones drawn stay. The frame ends are given their times here, so nothing depends on
// how fast the test runs.

#include "SettledHeap.h"
#include "ShaderGLTestSupport.h"

#include "shaders/ProgramVariantAging.h"
#include "shaders/SurfaceLightingShaders.h"

#include <gtest/gtest.h>


#include <algorithm>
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

// How much the heap in use may grow between equal rounds. One variant holds about 2 MB of heap on
// llvmpipe, so a variant kept that should have gone adds 5 % or more to the 20-40 MB these tests run
// in, and a round that kept its deleted variants would add tens of percent; between equal rounds the
// driver's own caches move the figure by up to 2-3 %.
constexpr double HEAP_GROWTH_BOUND = 1.05;

bool isProgram(GLuint name)
{
    return glIsProgram(name) == GL_TRUE;
}

// Frame ends at chosen times. The frame count and clock of the releases are the process's, so the
// times go on from the last frame end any earlier test made.
class FrameClock
{
  public:
    FrameClock() : now(ProgramVariantAging::lastFrameEndSeconds() + 1.0) {}
    // Ends a frame secondsLater after the last one; returns the variants it deleted.
    std::size_t endFrame(double secondsLater)
    {
        now += secondsLater;
        return ProgramVariantAging::frameEnded(now);
    }

  private:
    double now;
};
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
        inUse.push_back(settledHeapInUse());
    }
    EXPECT_LE(program->variantCount(), MAX_KEPT_PROGRAM_VARIANTS);
    EXPECT_GE(program->variantsBuilt(), few.size() + 3 * all.size());
    // A sanitizer's allocator replaces glibc's, whose figures then read 0.
    if (inUse[1] == 0)
        GTEST_SKIP() << "no glibc heap figures here (a sanitizer's allocator), memory not compared";
    for (std::size_t round = 2; round < inUse.size(); ++round)
        EXPECT_LT(static_cast<double>(inUse[round]), HEAP_GROWTH_BOUND * static_cast<double>(inUse[1]))
            << "heap in use after round " << round << ": " << inUse[round]
            << " bytes, after round 1: " << inUse[1];
    glUseProgram(0);
}

// Settings drawn in one frame and then left while another is drawn every frame: they go only once both
// limits are passed (many quick frames are not enough, nor is a long time over few frames), the one
// drawn stays the same program, and a setting that comes back gets a working variant again.
TEST(ProgramVariantReleaseGL, VariantsNotDrawnForFramesAndSecondsAreDeletedAndTheDrawnOneStays)
{
    if (!testDriver().supportsGLSL330)
        GTEST_SKIP() << "no specialised variants below GLSL 3.30";
    auto program = builtProgram(false);
    const std::vector<Settings> all = manySettings();
    const Settings& drawn = all[0];
    FrameClock clock;
    const GLuint drawnName = draw(*program, drawn);
    const GLuint left1 = draw(*program, all[1]);
    const GLuint left2 = draw(*program, all[2]);
    draw(*program, drawn);
    clock.endFrame(0.02);
    ASSERT_EQ(3u, program->variantCount());

    // Many frames, but less than the limit in seconds: all kept.
    const double quick = VARIANT_RELEASE_SECONDS / (10.0 * VARIANT_RELEASE_FRAMES);
    for (std::uint64_t frame = 0; frame < 5 * VARIANT_RELEASE_FRAMES; ++frame)
    {
        EXPECT_EQ(drawnName, draw(*program, drawn));
        EXPECT_EQ(0u, clock.endFrame(quick));
    }
    EXPECT_TRUE(isProgram(left1) && isProgram(left2)) << "left for many frames but a short time";
    EXPECT_EQ(3u, program->variantCount());

    // Past the seconds too: the two left go at this frame end, the drawn one stays.
    EXPECT_EQ(drawnName, draw(*program, drawn));
    EXPECT_EQ(2u, clock.endFrame(VARIANT_RELEASE_SECONDS));
    EXPECT_FALSE(isProgram(left1));
    EXPECT_FALSE(isProgram(left2));
    EXPECT_TRUE(isProgram(drawnName));
    EXPECT_EQ(1u, program->variantCount());
    EXPECT_EQ(3u, program->variantsBuilt()) << "the drawn variant was never built again";

    // A long time over few frames: kept until the frame count is passed as well.
    const GLuint back = draw(*program, all[1]);
    GLint linked = GL_FALSE;
    glGetProgramiv(back, GL_LINK_STATUS, &linked);
    EXPECT_EQ(GL_TRUE, linked) << "a setting that comes back draws with a working variant";
    EXPECT_EQ(4u, program->variantsBuilt());
    draw(*program, drawn);
    EXPECT_EQ(0u, clock.endFrame(0.02));
    for (std::uint64_t frame = 1; frame < VARIANT_RELEASE_FRAMES; ++frame)
    {
        draw(*program, drawn);
        EXPECT_EQ(0u, clock.endFrame(3 * VARIANT_RELEASE_SECONDS)) << "frame " << frame;
        EXPECT_TRUE(isProgram(back)) << "left for a long time but only " << frame << " frames";
    }
    draw(*program, drawn);
    EXPECT_EQ(1u, clock.endFrame(0.02));
    EXPECT_FALSE(isProgram(back));
    EXPECT_TRUE(isProgram(drawnName));
    glUseProgram(0);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// Variants drawn every frame, or every few frames (fewer than the frame limit apart), are never
// deleted however long the frames take, in either program of the class; each is built once.
TEST(ProgramVariantReleaseGL, VariantsInUseAreNeverDeleted)
{
    if (!testDriver().supportsGLSL330)
        GTEST_SKIP() << "no specialised variants below GLSL 3.30";
    auto first = builtProgram(false);
    auto second = builtProgram(testDriver().supportsGeometryShaders);
    const std::vector<Settings> all = manySettings();
    FrameClock clock;
    const GLuint everyFrame = draw(*first, all[0]);
    const GLuint everyFew = draw(*second, all[3]);
    const GLuint secondEveryFrame = draw(*second, all[4]);
    for (std::uint64_t frame = 1; frame <= 12 * VARIANT_RELEASE_FRAMES; ++frame)
    {
        EXPECT_EQ(everyFrame, draw(*first, all[0]));
        if (frame % (VARIANT_RELEASE_FRAMES - 1) == 0)
        {
            EXPECT_EQ(everyFew, draw(*second, all[3]));
        }
        EXPECT_EQ(secondEveryFrame, draw(*second, all[4]));
        EXPECT_EQ(0u, clock.endFrame(VARIANT_RELEASE_SECONDS)) << "frame " << frame;
    }
    for (GLuint name : {everyFrame, everyFew, secondEveryFrame})
        EXPECT_TRUE(isProgram(name));
    EXPECT_EQ(1u, first->variantsBuilt());
    EXPECT_EQ(2u, second->variantsBuilt());
    EXPECT_EQ(static_cast<GLint>(secondEveryFrame), currentProgram());
    glUseProgram(0);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// Six settings visited and left, twice: after each release the heap in use is back where it was
// before the visit (a first visit warms the driver's own one-time state), so deleting the variants
// really gives their memory back.
TEST(ProgramVariantReleaseGL, ReleasedVariantsGiveTheirMemoryBack)
{
    if (!testDriver().supportsGLSL330)
        GTEST_SKIP() << "no specialised variants below GLSL 3.30";
    auto program = builtProgram(false);
    const std::vector<Settings> all = manySettings();
    FrameClock clock;
    const auto visitAndLeave = [&]()
    {
        for (std::size_t i = 1; i <= 6; ++i)
            draw(*program, all[i]);
        draw(*program, all[0]);
        clock.endFrame(0.02);
        std::size_t released = 0;
        for (std::uint64_t frame = 0; frame < VARIANT_RELEASE_FRAMES; ++frame)
        {
            draw(*program, all[0]);
            released += clock.endFrame(VARIANT_RELEASE_SECONDS);
        }
        EXPECT_EQ(6u, released);
        EXPECT_EQ(1u, program->variantCount());
        glFinish();
    };
    draw(*program, all[0]);
    clock.endFrame(0.02);
    visitAndLeave();
    const std::size_t before = settledHeapInUse();
    visitAndLeave();
    const std::size_t after = settledHeapInUse();
    EXPECT_EQ(13u, program->variantsBuilt());
    glUseProgram(0);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    // A sanitizer's allocator replaces glibc's, whose figures then read 0.
    if (before == 0)
        GTEST_SKIP() << "no glibc heap figures here (a sanitizer's allocator), memory not compared";
    EXPECT_LT(static_cast<double>(after), HEAP_GROWTH_BOUND * static_cast<double>(before))
        << "heap in use after leaving six settings: " << after << " bytes, before the visit: " << before;
}
