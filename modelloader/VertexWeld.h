#pragma once
// Finds the vertices of a mesh that sit at exactly the same position, with an open-addressing hash table
// of vertex indices: the vertices that one point of the surface is split into (by an importer that keeps
// one vertex per face corner, or per corner with its own texture coordinate) can then share one normal.
//
// Supports: any number of vertices below 2^32 - 1; -0 and +0 count as the same coordinate, a NaN matches
// the same NaN bits only.
// Does not: weld positions that are merely close (the comparison is exact), look at normals, texture
// coordinates or faces, or allocate: the caller gives the table and the result array their room.

#include <assimp/mesh.h>

#include <cstddef>
#include <vector>

// An unused slot of the weld table.
constexpr unsigned int WELD_EMPTY_SLOT = ~0u;

// Slots of weldVertices's hash table for a mesh: a power of two, at least twice the vertices.
std::size_t weldTableSlots(unsigned int vertexCount);

// Appends to welded the index of the first vertex at exactly the same position, for every vertex of the
// mesh (so welded[v] <= v). welded comes empty with room for every vertex; table has weldTableSlots slots,
// each WELD_EMPTY_SLOT. Returns how many vertices were welded to an earlier one.
std::size_t weldVertices(const aiMesh* mesh, std::vector<unsigned int>& welded,
                         std::vector<unsigned int>& table);
