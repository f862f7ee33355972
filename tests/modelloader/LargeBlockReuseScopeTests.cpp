// The heap's treatment of large blocks inside and after a LargeBlockReuseScope, read from glibc's own
// figures (mallinfo2), the page-fault count and the resident size.

#include "modelloader/LargeBlockReuseScope.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace
{
constexpr std::size_t MEGABYTE = 1024 * 1024;

// Bytes in blocks that have a mapping of their own.
std::size_t mappedBlockBytes()
{
    return mallinfo2().hblkhd;
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A block of `bytes`, every page written.
void* touchedBlock(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    if (block != nullptr)
        std::memset(block, 1, bytes);
    // The writes must happen: a block written and freed unread could be left out by the compiler.
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

// Allocates, writes and frees a block of `bytes`, `times` times; returns the minor page faults it took.
long faultsOfRepeatedBlocks(std::size_t bytes, int times)
{
    const long before = minorFaults();
    for (int i = 0; i < times; ++i)
        std::free(touchedBlock(bytes));
    return minorFaults() - before;
}

class LargeBlockReuseScopeTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Under a sanitizer's allocator glibc's heap figures are zero and the settings do nothing.
        if (mallinfo2().arena == 0)
            GTEST_SKIP() << "no glibc heap figures (another allocator is in use)";
        // After a first scope the program's own-mapping threshold is in force, whatever the process set.
        const LargeBlockReuseScope first;
    }
};

TEST_F(LargeBlockReuseScopeTest, LargeBlocksComeFromTheHeapOnlyWhileAScopeIsAlive)
{
    struct Case
    {
        std::size_t bytes;
    };
    for (const Case c : {Case{MEGABYTE}, Case{8 * MEGABYTE}, Case{24 * MEGABYTE}})
    {
        SCOPED_TRACE(c.bytes);
        {
            const LargeBlockReuseScope reuse;
            EXPECT_TRUE(LargeBlockReuseScope::active());
            const std::size_t mappedBefore = mappedBlockBytes();
            void* block = touchedBlock(c.bytes);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(mappedBlockBytes(), mappedBefore) << "a block inside the scope got a mapping of its own";
            std::free(block);
        }
        EXPECT_FALSE(LargeBlockReuseScope::active());
        const std::size_t mappedBefore = mappedBlockBytes();
        void* block = touchedBlock(c.bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_GE(mappedBlockBytes(), mappedBefore + c.bytes) << "after the scope a large block stays in the heap";
        std::free(block);
        EXPECT_EQ(mappedBlockBytes(), mappedBefore);
    }
}

TEST_F(LargeBlockReuseScopeTest, AFreedBlockIsReusedWithoutNewPageFaults)
{
    constexpr std::size_t BLOCK = 16 * MEGABYTE;
    constexpr int TIMES = 10;
    long insideFaults = 0;
    {
        const LargeBlockReuseScope reuse;
        insideFaults = faultsOfRepeatedBlocks(BLOCK, TIMES);
    }
    const long outsideFaults = faultsOfRepeatedBlocks(BLOCK, TIMES);
    // Outside, each block is a fresh mapping whose pages are all faulted in again; inside, only the
    // first block's pages are.
    EXPECT_GT(outsideFaults, 0);
    EXPECT_LT(insideFaults * 4, outsideFaults) << "inside " << insideFaults << ", outside " << outsideFaults;
}

TEST_F(LargeBlockReuseScopeTest, WhatTheWorkFreedIsNotResidentAfterTheScope)
{
    constexpr int BLOCKS = 64;
    std::size_t residentAtEnd = 0;
    void* kept = nullptr;
    {
        const LargeBlockReuseScope reuse;
        std::vector<void*> blocks;
        for (int i = 0; i < BLOCKS; ++i)
            blocks.push_back(touchedBlock(MEGABYTE));
        // A block allocated last and kept: the freed space lies below it, not at the top of the heap.
        kept = touchedBlock(MEGABYTE);
        for (void* block : blocks)
            std::free(block);
        residentAtEnd = residentBytes();
    }
    const std::size_t residentAfter = residentBytes();
    EXPECT_LT(residentAfter + (BLOCKS - 16) * MEGABYTE, residentAtEnd)
        << "resident at the end of the scope " << residentAtEnd << ", after it " << residentAfter;
    std::free(kept);
}

TEST_F(LargeBlockReuseScopeTest, AnInnerScopeLeavesTheOuterOneInForce)
{
    const LargeBlockReuseScope outer;
    {
        const LargeBlockReuseScope inner;
    }
    EXPECT_TRUE(LargeBlockReuseScope::active());
    const std::size_t mappedBefore = mappedBlockBytes();
    void* block = touchedBlock(4 * MEGABYTE);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mappedBlockBytes(), mappedBefore);
    std::free(block);
}
} // namespace
