#pragma once

// Turns a group of flattened corners (one position, and optionally one normal and one colour, per corner)
// into a table of distinct vertices and one index per corner, so that an indexed draw of the table sends
// the same corners in the same order as drawing the flattened arrays from corner 0.
//
// Two corners are the same vertex only when every float of every attribute they carry is bitwise equal
// (so 0.0 and -0.0 stay apart, and a NaN matches the same NaN bits). The flattened arrays stay the source
// of the geometry; this table is derived from them when the buffers are built. No GL.

#include <cstddef>
#include <cstdint>
#include <vector>

struct IndexedCorners
{
    std::vector<float> positions; // 3 floats per distinct vertex
    std::vector<float> normals;   // 3 floats per distinct vertex, empty when the group is drawn without them
    std::vector<float> colours;   // 4 floats per distinct vertex, empty when the group is drawn without them
    std::vector<std::uint32_t> indices; // one per corner, in corner order

    std::size_t vertexCount() const { return positions.size() / 3; }
};

// corners: the number of corners to index, below 2^32 - 1; positions holds at least 3 × corners floats,
// normals (when not null) at least 3 × corners, colours (when not null) at least 4 × corners. Entries past
// those are ignored.
IndexedCorners indexCorners(std::size_t corners, const float* positions, const float* normals,
                            const float* colours);

// Whether every index fits an unsigned 16-bit index (fewer than 65 536 distinct vertices).
bool fitsShortIndices(const IndexedCorners& indexed);

// The indices as unsigned 16-bit values; only meaningful when fitsShortIndices.
std::vector<std::uint16_t> shortIndices(const IndexedCorners& indexed);
