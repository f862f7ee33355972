/*
 * Turns flattened per-corner attributes into a table of distinct vertices plus one index per
 * corner. Each corner's position, normal and colour bits are packed into a key, hashed, and looked
 * up in an open-addressed table of vertex indices. The first corner with a given key takes the
 * next index and appends its attributes to the output arrays. Later corners with identical bits
 * reuse that index. fitsShortIndices and shortIndices then let callers narrow the result to 16-bit
 * indices.
 */
#include "modelloader/CornerIndexing.h"

#include <cstring>
#include <limits>

namespace
{
// Marks a free slot; real vertex indices stay below 2^32 - 1 by the header's precondition, so this
// value never names a vertex.
constexpr std::uint32_t EMPTY_SLOT = std::numeric_limits<std::uint32_t>::max();
// Position, normal and colour words: the longest key the three adds can build.
constexpr std::size_t MAX_KEY_WORDS = 3 + 3 + 4;

// The attributes of one corner as raw float bits, in one run of words.
struct CornerKey
{
    std::uint32_t words[MAX_KEY_WORDS];
    std::size_t count = 0;

    void add(const float* values, std::size_t n)
    {
        // Copying bytes rather than assigning floats keeps the exact bits, so keys of 0.0 and -0.0
        // differ; count never passes MAX_KEY_WORDS because each attribute is added at most once.
        std::memcpy(words + count, values, n * sizeof(float));
        count += n;
    }

    std::uint64_t hash() const
    {
        std::uint64_t h = 0x243F6A8885A308D3ull;
        for (std::size_t i = 0; i < count; ++i)
            h = (h ^ words[i]) * 0x9E3779B97F4A7C15ull;
        // The multiplications carry low bits upwards only; fold the high bits back into the low ones that
        // pick the slot.
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    }
};

// The slot count: a power of two at least twice the corner count, so probe runs stay short.
std::size_t tableSizeFor(std::size_t corners)
{
    std::size_t size = 16;
    // For 20 corners: 16 < 40 gives 32, 32 < 40 gives 64, so 64 slots. The table is never more
    // than half full, so the probe loop always reaches an empty slot.
    while (size < 2 * corners)
        size *= 2;
    return size;
}

bool sameBits(const float* a, const float* b, std::size_t n)
{
    return std::memcmp(a, b, n * sizeof(float)) == 0;
}
} // namespace

IndexedCorners indexCorners(std::size_t corners, const float* positions, const float* normals,
                            const float* colours)
{
    IndexedCorners out;
    out.indices.resize(corners);
    out.positions.reserve(3 * corners);
    if (normals != nullptr)
        out.normals.reserve(3 * corners);
    if (colours != nullptr)
        out.colours.reserve(4 * corners);

    // Open addressing with linear probing; a slot holds the index of a distinct vertex.
    const std::size_t tableSize = tableSizeFor(corners);
    // Valid only because tableSize is a power of two; 64 slots give mask 63, so slot = hash & 63.
    const std::size_t mask = tableSize - 1;
    std::vector<std::uint32_t> table(tableSize, EMPTY_SLOT);

    std::uint32_t distinct = 0;
    for (std::size_t k = 0; k < corners; ++k)
    {
        const float* position = positions + 3 * k;
        const float* normal = normals != nullptr ? normals + 3 * k : nullptr;
        const float* colour = colours != nullptr ? colours + 4 * k : nullptr;
        CornerKey key;
        key.add(position, 3);
        if (normal != nullptr)
            key.add(normal, 3);
        if (colour != nullptr)
            key.add(colour, 4);

        std::size_t slot = static_cast<std::size_t>(key.hash()) & mask;
        for (;;)
        {
            const std::uint32_t candidate = table[slot];
            if (candidate == EMPTY_SLOT)
            {
                table[slot] = distinct;
                out.indices[k] = distinct++;
                out.positions.insert(out.positions.end(), position, position + 3);
                if (normal != nullptr)
                    out.normals.insert(out.normals.end(), normal, normal + 3);
                if (colour != nullptr)
                    out.colours.insert(out.colours.end(), colour, colour + 4);
                break;
            }
            // Equal hashes or shared slots do not mean equal corners, so the stored vertex's bits
            // are compared. Normals and colours are either present for every corner or for none,
            // so the candidate's entries exist whenever the current corner has them.
            if (sameBits(out.positions.data() + 3 * candidate, position, 3) &&
                (normal == nullptr || sameBits(out.normals.data() + 3 * candidate, normal, 3)) &&
                (colour == nullptr || sameBits(out.colours.data() + 4 * candidate, colour, 4)))
            {
                out.indices[k] = candidate;
                break;
            }
            // Wraps from the last slot back to slot 0.
            slot = (slot + 1) & mask;
        }
    }
    return out;
}

bool fitsShortIndices(const IndexedCorners& indexed)
{
    // With 65 536 vertices the largest index is 65 535, which still fits.
    return indexed.vertexCount() <= static_cast<std::size_t>(std::numeric_limits<std::uint16_t>::max()) + 1;
}

std::vector<std::uint16_t> shortIndices(const IndexedCorners& indexed)
{
    // Each 32-bit index is converted to 16 bits one by one, in corner order.
    return std::vector<std::uint16_t>(indexed.indices.begin(), indexed.indices.end());
}
