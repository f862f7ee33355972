// What the HUD costs in a frame of test 1 (VBO Tests) on the real driver, in an
// 800 x 600 window with VSync off: whole frames (scene, HUD, frame rate, swap)
// with the HUD hidden, shown from its cache, and drawn directly with bitmaps
// every frame as before the cache. Run with interleaved repetitions so the three
// share the machine's noise:
//   build/bench/bench_hud_cost --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// The figure is the ratio of the medians, shown / hidden.

#include "framework/BitmapTextCache.h"
#include "vbotest/VBOTests.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

namespace
{
constexpr int windowWidth = 800;
constexpr int windowHeight = 600;

VBOTests* scene = nullptr;

// The frame's HUD and frame rate as they were drawn before the cache: bitmaps every frame.
void drawDirectly()
{
    drawBitmapLines(scene->hudLines(), scene->hudTextColour(), scene->screenWidth, scene->screenHeight);
    const std::string text = scene->frameRateText.empty() ? std::string("1517.5 FPS") : scene->frameRateText;
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    drawBitmapLines({{frameRateTextX(scene->screenWidth, text), frameRateTextY(scene->screenHeight), text}}, red,
                    scene->screenWidth, scene->screenHeight);
}

void renderFrames(benchmark::State& state, int showUIInformation, FrameHook hook)
{
    scene->showUIInformation = showUIInformation;
    scene->updateHUD = true;
    beforeBufferSwap = hook;
    std::ostringstream log; // the frame-rate lines
    std::streambuf* previous = std::cout.rdbuf(log.rdbuf());
    for (auto _ : state)
    {
        scene->renderScene();
        glutMainLoopEvent();
    }
    std::cout.rdbuf(previous);
    beforeBufferSwap = nullptr;
    state.SetItemsProcessed(state.iterations());
}

void BM_FrameHUDHidden(benchmark::State& state)
{
    renderFrames(state, 0, nullptr);
}

void BM_FrameHUDCached(benchmark::State& state)
{
    renderFrames(state, 1, nullptr);
}

void BM_FrameHUDDrawnDirectly(benchmark::State& state)
{
    renderFrames(state, 0, drawDirectly);
}

BENCHMARK(BM_FrameHUDHidden)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_FrameHUDCached)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_FrameHUDDrawnDirectly)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

void displayNothing() {}
} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "needs an X display (e.g. Xvfb)\n");
        return 2;
    }
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ACCUM | GLUT_ALPHA | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("Tessaloom HUD cost");
    glutDisplayFunc(displayNothing);
    if (glewInit() != GLEW_OK)
        return 2;

    std::ostringstream startUp;
    std::streambuf* previous = std::cout.rdbuf(startUp.rdbuf());
    auto test = std::make_unique<VBOTests>(windowWidth, windowHeight, false);
    test->changeSize(windowWidth, windowHeight);
    test->useVSynch = 0;
    std::cout.rdbuf(previous);
    scene = test.get();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    previous = std::cout.rdbuf(startUp.rdbuf());
    test->close();
    std::cout.rdbuf(previous);
    return 0;
}
