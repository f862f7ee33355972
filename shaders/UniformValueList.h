#pragma once
// An ordered list of uniform names and values, built without GL and then sent to
// a program in that order. Fixed capacity, so building one per frame allocates
// nothing.

#include <array>
#include <cstddef>
#include <cstdint>

namespace Tessaloom
{
struct UniformValue
{
    const char* name;
    bool isFloat; // glUniform1f with floatValue, else glUniform1i with intValue
    int32_t intValue;
    float floatValue;
};

class UniformValueList
{
  public:
    // The largest list a program sets (the tessellated program with texturing).
    static constexpr std::size_t capacity = 24;

    void addInt(const char* name, int32_t value) { add({name, false, value, 0.0f}); }
    void addFlag(const char* name, bool value) { addInt(name, value ? 1 : 0); }
    void addFloat(const char* name, float value) { add({name, true, 0, value}); }

    std::size_t size() const { return count; }
    const UniformValue& operator[](std::size_t i) const { return values[i]; }
    const UniformValue* begin() const { return values.data(); }
    const UniformValue* end() const { return values.data() + count; }

  private:
    void add(const UniformValue& value)
    {
        if (count < capacity)
            values[count++] = value;
    }

    std::array<UniformValue, capacity> values{};
    std::size_t count = 0;
};
} // namespace Tessaloom
