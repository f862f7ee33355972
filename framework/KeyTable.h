#pragma once
// Keys as tables. Each test's keys are rows of plain data: the key, the
// condition under which it acts, its action, its log line and its HUD text. A
// test dispatches a key through its own table and then through the tables it
// shares (the shaded scenes share framework/SceneKeyTable.h's), so every key of
// a test has exactly one row, and adding a key is adding a row.
//
// No GL: the action changes plain fields and says in a KeyResult what the test
// must do with GL or GLUT (rebuild caches, reset the camera, leave the loop).

#include "benchmark/BuiltInSets.h"
#include "framework/FrameHelpers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What became of one key.
enum class KeyOutcome
{
    NoRow,        // the tables asked have no row for the key
    Done,         // the key acted
    Refused,      // its row's condition failed: nothing changed, nothing written
    NotSupported, // the key acted, but the HUD shows "Not Supported!" for what it chose
};

// What one key did.
struct KeyResult
{
    // The key belongs to the table that was asked, whether or not its
    // condition held (a refused key is handled and writes nothing).
    bool handled = false;
    KeyOutcome outcome = KeyOutcome::NoRow;
    // Written to standard output followed by an end of line; empty when the
    // key writes nothing. May hold "\n" for lines that end with two line ends.
    std::string logLine;
    // The test's geometry caches must be rebuilt. The test ORs this into its
    // flag: a key never cancels a rebuild that an earlier key asked for.
    bool rebuildCaches = false;
    // 'r': the test sets its five camera fields to 0.
    bool resetCamera = false;
    // Escape: the test leaves the main loop (glutLeaveMainLoop) after the log line.
    bool leaveMainLoop = false;
};

// GLUT hands keyboard keys (characters) and special keys (F1 = 1 ... F12 = 12)
// to two callbacks whose codes overlap; a table holds both, special keys moved
// above the character range.
constexpr int specialKey(int glutSpecialKey)
{
    return 0x100 + glutSpecialKey;
}

// The code a row is looked up by: letters in lower case (they act in either
// case), every other character as it is.
constexpr int keyboardKey(unsigned char key)
{
    return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
}

// A named predicate over a key state: a row's condition, or what the driver
// must offer for the HUD to show a key's choice as supported. Null: always holds.
template <class State> struct KeyCondition
{
    const char* name = nullptr;
    bool (*holds)(const State&) = nullptr;

    constexpr KeyCondition(std::nullptr_t) {}
    constexpr KeyCondition(const char* name, bool (*holds)(const State&)) : name(name), holds(holds) {}
    bool holdsFor(const State& state) const { return holds == nullptr || holds(state); }
};

// Where a key stands in the benchmark's built-in sets: its scenario name in a
// group ("methods", "lighting", "effects") and its position there.
struct KeyBenchmarkTag
{
    const char* group = nullptr;
    const char* name = nullptr;
    int position = 0;
};

// One key of one test. State is the plain data the key changes (for the shaded
// scenes: settings, view and driver capabilities). Function pointers, so that
// rows are plain data written as a table; a captureless lambda fits each.
template <class State> struct KeyRow
{
    // keyboardKey('v'), 27 (Escape), ' ', or specialKey(1) for F1.
    int key;
    // The key acts only when this holds (a driver feature, a mode); null: always.
    // A key whose condition fails does nothing and writes nothing.
    KeyCondition<State> condition;
    // Changes the state, and says in the result what else the test must do.
    void (*action)(State&, KeyResult&);
    // The log line, read from the state after the action; null: the key writes nothing.
    std::string (*logText)(const State&);
    // The key's line on the HUD, from the current state; null: the key has no
    // line of its own (it shares one, or the HUD does not show it). Where the
    // line stands is the HUD builder's business.
    std::string (*hudText)(const State&);
    // The key's scenario in the built-in benchmark sets, if any.
    KeyBenchmarkTag benchmark = {};
    // When this fails the key still acts and logs, but the HUD shows "Not Supported!".
    KeyCondition<State> supported = nullptr;
};

template <class State> using KeyTable = std::vector<KeyRow<State>>;

// The row of a key code, or null.
template <class State> const KeyRow<State>* findKeyRow(const KeyTable<State>& table, int key)
{
    for (const KeyRow<State>& row : table)
        if (row.key == key)
            return &row;
    return nullptr;
}

// Applies the row of `key`: handled is false when the table has no row for it.
template <class State> KeyResult applyKeyRow(const KeyTable<State>& table, int key, State& state)
{
    KeyResult result;
    const KeyRow<State>* row = findKeyRow(table, key);
    if (row == nullptr)
        return result;
    result.handled = true;
    if (!row->condition.holdsFor(state))
    {
        result.outcome = KeyOutcome::Refused;
        return result;
    }
    if (row->action != nullptr)
        row->action(state, result);
    if (row->logText != nullptr)
        result.logLine = row->logText(state);
    result.outcome = row->supported.holdsFor(state) ? KeyOutcome::Done : KeyOutcome::NotSupported;
    return result;
}

