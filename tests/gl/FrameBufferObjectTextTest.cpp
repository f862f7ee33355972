// The report texts of the framebuffer target, built without a GL context.
// Enumerant values are written as literal numbers here on purpose, so the tables
// are checked against the published values rather than against the same macros.

#include "gl/FrameBufferObject.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// One status value together with the line and completeness flag that frameBufferStatusReport must
// return for it.
struct StatusCase
{
    GLenum status;
    const char* line;
    bool complete;
};

// The table lists every line the report can produce. Only the complete status sets complete. Any
// value missing from the table, including 0, falls through to the unknown-error line, which prints
// the value in decimal.
TEST(FrameBufferStatusReport, EveryStatusHasItsLineAndOnlyCompleteSucceeds)
{
    const StatusCase cases[] = {
        {0x8CD5, "Framebuffer initialization is complete.", true},
        {0x8CD6, "Framebuffer incomplete, incomplete attachment.", false},
        {0x8CD7, "Framebuffer incomplete, missing attachment.", false},
        {0x8CD9, "Framebuffer incomplete, attached images must have same dimensions.", false},
        {0x8CDA, "Framebuffer incomplete, attached images must have same format.", false},
        {0x8CDB, "Framebuffer incomplete, missing draw buffer.", false},
        {0x8CDC, "Framebuffer incomplete, missing read buffer.", false},
        {0x8CDD, "Unsupported framebuffer format.", false},
        // Not in the table: the status in decimal.
        {0x8CD8, "Framebuffer unknown error: 36056", false},
        {0x8D56, "Framebuffer unknown error: 36182", false},
        {0, "Framebuffer unknown error: 0", false},
    };
    for (const StatusCase& c : cases)
    {
        const FrameBufferStatusReport report = frameBufferStatusReport(c.status);
        EXPECT_EQ(c.line, report.line) << "status " << c.status;
        EXPECT_EQ(c.complete, report.complete) << "status " << c.status;
    }
}

