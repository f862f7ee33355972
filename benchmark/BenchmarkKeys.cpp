/*
 * Turns a scenario's key name into the code GLUT would deliver: "space", "Escape" and single
 * printable characters go to keyboard, "F1" to "F12" to specialKeys; leavesTest then flags Escape.
 */
#include "benchmark/BenchmarkKeys.h"

namespace
{
// GLUT_KEY_F1 to GLUT_KEY_F12 are 1 to 12.
constexpr int functionKeyCount = 12;
} // namespace

bool parseKeyName(const std::string& text, BenchmarkKey& key)
{
    if (text == "space")
    {
        key = BenchmarkKey{text, false, ' '};
        return true;
    }
    if (text == "Escape")
    {
        key = BenchmarkKey{text, false, escapeKeyCode};
        return true;
    }
    if (text.size() == 1)
    {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        // Space and DEL fall outside this range, so a lone " " is rejected and space must be
        // written "space".
        if (c > ' ' && c < 0x7f)
        {
            key = BenchmarkKey{text, false, c};
            return true;
        }
        return false;
    }
    if (text.size() >= 2 && text.size() <= 3 && text[0] == 'F' && text[1] >= '1' && text[1] <= '9')
    {
        int number = text[1] - '0';
        if (text.size() == 3)
        {
            if (text[1] != '1' || text[2] < '0' || text[2] > '9')
                return false;
            // "F12" gives 10 + 2 = 12; "F13" gives 13 and fails the next check.
            number = 10 + (text[2] - '0');
        }
        if (number > functionKeyCount)
            return false;
        key = BenchmarkKey{text, true, number};
        return true;
    }
    return false;
}

bool leavesTest(const BenchmarkKey& key)
{
    // A special key is never Escape, whatever its code.
    return !key.special && key.code == escapeKeyCode;
}
