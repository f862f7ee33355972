#pragma once
// The frame count and clock by which the program variant caches (ProgramVariantCache.h) let go of the
// variants nobody draws any more. The program's frame end calls frameEnded with the time; a cache stamps
// each variant with the frame it was last drawn in, and at each frame end deletes the variants not drawn
// during the last VARIANT_RELEASE_FRAMES frames AND the last VARIANT_RELEASE_SECONDS seconds.
//
// Why both: seconds alone would drop a variant drawn in the frame before a single very long frame (a
// heavy setting on a software driver can take longer than the limit for one frame); frames alone would
// keep variants for a minute at 0.3 frames a second, or drop them within a fraction of a second at
// hundreds. Why ten seconds: a user comparing two settings flips a key back and forth within a few
// seconds, and each flip back must not pay a new compile (a tessellated variant takes seconds to build
// on a software driver); a setting left for ten seconds has been left, and its variant (megabytes on a
// software driver) goes back.
//
// No GL here: the caches do the deleting, with the context current at the frame end.

#include <cstddef>
#include <cstdint>

namespace Tessaloom
{
constexpr std::uint64_t VARIANT_RELEASE_FRAMES = 4;
constexpr double VARIANT_RELEASE_SECONDS = 10.0;

class ProgramVariantAging
{
  public:
    // At the end of frame endedFrame, at nowSeconds: stamps the variants of one class of programs drawn
    // in that frame with nowSeconds and deletes those unusedForLong. Returns how many it deleted.
    using Release = std::size_t (*)(std::uint64_t endedFrame, double nowSeconds);

    // The end of a frame, at nowSeconds (any clock that only moves forward): every registered class
    // releases the variants not drawn for a while. Returns how many variants were deleted. The GL context
    // of the programs must be current.
    static std::size_t frameEnded(double nowSeconds);

    // Whether variants were deleted at the last frame end or, by a bound, since the one before: programs
    // free megabytes at once on a software driver, and the caller has the heap give that space back
    // (FreedHeapReturn), or it stays resident although nothing uses it.
    static bool variantsFreedAtLastEnd();

    // The frame in progress (frames ended so far) and the time given at the last frame end (0 before).
    static std::uint64_t currentFrame();
    static double lastFrameEndSeconds();

    // Whether a variant last drawn in frame drawnFrame, whose frame ended at drawnSeconds, is to be
    // released at the end of frame endedFrame at nowSeconds.
    static bool unusedForLong(std::uint64_t drawnFrame, double drawnSeconds, std::uint64_t endedFrame,
                              double nowSeconds);

    // Called by each class of caches; registering twice registers once.
    static void addRelease(Release release);

    // A cache deleted variants outside a frame end (its bound made room for a new one): the next frame
    // end reports it (variantsFreedAtLastEnd) even if it releases nothing itself.
    static void variantsDeleted();
};
} // namespace Tessaloom
