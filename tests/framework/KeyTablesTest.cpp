// The key tables of the three tests as tables: every key a test has (as the
// key tables of its controls and HUD list them) has exactly one row among the
// tables the test reads, and no other key has one; letters act in either case
// and function keys never meet characters. Test 1's keys, log lines and HUD,
// which only the end-to-end test covered, are checked line by line. The shaded
// scenes' log lines are checked by their own controls tests.

#include "framework/SceneKeyTable.h"
#include "app/TestList.h"
#include "benchmark/ScenarioParsing.h"
#include "modelloader/ModelLoaderControls.h"
#include "superquadrics/SuperQuadricsControls.h"
#include "vbotest/VBOTestsControls.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int escape = 27;

// A key as the tests' key lists name it: 'v', ' ', "F1" ... "F12", "Esc".
struct KeyName
{
    int code;
    std::string name;
};

std::vector<KeyName> keys(const std::string& characters, int lastFunctionKey)
{
    std::vector<KeyName> result;
    for (char c : characters)
        result.push_back({static_cast<unsigned char>(c), c == ' ' ? "space" : std::string(1, c)});
    for (int f = 1; f <= lastFunctionKey; ++f)
        result.push_back({specialKey(f), "F" + std::to_string(f)});
    result.push_back({escape, "Esc"});
    return result;
}

// The keys of each test, written out from its key lists (test 1: v a r b w u,
// Escape, F1-F3; test 2: the shared keys and z x o p e u space; test 3: the
// shared keys and q u e space), not from the tables.
std::map<int, std::vector<KeyName>> keysOfEachTest()
{
    const std::string shared = "varbwcg1234567890ldftsjk[]nm";
    return {
        {vboTestsNumber, keys("varbwu", 3)},
        {superQuadricsTestsNumber, keys(shared + "zxopeu ", 12)},
        {modelLoaderTestsNumber, keys(shared + "que ", 12)},
    };
}

// The key codes of a table's rows.
template <class State>
std::vector<int> rowKeys(const KeyTable<State>& table)
{
    std::vector<int> codes;
    for (const KeyRow<State>& row : table)
        codes.push_back(row.key);
    return codes;
}

// The rows a test reads: its own table, then (tests 2 and 3) the shared one.
std::vector<int> rowKeysOfTest(int test)
{
    std::vector<int> codes;
    if (test == vboTestsNumber)
        codes = rowKeys(vboTestsKeyTable());
    else if (test == superQuadricsTestsNumber)
        codes = rowKeys(superQuadricsKeyTable());
    else
        codes = rowKeys(modelLoaderKeyTable());
    if (test != vboTestsNumber)
        for (int code : rowKeys(sceneKeyTable()))
            codes.push_back(code);
    return codes;
}

SceneCapabilities fullDriver()
{
    SceneCapabilities capabilities;
    capabilities.tessellation = true;
    capabilities.geometryShader = true;
    capabilities.frameBufferObject = true;
    capabilities.depthStencil = true;
    return capabilities;
}

// Test 1's fields, as VBOTests starts them.
struct VBOTestsFields
{
    int32_t useVSynch = 1;
    int32_t autoRotate = 0;
    bool blackOrWhiteBackground = true;
    int32_t wireframe = 0;
    int32_t showUIInformation = 1;
    DrawMode currentVBOTest = DRAW_ARRAYS;

    VBOTestsKeyState state()
    {
        return {useVSynch, autoRotate, blackOrWhiteBackground, wireframe, showUIInformation, currentVBOTest};
    }
};
} // namespace

TEST(KeyTables, EveryKeyOfEachTestHasExactlyOneRow)
{
    for (const auto& [test, testKeys] : keysOfEachTest())
    {
        SCOPED_TRACE(testName(test));
        const std::vector<int> rows = rowKeysOfTest(test);
        std::set<int> expected;
        for (const KeyName& key : testKeys)
        {
            expected.insert(key.code);
            int count = 0;
            for (int code : rows)
                count += code == key.code ? 1 : 0;
            EXPECT_EQ(1, count) << "key " << key.name;
        }
        for (int code : rows)
            EXPECT_EQ(1u, expected.count(code)) << "a row for key code " << code << ", which the test does not have";
    }
}

