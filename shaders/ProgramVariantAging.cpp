/*
 * Keeps the process-wide frame count, the time of the last frame end and the list of release
 * functions that the variant caches register. frameEnded advances the frame and calls each
 * registered release with the frame that just ended. It then sets the freed flag from their total,
 * or from a deletion reported through variantsDeleted since the previous end. Each frame end
 * clears that report.
 */
#include "shaders/ProgramVariantAging.h"

#include <algorithm>
#include <vector>

namespace Tessaloom
{
namespace
{
std::uint64_t frameInProgress = 0;
double lastEndSeconds = 0.0;
bool deletedSinceLastEnd = false;
bool freedAtLastEnd = false;

// Never destroyed: caches may outlive the end of main in statics.
std::vector<ProgramVariantAging::Release>& releases()
{
    static auto* all = new std::vector<ProgramVariantAging::Release>;
    return *all;
}
} // namespace

std::size_t ProgramVariantAging::frameEnded(double nowSeconds)
{
    // The post-increment hands the releases the frame that just ended: 0 on the first call, while
    // currentFrame reports 1 from then on.
    const std::uint64_t ended = frameInProgress++;
    lastEndSeconds = nowSeconds;
    std::size_t released = 0;
    for (const Release release : releases())
        released += release(ended, nowSeconds);
    // A deletion at the bound between two frame ends counts here even when the releases delete
    // nothing.
    freedAtLastEnd = released > 0 || deletedSinceLastEnd;
    deletedSinceLastEnd = false;
    return released;
}

std::uint64_t ProgramVariantAging::currentFrame()
{
    return frameInProgress;
}

double ProgramVariantAging::lastFrameEndSeconds()
{
    return lastEndSeconds;
}

bool ProgramVariantAging::unusedForLong(std::uint64_t drawnFrame, double drawnSeconds, std::uint64_t endedFrame,
                                        double nowSeconds)
{
    return drawnFrame < endedFrame && endedFrame - drawnFrame >= VARIANT_RELEASE_FRAMES &&
           nowSeconds - drawnSeconds >= VARIANT_RELEASE_SECONDS;
}

bool ProgramVariantAging::variantsFreedAtLastEnd()
{
    return freedAtLastEnd;
}

void ProgramVariantAging::variantsDeleted()
{
    deletedSinceLastEnd = true;
}

void ProgramVariantAging::addRelease(Release release)
{
    std::vector<Release>& all = releases();
    if (std::find(all.begin(), all.end(), release) == all.end())
        all.push_back(release);
}
} // namespace Tessaloom
