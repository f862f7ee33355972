#pragma once
// The geometry-submission method of the shaded scenes (tests 2 and 3), chosen
// with F1 to F5, and its names in the log and on the HUD. Shared by both tests:
// include this header instead of declaring the enumeration again.

enum VBOTestMode
{
    USE_NO_CACHING_METHOD_1 = 0, // immediate mode, attribute values as scalar arguments
    USE_NO_CACHING_METHOD_2 = 1, // immediate mode, attribute values through pointers
    USE_VERTEX_ARRAYS = 2,       // client-side vertex arrays
    USE_DISPLAY_LISTS = 3,       // one display list
    USE_VBOS = 4,                // vertex buffer objects
};

// "USE_NO_CACHING_METHOD_1" ... "USE_VBOS", as the F1-F5 log lines print them.
const char* vboTestModeLogName(VBOTestMode method);

// "USE NO CACHING METHOD 1" ... "USE DISPLAY LISTS" for 0 to 3, "USE VBOS" for
// any other value, as the HUD shows them.
const char* vboTestModeHUDName(int method);