TEST(KeyTables, LettersActInEitherCaseAndFunctionKeysNeverMeetCharacters)
{
    // Control characters share codes with GLUT's function keys (Ctrl-A = 1 = F1).
    for (int code = 1; code <= 12; ++code)
    {
        VBOTestsFields vbo;
        VBOTestsKeyState vboState = vbo.state();
        EXPECT_FALSE(applyVBOTestsKey(static_cast<unsigned char>(code), vboState).handled) << code;
        EXPECT_EQ(DRAW_ARRAYS, vbo.currentVBOTest);

        SuperQuadricsSceneSettings quadrics;
        ModelLoaderSettings model;
        SceneView view;
        const SceneCapabilities driver = fullDriver();
        EXPECT_FALSE(applySuperQuadricsKey(static_cast<unsigned char>(code), quadrics, view, driver).handled);
        EXPECT_FALSE(applyModelLoaderKey(static_cast<unsigned char>(code), model, view, driver).handled);
        EXPECT_EQ(USE_VBOS, quadrics.currentVBOTest);
        EXPECT_EQ(USE_DISPLAY_LISTS, model.currentVBOTest);
    }
    // Upper case acts as lower case; other characters stand for themselves ('{' is not '[').
    for (unsigned char upper = 'A'; upper <= 'Z'; ++upper)
    {
        const unsigned char lower = upper - 'A' + 'a';
        SuperQuadricsSceneSettings a, b;
        SceneView viewA, viewB;
        const SceneCapabilities driver = fullDriver();
        const KeyResult byLower = applySuperQuadricsKey(lower, a, viewA, driver);
        const KeyResult byUpper = applySuperQuadricsKey(upper, b, viewB, driver);
        EXPECT_EQ(byLower.handled, byUpper.handled) << upper;
        EXPECT_EQ(byLower.logLine, byUpper.logLine) << upper;
    }
    SuperQuadricsSceneSettings settings;
    SceneView view;
    EXPECT_FALSE(applySuperQuadricsKey('{', settings, view, fullDriver()).handled);
    EXPECT_FALSE(applySuperQuadricsKey('}', settings, view, fullDriver()).handled);
    EXPECT_EQ(0.6f, view.motionBlurSize);
}

TEST(KeyTables, EachTestLeavesWithItsOwnName)
{
    VBOTestsFields vbo;
    VBOTestsKeyState vboState = vbo.state();
    const KeyResult first = applyVBOTestsKey(escape, vboState);

    SuperQuadricsSceneSettings quadrics;
    ModelLoaderSettings model;
    SceneView view;
    const KeyResult second = applySuperQuadricsKey(escape, quadrics, view, fullDriver());
    const KeyResult third = applyModelLoaderKey(escape, model, view, fullDriver());

    EXPECT_EQ("\nEscape pressed, now exiting Test: VBO Tests.\n", first.logLine);
    EXPECT_EQ("\nEscape pressed, now exiting Test: Super Quadrics Tests.\n", second.logLine);
    EXPECT_EQ("\nEscape pressed, now exiting Test: Model Loader Tests.\n", third.logLine);
    for (const KeyResult* result : {&first, &second, &third})
        EXPECT_TRUE(result->leaveMainLoop);
}

TEST(TestList, NumbersAndNamesOfTheThreeTests)
{
    ASSERT_EQ(3u, testList().size());
    EXPECT_STREQ("VBO Tests", testName(1));
    EXPECT_STREQ("Super Quadrics Tests", testName(2));
    EXPECT_STREQ("Model Loader Tests", testName(3));
    // A number that names no test is test 1, as "-test" takes it.
    for (int number : {0, 4, -1, 1000})
        EXPECT_EQ(1, testListEntry(number).number) << number;
    EXPECT_EQ(3, defaultTestNumber);
    for (const TestListEntry& entry : testList())
        EXPECT_EQ(&entry, &testListEntry(entry.number));
}

