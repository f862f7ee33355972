/*
 * Tests the scenario language: single key names and their codes, whole scenario texts with
 * comments, blank lines and carriage returns, error messages with their line numbers, and the
 * built-in scenario sets of tests 1 to 3. parseKeyName and parseScenarioText are checked against
 * tables. keysText turns parsed keys back into space-separated names for comparison, and the set
 * tests fetch each set's text with builtInSetText before parsing it.
 */
#include "app/TestList.h"
#include "benchmark/BenchmarkKeys.h"
#include "benchmark/BuiltInSets.h"
#include "benchmark/ScenarioParsing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
TEST(BenchmarkKeys, NamesAndCodes)
{
    // Row: the text, whether it is a key name, whether it is one of the function keys, and the
    // code expected for it.
    struct Case
    {
        const char* text;
        bool known;
        bool special;
        int code;
    } cases[] = {
        {"F1", true, true, 1},    {"F9", true, true, 9},      {"F10", true, true, 10},
        {"F12", true, true, 12},  {"space", true, false, 32}, {"Escape", true, false, 27},
        {"a", true, false, 'a'},  {"A", true, false, 'A'},    {"[", true, false, '['},
        {"~", true, false, '~'},  {"#", true, false, '#'},    {"F", true, false, 'F'},
        {"F0", false, false, 0},  {"F13", false, false, 0},   {"F01", false, false, 0},
        {"f1", false, false, 0},  {"F1x", false, false, 0},   {"Space", false, false, 0},
        {"esc", false, false, 0}, {"", false, false, 0},      {" ", false, false, 0},
        {"\t", false, false, 0},  {"\x7f", false, false, 0},  {"\xc3\xa9", false, false, 0},
        {"ab", false, false, 0},
    };
    // F1 to F12 are special and their number is the code; space and Escape have codes 32 and 27;
    // one printable character, a lone F included, is its own code. Names are exact: F0, F13, a
    // leading zero, lower-case f1, Space, esc, whitespace, DEL, multi-byte text and two letters
    // are all refused.
    for (const Case& c : cases)
    {
        BenchmarkKey key;
        ASSERT_EQ(c.known, parseKeyName(c.text, key)) << "'" << c.text << "'";
        if (!c.known)
            continue;
        // The stored name is the text exactly as written.
        EXPECT_EQ(c.text, key.name);
        EXPECT_EQ(c.special, key.special) << c.text;
        EXPECT_EQ(c.code, key.code) << c.text;
    }
}

TEST(ScenarioParsing, CommentsBlankLinesCarriageReturnsAndEveryKind)
{
    // Lines starting with # after optional blanks are comments, but a # after the colon is a key.
    // Blanks around the name and colon are trimmed, tabs separate keys like spaces, and the \r
    // ending a CRLF line is dropped, so the last key is 2, not 2 followed by \r.
    const std::string text = "# methods\n"
                             "\n"
                             "   \t\n"
                             "  vbo-phong : F5 2\r\n"
                             "\tspaced:\tspace  a  A\n"
                             "   # indented comment\n"
                             "start:\n"
                             "punct.1_x: [ ] ; : # F12";
    const ScenarioParseResult result = parseScenarioText(text);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(4u, result.scenarios.size());
    EXPECT_EQ("vbo-phong", result.scenarios[0].name);
    EXPECT_EQ("F5 2", keysText(result.scenarios[0].keys));
    EXPECT_TRUE(result.scenarios[0].keys[0].special);
    EXPECT_EQ(5, result.scenarios[0].keys[0].code);
    EXPECT_EQ("spaced", result.scenarios[1].name);
    EXPECT_EQ(' ', result.scenarios[1].keys[0].code);
    EXPECT_EQ("space a A", keysText(result.scenarios[1].keys));
    EXPECT_EQ("start", result.scenarios[2].name);
    // A name with no keys after the colon is a valid, empty scenario.
    EXPECT_TRUE(result.scenarios[2].keys.empty());
    EXPECT_EQ("punct.1_x", result.scenarios[3].name);
    // Only the first colon ends the name; a later ':' is a key.
    EXPECT_EQ("[ ] ; : # F12", keysText(result.scenarios[3].keys));
}

