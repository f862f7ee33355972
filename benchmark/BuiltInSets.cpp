/*
 * Turns a test's built-in set description into scenario text, one "name: keys" line per scenario.
 * Each set is first stable-sorted by position. The "all" set pairs every method with every
 * lighting scenario, joining their names with a hyphen and their keys with a space, then appends
 * the effects. Production is offered only when the test supplies any lines.
 */
#include "benchmark/BuiltInSets.h"

#include <algorithm>

namespace
{
using Lines = std::vector<ScenarioLine>;

// The vector is taken by value, so the caller's description stays unsorted; stable_sort keeps
// lines with equal positions in their given order.
Lines ordered(Lines lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ScenarioLine& a, const ScenarioLine& b) { return a.position < b.position; });
    return lines;
}

Lines all(const BuiltInSetsDescription& sets)
{
    Lines lines;
    for (const ScenarioLine& method : ordered(sets.methods))
        for (const ScenarioLine& light : ordered(sets.lighting))
        {
            // A keyless lighting scenario (no lighting keys) adds nothing to the method's name.
            const std::string name = light.keys.empty() ? method.name : method.name + "-" + light.name;
            // Example: method "vbo" with keys "1" and lighting "phong" with keys "p" give
            // "vbo-phong" with keys "1 p".
            lines.push_back({name, joinedKeys(method.keys, light.keys)});
        }
    // Effects follow every method and lighting pair, with their names and keys unchanged.
    for (const ScenarioLine& effect : ordered(sets.effects))
        lines.push_back(effect);
    return lines;
}

std::string asText(const Lines& lines)
{
    std::string text;
    for (const ScenarioLine& line : lines)
        text += line.name + ":" + (line.keys.empty() ? "" : " " + line.keys) + "\n";
    return text;
}
} // namespace

std::string joinedKeys(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a + " " + b;
}

std::string repeatedKey(const std::string& key, int count)
{
    std::string keys;
    // Example: key "x" and count 3 give "x x x"; a count of 0 or less gives "".
    for (int i = 0; i < count; ++i)
        keys += (keys.empty() ? "" : " ") + key;
    return keys;
}

std::vector<std::string> builtInSetNames(const BuiltInSetsDescription& sets)
{
    std::vector<std::string> names = {"methods", "lighting", "effects", "all"};
    if (!sets.production.empty())
        names.push_back("production");
    return names;
}

bool isBuiltInSetName(const std::string& name)
{
    // Accepts "production" even for a test without one; builtInSetText then returns false for it.
    return name == "methods" || name == "lighting" || name == "effects" || name == "all" || name == "production";
}

bool builtInSetText(const BuiltInSetsDescription& sets, const std::string& name, std::string& text)
{
    if (name == "methods")
        text = asText(ordered(sets.methods));
    else if (name == "lighting")
        text = asText(ordered(sets.lighting));
    else if (name == "effects")
        text = asText(ordered(sets.effects));
    else if (name == "all")
        text = asText(all(sets));
    else if (name == "production" && !sets.production.empty())
        text = asText(ordered(sets.production));
    else
        return false;
    // Reached only for a known set; on false, text is left as the caller had it.
    return true;
}
