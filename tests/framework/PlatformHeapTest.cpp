// The heap setting made first thing in main: large blocks leave the resident set when they are freed,
// however large the blocks freed before them were; freed space inside the heap goes back when asked, and
// the frame end asks after frames that freed a lot. No display.

#include "SanitizerSkip.h"
#include "framework/FreedHeapReturn.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cctype>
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

// The VmFlags line of each "[heap]" mapping in smaps, lowest address first.
std::vector<std::string> heapMappingFlags()
{
    std::ifstream smaps("/proc/self/smaps");
    std::vector<std::string> flags;
    std::string line;
    bool inHeap = false;
    while (std::getline(smaps, line))
    {
        // A mapping's block starts with its address range; its VmFlags line ends it.
        const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                            line.find('-') != std::string::npos && line.find(':') != line.size() - 1 &&
                            line.compare(0, 8, "VmFlags:") != 0 && line.find(" kB") == std::string::npos;
        if (header)
            inHeap = line.find("[heap]") != std::string::npos;
        else if (inHeap && line.compare(0, 8, "VmFlags:") == 0)
            flags.push_back(line);
    }
    return flags;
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

TEST(FreedHeapReturn, ReadsTheResidentSizeAtMostOnceAnInterval)
{
    struct Case
    {
        double seconds;
        bool due;
    };
    const Case cases[] = {{100.0, true}, {100.0, false}, {100.5, false}, {100.99, false}, {101.0, true},
                          {101.2, false}, {105.0, true},  {105.0, false}, {105.999, false}, {106.0, true}};
    FreedHeapReturn heap;
    for (const Case& c : cases)
        EXPECT_EQ(c.due, heap.checkDue(c.seconds)) << "at " << c.seconds << " s";
}

// Resident sizes read at due checks, in MiB, whether a return is due, and heapFreed before the check.
TEST(FreedHeapReturn, ReturnsWhenTheResidentSizeGrewAboveItsLowestSinceTheLastReturn)
{
    constexpr std::size_t MIB = std::size_t(1) << 20;
    static_assert(FreedHeapReturn::RETURN_GROWTH_BYTES == 16 * MIB, "the table is written for 16 MiB");
    struct Case
    {
        std::size_t residentMiB;
        bool freedBefore;
        bool due;
    };
    const Case cases[] = {
        {200, false, false}, // first reading: the lowest so far
        {210, false, false},
        {190, false, false}, // a new lowest (something else gave memory back)
        {205, false, false}, // 15 above the lowest
        {206, false, true},  // 16 above: returned, and 206 is the lowest now
        {222, false, true},  // 16 above that
        {230, false, false}, // a setting that allocates and frees the same memory every frame: its
        {235, false, false}, // readings stay near the one that led to the last return, nothing more
        {236, false, false}, // is returned
        {180, false, false}, // lighter settings: a new lowest
        {195, false, false},
        {196, false, true},
        {150, true, true},  // programs deleted: returned without growth
        {150, false, false}, // once
        {140, false, false},
        {156, false, true},
    };
    FreedHeapReturn heap;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.residentMiB);
        if (c.freedBefore)
            heap.heapFreed();
        EXPECT_EQ(c.due, heap.returnDue(c.residentMiB * MIB));
    }
}

// A program that freed much (heapFreed) gets its return at the next due check without growth, once; it
// never makes a check due earlier.
TEST(FreedHeapReturn, FreedHeapIsReturnedAtTheNextDueCheckOnly)
{
    if (TL_UNDER_SANITIZER)
        GTEST_SKIP() << "the sanitizer's allocator replaces the heap this is for";
    FreedHeapReturn heap;
    EXPECT_FALSE(heap.frameEnded(50.0));
    heap.heapFreed();
    EXPECT_FALSE(heap.frameEnded(50.2)) << "within the interval";
    heap.heapFreed();
    EXPECT_TRUE(heap.frameEnded(51.0));
    EXPECT_FALSE(heap.frameEnded(52.0)) << "the request was served";
    heap.heapFreed();
    EXPECT_TRUE(heap.frameEnded(53.5));
}

// A return leaves the heap advised to small pages, so the kernel's background collapse does not make the
// given-back pages resident again as parts of huge pages. Checked on the heap as it is after it grew (with
// the allocator's huge-page advice when the huge-page heap is on) and after a second growth and return.
TEST(PlatformHeap, AReturnLeavesTheHeapAdvisedToSmallPages)
{
    if (TL_UNDER_SANITIZER)
        GTEST_SKIP() << "the sanitizer's allocator replaces the heap this is for";
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // Grow the heap by 8 MiB of small blocks (below the mapping threshold), kept through the return.
        std::vector<char*> blocks;
        for (int i = 0; i < 2048; ++i)
        {
            blocks.push_back(static_cast<char*>(std::malloc(4096)));
            ASSERT_NE(blocks.back(), nullptr);
            std::memset(blocks.back(), 1, 4096);
        }
        platformReturnFreedHeap();
        // Reading smaps may grow the heap by a new mapping past the advised ones; the heap's start is the
        // part that held the blocks.
        const std::vector<std::string> flags = heapMappingFlags();
        ASSERT_FALSE(flags.empty()) << "no heap mapping found";
        EXPECT_NE(flags.front().find(" nh"), std::string::npos) << flags.front();
        EXPECT_EQ(flags.front().find(" hg"), std::string::npos) << flags.front();
        for (char* block : blocks)
            std::free(block);
    }
}

