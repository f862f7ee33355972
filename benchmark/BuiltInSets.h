#pragma once
// The benchmark's built-in scenario sets, per test, as scenario text (the same
// "name: keys" lines a scenario file holds), so they go through one parser.
//
//   methods     each submission method (test 1: its three draw calls)
//   lighting    the six lighting models with the start method (test 1 has no
//               lighting: one scenario, the start state)
//   effects     fog, texturing, sphere and environment mapping, outlines, motion
//               blur, tessellation levels 1/8/32/64 with each adaptive metric and
//               the geometry-stage modes (test 1: wireframe, background, HUD,
//               VSync, auto-rotation)
//   all         methods x lighting, then effects
//   production  test 2 only: a sweep of steps and layers (rebuild times)

#include <string>
#include <vector>

// The set names a test offers, in the order above.
std::vector<std::string> builtInSetNames(int test);

// Whether name is a set of any test.
bool isBuiltInSetName(const std::string& name);

// The scenario text of a test's set; false when the test has no such set.
bool builtInSetText(int test, const std::string& name, std::string& text);
