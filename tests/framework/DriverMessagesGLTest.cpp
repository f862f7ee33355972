// Driver messages and debug groups on a real debug context (TL_GL_TEST_DEBUG_CONTEXT=1): a bad call
// is counted by type and severity, and each pass of a frame of test 2 is a debug group of its name.
#include "SuperQuadricsTestsGLFixture.h"
#include "framework/DriverMessages.h"
#include "framework/PassTimer.h"

#include <vector>

namespace
{
using DriverMessagesGLTest = SuperQuadricsGLTest;

GLint groupDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &depth);
    return depth;
}

bool hasCount(const DriverMessageSummary& summary, const char* type, const char* severity)
{
    for (const DriverMessageCount& count : summary.counts)
        if (count.type == type && count.severity == severity && count.count > 0)
            return true;
    return false;
}

TEST_F(DriverMessagesGLTest, ABadCallIsCountedByTypeAndSeverity)
{
    ASSERT_TRUE(debugContextGranted());
    DriverMessages& messages = DriverMessages::instance();
    ASSERT_TRUE(messages.start()) << messages.unavailableReason();
    // The first frame builds shader variants (llvmpipe reports a compile as a performance message).
    capture([&] { test->renderScene(); });
    messages.take();
    capture([&] { test->renderScene(); });
    const DriverMessageSummary frame = messages.take();
    EXPECT_EQ(0, frame.total) << driverMessagesLine("frame", frame) << ": "
                              << (frame.firstTexts.empty() ? "" : frame.firstTexts[0]);

    glEnable(0x7fff); // no such capability: GL_INVALID_ENUM
    EXPECT_EQ(static_cast<GLenum>(GL_INVALID_ENUM), glGetError());
    const DriverMessageSummary summary = messages.take();
    EXPECT_GE(summary.total, 1);
    EXPECT_TRUE(hasCount(summary, "error", "high")) << driverMessagesLine("bad", summary);
    ASSERT_FALSE(summary.firstTexts.empty());
    EXPECT_FALSE(summary.firstTexts[0].empty());
    messages.stop();
    glEnable(0x7fff);
    glGetError();
    EXPECT_EQ(0, messages.take().total) << "stopped: nothing counted";
}

TEST_F(DriverMessagesGLTest, EachPassIsADebugGroupOfItsNameOnlyWhenAsked)
{
    DriverMessages& messages = DriverMessages::instance();
    ASSERT_TRUE(messages.start());
    PassTimer& timer = PassTimer::instance();
    ASSERT_FALSE(timer.active());
    const GLint base = groupDepth();

    // Off: a pass pushes nothing.
    {
        const PassScope pass("scene");
        EXPECT_EQ(base, groupDepth());
    }
    timer.setDebugGroups(true);
    {
        const PassScope outer("scene");
        EXPECT_EQ(base + 1, groupDepth());
        {
            const PassScope inner("outline");
            EXPECT_EQ(base + 2, groupDepth());
        }
        EXPECT_EQ(base + 1, groupDepth());
    }
    EXPECT_EQ(base, groupDepth());
    messages.take();

    // The group messages carry the pass names (they are left out of the counts otherwise).
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_PUSH_GROUP, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    capture([&] { test->renderScene(); });
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_PUSH_GROUP, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    press('j');
    capture([&] { test->renderScene(); });
    const DriverMessageSummary groups = messages.take();
    timer.setDebugGroups(false);
    messages.stop();
    EXPECT_EQ(base, groupDepth()) << "every group of the frame was closed";
    EXPECT_EQ((std::vector<std::string>{"scene", "hud"}), groups.firstTexts);
    EXPECT_EQ(2, groups.total) << driverMessagesLine("frame", groups);
}
} // namespace