// Going back to lighter settings frees memory without any growth to see: a key or a resize asks for one
// return, at the first due check once no change came for SETTLE_SECONDS, so a burst of keys costs one.
TEST(FreedHeapReturn, SettingsChangesAskForOneReturnOnceTheyHaveSettled)
{
    if (TL_UNDER_SANITIZER)
        GTEST_SKIP() << "the sanitizer's allocator replaces the heap this is for";
    static_assert(FreedHeapReturn::SETTLE_SECONDS == 1.0, "the table is written for 1 s");
    struct Step
    {
        double changeAt; // < 0: no change before this frame end
        double frameEndAt;
        bool returned;
    };
    const Step steps[] = {
        {-1.0, 10.0, false}, // first reading
        {10.2, 10.5, false}, // no check due yet
        {-1.0, 11.0, false}, // due, but 0.8 s after the change
        {11.3, 12.0, false}, // another key of the burst: 0.7 s
        {-1.0, 13.0, true},  // settled
        {-1.0, 14.0, false}, // once
        {14.1, 14.5, false},
        {-1.0, 15.2, true},  // 1.1 s after the change, the first due check
        {-1.0, 16.3, false},
    };
    FreedHeapReturn heap;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.frameEndAt);
        if (step.changeAt >= 0.0)
            heap.settingsChanged(step.changeAt);
        EXPECT_EQ(step.returned, heap.frameEnded(step.frameEndAt));
    }
}

// The frame end on the real heap: 48 MiB of small blocks, freed between small blocks that are kept (so the
// heap can neither merge them into its top nor shrink), stay resident until the next due check, which
// gives them back; the checks after that give nothing back.
TEST(FreedHeapReturn, FrameEndsAfterMuchWasFreedGiveTheHeapBack)
{
    if (TL_UNDER_SANITIZER)
        GTEST_SKIP() << "the sanitizer's allocator replaces the heap this is for";
    ASSERT_TRUE(platformKeepLargeBlocksMapped());
    const long startKiB = residentKiB();
    ASSERT_GT(startKiB, 0);
    EXPECT_NEAR(static_cast<double>(startKiB), static_cast<double>(platformResidentBytes() / 1024), 1024.0);
    FreedHeapReturn heap;
    EXPECT_FALSE(heap.frameEnded(10.0)) << "the first reading is only the lowest so far";

    constexpr std::size_t BLOCK = 4096;
    constexpr std::size_t COUNT = 12288; // 48 MiB in all
    std::vector<char*> blocks;
    std::vector<char*> kept;
    // Reserved: a growing list would leave its old arrays, freed, among the blocks.
    blocks.reserve(COUNT);
    kept.reserve(COUNT / 64);
    for (std::size_t i = 0; i < COUNT; ++i)
    {
        blocks.push_back(static_cast<char*>(std::malloc(BLOCK)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 1, BLOCK);
        if (i % 64 == 63)
        {
            kept.push_back(static_cast<char*>(std::malloc(64)));
            ASSERT_NE(kept.back(), nullptr);
            asm volatile("" : : "r"(kept.back()) : "memory");
        }
    }
    for (char* block : blocks)
        std::free(block);
    const long freedKiB = residentKiB();
    const long blocksKiB = static_cast<long>(BLOCK * COUNT / 1024);
    ASSERT_GT(freedKiB, startKiB + blocksKiB / 2) << "the freed blocks were expected to stay resident";

    EXPECT_FALSE(heap.frameEnded(10.5)) << "checked again within the interval";
    EXPECT_GT(residentKiB(), startKiB + blocksKiB / 2);
    EXPECT_TRUE(heap.frameEnded(11.0));
    const long returnedKiB = residentKiB();
    EXPECT_LT(returnedKiB, freedKiB - blocksKiB * 9 / 10) << "the freed space stayed resident";
    EXPECT_FALSE(heap.frameEnded(12.0));
    EXPECT_FALSE(heap.frameEnded(13.0));
    for (char* block : kept)
        std::free(block);
}

// The tunables the program executes itself again with: the huge-page setting is added to whatever the
// user set, and a setting of the user's own, to either value, is kept as it is (no second start).
TEST(PlatformHeap, HugePageTunablesAreAddedUnlessTheUserSetThem)
{
    struct Case
    {
        const char* current;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", ""},
        {"glibc.malloc.hugetlb=1", ""},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", ""},
        {"glibc.malloc.hugetlb=0:glibc.malloc.arena_max=2", ""},
        // Names that merely contain or begin like it are other tunables.
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
        {"xglibc.malloc.hugetlb=0", "xglibc.malloc.hugetlb=0:glibc.malloc.hugetlb=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, hugePageHeapTunables(c.current)) << (c.current ? c.current : "(unset)");
}