// Test 1: every key with its log line, in
// order from the starting state, and what it changes.
TEST(VBOTestsKeys, EveryKeyLogsItsLineAndChangesItsField)
{
    VBOTestsFields fields;
    VBOTestsKeyState state = fields.state();
    struct Case
    {
        int key;
        bool special;
        const char* line; // "" for a key that writes nothing
    };
    const Case cases[] = {
        {'v', false, "Toggle VSynch: off"},
        {'V', false, "Toggle VSynch: on"},
        {'a', false, "Toggle AutoRotate: true"},
        {'A', false, "Toggle AutoRotate: false"},
        {'r', false, "Camera reset."},
        {'b', false, "Toggle BlackOrWhiteBackground: off"},
        {'w', false, "Toggle Wireframe: on"},
        {'W', false, "Toggle Wireframe: off"},
        {'u', false, "Toggle UI Information: off"},
        {'c', false, ""},
        {'1', false, ""},
        {' ', false, ""},
        {1, true, "currentVBOTest: DRAW_ARRAYS"},
        {3, true, "currentVBOTest: DRAW_RANGE_ELEMENTS"},
        {2, true, "currentVBOTest: DRAW_ELEMENTS"},
        {4, true, ""},
        {12, true, ""},
    };
    for (const Case& c : cases)
    {
        const KeyResult result = c.special ? applyVBOTestsSpecialKey(c.key, state)
                                           : applyVBOTestsKey(static_cast<unsigned char>(c.key), state);
        EXPECT_EQ(c.line, result.logLine) << c.key;
        EXPECT_EQ(std::string(c.line).empty(), !result.handled) << c.key;
        EXPECT_EQ(c.key == 'r', result.resetCamera) << c.key;
        EXPECT_FALSE(result.leaveMainLoop) << c.key;
        EXPECT_FALSE(result.rebuildCaches) << c.key;
    }
    EXPECT_EQ(1, fields.useVSynch);
    EXPECT_EQ(0, fields.autoRotate);
    EXPECT_FALSE(fields.blackOrWhiteBackground);
    EXPECT_EQ(0, fields.wireframe);
    EXPECT_EQ(0, fields.showUIInformation);
    EXPECT_EQ(DRAW_ELEMENTS, fields.currentVBOTest); // F4 and F12 left it alone
}

TEST(VBOTestsKeys, HUDAtTheStartAndAfterKeys)
{
    VBOTestsFields fields;
    VBOTestsKeyState state = fields.state();
    const std::vector<HUDLine> start = {
        {1, 585, "VBO: on"},
        {1, 570, "VSynch: on"},
        {1, 555, "AutoRotate: off"},
        {1, 540, "currentVBOTest: DRAW_ARRAYS"},
        {1, 85, "Press 'b' key to toggle Black background."},
        {1, 70, "Press 'w' key to toggle Wireframe on."},
        {1, 55, "Press 'a' key to toggle AutoRotate on/off."},
        {1, 40, "Press 'r' key to reset the camera."},
        {1, 25, "Press 'v' key to toggle VSynch on/off."},
        {1, 10, "Press 'u' key to toggle UI Information Display off."},
    };
    EXPECT_EQ(start, vboTestsHUDLines(state, 600));

    for (unsigned char key : {'v', 'a', 'b', 'w', 'u'})
        applyVBOTestsKey(key, state);
    applyVBOTestsSpecialKey(3, state);
    const std::vector<HUDLine> after = {
        {1, 285, "VBO: on"},
        {1, 270, "VSynch: off"},
        {1, 255, "AutoRotate: on"},
        {1, 240, "currentVBOTest: DRAW_RANGE_ELEMENTS"},
        {1, 85, "Press 'b' key to toggle White background."},
        {1, 70, "Press 'w' key to toggle Wireframe off."},
        {1, 55, "Press 'a' key to toggle AutoRotate on/off."},
        {1, 40, "Press 'r' key to reset the camera."},
        {1, 25, "Press 'v' key to toggle VSynch on/off."},
        {1, 10, "Press 'u' key to toggle UI Information Display on."},
    };
    EXPECT_EQ(after, vboTestsHUDLines(state, 300));
}

