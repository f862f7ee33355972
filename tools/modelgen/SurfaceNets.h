#pragma once

// Polygonizer for closed implicit surfaces: naive surface nets on a regular grid, one vertex per grid cell
// the surface crosses (the mean of the cell's edge crossings), one quad per crossed grid edge split into two
// triangles along its shorter diagonal. The result is closed (no boundary edges) and consistently oriented
// with the triangles' normals pointing outward (counter-clockwise seen from outside).
//
// The grid is walked one slice at a time; the field is sampled finely only in blocks of 8 x 8 x 8 cells
// near the surface, elsewhere the sign of one sample at the block centre stands for the whole block.

#include "Vec3.h"

#include <cstdint>
#include <vector>

// A signed distance field (negative inside) that can be evaluated cheaply on a block of samples.
class BlockDistanceField
{
  public:
    virtual ~BlockDistanceField() = default;

    // Box holding the whole surface, detail included.
    virtual Vec3 boundsMin() const = 0;
    virtual Vec3 boundsMax() const = 0;
    // |coarseDistance(p) - coarseDistance(q)| <= lipschitzBound() * |p - q|.
    virtual float lipschitzBound() const = 0;
    // |distance(p) - coarseDistance(p)| <= detailBound().
    virtual float detailBound() const = 0;
    virtual float coarseDistance(const Vec3& p) const = 0;
    // Fills selection with what distance() needs for points within radius of centre.
    virtual void selectNear(const Vec3& centre, float radius, std::vector<int>& selection) const = 0;
    virtual float distance(const Vec3& p, const std::vector<int>& selection) const = 0;
};

struct TriangleMesh
{
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices; // three per triangle
};

// Polygonizes the field's zero surface with grid cells of the given size.
TriangleMesh polygonizeSurfaceNets(const BlockDistanceField& field, float cellSize);
