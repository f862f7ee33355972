#include "framework/SubmissionMethod.h"

// Both switches name every method and have no default, so a method added without a
// name stops the build (-Werror=switch).

const char* vboTestModeLogName(VBOTestMode method)
{
    switch (method)
    {
    case USE_NO_CACHING_METHOD_1:
        return "USE_NO_CACHING_METHOD_1";
    case USE_NO_CACHING_METHOD_2:
        return "USE_NO_CACHING_METHOD_2";
    case USE_VERTEX_ARRAYS:
        return "USE_VERTEX_ARRAYS";
    case USE_DISPLAY_LISTS:
        return "USE_DISPLAY_LISTS";
    case USE_VBOS:
        return "USE_VBOS";
    }
    return "USE_VBOS";
}

const char* vboTestModeHUDName(int method)
{
    if (method < USE_NO_CACHING_METHOD_1 || method > USE_VBOS)
        return "USE VBOS";
    switch (static_cast<VBOTestMode>(method))
    {
    case USE_NO_CACHING_METHOD_1:
        return "USE NO CACHING METHOD 1";
    case USE_NO_CACHING_METHOD_2:
        return "USE NO CACHING METHOD 2";
    case USE_VERTEX_ARRAYS:
        return "USE VERTEX ARRAYS";
    case USE_DISPLAY_LISTS:
        return "USE DISPLAY LISTS";
    case USE_VBOS:
        return "USE VBOS";
    }
    return "USE VBOS";
}