TEST(ScenarioParsing, ErrorsNameTheLine)
{
    // Names must not contain / or spaces, start with a dot, or be as long as 101 characters. A
    // duplicate name reports both lines, and bytes outside printable ASCII appear as \x escapes in
    // the message. The NUL case passes an explicit length of 12 so that the embedded NUL is kept.
    struct Case
    {
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"", 0, "no scenarios"},
        {"# only a comment\n\n  \n", 0, "no scenarios"},
        {"a: F1\nb F2\n", 2, "line 2: expected 'name: keys...', found no ':'"},
        {"a: F13\n", 1, "line 1: unknown key 'F13'"},
        {"# c\n\na: F1 f1\n", 3, "line 3: unknown key 'f1'"},
        {"a: F1 ab", 1, "unknown key 'ab'"},
        {"a: \xc3\xa9", 1, "unknown key '\\xc3\\xa9'"},
        {": F1", 1, "line 1: the scenario has no name"},
        {"../up: F1", 1, "line 1: bad scenario name '../up'"},
        {"a/b: F1", 1, "bad scenario name"},
        {"two words: F1", 1, "bad scenario name"},
        {".hidden: F1", 1, "bad scenario name"},
        {std::string(101, 'n') + ": F1", 1, "bad scenario name"},
        {"a: F1\n\nb: F2\na: F3\n", 4, "line 4: scenario name 'a' is already used on line 1"},
        {"quit: F1 Escape", 1, "line 1: scenario 'quit' presses Escape, which leaves the test"},
        {std::string("a: F1\nb:\0 F2\n", 12), 2, "line 2: holds a NUL character"},
    };
    for (const Case& c : cases)
    {
        const ScenarioParseResult result = parseScenarioText(c.text);
        EXPECT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(c.line, result.errorLine) << c.text;
        EXPECT_NE(std::string::npos, result.error.find(c.message)) << c.text << " -> " << result.error;
        EXPECT_TRUE(result.scenarios.empty()) << c.text;
    }
}

// The unknown-key message lists what a scenario may press: each kind it names is taken, and Escape,
// which a scenario may not press, is not named.
TEST(ScenarioParsing, UnknownKeyMessageNamesExactlyThePressableKeys)
{
    const ScenarioParseResult refused = parseScenarioText("a: Ctrl\n");
    EXPECT_EQ("line 1: unknown key 'Ctrl' (F1-F12, space or one printable character)", refused.error);
    // '!' to '~' is 94 characters, so the scenario holds 12 + 1 + 94 keys.
    std::string pressable = "a:";
    for (int f = 1; f <= 12; ++f)
        pressable += " F" + std::to_string(f);
    pressable += " space";
    for (char c = '!'; c <= '~'; ++c)
        pressable += std::string(" ") + c;
    const ScenarioParseResult accepted = parseScenarioText(pressable);
    ASSERT_TRUE(accepted.ok()) << accepted.error;
    EXPECT_EQ(12u + 1u + 94u, accepted.scenarios[0].keys.size());
    EXPECT_FALSE(parseScenarioText("a: Escape").ok());
}

TEST(BuiltInSets, EverySetOfEveryTestParsesWithUniqueNames)
{
    // Walks every set of every test; a set of n scenarios with unique names gives a std::set of
    // size n.
    for (int test = 1; test <= 3; ++test)
        for (const std::string& set : builtInSetNames(testListEntry(test).benchmarkSets()))
        {
            std::string text;
            ASSERT_TRUE(builtInSetText(testListEntry(test).benchmarkSets(), set, text)) << test << " " << set;
            const ScenarioParseResult parsed = parseScenarioText(text);
            ASSERT_TRUE(parsed.ok()) << test << " " << set << ": " << parsed.error;
            std::set<std::string> names;
            for (const Scenario& s : parsed.scenarios)
                names.insert(s.name);
            EXPECT_EQ(parsed.scenarios.size(), names.size()) << test << " " << set;
        }
}

