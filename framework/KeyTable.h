#pragma once
// Keys as tables. Each test's keys are rows of plain data: the key, the
// condition under which it acts, its action, its log line and its HUD text. A
// test dispatches a key through its own table and then through the tables it
// shares (the shaded scenes share framework/SceneControls.h's), so every key of
// a test has exactly one row, and adding a key is adding a row.
//
// No GL: the action changes plain fields and says in a KeyResult what the test
// must do with GL or GLUT (rebuild caches, reset the camera, leave the loop).

#include <string>
#include <vector>

// What one key did.
struct KeyResult
{
    // The key belongs to the table that was asked, whether or not its
    // condition held (a refused key is handled and writes nothing).
    bool handled = false;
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

// One key of one test. State is the plain data the key changes (for the shaded
// scenes: settings, view and driver capabilities). Function pointers, so that
// rows are plain data written as a table; a captureless lambda fits each.
template <class State> struct KeyRow
{
    // keyboardKey('v'), 27 (Escape), ' ', or specialKey(1) for F1.
    int key;
    // The key acts only when this holds (a driver feature, a mode); null: always.
    // A key whose condition fails does nothing and writes nothing.
    bool (*condition)(const State&);
    // Changes the state, and says in the result what else the test must do.
    void (*action)(State&, KeyResult&);
    // The log line, read from the state after the action; null: the key writes nothing.
    std::string (*logText)(const State&);
    // The key's line on the HUD, from the current state; null: the key has no
    // line of its own (it shares one, or the HUD does not show it). Where the
    // line stands is the HUD builder's business.
    std::string (*hudText)(const State&);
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
    if (row->condition != nullptr && !row->condition(state))
        return result;
    if (row->action != nullptr)
        row->action(state, result);
    if (row->logText != nullptr)
        result.logLine = row->logText(state);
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
