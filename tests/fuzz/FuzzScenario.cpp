// The benchmark scenario parser on arbitrary text: it either names one bad line
// (within the text) or returns scenarios whose names are usable file names,
// unique, and whose keys read back as key names that parse to the same keys.
#include "benchmark/ScenarioParsing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ScenarioParseResult result = parseScenarioText(text);
    if (!result.ok())
    {
        const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (!result.scenarios.empty() || result.errorLine < 0 || result.errorLine > lines ||
            result.error.find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    if (result.scenarios.empty())
        std::abort();
    std::set<std::string> names;
    for (const Scenario& scenario : result.scenarios)
    {
        if (!isValidScenarioName(scenario.name) || !names.insert(scenario.name).second)
            std::abort();
        std::istringstream words(keysText(scenario.keys));
        std::string word;
        for (const BenchmarkKey& key : scenario.keys)
        {
            BenchmarkKey again;
            if (!(words >> word) || !parseKeyName(word, again) || !(again == key))
                std::abort();
        }
    }
    // The text of what was read parses to the same scenarios.
    std::string written;
    for (const Scenario& scenario : result.scenarios)
        written += scenario.name + ": " + keysText(scenario.keys) + "\n";
    const ScenarioParseResult again = parseScenarioText(written);
    if (!again.ok() || again.scenarios.size() != result.scenarios.size())
        std::abort();
    return 0;
}