TEST(InternalFormatName, NamesKnownFormatsAndRejectsOthers)
{
    // The function takes an int, so values the table never lists, such as negative numbers, can be
    // passed in and must come back as "Unknown Format".
    const std::pair<int, const char*> cases[] = {
        {0x8050, "GL_RGB5"},
        {0x804F, "GL_RGB4"},
        {0x804E, "Unknown Format"}, // GL_RGB2_EXT is not in the list
        {0x8058, "GL_RGBA8"},
        {0x81A7, "GL_DEPTH_COMPONENT32"},
        {0x84F9, "GL_DEPTH_STENCIL"},
        {0x88F0, "GL_DEPTH24_STENCIL8"},
        {0x8CAC, "GL_DEPTH_COMPONENT32F"},
        {0x8CAD, "GL_DEPTH32F_STENCIL8"},
        {0x1901, "GL_STENCIL_INDEX"},
        {0x1902, "GL_DEPTH_COMPONENT"},
        {0x8D46, "GL_STENCIL_INDEX1"},
        {0x8D49, "GL_STENCIL_INDEX16"},
        {0x2A10, "GL_R3_G3_B2"},
        {0x8049, "GL_INTENSITY"},
        {0x1908, "GL_RGBA"},
        // A component count, a float and an sRGB format, and nonsense values.
        {4, "Unknown Format"},
        {0x881A, "Unknown Format"},
        {0x8C43, "Unknown Format"},
        {0, "Unknown Format"},
        {-1, "Unknown Format"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, internalFormatName(c.first)) << std::hex << c.first;
}

TEST(InternalFormatName, RecognisesExactlyTheListedFormats)
{
    // Each name the lookup may return appears once. This set is the reference the exhaustive scan
    // below is compared against.
    const std::set<std::string> listed = {
        "GL_STENCIL_INDEX",
        "GL_DEPTH_COMPONENT",
        "GL_ALPHA",
        "GL_RGB",
        "GL_RGBA",
        "GL_LUMINANCE",
        "GL_LUMINANCE_ALPHA",
        "GL_R3_G3_B2",
        "GL_ALPHA4",
        "GL_ALPHA8",
        "GL_ALPHA12",
        "GL_ALPHA16",
        "GL_LUMINANCE4",
        "GL_LUMINANCE8",
        "GL_LUMINANCE12",
        "GL_LUMINANCE16",
        "GL_LUMINANCE4_ALPHA4",
        "GL_LUMINANCE6_ALPHA2",
        "GL_LUMINANCE8_ALPHA8",
        "GL_LUMINANCE12_ALPHA4",
        "GL_LUMINANCE12_ALPHA12",
        "GL_LUMINANCE16_ALPHA16",
        "GL_INTENSITY",
        "GL_INTENSITY4",
        "GL_INTENSITY8",
        "GL_INTENSITY12",
        "GL_INTENSITY16",
        "GL_RGB4",
        "GL_RGB5",
        "GL_RGB8",
        "GL_RGB10",
        "GL_RGB12",
        "GL_RGB16",
        "GL_RGBA2",
        "GL_RGBA4",
        "GL_RGB5_A1",
        "GL_RGBA8",
        "GL_RGB10_A2",
        "GL_RGBA12",
        "GL_RGBA16",
        "GL_DEPTH_COMPONENT16",
        "GL_DEPTH_COMPONENT24",
        "GL_DEPTH_COMPONENT32",
        "GL_DEPTH_STENCIL",
        "GL_DEPTH24_STENCIL8",
        "GL_DEPTH_COMPONENT32F",
        "GL_DEPTH32F_STENCIL8",
        "GL_STENCIL_INDEX1",
        "GL_STENCIL_INDEX4",
        "GL_STENCIL_INDEX8",
        "GL_STENCIL_INDEX16",
    };
    // Every enumerant lies below 0x10000: each listed name must come out for
    // exactly one value, and nothing else may be named.
    std::multiset<std::string> named;
    // Scans all 65536 values and keeps every name returned. The multiset keeps duplicates, so a
    // name produced by two values is counted twice.
    for (int value = 0; value < 0x10000; ++value)
    {
        const std::string name = internalFormatName(value);
        if (name != "Unknown Format")
            named.insert(name);
    }
    // Equal sizes rule out a name being produced twice, and equal sets rule out a missing or extra
    // name. For example, if two values both gave "GL_RGBA", named would hold one entry more than
    // listed.
    EXPECT_EQ(listed.size(), named.size());
    EXPECT_EQ(listed, std::set<std::string>(named.begin(), named.end()));
}

TEST(AttachmentInfoText, SizeThenFormatName)
{
    // The text is the width, 'x' and the height, then a comma and the format name from
    // internalFormatName.
    EXPECT_EQ("1536x864, GL_RGBA8", attachmentInfoText(1536, 864, 0x8058));
    EXPECT_EQ("3072x1728, GL_DEPTH_STENCIL", attachmentInfoText(3072, 1728, 0x84F9));
    // Zero sizes and an unlisted format still give well-formed text.
    EXPECT_EQ("0x0, Unknown Format", attachmentInfoText(0, 0, 0));
}

// Builds an attachment from an object-type value and its prepared info text. The report prints a
// label chosen by the type, followed by this text.
FrameBufferAttachment texture(const std::string& info)
{
    return {0x1702 /* GL_TEXTURE */, info};
}

FrameBufferAttachment renderbuffer(const std::string& info)
{
    return {0x8D41 /* GL_RENDERBUFFER_EXT */, info};
}

// One packed renderbuffer fills two attachment points, so the same type and text appear under both
// the depth and the stencil label.
TEST(FrameBufferInfoText, PackedDepthStencilIsListedAsDepthAndAsStencil)
{
    FrameBufferInfo info;
    info.maxColourAttachments = 8;
    // Points 1 to 7 keep their default value, which the report treats as empty and skips.
    info.colourAttachments.resize(8);
    info.colourAttachments[0] = texture("3072x1728, GL_RGBA8");
    info.depthAttachment = renderbuffer("3072x1728, GL_DEPTH_STENCIL");
    info.stencilAttachment = renderbuffer("3072x1728, GL_DEPTH_STENCIL");

    EXPECT_EQ("\n===== FBO STATUS =====\n"
              "Max Number of Color Buffer Attachment Points: 8\n"
              "Color Attachment 0: GL_TEXTURE, 3072x1728, GL_RGBA8\n"
              "Depth Attachment:   GL_RENDERBUFFER, 3072x1728, GL_DEPTH_STENCIL\n"
              "Stencil Attachment: GL_RENDERBUFFER, 3072x1728, GL_DEPTH_STENCIL\n"
              "\n",
              frameBufferInfoText(info));
}

// The number printed is the entry's position in colourAttachments, and default entries in between
// produce no line.
TEST(FrameBufferInfoText, ListsOnlyOccupiedPointsByTheirIndex)
{
    FrameBufferInfo info;
    info.maxColourAttachments = 4;
    info.colourAttachments.resize(4);
    info.colourAttachments[1] = renderbuffer("16x8, GL_RGBA8");
    info.colourAttachments[3] = texture("16x8, GL_RGB5");

    EXPECT_EQ("\n===== FBO STATUS =====\n"
              "Max Number of Color Buffer Attachment Points: 4\n"
              "Color Attachment 1: GL_RENDERBUFFER, 16x8, GL_RGBA8\n"
              "Color Attachment 3: GL_TEXTURE, 16x8, GL_RGB5\n"
              "\n",
              frameBufferInfoText(info));
}

// With an object type that is neither a texture nor a renderbuffer, only the label is printed,
// with no text and no line break. The stencil label therefore follows on the same line, and
// maxColourAttachments keeps its default of 0.
TEST(FrameBufferInfoText, OtherObjectTypeGetsOnlyItsLabel)
{
    FrameBufferInfo info;
    info.depthAttachment = {0x8218 /* GL_FRAMEBUFFER_DEFAULT */, ""};
    info.stencilAttachment = renderbuffer("2x2, GL_STENCIL_INDEX8");

    EXPECT_EQ("\n===== FBO STATUS =====\n"
              "Max Number of Color Buffer Attachment Points: 0\n"
              "Depth Attachment:   Stencil Attachment: GL_RENDERBUFFER, 2x2, GL_STENCIL_INDEX8\n"
              "\n",
              frameBufferInfoText(info));
}
} // namespace
