/*
 * Builds the weld described in VertexWeld.h: a table size for a mesh, then one pass over its
 * vertices that looks each position up by its bit pattern and records the first vertex holding it.
 * The caller sizes the table with weldTableSlots and fills it with WELD_EMPTY_SLOT before calling
 * weldVertices.
 */
#include "modelloader/VertexWeld.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

std::size_t weldTableSlots(unsigned int vertexCount)
{
    // Doubling from 16 keeps the size a power of two, so a mask replaces the modulo, and keeps the
    // table at most half full, so a probe always reaches an empty slot: 100 vertices give 256
    // slots.
    std::size_t slots = 16;
    while (slots < 2 * std::size_t(vertexCount))
    {
        slots *= 2;
    }
    return slots;
}

std::size_t weldVertices(const aiMesh* mesh, std::vector<unsigned int>& welded,
                         std::vector<unsigned int>& table)
{
    const unsigned int count = mesh->mNumVertices;
    const std::size_t slotMask = table.size() - 1;
    const aiVector3D* positions = mesh->mVertices;
    const auto bitsOf = [](const aiVector3D& p, std::uint32_t bits[3])
    {
        // Adding 0.0f turns -0 into +0 so both hash and compare alike; comparing raw bits makes a
        // NaN match only its own bits.
        const float values[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
        std::memcpy(bits, values, sizeof(values));
    };
    const auto slotOf = [&](const std::uint32_t bits[3])
    {
        std::uint64_t hash = (std::uint64_t(bits[0]) * 0x9E3779B97F4A7C15ull) ^
                             (std::uint64_t(bits[1]) * 0xC2B2AE3D27D4EB4Full) ^
                             (std::uint64_t(bits[2]) * 0x165667B19E3779F9ull);
        hash ^= hash >> 29;
        return std::size_t(hash) & slotMask;
    };
    // The table is far larger than the caches: the slots of the next vertices are asked for ahead of
    // their turn, so that their misses overlap.
    constexpr unsigned int LOOKAHEAD = 16;
    std::size_t upcomingSlots[LOOKAHEAD];
    for (unsigned int v = 0; v < std::min(count, LOOKAHEAD); ++v)
    {
        std::uint32_t bits[3];
        bitsOf(positions[v], bits);
        upcomingSlots[v] = slotOf(bits);
        __builtin_prefetch(&table[upcomingSlots[v]]);
    }
    std::size_t weldedCount = 0;
    for (unsigned int v = 0; v < count; ++v)
    {
        std::uint32_t bits[3];
        bitsOf(positions[v], bits);
        // upcomingSlots is a ring: entry v % 16 holds the slot of vertex v, computed 16 iterations
        // earlier, and is refilled here with the slot of vertex v + 16.
        std::size_t slot = upcomingSlots[v % LOOKAHEAD];
        if (v + LOOKAHEAD < count)
        {
            std::uint32_t aheadBits[3];
            bitsOf(positions[v + LOOKAHEAD], aheadBits);
            const std::size_t aheadSlot = slotOf(aheadBits);
            upcomingSlots[v % LOOKAHEAD] = aheadSlot;
            __builtin_prefetch(&table[aheadSlot]);
        }
        for (;;)
        {
            // An empty slot makes v the first vertex at its position; a match yields an earlier
            // index, so welded[v] <= v; otherwise probing moves on to the next slot, wrapping
            // through the mask.
            const unsigned int held = table[slot];
            if (held == WELD_EMPTY_SLOT)
            {
                table[slot] = v;
                welded.push_back(v);
                break;
            }
            std::uint32_t heldBits[3];
            bitsOf(positions[held], heldBits);
            if (heldBits[0] == bits[0] && heldBits[1] == bits[1] && heldBits[2] == bits[2])
            {
                welded.push_back(held);
                ++weldedCount;
                break;
            }
            slot = (slot + 1) & slotMask;
        }
    }
    return weldedCount;
}
