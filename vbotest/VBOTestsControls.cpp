/*
 * Builds test 1's key table once, as a static, and sends both keyboard and special keys through
 * it, so a key's action, log line, HUD hint and benchmark tag all come from one row.
 * VBOTestsKeyState holds references into the test's own fields, so applying a row changes the test
 * in place. The HUD, the key listing and the built-in sets all read that same table. The listing
 * fills a state from a fresh SceneView and DRAW_ARRAYS, so its texts show the start values.
 */
#include "vbotest/VBOTestsControls.h"

#include "framework/SceneView.h"

#include <string>

namespace
{
using S = VBOTestsKeyState;

// Any nonzero value reads as "true", so a flag of 2 logs the same as 1.
const char* trueFalseText(int value)
{
    return value != 0 ? "true" : "false";
}

// One instantiation per mode gives each F-key row its own action. The KeyResult is left untouched
// because choosing a mode asks nothing more of the test.
template <DrawMode mode> void chooseDrawMode(S& s, KeyResult&)
{
    s.currentVBOTest = mode;
}
std::string drawModeLine(const S& s)
{
    return std::string("currentVBOTest: ") + drawModeName(s.currentVBOTest);
}

// The UI information row template takes this accessor as a template argument to reach the flag it
// toggles.
int32_t& uiInformationFlag(S& s)
{
    return s.showUIInformation;
}
constexpr char uiInformationLogLabel[] = "Toggle UI Information: ";
std::string uiInformationHUDText(const S& s)
{
    // The hint names the state a press would give: with showUIInformation at 1 it says "off.", and
    // with any other value it says "on.".
    return std::string("Press 'u' key to toggle UI Information Display ") + (s.showUIInformation == 1 ? "off." : "on.");
}

// The effects set's scenarios of test 1.
constexpr KeyBenchmarkTag effect(const char* name, int position)
{
    return {"effects", name, position};
}
// Tags the F1 to F3 rows into the "methods" set at positions 1 to 3, in the order of DrawMode's
// values.
constexpr KeyBenchmarkTag method(const char* name, int position)
{
    return {"methods", name, position};
}
} // namespace

// Every mode and no default: a mode added without a name stops the build (-Werror=switch).
const char* drawModeName(DrawMode mode)
{
    switch (mode)
    {
    case DRAW_ELEMENTS:
        return "DRAW_ELEMENTS";
    case DRAW_RANGE_ELEMENTS:
        return "DRAW_RANGE_ELEMENTS";
    case DRAW_ARRAYS:
        return "DRAW_ARRAYS";
    }
    // This is reached only when mode holds a value outside the enum, such as a cast 3, which then
    // reads as the start mode.
    return "DRAW_ARRAYS";
}

// Every row: key, condition, action, log line, HUD text.
const KeyTable<VBOTestsKeyState>& vboTestsKeyTable()
{
    // Built on the first call and kept afterwards, so every caller shares the same rows. 'r' has
    // no tag and the F-key rows have no HUD text, so they join no effects set and give no hint
    // line.
    static const KeyTable<S> table = {
        {'v', nullptr, [](S& s, KeyResult&) { s.useVSynch = toggled(s.useVSynch); },
         [](const S& s) { return onOffLine("Toggle VSynch: ", s.useVSynch); },
         [](const S&) { return std::string("Press 'v' key to toggle VSynch on/off."); }, effect("vsync", 4)},
        // Test 1 logs auto-rotation as true or false.
        {'a', nullptr, [](S& s, KeyResult&) { s.autoRotate = toggled(s.autoRotate); },
         [](const S& s) { return std::string("Toggle AutoRotate: ") + trueFalseText(s.autoRotate); },
         [](const S&) { return std::string("Press 'a' key to toggle AutoRotate on/off."); }, effect("auto-rotate", 5)},
        {'r', nullptr, [](S&, KeyResult& result) { result.resetCamera = true; },
         [](const S&) { return std::string("Camera reset."); },
         [](const S&) { return std::string("Press 'r' key to reset the camera."); }},
        {'b', nullptr, [](S& s, KeyResult&) { s.blackOrWhiteBackground = !s.blackOrWhiteBackground; },
         [](const S& s) { return onOffLine("Toggle BlackOrWhiteBackground: ", s.blackOrWhiteBackground); },
         [](const S& s)
         {
             return std::string("Press 'b' key to toggle ") + (s.blackOrWhiteBackground ? "Black" : "White") +
                    " background.";
         },
         effect("black-background", 2)},
        {'w', nullptr, [](S& s, KeyResult&) { s.wireframe = toggled(s.wireframe); },
         [](const S& s) { return onOffLine("Toggle Wireframe: ", s.wireframe); },
         [](const S& s)
         { return std::string("Press 'w' key to toggle Wireframe ") + (s.wireframe == 1 ? "off." : "on."); },
         effect("wireframe", 1)},
        uiInformationKeyRow<S, uiInformationFlag, uiInformationLogLabel, uiInformationHUDText>(effect("hud", 3)),
        escapeKeyRow<S, vboTestsName>(),
        {specialKey(1), nullptr, chooseDrawMode<DRAW_ARRAYS>, drawModeLine, nullptr, method("draw-arrays", 1)},
        {specialKey(2), nullptr, chooseDrawMode<DRAW_ELEMENTS>, drawModeLine, nullptr, method("draw-elements", 2)},
        {specialKey(3), nullptr, chooseDrawMode<DRAW_RANGE_ELEMENTS>, drawModeLine, nullptr,
         method("draw-range-elements", 3)},
    };
    return table;
}

KeyResult applyVBOTestsKey(unsigned char key, VBOTestsKeyState& state)
{
    return applyKeyRow(vboTestsKeyTable(), keyboardKey(key), state);
}

KeyResult applyVBOTestsSpecialKey(int key, VBOTestsKeyState& state)
{
    // The key is wrapped with specialKey, as the F1 to F3 rows were, so those rows are found here
    // and not through applyVBOTestsKey.
    return applyKeyRow(vboTestsKeyTable(), specialKey(key), state);
}

std::vector<HUDLine> vboTestsHUDLines(const VBOTestsKeyState& state, int screenHeight)
{
    // Setting lines step down 15 pixels from the top: a window 600 high puts "VBO: on" at 585 and
    // the mode at 540. The hints stay at fixed heights from 85 down to 10, whatever the height.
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

std::vector<KeyListing> vboTestsKeyListing()
{
    std::vector<KeyListing> listing;
    appendKeyListing(vboTestsKeyTable(),
                     [](auto use)
                     {
                         SceneView view;
                         DrawMode currentVBOTest = DRAW_ARRAYS;
                         // The references bind by position, so this order must match
                         // VBOTestsKeyState's members. The locals live only for this call, so use
                         // must not keep the state.
                         S state{view.useVSynch, view.autoRotate,        view.blackOrWhiteBackground,
                                 view.wireframe, view.showUIInformation, currentVBOTest};
                         use(state);
                     },
                     listing);
    return listing;
}

BuiltInSetsDescription vboTestsBuiltInSets()
{
    // The effects and methods sets come from the row tags, and lighting is then replaced with the
    // single "unlit" entry.
    BuiltInSetsDescription sets = taggedBuiltInSets(vboTestsKeyListing());
    sets.lighting = {{"unlit", ""}};
    return sets;
}
