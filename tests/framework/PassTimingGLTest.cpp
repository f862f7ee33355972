// Named passes and pipeline counters on the real driver: the outline adds its
// pass and GPU time to a frame of test 2; the counters of fixed draws are exact.
#include "SuperQuadricsTestsGLFixture.h"
#include "framework/PassTimer.h"
#include "framework/PipelineStatisticsQuery.h"

#include <algorithm>
#include <map>

namespace
{
using PassTimingGLTest = SuperQuadricsGLTest;

// The passes of `frames` frames of the test, with their GPU times added up per frame (median).
std::map<std::string, int> timedPasses(SuperQuadricsTests& test, int frames, double& gpuSumMedian)
{
    PassTimer& timer = PassTimer::instance();
    timer.start();
    capture([&] { test.renderScene(); }); // builds what the settings need, untimed below
    timer.discard();
    capture(
        [&]
        {
            for (int i = 0; i < frames; ++i)
                test.renderScene();
        });
    timer.finishPending();
    const std::vector<PassFrame> passFrames = timer.takeFrames();
    timer.stop();
    std::map<std::string, int> counts;
    for (const PassFrame& frame : passFrames)
        for (const PassSample& pass : frame.passes)
            ++counts[pass.name];
    std::vector<double> sums = passGpuSums(passFrames);
    std::sort(sums.begin(), sums.end());
    gpuSumMedian = sums.empty() ? 0.0 : sums[sums.size() / 2];
    return counts;
}

TEST_F(PassTimingGLTest, TheOutlineAddsItsPassAndGpuTime)
{
    double plainSum = 0.0;
    const std::map<std::string, int> plain = timedPasses(*test, 5, plainSum);
    EXPECT_EQ((std::map<std::string, int>{{"scene", 5}, {"hud", 5}}), plain);

    press('j');
    double outlineSum = 0.0;
    const std::map<std::string, int> outline = timedPasses(*test, 5, outlineSum);
    EXPECT_EQ((std::map<std::string, int>{{"scene", 5}, {"outline", 5}, {"hud", 5}}), outline);
    // The outline draws the solids a second time, as wide lines.
    EXPECT_GT(outlineSum, plainSum);
    EXPECT_GT(plainSum, 0.0);
}

TEST_F(PassTimingGLTest, TheTimerIsOffUntilStartedAndReadsNothing)
{
    PassTimer& timer = PassTimer::instance();
    ASSERT_FALSE(timer.active());
    capture([&] { test->renderScene(); });
    timer.finishPending();
    EXPECT_TRUE(timer.takeFrames().empty());
}

// Draws `count` triangles of the viewport's lower-left quarter in immediate mode.
void drawTriangles(int count)
{
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < count; ++i)
    {
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(0.0f, -1.0f);
        glVertex2f(-1.0f, 0.0f);
    }
    glEnd();
}

std::map<std::string, uint64_t> countsOf(const PipelineStatisticsQuery& query)
{
    std::map<std::string, uint64_t> counts;
    const std::vector<uint64_t> values = query.read();
    for (size_t i = 0; i < values.size(); ++i)
        counts[query.counterNames()[i]] = values[i];
    return counts;
}

TEST_F(PassTimingGLTest, PipelineCountersOfFixedDrawsAreExact)
{
    PipelineStatisticsQuery query;
    query.create();
    ASSERT_TRUE(query.available()) << query.unavailableReason();
    ASSERT_EQ("GL_ARB_pipeline_statistics_query", query.source());

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_POLYGON_SMOOTH);

    for (int triangles : {1, 7})
    {
        SCOPED_TRACE(triangles);
        query.begin();
        drawTriangles(triangles);
        query.end();
        const std::map<std::string, uint64_t> counts = countsOf(query);
        EXPECT_EQ(uint64_t(3 * triangles), counts.at("verticesSubmitted"));
        EXPECT_EQ(uint64_t(triangles), counts.at("primitivesSubmitted"));
        EXPECT_EQ(uint64_t(triangles), counts.at("clippingInputPrimitives"));
        EXPECT_EQ(0u, counts.at("tessEvaluationInvocations"));
    }

    // A quad over the whole window shades every pixel; this driver counts its fragment invocations in
    // blocks and reports a few rows more than the window has (640 x 486 here), so the count is
    // checked against the pixels and a bound of eight rows over them.
    const uint64_t pixels = uint64_t(gltest::windowWidth) * gltest::windowHeight;
    query.begin();
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    query.end();
    const uint64_t window = countsOf(query).at("fragmentShaderInvocations");
    EXPECT_GE(window, pixels);
    EXPECT_LE(window, pixels + 8u * gltest::windowWidth);
    // The lower-left quarter: a quarter of it, within the same bound.
    query.begin();
    glRectf(-1.0f, -1.0f, 0.0f, 0.0f);
    query.end();
    const uint64_t quarter = countsOf(query).at("fragmentShaderInvocations");
    EXPECT_GE(quarter, pixels / 4);
    EXPECT_LE(quarter, pixels / 4 + 8u * gltest::windowWidth / 2);

    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    query.destroy();
    EXPECT_FALSE(query.available());
}
} // namespace
