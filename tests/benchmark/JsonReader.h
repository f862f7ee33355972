/*
 * Parses a whole JSON text into a tree of JsonValue nodes by recursive descent, with one cursor
 * into the caller's string. parse() reads one value, skips trailing whitespace and succeeds only
 * if the cursor then sits at the end, so any text after the value is an error. value() looks at
 * the first non-blank character and hands off to object(), array() or string(), tries the three
 * literals, and otherwise lets strtod read a number. Each helper moves the shared cursor past what
 * it accepted, and the result is read back through JsonValue's lookup operators.
 */
#pragma once
// A small JSON reader for reading results files back in tests: objects, arrays,
// strings (with \u escapes of the Basic Multilingual Plane), numbers, true,
// false and null. Any syntax error makes parse() return false.

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct JsonValue
{
    enum Kind
    {
        NUL,
        BOOLEAN,
        NUMBER,
        STRING,
        ARRAY,
        OBJECT
    } kind = NUL;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    const JsonValue& operator[](const std::string& key) const
    {
        // A missing key yields this shared default, whose kind is NUL, so chains like
        // json["a"]["b"] on absent keys give NUL instead of throwing.
        static const JsonValue missing;
        const auto it = members.find(key);
        return it == members.end() ? missing : it->second;
    }
    // Unlike the key lookup, an index past the end throws std::out_of_range through at().
    const JsonValue& operator[](size_t index) const { return items.at(index); }
    bool has(const std::string& key) const { return members.count(key) > 0; }
};

class JsonReader
{
  public:
    // Expects a default-constructed value: arrays append to items and objects assign into members,
    // so earlier content would remain.
    static bool parse(const std::string& text, JsonValue& value)
    {
        JsonReader reader(text);
        if (!reader.value(value))
            return false;
        reader.blanks();
        return reader.at == text.size();
    }

  private:
    // Keeps a reference to text, not a copy, so the string must outlive the reader; parse() keeps
    // both within one call.
    explicit JsonReader(const std::string& text) : text(text) {}

    void blanks()
    {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r'))
            ++at;
    }
    bool literal(const char* word)
    {
        const std::string w(word);
        // compare clamps the length at the end of text, so a word cut short by the end of input
        // compares unequal and fails; value() checks that at is in range before any call.
        if (text.compare(at, w.size(), w) != 0)
            return false;
        at += w.size();
        return true;
    }
    bool value(JsonValue& v)
    {
        blanks();
        if (at >= text.size())
            return false;
        const char c = text[at];
        if (c == '{')
            return object(v);
        if (c == '[')
            return array(v);
        if (c == '"')
        {
            v.kind = JsonValue::STRING;
            return string(v.text);
        }
        if (literal("true"))
        {
            v.kind = JsonValue::BOOLEAN;
            v.boolean = true;
            return true;
        }
        if (literal("false"))
        {
            v.kind = JsonValue::BOOLEAN;
            return true;
        }
        if (literal("null"))
        {
            v.kind = JsonValue::NUL;
            return true;
        }
        // strtod decides how many characters form the number; if it takes none, for example at a
        // stray ']' after a trailing comma, the text is not a value and the call fails.
        const char* start = text.c_str() + at;
        char* end = nullptr;
        v.number = std::strtod(start, &end);
        if (end == start)
            return false;
        v.kind = JsonValue::NUMBER;
        at += static_cast<size_t>(end - start);
        return true;
    }
    bool string(std::string& out)
    {
        ++at;
        while (at < text.size() && text[at] != '"')
        {
            char c = text[at++];
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\')
            {
                out += c;
                continue;
            }
            if (at >= text.size())
                return false;
            c = text[at++];
            switch (c)
            {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u':
            {
                if (at + 4 > text.size())
                    return false;
                const unsigned long code = std::strtoul(text.substr(at, 4).c_str(), nullptr, 16);
                at += 4;
                if (code < 0x80)
                    out += static_cast<char>(code);
                else if (code < 0x800)
                {
                    out += static_cast<char>(0xc0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3f));
                }
                else
                {
                    out += static_cast<char>(0xe0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
                    out += static_cast<char>(0x80 | (code & 0x3f));
                }
                break;
            }
            default:
                return false;
            }
        }
        if (at >= text.size())
            return false;
        ++at;
        return true;
    }
    bool array(JsonValue& v)
    {
        v.kind = JsonValue::ARRAY;
        ++at;
        blanks();
        // An empty array closes at once; otherwise each comma must be followed by another value,
        // so a trailing comma fails inside value().
        if (at < text.size() && text[at] == ']')
            return ++at, true;
        while (true)
        {
            JsonValue item;
            if (!value(item))
                return false;
            v.items.push_back(item);
            blanks();
            if (at < text.size() && text[at] == ',')
            {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == ']')
                return ++at, true;
            return false;
        }
    }
    bool object(JsonValue& v)
    {
        v.kind = JsonValue::OBJECT;
        ++at;
        blanks();
        if (at < text.size() && text[at] == '}')
            return ++at, true;
        while (true)
        {
            blanks();
            std::string key;
            if (at >= text.size() || text[at] != '"' || !string(key))
                return false;
            blanks();
            if (at >= text.size() || text[at] != ':')
                return false;
            ++at;
            JsonValue member;
            if (!value(member))
                return false;
            // A key repeated in the text overwrites the earlier member, so the last one wins.
            v.members[key] = member;
            blanks();
            if (at < text.size() && text[at] == ',')
            {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == '}')
                return ++at, true;
            return false;
        }
    }

    const std::string& text;
    size_t at = 0;
};
