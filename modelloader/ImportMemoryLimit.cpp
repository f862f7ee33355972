/*
 * Bounds the address space an import may use by lowering the process's soft RLIMIT_AS for the
 * lifetime of an ImportMemoryLimit. The constructor reads the current virtual size and physical
 * memory, and sets the bound through importAddressSpaceLimit, capped at the hard limit. The
 * destructor puts the saved soft limit back.
 */
#include "modelloader/ImportMemoryLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace
{
// The process's current virtual size, from /proc/self/statm (in pages).
uint64_t currentAddressSpaceBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    if (!(statm >> pages))
        return 0;
    // The first statm field is the total program size in pages. A zero result, from an unreadable
    // file, makes the constructor leave the limit alone.
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t physicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return (pages > 0 && pageSize > 0) ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
}
} // namespace

uint64_t importAddressSpaceLimit(uint64_t currentAddressSpace, uint64_t physicalMemory, uint64_t limitInForce)
{
    // With 2 GiB in use and 16 GiB of physical memory the limit is 10 GiB; a 4 GiB limit already
    // in force wins instead.
    const uint64_t limit = currentAddressSpace + physicalMemory / 2;
    if (limitInForce != 0 && limitInForce < limit)
        return limitInForce;
    return limit;
}

ImportMemoryLimit::ImportMemoryLimit()
{
    rlimit limits{};
    const uint64_t current = currentAddressSpaceBytes();
    const uint64_t physical = physicalMemoryBytes();
    if (current == 0 || physical == 0 || getrlimit(RLIMIT_AS, &limits) != 0)
        return;
    previousSoftLimit = limits.rlim_cur;
    const uint64_t inForce = limits.rlim_cur == RLIM_INFINITY ? 0 : limits.rlim_cur;
    rlimit bounded = limits;
    bounded.rlim_cur = importAddressSpaceLimit(current, physical, inForce);
    // A soft limit above the hard limit would make setrlimit fail.
    if (limits.rlim_max != RLIM_INFINITY && bounded.rlim_cur > limits.rlim_max)
        bounded.rlim_cur = limits.rlim_max;
    active = setrlimit(RLIMIT_AS, &bounded) == 0;
}

ImportMemoryLimit::~ImportMemoryLimit()
{
    if (!active)
        return;
    rlimit limits{};
    // The limits are read again so the current hard limit is kept and only the soft one is
    // restored.
    if (getrlimit(RLIMIT_AS, &limits) != 0)
        return;
    limits.rlim_cur = previousSoftLimit;
    setrlimit(RLIMIT_AS, &limits);
}
