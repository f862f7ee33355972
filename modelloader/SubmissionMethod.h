#pragma once
// The geometry-submission methods of the model loader test (F1 to F5).

enum VBOTestMode
{
    USE_NO_CACHING_METHOD_1 = 0, // immediate mode, attribute values as scalar arguments
    USE_NO_CACHING_METHOD_2 = 1, // immediate mode, attribute values through pointers
    USE_VERTEX_ARRAYS = 2,       // client-side arrays
    USE_DISPLAY_LISTS = 3,       // one display list
    USE_VBOS = 4,                // vertex buffer objects
};
