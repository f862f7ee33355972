// The super quadrics scene's geometry submission on the real driver: the
// arrays each rebuild sizes, the caches each method builds and frees, and
// which shapes reach the rasteriser as triangles or as tessellated patches.

#include "SanitizerSkip.h"
#include "SuperQuadricsTestsGLFixture.h"

#include "superquadrics/SuperQuadricSceneGeometry.h"

#include <sys/resource.h>

#include <cmath>
#include <fstream>
#include <string>

using namespace Tessaloom;

namespace
{
// Triangles per solid at 3 x 3 quads.
constexpr GLuint trianglesPerSmallShape = 18;

class SuperQuadricsSubmissionTest : public SuperQuadricsGLTest
{
  protected:
    // Primitives that reach the rasteriser while one colour pass of the
    // current method runs (after any rebuild, which may compile a list).
    GLuint primitivesOfOnePass()
    {
        // A first pass builds the caches, so the counted pass only draws.
        capture([&] { test->renderSuperQuadricsPass(false); });
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        capture([&] { test->renderSuperQuadricsPass(false); });
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint primitives = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        glDeleteQueries(1, &query);
        return primitives;
    }

    // Small solids in two layers, with fixed (not adaptive) tessellation.
    void useSmallTwoLayerScene(bool tessellation)
    {
        test->slices = test->segments = 3;
        test->geometryRepetition = 2;
        test->currentLightingModel = PHONG;
        test->useTessellationLOD = tessellation;
        test->useAdaptiveTessellation = false;
        test->tessellationLevel = 3.0f;
        test->geometryNeedsRebuild = true;
    }

    // The position buffer the caches hold, 0 when they hold none.
    GLuint positionBuffer() const
    {
        const SubmissionCaches::BlockBuffers* buffers = test->submission.buffersOf(0);
        return buffers != nullptr ? buffers->positions : 0;
    }

    void chooseMethod(VBOTestMode method)
    {
        test->currentVBOTest = method;
        test->geometryNeedsRebuild = true;
    }

    static size_t virtualMemoryBytes()
    {
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key)
        {
            if (key == "VmSize:")
            {
                size_t kilobytes = 0;
                status >> kilobytes;
                return kilobytes * 1024;
            }
            std::getline(status, key);
        }
        return 0;
    }
};

