#pragma once
// Heavy one-off work (a model import, the rebuild of a geometry cache) allocates and frees many large
// blocks: the importer's growing arrays, the driver's vertex store, hash tables and index lists while a
// display list is compiled. The program gives every block of PLATFORM_MAPPED_BLOCK_BYTES or more a mapping
// of its own (platform/Platform.h), so each of those blocks comes as fresh pages that the kernel must
// fault in and clear, and goes back at once; on the default model that doubled the processor time of a
// display-list compile. While a LargeBlockReuseScope is alive, large blocks come from the heap instead and
// a freed one is reused by the next; when it ends the own-mapping threshold is set back and every free
// page of the heap is returned to the system, so what the work freed does not stay resident.
//
// Process-wide (the heap is), main thread only, not nested: an inner scope does nothing.

class LargeBlockReuseScope
{
  public:
    LargeBlockReuseScope();
    ~LargeBlockReuseScope();
    LargeBlockReuseScope(const LargeBlockReuseScope&) = delete;
    LargeBlockReuseScope& operator=(const LargeBlockReuseScope&) = delete;

    // Whether a scope is alive.
    static bool active();

  private:
    bool outermost = false;
};
