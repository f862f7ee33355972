#include "superquadrics/SuperQuadricMath.h"

#include <cstdint>

namespace
{
// Linear congruential generator state, one per thread, starting at seed 1.
thread_local uint32_t randomState = 1u;
} // namespace

int superQuadricRandom()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7fffu);
}