TEST_F(SuperQuadricsSubmissionTest, DefaultArraysAreSizedExactlyAndUploadedWhole)
{
    renderFrames(1);

    EXPECT_EQ(311904u, test->positions.size());
    EXPECT_EQ(311904u, test->normals.size());
    EXPECT_EQ(207936u, test->texCoords.size());
    // Sized once for the rebuild: no spare storage beside the geometry.
    EXPECT_EQ(test->positions.size(), test->positions.capacity());
    EXPECT_EQ(test->normals.size(), test->normals.capacity());
    EXPECT_EQ(test->texCoords.size(), test->texCoords.capacity());

    // USE_VBOS is the starting method: its buffers hold the whole arrays.
    ASSERT_EQ(USE_VBOS, test->currentVBOTest);
    const SubmissionCaches::BlockBuffers* uploaded = test->submission.buffersOf(0);
    ASSERT_NE(nullptr, uploaded);
    EXPECT_TRUE(uploaded->complete);
    EXPECT_EQ(0u, uploaded->colours);
    EXPECT_EQ(0u, uploaded->indices);
    const std::pair<GLuint, GLint> buffers[] = {
        {uploaded->positions, 2495232}, {uploaded->normals, 2495232}, {uploaded->texCoords, 1663488}};
    for (const auto& [buffer, bytes] : buffers)
    {
        ASSERT_TRUE(glIsBuffer(buffer));
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        GLint size = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        EXPECT_EQ(bytes, size);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_FALSE(test->geometryNeedsRebuild);
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(SuperQuadricsSubmissionTest, FourLayersShrinkByAQuarterEach)
{
    test->slices = test->segments = 4;
    test->geometryRepetition = 4;
    capture([&] { test->produceGeometry(); });
    ASSERT_EQ(216u * 4 * 4 * 4, test->positions.size());

    // The first triangle of preset 0 in every layer, against the full-size one of layer 3.
    auto edgeLength = [&](int layer)
    {
        const size_t offset = superQuadricShapeOffset(4, 4, layer, 0);
        const double* p = test->positions.data() + offset;
        return std::sqrt((p[0] - p[3]) * (p[0] - p[3]) + (p[1] - p[4]) * (p[1] - p[4]) +
                         (p[2] - p[5]) * (p[2] - p[5]));
    };
    const double full = edgeLength(3);
    ASSERT_GT(full, 0.1);
    const double expectedScales[] = {0.25, 0.5, 0.75, 1.0};
    for (int layer = 0; layer < 4; ++layer)
        EXPECT_NEAR(expectedScales[layer], edgeLength(layer) / full, 1e-9) << "layer " << layer;
}

TEST_F(SuperQuadricsSubmissionTest, EachRebuildFreesBothCachesAndBuildsOnlyTheCurrentMethods)
{
    struct Case
    {
        VBOTestMode method;
        bool list;
        bool buffers;
    };
    const Case cases[] = {
        {USE_VBOS, false, true},           {USE_DISPLAY_LISTS, true, false},
        {USE_VERTEX_ARRAYS, false, false}, {USE_NO_CACHING_METHOD_1, false, false},
        {USE_DISPLAY_LISTS, true, false},  {USE_NO_CACHING_METHOD_2, false, false},
        {USE_VBOS, false, true},
    };
    GLuint lastBuffer = 0;
    for (const Case& c : cases)
    {
        chooseMethod(c.method);
        renderFrames(1);
        EXPECT_EQ(c.list, glIsList(test->submission.firstDisplayList) == GL_TRUE)
            << vboTestModeLogName(c.method);
        EXPECT_EQ(c.buffers, glIsBuffer(positionBuffer()) == GL_TRUE) << vboTestModeLogName(c.method);
        if (!c.buffers && lastBuffer != 0)
        {
            EXPECT_FALSE(glIsBuffer(lastBuffer)) << vboTestModeLogName(c.method) << " frees the buffers";
        }
        if (c.buffers)
            lastBuffer = positionBuffer();
        EXPECT_EQ(0, test->framesSinceRebuild);
    }
}

TEST_F(SuperQuadricsSubmissionTest, SwitchingMethodsWithoutRebuildKeepsTheCaches)
{
    renderFrames(1);
    const GLuint buffer = positionBuffer();
    pressSpecial(GLUT_KEY_F3); // from USE_VBOS: no rebuild
    EXPECT_FALSE(test->geometryNeedsRebuild);
    renderFrames(1);
    EXPECT_TRUE(glIsBuffer(buffer));
    pressSpecial(GLUT_KEY_F5);
    renderFrames(1);
    EXPECT_EQ(buffer, positionBuffer());
    EXPECT_TRUE(glIsBuffer(buffer));
}

TEST_F(SuperQuadricsSubmissionTest, BuffersComeBackAfterARebuildUnderAnotherMethod)
{
    renderFrames(1);
    const GLuint before = positionBuffer();
    ASSERT_TRUE(glIsBuffer(before));
    pressSpecial(GLUT_KEY_F3); // vertex arrays
    press('z');                // rebuild there: the buffers are freed
    renderFrames(1);
    EXPECT_FALSE(glIsBuffer(before));
    EXPECT_EQ(nullptr, test->submission.buffersOf(0));
    const int framesAfterRebuild = test->framesSinceRebuild;

    pressSpecial(GLUT_KEY_F5); // back to buffers without a rebuild: they are uploaded again
    EXPECT_FALSE(test->geometryNeedsRebuild);
    test->currentLightingModel = FIXED_PIPELINE;
    // 37 x 37 solids, one layer: every triangle is drawn.
    const GLuint primitives = primitivesOfOnePass();
    EXPECT_EQ(12u * 2 * 37 * 37, primitives);
    EXPECT_TRUE(glIsBuffer(positionBuffer()));
    // The upload is no rebuild of the scene: the frames since the last one go on counting.
    renderFrames(1);
    EXPECT_EQ(framesAfterRebuild + 1, test->framesSinceRebuild);
}

TEST_F(SuperQuadricsSubmissionTest, FreeingTheCachesTwiceDeletesNothingTheSecondTime)
{
    renderFrames(1);
    const SubmissionCaches::BlockBuffers* uploaded = test->submission.buffersOf(0);
    ASSERT_NE(nullptr, uploaded);
    const GLuint names[] = {uploaded->positions, uploaded->normals, uploaded->texCoords};
    for (GLuint name : names)
        ASSERT_TRUE(glIsBuffer(name));

    test->submission.freeCaches();
    for (GLuint name : names)
        EXPECT_FALSE(glIsBuffer(name));
    EXPECT_EQ(nullptr, test->submission.buffersOf(0));
    // Asking again is harmless.
    test->submission.freeCaches();
    for (GLuint name : names)
        EXPECT_FALSE(glIsBuffer(name));
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(SuperQuadricsSubmissionTest, WithoutTessellationEveryMethodDrawsEveryTriangle)
{
    const VBOTestMode methods[] = {USE_NO_CACHING_METHOD_1, USE_NO_CACHING_METHOD_2, USE_VERTEX_ARRAYS,
                                   USE_DISPLAY_LISTS, USE_VBOS};
    for (VBOTestMode method : methods)
    {
        useSmallTwoLayerScene(false);
        chooseMethod(method);
        EXPECT_EQ(24 * trianglesPerSmallShape, primitivesOfOnePass()) << vboTestModeLogName(method);
    }
}

TEST_F(SuperQuadricsSubmissionTest, TessellationSubmitsTheSameGeometryByEveryMethod)
{
    if (!test->capabilities.tessellation)
        GTEST_SKIP() << "the driver has no tessellation";

    // Presets 2, 8 and 11 of both layers stay triangles (6 shapes); the other 18 are patches, each
    // tessellated into more triangles than it has.
    useSmallTwoLayerScene(true);
    chooseMethod(USE_VBOS);
    const GLuint withBuffers = primitivesOfOnePass();
    const GLuint patchTriangles = 18 * trianglesPerSmallShape;
    ASSERT_GT(withBuffers, 6 * trianglesPerSmallShape + patchTriangles) << "patches were not tessellated";
    EXPECT_EQ(0u, (withBuffers - 6 * trianglesPerSmallShape) % patchTriangles)
        << "presets 2, 8 and 11 of every layer are the untessellated ones";

    const VBOTestMode methods[] = {USE_NO_CACHING_METHOD_1, USE_NO_CACHING_METHOD_2, USE_VERTEX_ARRAYS,
                                   USE_DISPLAY_LISTS, USE_VBOS};
    for (VBOTestMode method : methods)
    {
        useSmallTwoLayerScene(true);
        chooseMethod(method);
        EXPECT_EQ(withBuffers, primitivesOfOnePass()) << vboTestModeLogName(method);
    }
}

TEST_F(SuperQuadricsSubmissionTest, TessellationIsNeverUsedWithTheFixedPipeline)
{
    if (!test->capabilities.tessellation)
        GTEST_SKIP() << "the driver has no tessellation";
    useSmallTwoLayerScene(true);
    test->currentLightingModel = FIXED_PIPELINE;
    EXPECT_FALSE(test->isTessellationActive());
    EXPECT_EQ(24 * trianglesPerSmallShape, primitivesOfOnePass());
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(0, program);
}

TEST_F(SuperQuadricsSubmissionTest, ArraysThatCannotBeAllocatedLeaveAnEmptySceneUntilTheNextRebuild)
{
    TL_SKIP_UNDER_SANITIZER();
    renderFrames(1);
    pressSpecial(GLUT_KEY_F3);

    // Leave room for the driver, but not for the 2.88 GB the largest scene needs.
    rlimit previous{};
    ASSERT_EQ(0, getrlimit(RLIMIT_AS, &previous));
    rlimit limited = previous;
    limited.rlim_cur = virtualMemoryBytes() + (size_t(1) << 30);
    ASSERT_EQ(0, setrlimit(RLIMIT_AS, &limited));

    test->slices = test->segments = 50;
    test->geometryRepetition = 250;
    test->geometryNeedsRebuild = true;
    const std::string output = renderFrames(1);
    const GLuint primitives = primitivesOfOnePass();

    ASSERT_EQ(0, setrlimit(RLIMIT_AS, &previous));

    EXPECT_NE(std::string::npos,
              output.find("Not enough memory for the super quadric geometry of 50 x 50 x 250"))
        << output;
    EXPECT_TRUE(test->positions.empty());
    EXPECT_TRUE(test->normals.empty());
    EXPECT_TRUE(test->texCoords.empty());
    EXPECT_EQ(0u, primitives);
    EXPECT_FALSE(test->geometryNeedsRebuild);

    // The HUD counts what the arrays hold.
    const std::vector<HUDLine> lines = test->hudLines();
    EXPECT_EQ("Number of Rendered Triangles: 0", lines[0].text);

    // The next key that rebuilds tries again, with what it now asks for.
    press('o');
    test->geometryRepetition = 1;
    renderFrames(1);
    EXPECT_EQ(216u * 50 * 50, test->positions.size());
    EXPECT_EQ(12u * 2 * 50 * 50, primitivesOfOnePass());
}
} // namespace
