#pragma once
// A GoogleTest environment that opens one GLUT window with the program's display
// mode (double-buffered RGBA with alpha, depth, stencil and accumulation buffers)
// and initialises GLEW, so tests can construct the real classes on a real context.
// Every GL test binary links this file's main().

namespace gltest
{
// Size of the window the environment creates.
constexpr int windowWidth = 640;
constexpr int windowHeight = 480;

// Swaps the window's buffers (tests that read the front buffer use it).
void swapBuffers();

// Lets GLUT process pending window events once.
void pumpEvents();
} // namespace gltest
