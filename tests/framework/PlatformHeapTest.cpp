// The heap setting made first thing in main: large blocks leave the resident set when they are freed,
// however large the blocks freed before them were. No display.

#include "SanitizerSkip.h"
#include "framework/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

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

// Many small blocks (each below the mapping size, so they live in the heap) freed at once, with one
// block kept after them so the heap cannot simply shrink from its top: their pages stay resident until
// the freed space is given back.
TEST(PlatformHeap, FreedSpaceInsideTheHeapGoesBackWhenAsked)
{
    if (TL_UNDER_SANITIZER)
        GTEST_SKIP() << "the sanitizer's allocator replaces the heap this call is for";
    ASSERT_TRUE(platformKeepLargeBlocksMapped());
    constexpr std::size_t BLOCK = 4096;
    constexpr std::size_t COUNT = 8192; // 32 MiB in all
    std::vector<char*> blocks;
    for (std::size_t i = 0; i < COUNT; ++i)
    {
        blocks.push_back(static_cast<char*>(std::malloc(BLOCK)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 1, BLOCK);
    }
    char* kept = static_cast<char*>(std::malloc(64));
    ASSERT_NE(kept, nullptr);
    asm volatile("" : : "r"(kept) : "memory");
    const long filled = residentKiB();
    for (char* block : blocks)
        std::free(block);
    const long freed = residentKiB();
    EXPECT_TRUE(platformReturnFreedHeap());
    const long returned = residentKiB();
    std::free(kept);
    const long blocksKiB = static_cast<long>(BLOCK * COUNT / 1024);
    EXPECT_GT(freed, filled - blocksKiB / 2) << "the freed blocks were expected to stay resident until asked";
    EXPECT_LT(returned, filled - blocksKiB * 9 / 10) << "the freed space stayed resident after the call";
}
