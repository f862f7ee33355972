#include "modelloader/LargeBlockReuseScope.h"

#include "framework/Platform.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// glibc's largest own-mapping threshold (32 MB on 64-bit): blocks up to it come from the heap.
constexpr int REUSE_MAPPED_BLOCK_BYTES = 32 * 1024 * 1024;
// Free space at the top of the heap is kept up to this size instead of being returned at every free.
constexpr int REUSE_TRIM_BYTES = 1024 * 1024 * 1024;
// The heap grows by at least this much at a time while a scope is alive: one region, advised into huge
// pages, that the work's blocks are carved from. Address space only: pages count once written.
constexpr int REUSE_REGION_BYTES = 256 * 1024 * 1024;
// glibc's defaults for the trim threshold and the top pad, in force again after the scope.
constexpr int DEFAULT_TRIM_BYTES = 128 * 1024;
constexpr int DEFAULT_TOP_PAD_BYTES = 128 * 1024;
// glibc's default for the number of blocks with mappings of their own.
constexpr int DEFAULT_MMAP_MAX = 65536;
constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t(2) << 20;

bool scopeAlive = false;

// The whole huge pages inside [begin, end), or an empty range.
void hugePagesWithin(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t& first, std::uintptr_t& last)
{
    first = (begin + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    last = end & ~(HUGE_PAGE - 1);
    if (last < first)
        last = first;
}
} // namespace

LargeBlockReuseScope::LargeBlockReuseScope()
{
    if (scopeAlive)
        return;
    outermost = true;
    scopeAlive = true;
    mallopt(M_MMAP_THRESHOLD, REUSE_MAPPED_BLOCK_BYTES);
    mallopt(M_TRIM_THRESHOLD, REUSE_TRIM_BYTES);
    mallopt(M_TOP_PAD, REUSE_REGION_BYTES);

    // A first block larger than all the free space of the heap (so that no free chunk can hold it), taken
    // with mappings of its own switched off, makes the heap grow by the block and the region; from the
    // block to the new end of the heap is then advised into huge pages, and freed again as one free top
    // that the work's blocks are carved from. Faulting fresh memory in 2 MB pages instead of 4 KB ones is
    // several times cheaper on a virtual machine. Nothing of it is written here.
    mallopt(M_MMAP_MAX, 0);
    void* block = std::malloc(mallinfo2().fordblks + HUGE_PAGE);
    mallopt(M_MMAP_MAX, DEFAULT_MMAP_MAX);
    const void* heapEnd = sbrk(0);
    if (block != nullptr && heapEnd != reinterpret_cast<void*>(-1))
    {
        hugePagesWithin(reinterpret_cast<std::uintptr_t>(block), reinterpret_cast<std::uintptr_t>(heapEnd),
                        advisedBegin, advisedEnd);
        if (advisedEnd > advisedBegin &&
            madvise(reinterpret_cast<void*>(advisedBegin), advisedEnd - advisedBegin, MADV_HUGEPAGE) != 0)
            advisedEnd = advisedBegin; // advice only: a refusal changes nothing
    }
    std::free(block);
}

LargeBlockReuseScope::~LargeBlockReuseScope()
{
    if (!outermost)
        return;
    // Pages already in huge pages stay; no more are made there, by a later fault or by the kernel's
    // background collapsing, which could make a few written bytes hold 2 MB.
    if (advisedEnd > advisedBegin)
        madvise(reinterpret_cast<void*>(advisedBegin), advisedEnd - advisedBegin, MADV_NOHUGEPAGE);
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(PLATFORM_MAPPED_BLOCK_BYTES));
    mallopt(M_TRIM_THRESHOLD, DEFAULT_TRIM_BYTES);
    mallopt(M_TOP_PAD, DEFAULT_TOP_PAD_BYTES);
    malloc_trim(0);
    scopeAlive = false;
}

bool LargeBlockReuseScope::active()
{
    return scopeAlive;
}