// What the benchmark learns from a key: it acted, its condition refused it, or it acted while the HUD
// shows "Not Supported!" for the geometry stage.
TEST(KeyTables, OutcomeOfEachKeyOnDriversWithoutAFeature)
{
    SceneCapabilities noGeometryShaders = fullDriver();
    noGeometryShaders.geometryShader = false;
    SceneCapabilities noTessellation = fullDriver();
    noTessellation.tessellation = false;
    const KeyOutcome done = KeyOutcome::Done, refused = KeyOutcome::Refused,
                     notSupported = KeyOutcome::NotSupported;
    struct Case
    {
        int key; // GLUT special key, or a character
        bool special;
        KeyOutcome withoutGeometryShaders;
        KeyOutcome withoutTessellation;
    } cases[] = {{7, true, done, done},         {8, true, notSupported, done}, {9, true, notSupported, done},
                 {10, true, done, refused},     {11, true, notSupported, refused},
                 {12, true, notSupported, refused}, {5, true, done, done},  {'8', false, refused, refused},
                 {'f', false, done, done},      {'{', false, KeyOutcome::NoRow, KeyOutcome::NoRow}};
    for (const Case& c : cases)
        for (const SceneCapabilities* driver : {&noGeometryShaders, &noTessellation})
        {
            ModelLoaderSettings settings;
            SceneView view;
            const SceneKeyResult result = c.special ? applyModelLoaderSpecialKey(c.key, settings, view, *driver)
                                                    : applyModelLoaderKey(static_cast<unsigned char>(c.key),
                                                                          settings, view, *driver);
            EXPECT_EQ(driver == &noGeometryShaders ? c.withoutGeometryShaders : c.withoutTessellation, result.outcome)
                << c.key << (driver == &noGeometryShaders ? " without geometry shaders" : " without tessellation");
            EXPECT_EQ(result.outcome == KeyOutcome::Refused || result.outcome == KeyOutcome::NoRow,
                      result.logLine.empty())
                << c.key;
        }
}

// "-list": one entry per key of each test's key list above, and every built-in set's scenarios parse and
// press only keys the test lists.
TEST(TestList, KeyListingAndBuiltInSetsFollowTheTables)
{
    for (const auto& [test, testKeys] : keysOfEachTest())
    {
        SCOPED_TRACE(testName(test));
        const TestListEntry& entry = testListEntry(test);
        std::multiset<std::string> listed;
        for (const KeyListing& key : entry.keys())
            listed.insert(key.key);
        std::multiset<std::string> expected;
        for (const KeyName& key : testKeys)
            expected.insert(key.name == "Esc" ? "Escape" : key.name);
        EXPECT_EQ(expected, listed);

        const BuiltInSetsDescription sets = entry.benchmarkSets();
        for (const std::string& name : builtInSetNames(sets))
        {
            std::string text;
            ASSERT_TRUE(builtInSetText(sets, name, text)) << name;
            const ScenarioParseResult parsed = parseScenarioText(text);
            ASSERT_TRUE(parsed.ok()) << name << ": " << parsed.error;
            EXPECT_FALSE(parsed.scenarios.empty()) << name;
            for (const Scenario& scenario : parsed.scenarios)
                for (const BenchmarkKey& key : scenario.keys)
                    EXPECT_EQ(1u, listed.count(key.name)) << name << " " << scenario.name << " " << key.name;
        }
    }
}
