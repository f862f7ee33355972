#pragma once
// A real SuperQuadricsTests on the GL test window: built, sized like the
// window, driven frame by frame and key by key with its output captured, and
// its finished frames read back before the buffers are swapped.

#include "GLTestEnvironment.h"
#include "superquadrics/SuperQuadricsTests.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// What std::cout received while the action ran.
inline std::string capture(const std::function<void()>& action)
{
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    action();
    std::cout.rdbuf(previous);
    return captured.str();
}

// The colour buffer of a finished frame, row 0 at the bottom.
struct FramePixels
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    std::array<int, 3> at(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

class SuperQuadricsGLTest : public ::testing::Test
{
  protected:
    std::unique_ptr<SuperQuadricsTests> test;
    std::string constructionOutput;

    static FramePixels& lastFrame()
    {
        static FramePixels frame;
        return frame;
    }

    static void keepFrame()
    {
        FramePixels& frame = lastFrame();
        frame.width = gltest::windowWidth;
        frame.height = gltest::windowHeight;
        frame.rgb.assign(static_cast<size_t>(frame.width) * frame.height * 3, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    }

    void SetUp() override
    {
        constructionOutput = capture(
            [&]
            {
                test = std::make_unique<SuperQuadricsTests>(gltest::windowWidth, gltest::windowHeight,
                                                            "Textures/", "texture.png", false);
                test->changeSize(gltest::windowWidth, gltest::windowHeight);
            });
        beforeBufferSwap = keepFrame;
    }

    void TearDown() override
    {
        beforeBufferSwap = nullptr;
        if (test)
        {
            capture([&] { test->close(); });
            test.reset();
        }
        glUseProgram(0);
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    // Closes the test (as GLUT does before the window goes) and deletes it.
    void closeTest()
    {
        if (test)
        {
            capture([&] { test->close(); });
            test.reset();
        }
    }

    // A new test, sized like the window, as the entry point makes it.
    void makeFreshTest()
    {
        closeTest();
        constructionOutput = capture(
            [&]
            {
                test = std::make_unique<SuperQuadricsTests>(gltest::windowWidth, gltest::windowHeight,
                                                            "Textures/", "texture.png", false);
                test->changeSize(gltest::windowWidth, gltest::windowHeight);
            });
    }

    // Renders frames; returns what they printed. The last frame is in lastFrame().
    std::string renderFrames(int count)
    {
        return capture(
            [&]
            {
                for (int i = 0; i < count; ++i)
                    test->renderScene();
            });
    }

    std::string press(unsigned char key)
    {
        return capture([&] { test->keyboard(key, 0, 0); });
    }

    std::string pressSpecial(int key)
    {
        return capture([&] { test->specialKeys(key, 0, 0); });
    }

    // Holds the two lights where they are, so frames differ only by the settings.
    void holdLights(float angle = 0.5f)
    {
        test->lightSinAngle = angle;
        test->lightCosAngle = angle;
    }
};
