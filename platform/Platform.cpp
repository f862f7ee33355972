/*
 * Wraps Linux and glibc calls for the rest of the program: monotonic nanosecond ticks, the
 * processor count, heap tuning through mallopt, madvise and malloc_trim, a restart that sets
 * GLIBC_TUNABLES, resident size from /proc, and the GLX swap interval through GLEW. The restart
 * must run first in main, before the process opens or prints anything. The only shared state is a
 * flag that keeps glxewInit from running twice.
 */
#include "platform/Platform.h"

#include <GL/glew.h>
#include <GL/glxew.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <unistd.h>

int64_t platformTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are scaled to nanoseconds, matching the frequency of 1e9: 2 s and 5 ns give
    // 2000000005.
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int64_t platformTickFrequency()
{
    return 1000000000LL;
}

int platformLogicalProcessorCount()
{
    // The online count comes first, then hardware_concurrency, then 1, so the result is never
    // below 1.
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0)
        return static_cast<int>(online);
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

// mallopt returns 1 on success, and a threshold set this way stays fixed.
bool platformKeepLargeBlocksMapped()
{
    // Setting the threshold also ends glibc's raising of it.
    return mallopt(M_MMAP_THRESHOLD, static_cast<int>(PLATFORM_MAPPED_BLOCK_BYTES)) == 1;
}