TEST(BuiltInSets, ContentsPerTest)
{
    // Returns an empty list if the set is absent or fails to parse; the EXPECT inside records an
    // absent set without stopping the test.
    auto scenarios = [](int test, const char* set)
    {
        std::string text;
        EXPECT_TRUE(builtInSetText(testListEntry(test).benchmarkSets(), set, text));
        return parseScenarioText(text).scenarios;
    };
    // Returns a pointer into list, so the lists are kept in named variables below to keep those
    // pointers valid.
    auto find = [](const std::vector<Scenario>& list, const std::string& name) -> const Scenario*
    {
        for (const Scenario& s : list)
            if (s.name == name)
                return &s;
        return nullptr;
    };

    std::string unused;
    // Sets differ per test: tests 1 and 3 have no production set, and names are exact, so method
    // is unknown. isBuiltInSetName takes no test, and a file name with an extension is not a set
    // name.
    EXPECT_FALSE(builtInSetText(testListEntry(1).benchmarkSets(), "production", unused));
    EXPECT_FALSE(builtInSetText(testListEntry(3).benchmarkSets(), "production", unused));
    EXPECT_FALSE(builtInSetText(testListEntry(2).benchmarkSets(), "method", unused));
    EXPECT_TRUE(isBuiltInSetName("production"));
    EXPECT_FALSE(isBuiltInSetName("methods.txt"));

    EXPECT_EQ(3u, scenarios(1, "methods").size());
    EXPECT_EQ(5u, scenarios(2, "methods").size());
    EXPECT_EQ(6u, scenarios(3, "lighting").size());
    // all = methods x lighting, then effects.
    for (int test = 1; test <= 3; ++test)
        EXPECT_EQ(scenarios(test, "methods").size() * scenarios(test, "lighting").size() +
                      scenarios(test, "effects").size(),
                  scenarios(test, "all").size())
            << test;
    const auto all1 = scenarios(1, "all");
    const auto all2 = scenarios(2, "all");
    const auto effects2 = scenarios(2, "effects");
    const auto effects3 = scenarios(3, "effects");
    const auto production = scenarios(2, "production");
    ASSERT_NE(nullptr, find(all2, "vbo-gooch"));
    EXPECT_EQ("F5 6", keysText(find(all2, "vbo-gooch")->keys));
    ASSERT_NE(nullptr, find(all1, "draw-elements"));

    // Environment mapping is test 3's. The tessellation sweep is capped for a
    // software driver: test 2 lowers its mesh to 10 steps and goes from level 1 to
    // 16, test 3 stays at level 1 with each metric.
    EXPECT_NE(nullptr, find(effects3, "environment-mapping"));
    EXPECT_EQ(nullptr, find(effects2, "environment-mapping"));
    // n31 is 31 presses of n, each written as " n", so substr(0, 2 * 16) keeps 16 presses.
    const std::string n31 = [] {
        std::string keys;
        for (int i = 0; i < 31; ++i)
            keys += " n";
        return keys;
    }();
    // z28 is 28 presses of z, each followed by a space, so it joins directly onto the next key
    // name.
    std::string z28;
    for (int i = 0; i < 28; ++i)
        z28 += "z ";
    struct Expected
    {
        const std::vector<Scenario>* set;
        const char* name;
        std::string keys;
    };
    const Expected expectations[] = {
        {&effects3, "tess-1-contour", "F10" + n31 + " space space"},
        {&effects3, "tess-1-position", "F10" + n31},
        {&effects3, "tess-1-gs-normals", "F12" + n31},
        {&effects2, "tess-1-none", z28 + "F10" + n31 + " space"},
        {&effects2, "tess-16-position", z28 + "F10" + n31.substr(0, 2 * 16)},
        {&effects2, "tess-16-gs-shrink", z28 + "F11" + n31.substr(0, 2 * 16)},
        {&effects2, "gs-shrink", "F8"},
    };
    for (const Expected& e : expectations)
    {
        const Scenario* scenario = find(*e.set, e.name);
        ASSERT_NE(nullptr, scenario) << e.name;
        EXPECT_EQ(e.keys, keysText(scenario->keys)) << e.name;
    }
    auto tessellationScenarios = [](const std::vector<Scenario>& set)
    {
        size_t n = 0;
        // rfind from position 0 can only match at the start, so this counts names beginning with
        // tess-.
        for (const Scenario& s : set)
            n += s.name.rfind("tess-", 0) == 0;
        return n;
    };
    // Test 3 has 5 + 2 tessellation scenarios and test 2 has 4 * 2 + 2; test 2 has no level-32
    // scenario.
    EXPECT_EQ(5u + 2u, tessellationScenarios(effects3));
    EXPECT_EQ(4u * 2u + 2u, tessellationScenarios(effects2));
    EXPECT_EQ(nullptr, find(effects2, "tess-32-position"));

    // The production sweep: steps 10 from 38 is 28 'z' presses, 16 layers 15 'p' presses.
    const Scenario* sweep = find(production, "steps-10-layers-16");
    ASSERT_NE(nullptr, sweep);
    // 28 + 15 = 43 keys, starting with the z presses and ending with the p presses.
    EXPECT_EQ(43u, sweep->keys.size());
    EXPECT_EQ("z", sweep->keys.front().name);
    EXPECT_EQ("p", sweep->keys.back().name);
}
} // namespace
