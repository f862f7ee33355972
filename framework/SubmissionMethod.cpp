/*
 * Maps each VBOTestMode to its log and HUD names through one switch, so both names of a method
 * stay together. The log function uses its argument as given. The HUD function takes an int and
 * sends any value outside 0 to 4 to the USE_VBOS names.
 */
#include "framework/SubmissionMethod.h"

namespace
{
struct LogAndHUDName
{
    const char* log;
    const char* hud;
};

// Every method and no default: a method added without names stops the build (-Werror=switch).
LogAndHUDName vboTestModeNames(VBOTestMode method)
{
    switch (method)
    {
    case USE_NO_CACHING_METHOD_1:
        return {"USE_NO_CACHING_METHOD_1", "USE NO CACHING METHOD 1"};
    case USE_NO_CACHING_METHOD_2:
        return {"USE_NO_CACHING_METHOD_2", "USE NO CACHING METHOD 2"};
    case USE_VERTEX_ARRAYS:
        return {"USE_VERTEX_ARRAYS", "USE VERTEX ARRAYS"};
    case USE_DISPLAY_LISTS:
        return {"USE_DISPLAY_LISTS", "USE DISPLAY LISTS"};
    case USE_VBOS:
        return {"USE_VBOS", "USE VBOS"};
    }
    // Reached only by a value outside the enumeration.
    return {"USE_VBOS", "USE VBOS"};
}
} // namespace

const char* vboTestModeLogName(VBOTestMode method)
{
    return vboTestModeNames(method).log;
}

const char* vboTestModeHUDName(int method)
{
    const bool named = method >= USE_NO_CACHING_METHOD_1 && method <= USE_VBOS;
    // The range check comes before the cast, so the switch only sees enumerators from the HUD
    // path.
    return vboTestModeNames(named ? static_cast<VBOTestMode>(method) : USE_VBOS).hud;
}
