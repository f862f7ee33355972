#include "modelloader/LargeBlockReuseScope.h"

#include "platform/Platform.h"

#include <malloc.h>

namespace
{
// glibc's largest own-mapping threshold (32 MB on 64-bit): blocks up to it come from the heap.
constexpr int REUSE_MAPPED_BLOCK_BYTES = 32 * 1024 * 1024;
// Free space at the top of the heap is kept up to this size instead of being returned at every free.
constexpr int REUSE_TRIM_BYTES = 1024 * 1024 * 1024;

bool scopeAlive = false;
} // namespace

LargeBlockReuseScope::LargeBlockReuseScope()
{
    if (scopeAlive)
        return;
    outermost = true;
    scopeAlive = true;
    mallopt(M_MMAP_THRESHOLD, REUSE_MAPPED_BLOCK_BYTES);
    mallopt(M_TRIM_THRESHOLD, REUSE_TRIM_BYTES);
}

LargeBlockReuseScope::~LargeBlockReuseScope()
{
    if (!outermost)
        return;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(PLATFORM_MAPPED_BLOCK_BYTES));
    // The program's own setting (kept for the next frame's blocks) is in force again after the scope.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(PLATFORM_KEPT_HEAP_TOP_BYTES));
    malloc_trim(0);
    scopeAlive = false;
}

bool LargeBlockReuseScope::active()
{
    return scopeAlive;
}
