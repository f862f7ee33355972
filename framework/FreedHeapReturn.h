#pragma once
// Gives freed heap back to the system after frames that freed a lot, checked at frame ends.
//
// A heavy frame on a software driver allocates hundreds of megabytes in blocks below the mapping size,
// so they come from the heap, and frees them before the frame ends. The heap keeps the pages of that
// freed space resident until it is asked to give them back (platformReturnFreedHeap), so without this
// the resident size depends on the heaviest frame drawn since the last time it was asked.
//
// The check is cheap: at most once every CHECK_INTERVAL_SECONDS it reads the resident size (one small
// read of a kernel counter), and only when that grew by RETURN_GROWTH_BYTES since its lowest reading
// since the last return, or when the program said it freed much (heapFreed: shader programs deleted),
// does it ask the heap to give its free pages back. The return walks the heap's free blocks: tens to
// hundreds of milliseconds with hundreds of megabytes free on a loaded machine, so it never runs more
// than once an interval, however many frames free memory. The heap's own figures
// (mallinfo2) are not read here: they walk every free block, which costs as much as the return itself
// on a fragmented heap. Growth that is memory in use (a bigger model, a new cache) also triggers a
// return once, and then becomes the new lowest reading, so in a steady state nothing is returned again.
// The reading that led to a return is the lowest from then on (not the size after it): a setting whose
// every frame allocates and frees the same tens of megabytes grows the resident size back to that
// reading after each return, and returning them each second would cost a heap walk a second for nothing.
// That reading can be a heavy setting's, though: going back to lighter settings frees its memory without
// any growth to see. So a change of settings (a key, a resize) also asks for one return, at the first due
// check once no change came for SETTLE_SECONDS: after the new settings' first frames have freed what the
// old ones held, and once per burst of keys rather than once per key.

#include <cstddef>

class FreedHeapReturn
{
  public:
    static constexpr double CHECK_INTERVAL_SECONDS = 1.0;
    static constexpr std::size_t RETURN_GROWTH_BYTES = std::size_t(16) << 20;
    static constexpr double SETTLE_SECONDS = 1.0;

    // At a frame end at nowSeconds (any clock that only moves forward): whether the resident size is to
    // be read now. True at the first call, then once CHECK_INTERVAL_SECONDS have passed since the last
    // true.
    bool checkDue(double nowSeconds);

    // With the resident size read at a due check: whether to give the freed heap back now (it grew by
    // RETURN_GROWTH_BYTES or more above its lowest reading since the last return, or heapFreed asked).
    // When it is, that reading becomes the lowest.
    bool returnDue(std::size_t residentBytes);

    // Much was freed (e.g. programs deleted): the next due check returns the freed heap even without
    // growth of the resident size.
    void heapFreed();

    // The settings changed at nowSeconds (the clock of frameEnded): a return is due at the first due check
    // SETTLE_SECONDS or more after the last change.
    void settingsChanged(double nowSeconds);

    // The frame end with the real figures: the check when due, and the return when it is due or asked
    // for by heapFreed. Returns whether the heap was asked to give its free pages back.
    bool frameEnded(double nowSeconds);

  private:
    bool checked = false;
    double lastCheckSeconds = 0.0;
    bool haveLowest = false;
    std::size_t lowestResidentBytes = 0;
    bool freedSinceReturn = false;
    bool settingsChangePending = false;
    double lastSettingsChangeSeconds = 0.0;
};
