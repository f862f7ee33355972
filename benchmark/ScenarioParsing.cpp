/*
 * Turns scenario text into named key lists and reads that text from a file. parseScenarioText
 * walks the text line by line, splits each kept line at its first ':' into a name checked by
 * isValidScenarioName and blank-separated words, expands each "n*KEY" word through splitRepetition
 * into n copies of one key, and stops at the first bad line with a message built by failure.
 * printable escapes the input echoed into those messages; readScenarioFile checks the file before
 * reading it whole.
 */
#include "benchmark/ScenarioParsing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{
// Scenario files are short lists; anything larger is not one.
constexpr long long maximumScenarioFileBytes = 1 << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> splitBlanks(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text)
    {
        if (isBlank(c))
        {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        }
        else
            word += c;
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// A character as it can be shown in a one-line message.
std::string printable(const std::string& text)
{
    std::string shown;
    for (unsigned char c : text)
    {
        // Bytes outside 0x20 to 0x7e appear as \xNN, so a stray control byte cannot break the
        // one-line message.
        if (c >= 0x20 && c < 0x7f)
            shown += static_cast<char>(c);
        else
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
        // Checked after each append, so the result stops at 61 to 64 characters followed by "...".
        if (shown.size() > 60)
        {
            shown += "...";
            break;
        }
    }
    return shown;
}

// "n*KEY": digits, '*' and a key name. Words of another form (also "*" alone, a
// key) are one press of themselves. False for a count outside 1 to maximumKeyRepetition.
bool splitRepetition(const std::string& word, int& times, std::string& keyName)
{
    const size_t star = word.find('*');
    // Such words leave times and keyName as the caller set them: "*", "F1*" and "a*b" each become
    // one press of the whole word, which parseKeyName then judges.
    if (star == std::string::npos || star == 0 || star + 1 == word.size() ||
        word.find_first_not_of("0123456789") != star)
        return true;
    // At most four digits before '*', so atoi cannot overflow; "12345*F1" fails here, while "0*F1"
    // and "1001*F1" fail the range check below.
    if (star > 4)
        return false;
    times = std::atoi(word.substr(0, star).c_str());
    keyName = word.substr(star + 1);
    return times >= 1 && times <= maximumKeyRepetition;
}

// The result's scenario list is empty, so every scenario read before the bad line is dropped.
ScenarioParseResult failure(int line, const std::string& message)
{
    ScenarioParseResult result;
    result.errorLine = line;
    result.error = "line " + std::to_string(line) + ": " + message;
    return result;
}
} // namespace

bool isValidScenarioName(const std::string& name)
{
    // A leading '.' is refused, so the name can never be "." or "..".
    if (name.empty() || name.size() > maximumScenarioNameLength || name[0] == '.')
        return false;
    for (char c : name)
    {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

ScenarioParseResult parseScenarioText(const std::string& text)
{
    ScenarioParseResult result;
    // Kept in step with result.scenarios (both are pushed together below) to name the line of an
    // earlier duplicate.
    std::vector<int> lineOfScenario;
    int lineNumber = 0;
    size_t start = 0;
    // Using '<=' lets a last line without a newline be read; when the text ends in '\n' or is
    // empty, the extra pass finds an empty remainder and stops at the break below.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (end == text.size() && line.empty())
            break;

        // Removed before the NUL check and the trimming, so Windows line ends leave no stray byte
        // in the last key.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find('\0') != std::string::npos)
            return failure(lineNumber, "holds a NUL character");
        const std::string content = trimmed(line);
        // Only a '#' at the first non-blank character starts a comment; a '#' after the keys is
        // read as a key word.
        if (content.empty() || content[0] == '#')
            continue;

        // The first ':' splits the name from the keys, so any later ':' ends up among the key
        // words.
        const size_t colon = content.find(':');
        if (colon == std::string::npos)
            return failure(lineNumber, "expected 'name: keys...', found no ':'");
        const std::string name = trimmed(content.substr(0, colon));
        if (name.empty())
            return failure(lineNumber, "the scenario has no name before ':'");
        if (!isValidScenarioName(name))
            return failure(lineNumber,
                           "bad scenario name '" + printable(name) +
                               "' (1 to 100 letters, digits, '.', '_' or '-', not starting with '.')");
        for (size_t i = 0; i < result.scenarios.size(); ++i)
            if (result.scenarios[i].name == name)
                return failure(lineNumber, "scenario name '" + name + "' is already used on line " +
                                               std::to_string(lineOfScenario[i]));

        Scenario scenario;
        scenario.name = name;
        for (const std::string& word : splitBlanks(content.substr(colon + 1)))
        {
            int times = 1;
            std::string keyName = word;
            if (!splitRepetition(word, times, keyName))
                return failure(lineNumber, "bad repeat count in '" + printable(word) +
                                               "' (n*KEY with n from 1 to " +
                                               std::to_string(maximumKeyRepetition) + ")");
            BenchmarkKey key;
            if (!parseKeyName(keyName, key))
                return failure(lineNumber, "unknown key '" + printable(keyName) +
                                               "' (F1-F12, space or one printable character)");
            if (leavesTest(key))
                return failure(lineNumber, "scenario '" + name + "' presses Escape, which leaves the test");
            // "3*x" appends three copies of x; the count is already limited to 1 to 1000.
            scenario.keys.insert(scenario.keys.end(), static_cast<size_t>(times), key);
        }
        result.scenarios.push_back(scenario);
        lineOfScenario.push_back(lineNumber);
    }
    if (result.scenarios.empty())
    {
        result.error = "no scenarios (every line is empty or a comment)";
        result.errorLine = 0;
    }
    return result;
}

std::string keysText(const std::vector<BenchmarkKey>& keys)
{
    std::string text;
    for (const BenchmarkKey& key : keys)
    {
        if (!text.empty())
            text += ' ';
        text += key.name;
    }
    return text;
}

bool readScenarioFile(const std::string& path, std::string& text, std::string& error)
{
    struct stat info
    {
    };
    // stat comes before opening, so a directory or a file over 1048576 bytes is refused without
    // being read.
    if (stat(path.c_str(), &info) != 0)
    {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        error = "not a regular file";
        return false;
    }
    if (info.st_size > maximumScenarioFileBytes)
    {
        error = "larger than 1 MB, not a scenario list";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Only a failed read counts here: an empty file sets failbit on buffer rather than on in, and
    // comes back as empty text, which parseScenarioText then rejects.
    if (in.bad())
    {
        error = "read error";
        return false;
    }
    text = buffer.str();
    return true;
}
