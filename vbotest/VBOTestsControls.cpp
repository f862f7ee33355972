#include "vbotest/VBOTestsControls.h"

#include "framework/TestList.h"

#include <string>

namespace
{
using S = VBOTestsKeyState;

const char* trueFalseText(int value)
{
    return value != 0 ? "true" : "false";
}

template <DrawMode mode> void chooseDrawMode(S& s, KeyResult&)
{
    s.currentVBOTest = mode;
}
std::string drawModeLine(const S& s)
{
    return std::string("currentVBOTest: ") + drawModeName(s.currentVBOTest);
}
} // namespace

const char* drawModeName(DrawMode mode)
{
    switch (mode)
    {
    case DRAW_ELEMENTS:
        return "DRAW_ELEMENTS";
    case DRAW_RANGE_ELEMENTS:
        return "DRAW_RANGE_ELEMENTS";
    case DRAW_ARRAYS:
    default:
        return "DRAW_ARRAYS";
    }
}

// Every row: key, condition, action, log line, HUD text.
const KeyTable<VBOTestsKeyState>& vboTestsKeyTable()
{
    static const KeyTable<S> table = {
        {'v', nullptr, [](S& s, KeyResult&) { s.useVSynch = toggled(s.useVSynch); },
         [](const S& s) { return onOffLine("Toggle VSynch: ", s.useVSynch); },
         [](const S&) { return std::string("Press 'v' key to toggle VSynch on/off."); }},
        // Test 1 logs auto-rotation as true or false.
        {'a', nullptr, [](S& s, KeyResult&) { s.autoRotate = toggled(s.autoRotate); },
         [](const S& s) { return std::string("Toggle AutoRotate: ") + trueFalseText(s.autoRotate); },
         [](const S&) { return std::string("Press 'a' key to toggle AutoRotate on/off."); }},
        {'r', nullptr, [](S&, KeyResult& result) { result.resetCamera = true; },
         [](const S&) { return std::string("Camera reset."); },
         [](const S&) { return std::string("Press 'r' key to reset the camera."); }},
        {'b', nullptr, [](S& s, KeyResult&) { s.blackOrWhiteBackground = !s.blackOrWhiteBackground; },
         [](const S& s) { return onOffLine("Toggle BlackOrWhiteBackground: ", s.blackOrWhiteBackground); },
         [](const S& s)
         {
             return std::string("Press 'b' key to toggle ") + (s.blackOrWhiteBackground ? "Black" : "White") +
                    " background.";
         }},
        {'w', nullptr, [](S& s, KeyResult&) { s.wireframe = toggled(s.wireframe); },
         [](const S& s) { return onOffLine("Toggle Wireframe: ", s.wireframe); },
         [](const S& s)
         { return std::string("Press 'w' key to toggle Wireframe ") + (s.wireframe == 1 ? "off." : "on."); }},
        {'u', nullptr, [](S& s, KeyResult&) { s.showUIInformation = toggled(s.showUIInformation); },
         [](const S& s) { return onOffLine("Toggle UI Information: ", s.showUIInformation); },
         [](const S& s)
         {
             return std::string("Press 'u' key to toggle UI Information Display ") +
                    (s.showUIInformation == 1 ? "off." : "on.");
         }},
        {27, nullptr, [](S&, KeyResult& result) { result.leaveMainLoop = true; },
         [](const S&) { return escapeLogLine(testName(vboTestsNumber)); }, nullptr},
        {specialKey(1), nullptr, chooseDrawMode<DRAW_ARRAYS>, drawModeLine, nullptr},
        {specialKey(2), nullptr, chooseDrawMode<DRAW_ELEMENTS>, drawModeLine, nullptr},
        {specialKey(3), nullptr, chooseDrawMode<DRAW_RANGE_ELEMENTS>, drawModeLine, nullptr},
    };
    return table;
}

KeyResult applyVBOTestsKey(unsigned char key, VBOTestsKeyState& state)
{
    return applyKeyRow(vboTestsKeyTable(), keyboardKey(key), state);
}

KeyResult applyVBOTestsSpecialKey(int key, VBOTestsKeyState& state)
{
    return applyKeyRow(vboTestsKeyTable(), specialKey(key), state);
}

std::vector<HUDLine> vboTestsHUDLines(const VBOTestsKeyState& state, int screenHeight)
{
    const int top = screenHeight;
    const auto keyText = [&state](int key) { return keyHUDText(vboTestsKeyTable(), key, state); };
    return {
        {1, top - 15, "VBO: on"},
        {1, top - 30, std::string("VSynch: ") + onOffText(state.useVSynch)},
        {1, top - 45, std::string("AutoRotate: ") + onOffText(state.autoRotate)},
        {1, top - 60, std::string("currentVBOTest: ") + drawModeName(state.currentVBOTest)},
        {1, 85, keyText('b')},
        {1, 70, keyText('w')},
        {1, 55, keyText('a')},
        {1, 40, keyText('r')},
        {1, 25, keyText('v')},
        {1, 10, keyText('u')},
    };
}
