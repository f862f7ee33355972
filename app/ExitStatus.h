#pragma once
// The exit statuses of the program (docs/reliability.md lists them). Scripted runs
// (-frames, -benchmark) end with the first that applies, in this order: an
// interruption, a failed benchmark, a model, a texture, a picture; interactive
// runs end with 0 after the window closes.

class TestInterface;

namespace exitstatus
{
constexpr int ok = 0;
// Benchmark: a scenario failed, a last frame did not match its reference (-validate), the results
// could not be written, or the window was closed.
constexpr int runFailed = 1;
// Bad input found before the window opens (options, scenarios, folders).
constexpr int badInput = 2;
constexpr int modelNotLoaded = 3;
constexpr int textureNotLoaded = 4;
constexpr int screenshotNotSaved = 5;
// Ended by a signal after the current frame: 128 + its number (130 SIGINT, 143 SIGTERM).
constexpr int signalBase = 128;
} // namespace exitstatus

// modelNotLoaded or textureNotLoaded when the test could not load one, otherwise ok.
int loadFailureStatus(const TestInterface& test);
