/*
 * Renders the test list as readable text or as one JSON document. Both forms walk testList in
 * order and call each entry's keys() and benchmarkSets(). Each built-in set's text is split into
 * scenario lines. The text form escapes line ends only in log text, while the JSON form passes
 * every string through jsonString. Commas go before every element but the first, tracked by
 * per-level first flags.
 */
#include "app/TestListing.h"

#include "app/TestList.h"
#include "benchmark/BenchmarkResults.h"

#include <sstream>

namespace
{
// A log or HUD text on one line: line ends written as "\n".
std::string oneLine(const std::string& text)
{
    std::string line;
    for (char c : text)
        line += c == '\n' ? std::string("\\n") : std::string(1, c);
    return line;
}

std::string tagText(const KeyBenchmarkTag& tag)
{
    // A null group means the key has no benchmark tag, shown as an empty field. Otherwise the tag
    // reads "group/name".
    return tag.group == nullptr ? std::string() : std::string(tag.group) + "/" + tag.name;
}

// The scenario lines of a set, as "-benchmark" reads them.
std::vector<std::string> setLines(const BuiltInSetsDescription& sets, const std::string& name)
{
    std::string text;
    builtInSetText(sets, name, text);
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline splits on each newline and yields no empty line after a final newline, so "x\ny\n"
    // gives two lines.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

std::string testListingText()
{
    std::ostringstream out;
    for (const TestListEntry& test : testList())
    {
        out << "Test " << test.number << ": " << test.name << "\n";
        out << "  Keys (key | condition | needed to show as supported | log text | HUD text | benchmark):\n";
        // logText goes through oneLine so that each key stays on one output line.
        for (const KeyListing& key : test.keys())
            out << "    " << key.key << " | " << key.condition << " | " << key.supported << " | "
                << oneLine(key.logText) << " | " << key.hudText << " | " << tagText(key.benchmark) << "\n";
        // Fetched once so that the set names and their lines come from the same description.
        const BuiltInSetsDescription sets = test.benchmarkSets();
        out << "  Built-in sets:\n";
        for (const std::string& name : builtInSetNames(sets))
        {
            out << "    " << name << ":\n";
            for (const std::string& line : setLines(sets, name))
                out << "      " << line << "\n";
        }
    }
    return out.str();
}

std::string testListingJson()
{
    std::ostringstream out;
    out << "{\"tests\": [";
    bool firstTest = true;
    for (const TestListEntry& test : testList())
    {
        // The separator precedes the element, so the output has no trailing comma. For two tests
        // it reads "{...},\n  {...}".
        out << (firstTest ? "" : ",") << "\n  {\"number\": " << test.number << ", \"name\": " << jsonString(test.name)
            << ",\n   \"keys\": [";
        firstTest = false;
        bool firstKey = true;
        for (const KeyListing& key : test.keys())
        {
            out << (firstKey ? "" : ",") << "\n    {\"key\": " << jsonString(key.key)
                << ", \"condition\": " << jsonString(key.condition) << ", \"supported\": " << jsonString(key.supported)
                << ", \"log\": " << jsonString(key.logText) << ", \"hud\": " << jsonString(key.hudText)
                << ", \"keepsStartState\": " << (key.keepsStartState ? "true" : "false")
                << ", \"benchmark\": " << jsonString(tagText(key.benchmark)) << "}";
            firstKey = false;
        }
        out << "],\n   \"sets\": {";
        const BuiltInSetsDescription sets = test.benchmarkSets();
        bool firstSet = true;
        for (const std::string& name : builtInSetNames(sets))
        {
            out << (firstSet ? "" : ",") << "\n    " << jsonString(name) << ": [";
            firstSet = false;
            bool firstLine = true;
            for (const std::string& line : setLines(sets, name))
            {
                out << (firstLine ? "" : ", ") << jsonString(line);
                firstLine = false;
            }
            out << "]";
        }
        // Closes the sets object, then the test object.
        out << "}}";
    }
    // Closes the tests array, then the root object.
    out << "\n]}\n";
    return out.str();
}
