#pragma once
// A bound on the memory one model import may take. Some broken files make an
// importer allocate without end (an OFF header declaring billions of vertices,
// say); with the bound the import fails with std::bad_alloc, which the importer
// reports as a failed import, instead of filling the machine until the system
// ends the process.

#include <cstdint>

// The address-space soft limit to set for an import: the current size plus half
// the machine's physical memory, never above the limit already in force (0 means
// none is in force).
uint64_t importAddressSpaceLimit(uint64_t currentAddressSpace, uint64_t physicalMemory,
                                 uint64_t limitInForce);

// Lowers the process's address-space soft limit for its lifetime and restores
// the previous one afterwards. Does nothing where the limit can't be read.
class ImportMemoryLimit
{
  public:
    ImportMemoryLimit();
    ~ImportMemoryLimit();
    ImportMemoryLimit(const ImportMemoryLimit&) = delete;
    ImportMemoryLimit& operator=(const ImportMemoryLimit&) = delete;

  private:
    bool active = false;
    uint64_t previousSoftLimit = 0;
};
