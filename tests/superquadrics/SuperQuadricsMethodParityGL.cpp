// The super quadrics scene draws the same picture by every submission method in every pass: the outline
// pass in the outline colour, and the display list answering the colour, shading and tessellation keys
// after it was compiled, as the buffers do.

#include "SuperQuadricsTestsGLFixture.h"

#include <string>
#include <vector>

using namespace Tessaloom;

namespace
{
// Rows at the top that hold the frame-rate text.
constexpr int frameRateRows = 20;

const VBOTestMode allMethods[] = {USE_NO_CACHING_METHOD_1, USE_NO_CACHING_METHOD_2, USE_VERTEX_ARRAYS,
                                  USE_DISPLAY_LISTS, USE_VBOS};

class SuperQuadricsMethodParityTest : public SuperQuadricsGLTest
{
  protected:
    // The starting settings with small solids and no HUD, drawing by `method`; the next frame rebuilds.
    void startWith(VBOTestMode method)
    {
        static_cast<ShadedSceneSettings&>(*test) = ShadedSceneSettings(method);
        test->showUIInformation = 0;
        test->slices = test->segments = 6;
        // Light tessellation, so that frames stay quick on a software rasteriser.
        test->tessellationLevel = 6.0f;
        test->useAdaptiveTessellation = false;
        test->geometryNeedsRebuild = true;
    }

    // One frame from the same light angles and shader timer, so frames differ only by the settings.
    FramePixels still()
    {
        holdLights();
        test->timer = 0.0f;
        renderFrames(1);
        return lastFrame();
    }

    static int differingPixels(const FramePixels& a, const FramePixels& b)
    {
        int count = 0;
        for (int y = 0; y < a.height - frameRateRows; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.at(x, y) != b.at(x, y))
                    ++count;
        return count;
    }

    static int pixelsOf(const FramePixels& frame, std::array<int, 3> colour)
    {
        int count = 0;
        for (int y = 0; y < frame.height - frameRateRows; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (frame.at(x, y) == colour)
                    ++count;
        return count;
    }

    // Presses a sequence of keys: characters, or F-keys written as "F10".
    void pressAll(const std::vector<std::string>& keys)
    {
        for (const std::string& key : keys)
        {
            if (key.size() > 1 && key[0] == 'F')
                pressSpecial(std::stoi(key.substr(1)));
            else
                press(static_cast<unsigned char>(key[0]));
        }
    }
};

TEST_F(SuperQuadricsMethodParityTest, OutlinePassDrawsInTheOutlineColourByEveryMethod)
{
    for (LightingModel model : {FIXED_PIPELINE, PHONG})
    {
        FramePixels reference;
        for (VBOTestMode method : {USE_VBOS, USE_NO_CACHING_METHOD_1, USE_NO_CACHING_METHOD_2,
                                   USE_VERTEX_ARRAYS, USE_DISPLAY_LISTS})
        {
            startWith(method);
            test->currentLightingModel = model;
            still(); // builds the caches (compiles the lists) in the colour pass
            test->useOutline = 1;
            const FramePixels outlined = still();
            // Black edges on the white background, thick enough to be seen around every solid.
            EXPECT_GT(pixelsOf(outlined, {0, 0, 0}), 2000) << vboTestModeLogName(method) << ", model " << model;
            if (reference.rgb.empty())
                reference = outlined;
            else
                EXPECT_EQ(0, differingPixels(reference, outlined)) << vboTestModeLogName(method) << ", model " << model;
        }
    }
}

TEST_F(SuperQuadricsMethodParityTest, KeysAfterTheListIsCompiledChangeThePictureAsWithBuffers)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> setup; // before the first frame, which compiles the list
        std::vector<std::string> keys;  // after it
        bool needsTessellation;
    };
    const std::vector<std::string> lowerLevel(3, "n");
    const Case cases[] = {
        {"colours", {}, {"c"}, false},
        {"colours, outline", {"j"}, {"c"}, false},
        {"colours, tessellation", {"F10"}, {"c"}, true},
        {"tessellation level", {"F10"}, lowerLevel, true},
        {"tessellation alpha", {"F10"}, {"7", "7", "7", "7", "7", "7", "7", "7"}, true},
        {"LOD model", {"F10"}, {"0"}, true},
        {"Oren-Nayar", {"F10"}, {"d"}, true},
        {"fog", {"F10"}, {"f"}, true},
        {"texturing", {"F10"}, {"t"}, true},
    };
    for (const Case& c : cases)
    {
        FramePixels before[2];
        FramePixels after[2];
        const VBOTestMode methods[2] = {USE_VBOS, USE_DISPLAY_LISTS};
        for (int m = 0; m < 2; ++m)
        {
            startWith(methods[m]);
            if (c.needsTessellation && !test->capabilities.tessellation)
                break;
            pressAll(c.setup);
            before[m] = still();
            ASSERT_FALSE(test->geometryNeedsRebuild);
            pressAll(c.keys);
            EXPECT_FALSE(test->geometryNeedsRebuild) << c.name << ": the key must act without a rebuild";
            after[m] = still();
        }
        if (after[1].rgb.empty())
            continue; // no tessellation on this driver
        EXPECT_GT(differingPixels(before[0], after[0]), 2000) << c.name << ": the key changes the picture";
        EXPECT_EQ(0, differingPixels(before[0], before[1])) << c.name << ": before the key";
        EXPECT_EQ(0, differingPixels(after[0], after[1])) << c.name << ": after the key";
    }
}
} // namespace
