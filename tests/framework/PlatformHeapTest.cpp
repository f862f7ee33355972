// The heap setting made first thing in main: large blocks leave the resident set when they are freed,
// however large the blocks freed before them were. No display.

#include "SanitizerSkip.h"
#include "framework/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace
{

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
    {
        if (word == "VmRSS:")
        {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

} // namespace

// The pattern of a window resized again and again: a window-sized buffer made, filled and freed, then
// one of the same or a smaller size. By default glibc serves the second from the heap after the first
// was freed, and keeps its pages when it is freed in turn.
TEST(PlatformHeap, FreedLargeBlocksLeaveTheResidentSetEveryTime)
{
    if (TL_UNDER_SANITIZER)
        GTEST_SKIP() << "the sanitizer's allocator replaces the heap this setting is for";
    ASSERT_TRUE(platformKeepLargeBlocksMapped());
    constexpr std::size_t MIB = std::size_t(1) << 20;
    for (const std::size_t size : {24 * MIB, 24 * MIB, 12 * MIB, 20 * MIB, PLATFORM_MAPPED_BLOCK_BYTES * 4})
    {
        SCOPED_TRACE(size);
        const long before = residentKiB();
        char* block = static_cast<char*>(std::malloc(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, size);
        asm volatile("" : : "r"(block) : "memory");
        const long filled = residentKiB();
        std::free(block);
        const long after = residentKiB();
        EXPECT_GE(filled - before, static_cast<long>(size / 1024) * 9 / 10) << "the block was not resident";
        EXPECT_LT(after - before, 256) << "the freed block stayed resident";
    }
}
