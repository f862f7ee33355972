// The submission caches on the real driver: the rule for rebuilding them (a mark frees every cache and
// builds the method's; F5 rebuilds when its buffers are missing), what each method draws from, and
// buffers whose upload was incomplete, which are never drawn from nor uploaded again before a rebuild.
#include "framework/SubmissionCaches.h"
#include "SanitizerSkip.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
const VBOTestMode allMethods[] = {USE_NO_CACHING_METHOD_1, USE_NO_CACHING_METHOD_2, USE_VERTEX_ARRAYS,
                                  USE_DISPLAY_LISTS, USE_VBOS};

// Two blocks of float triangles (positions only): block 0 holds 4 triangles, block 1 holds 2. Each block
// is one display-list run. remakeArrays counts its calls.
class Triangles : public SubmissionGeometry
{
  public:
    std::vector<float> blocks[2] = {std::vector<float>(4 * 9, 0.25f), std::vector<float>(2 * 9, 0.5f)};
    int remakes = 0;
    // When set, the buffers of block 0 claim this many vertices, read from `large`.
    std::size_t largeVertices = 0;
    const void* large = nullptr;

    std::size_t blockCount() const override { return 2; }
    GeometryBlock clientBlock(std::size_t block) const override
    {
        GeometryBlock arrays;
        arrays.arrays.type = GL_FLOAT;
        arrays.arrays.positions.pointer = blocks[block].data();
        arrays.vertices = blocks[block].size() / 3;
        return arrays;
    }
    void bufferBlock(std::size_t block,
                     const std::function<void(const GeometryBlock&)>& upload) const override
    {
        GeometryBlock arrays = clientBlock(block);
        if (block == 0 && large != nullptr)
        {
            arrays.arrays.positions.pointer = large;
            arrays.vertices = largeVertices;
        }
        upload(arrays);
    }
    std::size_t displayListRuns() const override { return 2; }
    void remakeArrays() override { ++remakes; }
};

// Each block's run: all its triangles.
PrimitiveRun trianglesOf(std::size_t block)
{
    PrimitiveRun run;
    run.primitive = GL_TRIANGLES;
    run.corners = block == 0 ? 12 : 6;
    return run;
}

// The triangles one pass of method draws (both blocks, each one run), counted by the driver.
GLuint primitivesOfOnePass(SubmissionCaches& caches, Triangles& geometry, VBOTestMode method)
{
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    caches.beginPass(method, true, geometry);
    for (std::size_t block = 0; block < 2; ++block)
    {
        caches.useBlock(block);
        caches.draw(trianglesOf(block), block);
    }
    caches.endPass();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    return primitives;
}

GLuint positionBuffer(const SubmissionCaches& caches, std::size_t block)
{
    const SubmissionCaches::BlockBuffers* buffers = caches.buffersOf(block);
    return buffers != nullptr ? buffers->positions : 0;
}

class SubmissionCachesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        while (glGetError() != GL_NO_ERROR)
        {
        }
        caches.reserveDisplayListName();
    }
    void TearDown() override
    {
        caches.freeCaches();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    }

    Triangles geometry;
    SubmissionCaches caches;
};
} // namespace

TEST(CacheRebuildDueTest, AMarkRebuildsEveryMethodAndMissingBuffersOnlyTheBufferMethod)
{
    for (VBOTestMode method : allMethods)
    {
        EXPECT_TRUE(cacheRebuildDue(method, true, false)) << vboTestModeLogName(method);
        EXPECT_TRUE(cacheRebuildDue(method, true, true)) << vboTestModeLogName(method);
        EXPECT_FALSE(cacheRebuildDue(method, false, false)) << vboTestModeLogName(method);
        EXPECT_EQ(method == USE_VBOS, cacheRebuildDue(method, false, true)) << vboTestModeLogName(method);
    }
}

