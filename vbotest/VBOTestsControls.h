#pragma once
// The keys and HUD lines of the VBO test (test 1) as plain data: its key table
// and the HUD built from it. No GL: VBOTests prints the log line, resets the
// camera and leaves the main loop as the result says.

#include "framework/FrameHelpers.h"
#include "framework/KeyTable.h"

#include <cstdint>
#include <vector>

// The test's name: its window title and its Escape line.
inline constexpr char vboTestsName[] = "VBO Tests";

enum DrawMode
{
    DRAW_ARRAYS = 0,
    DRAW_ELEMENTS = 1,
    DRAW_RANGE_ELEMENTS = 2,
};

// "DRAW_ARRAYS", "DRAW_ELEMENTS" or "DRAW_RANGE_ELEMENTS".
const char* drawModeName(DrawMode mode);

// The fields of the test that its keys change and its HUD reads, where the test keeps them.
struct VBOTestsKeyState
{
    int32_t& useVSynch;
    int32_t& autoRotate;
    bool& blackOrWhiteBackground; // true: white background
    int32_t& wireframe;
    int32_t& showUIInformation;
    DrawMode& currentVBOTest;
};

// Every key of test 1: 'v' 'a' 'r' 'b' 'w' 'u', Escape and F1 to F3.
const KeyTable<VBOTestsKeyState>& vboTestsKeyTable();

// A keyboard key (letters in either case) and a GLUT special key.
KeyResult applyVBOTestsKey(unsigned char key, VBOTestsKeyState& state);
KeyResult applyVBOTestsSpecialKey(int key, VBOTestsKeyState& state);

// The HUD of test 1 in a window screenHeight pixels high: the settings at the
// top left, the key hints at the bottom left.
std::vector<HUDLine> vboTestsHUDLines(const VBOTestsKeyState& state, int screenHeight);

// Every row of the key table, with its log and HUD text from the start state.
std::vector<KeyListing> vboTestsKeyListing();

// The built-in benchmark sets: the tagged rows, and the start state as the one lighting scenario.
BuiltInSetsDescription vboTestsBuiltInSets();
