#pragma once
// The window values that every test has and that the shared keys change and
// the HUD shows: size, VSync, auto-rotation, background, wireframe, HUD and
// motion blur. TestInterface derives from it, so a test holds its one SceneView
// and hands itself to the key and HUD functions, which need no GL context.

#include <cstdint>

struct SceneView
{
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t useVSynch = 1;
    int32_t autoRotate = 0;
    bool blackOrWhiteBackground = true; // true: white background
    int32_t wireframe = 0;
    int32_t showUIInformation = 1;
    bool useMotionBlurForScene = false; // false: NO_USE, true: ACCUM BUFFER
    float motionBlurSize = 0.6f;
    bool resetAccumulationBuffer = false;
};
