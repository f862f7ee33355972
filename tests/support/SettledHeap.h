#pragma once
// The heap in use as GL tests read it: glibc's own figures (a sanitizer's allocator does not report
// through them), taken once the driver's own threads are done. Mesa writes compiled shaders to its disk
// cache from a queue of its own and frees rasterised frames' bins on its threads, and their pending
// work holds memory for a while (longer on a busy machine).

#include <GL/glew.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <thread>

// Bytes the heap has handed out and not had back.
inline std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The lowest of readings 50 ms apart, ended when two agree, within a second. Memory that is kept does
// not go down by waiting.
inline std::size_t settledHeapInUse()
{
    glFinish();
    std::size_t lowest = heapInUse();
    std::size_t previous = lowest;
    for (int reading = 0; reading < 20; ++reading)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::size_t now = heapInUse();
        lowest = std::min(lowest, now);
        if (now == previous)
            break;
        previous = now;
    }
    return lowest;
}
