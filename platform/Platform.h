#pragma once
// The small platform layer: a monotonic tick counter, the number of logical
// processors, the heap's treatment of large blocks and of freed space, and the
// window system's swap-interval (VSync) request.

#include <cstddef>
#include <cstdint>
#include <string>

// Monotonic high-resolution tick counter and its ticks per second.
int64_t platformTickCount();
int64_t platformTickFrequency();

// Logical processors available to this process (at least 1).
int platformLogicalProcessorCount();

// Blocks of at least this size get a mapping of their own from the heap.
constexpr std::size_t PLATFORM_MAPPED_BLOCK_BYTES = 128 * 1024;

// From the call on, every heap block of at least PLATFORM_MAPPED_BLOCK_BYTES
// gets its own mapping, which goes back to the system when the block is freed.
// Without it glibc raises that threshold to the largest block freed so far (up
// to 32 MB) and keeps later blocks of that size in the heap, where the space
// they leave when freed stays resident: window-sized buffers and framebuffer
// attachments made again at each resize would make the resident size depend on
// the sizes the window had before, not on what is in use. Call it once, first
// thing in main. Returns whether the heap took the setting.
bool platformKeepLargeBlocksMapped();

// Free memory at the top of the heap kept for the next frame instead of going back to the system
// (glibc's trim threshold as the program sets it in main).
constexpr std::size_t PLATFORM_KEPT_HEAP_TOP_BYTES = 64 * 1024 * 1024;

// Asks the kernel to back the whole 2 MB pages inside [begin, end) with
// transparent huge pages when they are first written. On a virtual machine a
// first touch page by page costs several times the writing itself; one fault
// per 2 MB does not. Advice only: a kernel that refuses it, or has huge pages
// switched off, leaves the memory as it was. Nothing is touched here.
void platformAdviseHugePages(const void* begin, const void* end);

// Gives the pages wholly inside [begin, end) back to the system at once (their
// contents are lost), for a block about to be freed. Advice only.
void platformReleasePages(const void* begin, const void* end);

// The GLIBC_TUNABLES value that also asks glibc's heap for transparent huge pages
// (glibc.malloc.hugetlb=1), given the current value (null or empty when unset); empty
// when the current value already sets glibc.malloc.hugetlb, to whatever value.
std::string hugePageHeapTunables(const char* current);

// glibc reads its tunables once, when a process starts, so the heap's huge-page
// setting cannot be made from inside main. When GLIBC_TUNABLES does not set
// glibc.malloc.hugetlb, this adds glibc.malloc.hugetlb=1 to it and executes the
// program again with the same arguments: the same process, so the same process
// id, parent and standard streams. Call it first thing in main, before anything
// is printed or opened. It returns, doing nothing, when the setting is already
// there (GLIBC_TUNABLES=glibc.malloc.hugetlb=0 keeps 4 KB pages), when the running
// image is not the file that was executed (a tool such as valgrind runs it), or
// when the program cannot be executed again.
// Why: the driver allocates and first touches tens of megabytes while the first
// frame is made (display-list compile, rasteriser bins, framebuffers); page by
// page that costs a fault per 4 KB, with huge pages one per 2 MB.
void platformRestartWithHugePageHeap(char** argv);

// Gives the free space inside the heap back to the system (its free pages leave
// the resident set). glibc otherwise keeps what the heap once held: after many
// blocks are freed at once the resident size stays at its high-water mark. It
// walks the heap, so call it after rare events that free much (programs deleted,
// big caches dropped), not every frame. Returns whether any memory went back.
// Before the return the heap's range is advised to small pages
// (platformAdviseHeapSmallPages), so that the kernel does not fill what went back
// with whole huge pages again.
bool platformReturnFreedHeap();

// Advises the heap's current range (the "[heap]" mappings) to small pages. With the
// huge-page heap (platformRestartWithHugePageHeap) the kernel's background collapse
// turns a 2 MB range back into one resident huge page as soon as any page of it is
// in use, so memory given back from among blocks in use would creep back into the
// resident set over the following minutes. Pages already huge stay so until a
// return splits them; growth of the heap after this call gets the allocator's
// huge-page advice again. Returns the number of mappings advised (0 when none was
// found or the advice failed).
int platformAdviseHeapSmallPages();

// The process's resident set size in bytes, from the kernel's counters (a few microseconds); 0 when
// they cannot be read.
std::size_t platformResidentBytes();

// Which swap-control extension the current GLX context offers.
enum class SwapControl
{
    NONE,
    EXT,  // GLX_EXT_swap_control: glXSwapIntervalEXT(display, drawable, interval)
    MESA, // GLX_MESA_swap_control: glXSwapIntervalMESA(interval)
};

// Looks up the extension through GLEW's GLX entry points (needs a current
// context). The SGI variant is never used: it cannot switch VSync off and ends
// the process with an X error on some servers.
SwapControl platformSwapControl();

// Requests the swap interval for the current drawable; does nothing without a
// swap-control extension. Returns whether a request was made.
bool platformRequestSwapInterval(int interval);