// The HUD text of a key's row; empty when the table has no row or the row no HUD text.
template <class State> std::string keyHUDText(const KeyTable<State>& table, int key, const State& state)
{
    const KeyRow<State>* row = findKeyRow(table, key);
    return row != nullptr && row->hudText != nullptr ? row->hudText(state) : std::string();
}

// The Escape key's log line of every test: "\nEscape pressed, now exiting Test: <testName>.\n".
inline std::string escapeLogLine(const std::string& testName)
{
    return "\nEscape pressed, now exiting Test: " + testName + ".\n";
}

// The Escape row every test has: leaves the main loop after its line. testName
// is the test's name as a constant array (its window title).
template <class State, const char* testName> KeyRow<State> escapeKeyRow()
{
    return {27, nullptr, [](State&, KeyResult& result) { result.leaveMainLoop = true; },
            [](const State&) { return escapeLogLine(testName); }, nullptr};
}

// The 'u' row every test has: toggles the HUD. uiFlag reads the test's switch;
// logLabel is the test's log text before "on"/"off"; hudText its HUD line.
template <class State, int32_t& (*uiFlag)(State&), const char* logLabel, std::string (*hudText)(const State&)>
KeyRow<State> uiInformationKeyRow(KeyBenchmarkTag benchmark = {})
{
    return {'u', nullptr,
            [](State& s, KeyResult&)
            {
                int32_t& flag = uiFlag(s);
                flag = toggled(flag);
            },
            [](const State& s) { return onOffLine(logLabel, uiFlag(const_cast<State&>(s))); }, hudText,
            benchmark};
}

// A key code as the benchmark scenarios and the key list name it: "F1" to
// "F12", "space", "Escape", or the character itself.
inline std::string keyCodeName(int key)
{
    if (key > 0x100)
        return "F" + std::to_string(key - 0x100);
    if (key == ' ')
        return "space";
    if (key == 27)
        return "Escape";
    return std::string(1, static_cast<char>(key));
}

// One row as the key list shows it: log and HUD text from the start state, the
// log text after the key acted once.
struct KeyListing
{
    std::string key;
    std::string condition;   // the condition's name; empty: always
    std::string supported;   // what the HUD needs to show the choice as supported; empty: always
    std::string logText;     // what the key writes, pressed once from the start state
    std::string hudText;     // the key's HUD line in the start state; empty: none of its own
    // Its log text is the same before and after the press: for a choice, the start state's choice.
    bool keepsStartState = false;
    KeyBenchmarkTag benchmark;
};

// Appends the rows of a table. withStartState(f) calls f with a key state on fresh
// start settings, so each row's log text is that of one press from the start.
template <class State, class WithStartState>
void appendKeyListing(const KeyTable<State>& table, WithStartState withStartState, std::vector<KeyListing>& listing)
{
    for (const KeyRow<State>& row : table)
        withStartState(
            [&row, &listing](State& state)
            {
                KeyListing entry;
                entry.key = keyCodeName(row.key);
                entry.condition = row.condition.name != nullptr ? row.condition.name : "";
                entry.supported = row.supported.name != nullptr ? row.supported.name : "";
                entry.hudText = row.hudText != nullptr ? row.hudText(state) : std::string();
                const std::string before = row.logText != nullptr ? row.logText(state) : std::string();
                KeyResult result;
                if (row.action != nullptr)
                    row.action(state, result);
                entry.logText = row.logText != nullptr ? row.logText(state) : std::string();
                entry.keepsStartState = entry.logText == before;
                entry.benchmark = row.benchmark;
                listing.push_back(entry);
            });
}

// How many presses of `key` from the state take `reached` from false to true
// (0 when it holds already; -1 when `limit` presses do not reach it). Conditions
// are ignored: the state is the one a scenario sets up before.
template <class State, class Reached>
int pressesUntil(const KeyTable<State>& table, int key, State& state, Reached reached, int limit = 256)
{
    const KeyRow<State>* row = findKeyRow(table, key);
    for (int presses = 0; presses <= limit; ++presses)
    {
        if (reached(state))
            return presses;
        if (row == nullptr || row->action == nullptr)
            return -1;
        KeyResult unused;
        row->action(state, unused);
    }
    return -1;
}

// The scenarios the rows of a listing are tagged with: methods, lighting and
// effects, each pressing its one key.
inline BuiltInSetsDescription taggedBuiltInSets(const std::vector<KeyListing>& listing)
{
    BuiltInSetsDescription sets;
    for (const KeyListing& row : listing)
    {
        if (row.benchmark.group == nullptr)
            continue;
        const ScenarioLine line{row.benchmark.name, row.key, row.benchmark.position};
        const std::string group = row.benchmark.group;
        if (group == "methods")
            sets.methods.push_back(line);
        else if (group == "lighting")
            sets.lighting.push_back(line);
        else if (group == "effects")
            sets.effects.push_back(line);
    }
    return sets;
}
