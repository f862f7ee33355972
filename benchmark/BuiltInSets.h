#pragma once
// The benchmark's built-in scenario sets of a test, as scenario text (the same
// "name: keys" lines a scenario file holds), so they go through one parser.
//
//   methods     each submission method (test 1: its three draw calls)
//   lighting    the lighting models with the start method (a test without
//               lighting: one keyless scenario, the start state)
//   effects     one scenario per effect key, and the test's tessellation sweep
//   all         methods x lighting, then effects
//   production  where the test has one: a sweep of its geometry sizes
//
// The scenarios come from the test (its key tables say which key is which
// scenario): this library only assembles them, and knows no test.

#include <string>
#include <vector>

// One scenario: its name and the keys it presses, separated by spaces.
struct ScenarioLine
{
    std::string name;
    std::string keys;
    // Order within its set (stable for equal positions).
    int position = 0;
};

// What a test offers, per set; an empty production list: no production set.
struct BuiltInSetsDescription
{
    std::vector<ScenarioLine> methods;
    std::vector<ScenarioLine> lighting;
    std::vector<ScenarioLine> effects;
    std::vector<ScenarioLine> production;
};

// "a b" from two key texts, either of which may be empty.
std::string joinedKeys(const std::string& a, const std::string& b);
// key repeated count times, separated by spaces ("" for 0).
std::string repeatedKey(const std::string& key, int count);

// The set names a test offers, in the order above.
std::vector<std::string> builtInSetNames(const BuiltInSetsDescription& sets);

// Whether name is a set name of any test.
bool isBuiltInSetName(const std::string& name);

// The scenario text of a set; false when the test has no such set.
bool builtInSetText(const BuiltInSetsDescription& sets, const std::string& name, std::string& text);
