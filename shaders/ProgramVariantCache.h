#pragma once
// The specialised variants of one surface lighting program, with a bound shared by every program of the
// same class: a variant is built the first time its settings are drawn and kept while it is among the
// MAX_KEPT_PROGRAM_VARIANTS drawn most recently by all the programs of that class; beyond that the variant
// drawn least recently is deleted (its GL program with it) and is built again should its settings come back.
//
// Why a bound: the settings that shape a variant (lighting model, texturing, fog, lights, surface model,
// patch size, ...) multiply to thousands of combinations, and on a software driver a program with
// tessellation stages takes megabytes. Kept without end, every combination a user ever visited would stay
// in memory (docs/performance-notes.md). The bound is well above what one frame draws with (a variant per patch size, the outline's), so frames
// that repeat build nothing.
//
// Besides the bound, a variant not drawn for a while is deleted at a frame end (ProgramVariantAging.h):
// the bound keeps one busy stretch of settings in check, the release gives the memory of settings left
// behind back, so memory at the same settings comes back to where it was.
//
// The caller must have the program's GL context current: a variant dropped here is deleted at once.

#include "shaders/ProgramVariantAging.h"
#include "shaders/SurfaceLightingVariant.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace Tessaloom
{
constexpr std::size_t MAX_KEPT_PROGRAM_VARIANTS = 8;

template <typename Program> class ProgramVariantCache
{
  public:
    ProgramVariantCache()
    {
        caches().insert(this);
        ProgramVariantAging::addRelease(&releaseUnused);
    }
    ~ProgramVariantCache() { caches().erase(this); }
    ProgramVariantCache(const ProgramVariantCache&) = delete;
    ProgramVariantCache& operator=(const ProgramVariantCache&) = delete;

    // The variant for key, made by make() (returning std::unique_ptr<Program>) when it is not kept, and
    // marked as drawn now. Dropping others first keeps the variants of all caches of this class within
    // MAX_KEPT_PROGRAM_VARIANTS.
    template <typename Make> Program& variantFor(const SurfaceLightingVariant& key, Make make)
    {
        auto found = entries.find(key);
        if (found == entries.end())
        {
            bool dropped = false;
            while (keptInAllCaches() >= MAX_KEPT_PROGRAM_VARIANTS && dropLeastRecentlyDrawn())
                dropped = true;
            if (dropped)
                ProgramVariantAging::variantsDeleted();
            found = entries.emplace(key, Entry{make(), 0, 0, ProgramVariantAging::lastFrameEndSeconds()}).first;
            ++built;
        }
        Entry& entry = found->second;
        entry.lastDrawn = ++clock();
        entry.lastDrawnFrame = ProgramVariantAging::currentFrame();
        return *entry.program;
    }

    // Variants kept by this cache, and built by it so far (again after a drop counts again).
    std::size_t size() const { return entries.size(); }
    std::size_t builtCount() const { return built; }

    // Variants kept by all caches of this class.
    static std::size_t keptInAllCaches()
    {
        std::size_t kept = 0;
        for (const ProgramVariantCache* cache : caches())
            kept += cache->entries.size();
        return kept;
    }

  private:
    struct Entry
    {
        std::unique_ptr<Program> program;
        std::uint64_t lastDrawn;        // draw count of all caches of the class, for the bound
        std::uint64_t lastDrawnFrame;   // for the release of variants not drawn for a while
        double lastDrawnFrameEndSeconds; // when that frame ended
    };

    // The frame end (ProgramVariantAging::Release) for this class: a few variants per cache, once a frame.
    static std::size_t releaseUnused(std::uint64_t endedFrame, double nowSeconds)
    {
        std::size_t released = 0;
        for (ProgramVariantCache* cache : caches())
        {
            for (auto entry = cache->entries.begin(); entry != cache->entries.end();)
            {
                Entry& e = entry->second;
                if (e.lastDrawnFrame == endedFrame)
                    e.lastDrawnFrameEndSeconds = nowSeconds;
                if (ProgramVariantAging::unusedForLong(e.lastDrawnFrame, e.lastDrawnFrameEndSeconds, endedFrame,
                                                       nowSeconds))
                {
                    entry = cache->entries.erase(entry);
                    ++released;
                }
                else
                    ++entry;
            }
        }
        return released;
    }

    // Never destroyed: a program may outlive the end of main in a static.
    static std::set<ProgramVariantCache*>& caches()
    {
        static auto* all = new std::set<ProgramVariantCache*>;
        return *all;
    }
    static std::uint64_t& clock()
    {
        static std::uint64_t ticks = 0;
        return ticks;
    }

    // Deletes the variant of all caches drawn least recently; false when none is kept.
    static bool dropLeastRecentlyDrawn()
    {
        ProgramVariantCache* oldestCache = nullptr;
        typename std::map<SurfaceLightingVariant, Entry>::iterator oldest;
        for (ProgramVariantCache* cache : caches())
        {
            for (auto entry = cache->entries.begin(); entry != cache->entries.end(); ++entry)
            {
                if (oldestCache == nullptr || entry->second.lastDrawn < oldest->second.lastDrawn)
                {
                    oldestCache = cache;
                    oldest = entry;
                }
            }
        }
        if (oldestCache == nullptr)
            return false;
        oldestCache->entries.erase(oldest);
        return true;
    }

    std::map<SurfaceLightingVariant, Entry> entries;
    std::size_t built = 0;
};
} // namespace Tessaloom