TEST_F(SubmissionCachesTest, TheFirstDrawRebuildsAndAMarkFreesListsAndBuffers)
{
    EXPECT_TRUE(caches.outOfDate()) << "nothing is built at the start";
    const SubmissionCaches::Rebuild first = caches.rebuildIfDue(USE_VBOS, geometry);
    EXPECT_TRUE(first.rebuilt);
    EXPECT_FALSE(first.buffersIncomplete);
    EXPECT_FALSE(caches.outOfDate());
    EXPECT_EQ(1, geometry.remakes);
    const GLuint buffers[] = {positionBuffer(caches, 0), positionBuffer(caches, 1)};
    for (GLuint buffer : buffers)
        ASSERT_TRUE(glIsBuffer(buffer));
    EXPECT_FALSE(caches.rebuildIfDue(USE_VBOS, geometry).rebuilt) << "no second rebuild without a mark";

    // Marked, then drawn with display lists: the buffers go, the lists are named and compiled by the pass.
    caches.markOutOfDate();
    EXPECT_TRUE(caches.rebuildIfDue(USE_DISPLAY_LISTS, geometry).rebuilt);
    EXPECT_EQ(2, geometry.remakes);
    for (GLuint buffer : buffers)
        EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_EQ(nullptr, caches.buffersOf(0));
    EXPECT_EQ(6u, primitivesOfOnePass(caches, geometry, USE_DISPLAY_LISTS));
    ASSERT_TRUE(caches.displayListCompiled(0));
    ASSERT_TRUE(caches.displayListCompiled(1));
    const GLuint list = caches.firstDisplayList;
    ASSERT_TRUE(glIsList(list));
    ASSERT_TRUE(glIsList(list + 1));

    // Marked, then drawn with client arrays: the lists go and nothing is built.
    caches.markOutOfDate();
    EXPECT_TRUE(caches.rebuildIfDue(USE_VERTEX_ARRAYS, geometry).rebuilt);
    EXPECT_FALSE(glIsList(list));
    EXPECT_FALSE(glIsList(list + 1));
    EXPECT_FALSE(caches.displayListCompiled(0));
    EXPECT_EQ(nullptr, caches.buffersOf(0));
    EXPECT_EQ(6u, primitivesOfOnePass(caches, geometry, USE_VERTEX_ARRAYS));
}

TEST_F(SubmissionCachesTest, BuffersFreedByARebuildUnderAnotherMethodAreUploadedAgainWithoutRemaking)
{
    caches.rebuildIfDue(USE_VBOS, geometry);
    const GLuint before = positionBuffer(caches, 0);
    ASSERT_TRUE(glIsBuffer(before));
    // Other methods draw without touching the buffers until a rebuild.
    EXPECT_FALSE(caches.rebuildIfDue(USE_NO_CACHING_METHOD_2, geometry).rebuilt);
    EXPECT_TRUE(glIsBuffer(before));

    caches.markOutOfDate();
    EXPECT_TRUE(caches.rebuildIfDue(USE_VERTEX_ARRAYS, geometry).rebuilt);
    EXPECT_FALSE(glIsBuffer(before));
    EXPECT_EQ(2, geometry.remakes);
    EXPECT_FALSE(caches.rebuildIfDue(USE_VERTEX_ARRAYS, geometry).rebuilt);

    // Back to buffers without a mark: they are missing, so the draw uploads them (and remakes nothing).
    EXPECT_TRUE(caches.rebuildDue(USE_VBOS, geometry));
    const SubmissionCaches::Rebuild again = caches.rebuildIfDue(USE_VBOS, geometry);
    EXPECT_TRUE(again.rebuilt);
    EXPECT_FALSE(again.buffersIncomplete);
    EXPECT_EQ(2, geometry.remakes);
    ASSERT_TRUE(glIsBuffer(positionBuffer(caches, 0)));
    ASSERT_TRUE(glIsBuffer(positionBuffer(caches, 1)));
    EXPECT_EQ(6u, primitivesOfOnePass(caches, geometry, USE_VBOS));
    EXPECT_FALSE(caches.rebuildIfDue(USE_VBOS, geometry).rebuilt);
}

