#pragma once
// Key names of the benchmark scenarios, as the README writes them, and the GLUT
// codes the tests' keyboard and specialKeys operations receive. No GL, no GLUT.

#include <string>
#include <vector>

// One key a scenario presses.
struct BenchmarkKey
{
    std::string name;     // as written: "F5", "space", "Escape", "k"
    bool special = false; // true: a function key, sent to specialKeys
    int code = 0;         // GLUT special-key code (F1 = 1 ... F12 = 12) or the character sent to keyboard

    bool operator==(const BenchmarkKey& other) const
    {
        return name == other.name && special == other.special && code == other.code;
    }
};

// The character code of Escape, which leaves a test.
constexpr int escapeKeyCode = 27;

// "F1" to "F12", "space", "Escape" or one printable character other than space.
// Returns false for any other text.
bool parseKeyName(const std::string& text, BenchmarkKey& key);

// Escape leaves the test: a scenario can't press it.
bool leavesTest(const BenchmarkKey& key);