void platformAdviseHugePages(const void* begin, const void* end)
{
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t(2) << 20;
    // begin is rounded up and end down to 2 MB: begin 0x1FF000 and end 0x600000 give 0x200000 to
    // 0x600000, 4 MB advised.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(HUGE_PAGE - 1);
    // A range holding no whole huge page is left unadvised.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void platformReleasePages(const void* begin, const void* end)
{
    // The same rounding with the system page size keeps partial pages at the edges, so
    // neighbouring data in them is not discarded.
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

std::string hugePageHeapTunables(const char* current)
{
    static const std::string name = "glibc.malloc.hugetlb";
    const std::string tunables = current != nullptr ? current : "";
    // Entries are name=value pairs separated by colons.
    std::size_t start = 0;
    // start <= size lets an empty value be checked as one empty entry; the prefix "name=" counts
    // any value, 0 included, as already set.
    while (start <= tunables.size())
    {
        std::size_t end = tunables.find(':', start);
        if (end == std::string::npos)
            end = tunables.size();
        const std::string entry = tunables.substr(start, end - start);
        if (entry.compare(0, name.size() + 1, name + "=") == 0)
            return "";
        start = end + 1;
    }
    // A null current value gives "glibc.malloc.hugetlb=1"; "a=1" gives
    // "a=1:glibc.malloc.hugetlb=1".
    return tunables.empty() ? name + "=1" : tunables + ":" + name + "=1";
}

void platformRestartWithHugePageHeap(char** argv)
{
    const std::string tunables = hugePageHeapTunables(std::getenv("GLIBC_TUNABLES"));
    if (tunables.empty())
        return;
    // The file the kernel executed, against the image running: they differ when a
    // tool loaded the program, and executing the image again would drop the tool.
    const char* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    struct stat executedFile{};
    struct stat runningImage{};
    // Matching device and inode show that the executed path and the running image are the same
    // file.
    if (executed == nullptr || stat(executed, &executedFile) != 0 || stat("/proc/self/exe", &runningImage) != 0 ||
        executedFile.st_dev != runningImage.st_dev || executedFile.st_ino != runningImage.st_ino)
        return;
    // The variable is set before execv so the new image inherits it; execv returns only when it
    // fails.
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not executed again: go on as started. The variable stays set, so nothing retries.
}

int platformAdviseHeapSmallPages()
{
    // /proc/self/maps, read with plain reads in pieces: one line per mapping, the
    // heap's named "[heap]" at the end of the line.
    const int file = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    int advised = 0;
    std::string pending;
    char buffer[8192];
    for (;;)
    {
        const ssize_t length = read(file, buffer, sizeof(buffer));
        if (length <= 0)
            break;
        // pending carries a partial last line from one read into the next; the erase below drops
        // only the complete lines already handled.
        pending.append(buffer, static_cast<std::size_t>(length));
        std::size_t lineStart = 0;
        for (std::size_t lineEnd = pending.find('\n'); lineEnd != std::string::npos;
             lineEnd = pending.find('\n', lineStart))
        {
            const std::string line = pending.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 1;
            static const std::string heapName = "[heap]";
            if (line.size() < heapName.size() ||
                line.compare(line.size() - heapName.size(), heapName.size(), heapName) != 0)
                continue;
            char* end = nullptr;
            // A maps line begins "begin-end" in hexadecimal; lines without the '-' or with an
            // empty range are skipped.
            const unsigned long long begin = std::strtoull(line.c_str(), &end, 16);
            if (end == nullptr || *end != '-')
                continue;
            const unsigned long long finish = std::strtoull(end + 1, nullptr, 16);
            if (finish <= begin)
                continue;
            // Only mappings the kernel accepted advice for are counted.
            if (madvise(reinterpret_cast<void*>(begin), static_cast<std::size_t>(finish - begin), MADV_NOHUGEPAGE) == 0)
                ++advised;
        }
        pending.erase(0, lineStart);
    }
    close(file);
    return advised;
}

bool platformReturnFreedHeap()
{
    // The advice comes first so that pages trimmed next are not refilled as huge pages;
    // malloc_trim returns 1 when memory went back.
    platformAdviseHeapSmallPages();
    return malloc_trim(0) == 1;
}

std::size_t platformResidentBytes()
{
    // statm: total program size, then resident pages. Plain reads: this runs at frame ends.
    const int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    char text[128];
    const ssize_t length = read(file, text, sizeof(text) - 1);
    close(file);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    char* end = nullptr;
    // The first field, the total size, is parsed only to skip it; the second is resident pages.
    std::strtoull(text, &end, 10);
    if (end == text)
        return 0;
    const char* residentText = end;
    const unsigned long long residentPages = std::strtoull(residentText, &end, 10);
    if (end == residentText)
        return 0;
    const long pageBytes = sysconf(_SC_PAGESIZE);
    // 2560 resident pages of 4096 bytes give 10485760; 4096 stands in when sysconf fails.
    return static_cast<std::size_t>(residentPages) * static_cast<std::size_t>(pageBytes > 0 ? pageBytes : 4096);
}

namespace
{
// Set once glxewInit has run, so later lookups skip it.
bool glxEntryPointsLoaded = false;

void loadGLXEntryPoints()
{
    if (glxEntryPointsLoaded)
        return;
    // GLEW's GLX flags are filled by glxewInit, which glewInit does not run on
    // every GLEW build; calling it again is harmless.
    glxewInit();
    glxEntryPointsLoaded = true;
}
} // namespace

SwapControl platformSwapControl()
{
    // Without a current context nothing is loaded and NONE is returned.
    if (glXGetCurrentContext() == nullptr)
        return SwapControl::NONE;
    loadGLXEntryPoints();
    // EXT is preferred over MESA; each needs both its extension flag and a loaded entry point.
    if (GLXEW_EXT_swap_control && glXSwapIntervalEXT != nullptr)
        return SwapControl::EXT;
    if (GLXEW_MESA_swap_control && glXSwapIntervalMESA != nullptr)
        return SwapControl::MESA;
    return SwapControl::NONE;
}

bool platformRequestSwapInterval(int interval)
{
    // EXT takes the current display and drawable, while MESA takes only the interval, as unsigned.
    switch (platformSwapControl())
    {
    case SwapControl::EXT:
        glXSwapIntervalEXT(glXGetCurrentDisplay(), glXGetCurrentDrawable(), interval);
        return true;
    case SwapControl::MESA:
        glXSwapIntervalMESA(static_cast<unsigned>(interval));
        return true;
    case SwapControl::NONE:
        break;
    }
    return false;
}