TEST_F(SubmissionCachesTest, EveryMethodDrawsEveryBlockAndF5ReadsTheBuffers)
{
    for (VBOTestMode method : allMethods)
    {
        caches.markOutOfDate();
        caches.rebuildIfDue(method, geometry);
        EXPECT_EQ(6u, primitivesOfOnePass(caches, geometry, method)) << vboTestModeLogName(method);
    }
    // F5 draws from the buffers, the other methods from client memory: without block 0's client array,
    // only F5 still draws its triangles.
    const std::vector<float> kept = geometry.blocks[0];
    std::vector<float>().swap(geometry.blocks[0]);
    EXPECT_EQ(6u, primitivesOfOnePass(caches, geometry, USE_VBOS));
    EXPECT_EQ(2u, primitivesOfOnePass(caches, geometry, USE_VERTEX_ARRAYS));
    EXPECT_EQ(2u, primitivesOfOnePass(caches, geometry, USE_NO_CACHING_METHOD_1));
    geometry.blocks[0] = kept;
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(SubmissionCachesTest, AnF5RunPastTheEndOfTheBuffersIsNotDrawn)
{
    caches.rebuildIfDue(USE_VBOS, geometry);
    caches.beginPass(USE_VBOS, true, geometry);
    caches.useBlock(1);
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    PrimitiveRun run = trianglesOf(1);
    run.corners += 3; // one triangle more than block 1's buffers hold
    caches.draw(run, 1);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    caches.endPass();
    GLuint primitives = 1;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    EXPECT_EQ(0u, primitives);
}

namespace
{
std::size_t virtualMemoryBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmSize:")
        {
            std::size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        std::getline(status, key);
    }
    return 0;
}
} // namespace

TEST_F(SubmissionCachesTest, AnIncompleteUploadIsNeverDrawnFromNorRetriedBeforeTheNextRebuild)
{
    TL_SKIP_UNDER_SANITIZER();
    // Block 0's buffer claims 1 GiB read from untouched zero pages; the address space left to the driver
    // cannot hold a copy of it.
    const std::size_t bytes = std::size_t(1) << 30;
    void* zeros = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, zeros);
    geometry.large = zeros;
    geometry.largeVertices = bytes / (3 * sizeof(float));

    rlimit previous{};
    ASSERT_EQ(0, getrlimit(RLIMIT_AS, &previous));
    rlimit limited = previous;
    limited.rlim_cur = virtualMemoryBytes() + (std::size_t(256) << 20);
    ASSERT_EQ(0, setrlimit(RLIMIT_AS, &limited));
    const SubmissionCaches::Rebuild rebuild = caches.rebuildIfDue(USE_VBOS, geometry);
    ASSERT_EQ(0, setrlimit(RLIMIT_AS, &previous));
    while (glGetError() != GL_NO_ERROR)
    {
    } // the driver's out-of-memory error

    EXPECT_TRUE(rebuild.rebuilt);
    EXPECT_TRUE(rebuild.buffersIncomplete);
    ASSERT_NE(nullptr, caches.buffersOf(0));
    EXPECT_FALSE(caches.buffersOf(0)->complete);
    EXPECT_TRUE(caches.buffersOf(1)->complete);
    caches.beginPass(USE_VBOS, true, geometry);
    EXPECT_FALSE(caches.blockDrawable(0));
    EXPECT_TRUE(caches.blockDrawable(1));
    caches.endPass();
    // Only block 1 is drawn, and the upload is not tried again frame after frame.
    EXPECT_EQ(2u, primitivesOfOnePass(caches, geometry, USE_VBOS));
    EXPECT_FALSE(caches.rebuildIfDue(USE_VBOS, geometry).rebuilt);
    EXPECT_EQ(2u, primitivesOfOnePass(caches, geometry, USE_VBOS));

    // The next rebuild uploads again, here with the block's own arrays.
    geometry.large = nullptr;
    munmap(zeros, bytes);
    caches.markOutOfDate();
    const SubmissionCaches::Rebuild next = caches.rebuildIfDue(USE_VBOS, geometry);
    EXPECT_TRUE(next.rebuilt);
    EXPECT_FALSE(next.buffersIncomplete);
    EXPECT_EQ(6u, primitivesOfOnePass(caches, geometry, USE_VBOS));
}
