// The heap's treatment of large blocks inside and after a LargeBlockReuseScope, read from glibc's own
// figures (mallinfo2), the page-fault count and the resident size.

#include "modelloader/LargeBlockReuseScope.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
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

// What /proc/self/smaps says of the mapping that holds address.
struct MappingFigures
{
    bool found = false;
    std::size_t anonHugeKilobytes = 0;
    bool hugePageAdvice = false; // "hg" among its VmFlags
};

MappingFigures mappingHolding(const void* address)
{
    const std::uintptr_t wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    MappingFigures figures;
    bool inside = false;
    std::string line;
    while (std::getline(smaps, line))
    {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-' && line.find(':') > line.find(' '))
        {
            if (inside)
                break;
            inside = wanted >= begin && wanted < end;
            figures.found = figures.found || inside;
            continue;
        }
        if (!inside)
            continue;
        if (line.rfind("AnonHugePages:", 0) == 0)
            figures.anonHugeKilobytes = std::stoul(line.substr(14));
        if (line.rfind("VmFlags:", 0) == 0)
            figures.hugePageAdvice = line.find(" hg") != std::string::npos;
    }
    return figures;
}

bool hugePagesOnAdvice()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(setting, text);
    return text.find("[madvise]") != std::string::npos || text.find("[always]") != std::string::npos;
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

TEST_F(LargeBlockReuseScopeTest, FreshMemoryInsideTheScopeComesInHugePagesAndTheAdviceEndsWithIt)
{
    if (!hugePagesOnAdvice())
        GTEST_SKIP() << "transparent huge pages are off on this system";
    void* block = nullptr;
    // The middle of the block: its first bytes may lie before the first whole huge page of the region.
    const char* middle = nullptr;
    {
        const LargeBlockReuseScope reuse;
        block = touchedBlock(16 * MEGABYTE);
        ASSERT_NE(block, nullptr);
        middle = static_cast<const char*>(block) + 8 * MEGABYTE;
        const MappingFigures inside = mappingHolding(middle);
        ASSERT_TRUE(inside.found);
        EXPECT_TRUE(inside.hugePageAdvice);
        EXPECT_GE(inside.anonHugeKilobytes, 2048u) << "no huge page behind a 16 MB block written inside the scope";
    }
    const MappingFigures after = mappingHolding(middle);
    ASSERT_TRUE(after.found);
    EXPECT_FALSE(after.hugePageAdvice) << "the heap keeps the huge-page advice after the scope";
    std::free(block);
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
