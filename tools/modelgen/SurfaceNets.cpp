#include "SurfaceNets.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

constexpr int BLOCK_SHIFT = 3; // blocks of 8 x 8 x 8 samples
constexpr int BLOCK_SIZE = 1 << BLOCK_SHIFT;
constexpr int OUTSIDE_BLOCK = -1;
constexpr int INSIDE_BLOCK = -2;

// The 12 edges of a cell as pairs of corner numbers; corner bit 0 is +x, bit 1 is +y, bit 2 is +z.
constexpr int CELL_EDGES[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                   {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

bool inside(float value)
{
    return value < 0.0f;
}

// Range of sample columns [first, last] holding every inside sample of a row; empty when first > last.
struct Span
{
    int first = 1;
    int last = 0;

    bool empty() const { return first > last; }
    Span merged(const Span& o) const
    {
        if (empty())
        {
            return o;
        }
        if (o.empty())
        {
            return *this;
        }
        return {std::min(first, o.first), std::max(last, o.last)};
    }
};

// One layer of samples (constant z), (nx + 1) x (ny + 1) values, with the span of each row.
struct SampleLayer
{
    std::vector<float> values;
    std::vector<Span> spans;
    std::size_t row = 0;

    float at(int i, int j) const { return values[std::size_t(j) * row + std::size_t(i)]; }
    float& at(int i, int j) { return values[std::size_t(j) * row + std::size_t(i)]; }
};

class SampleGrid
{
  public:
    SampleGrid(const BlockDistanceField& field, float cellSize) : field(field), h(cellSize)
    {
        // The margin keeps every sample on the grid's border outside.
        const float margin = 2.0f * h + field.detailBound();
        const Vec3 lo = field.boundsMin() - Vec3(margin, margin, margin);
        const Vec3 hi = field.boundsMax() + Vec3(margin, margin, margin);
        origin = lo;
        nx = cellsFor(hi.x - lo.x);
        ny = cellsFor(hi.y - lo.y);
        nz = cellsFor(hi.z - lo.z);
        classifyBlocks();
    }

    int cellsX() const { return nx; }
    int cellsY() const { return ny; }
    int cellsZ() const { return nz; }
    Vec3 position(float i, float j, float k) const { return origin + Vec3(i, j, k) * h; }

    // Fills the layer with the field values of sample layer k.
    void sampleLayer(int k, SampleLayer& layer) const
    {
        layer.row = std::size_t(nx + 1);
        layer.values.resize(layer.row * std::size_t(ny + 1));
        layer.spans.assign(std::size_t(ny + 1), Span());
        const int bz = k >> BLOCK_SHIFT;
        for (int j = 0; j <= ny; ++j)
        {
            const int by = j >> BLOCK_SHIFT;
            float* values = &layer.values[std::size_t(j) * layer.row];
            Span& span = layer.spans[std::size_t(j)];
            for (int i0 = 0; i0 <= nx; i0 += BLOCK_SIZE)
            {
                const int i1 = std::min(i0 + BLOCK_SIZE, nx + 1);
                const int state = blockStates[blockIndex(i0 >> BLOCK_SHIFT, by, bz)];
                if (state == OUTSIDE_BLOCK)
                {
                    std::fill(values + i0, values + i1, h);
                    continue;
                }
                for (int i = i0; i < i1; ++i)
                {
                    values[i] = state == INSIDE_BLOCK ? -h
                                                      : field.distance(position(float(i), float(j), float(k)),
                                                                       selections[state]);
                    if (inside(values[i]))
                    {
                        span = span.merged({i, i});
                    }
                }
            }
        }
    }

  private:
    int cellsFor(float extent) const
    {
        const int cells = static_cast<int>(std::ceil(extent / h));
        return (cells + BLOCK_SIZE - 1) / BLOCK_SIZE * BLOCK_SIZE;
    }

    std::size_t blockIndex(int bx, int by, int bz) const
    {
        return (std::size_t(bz) * std::size_t(blocksY) + std::size_t(by)) * std::size_t(blocksX) +
               std::size_t(bx);
    }

    // A block needs every sample evaluated when the surface may pass within one cell of it; otherwise the
    // sign at its centre holds for all its samples.
    void classifyBlocks()
    {
        blocksX = nx / BLOCK_SIZE + 1;
        blocksY = ny / BLOCK_SIZE + 1;
        blocksZ = nz / BLOCK_SIZE + 1;
        blockStates.assign(std::size_t(blocksX) * std::size_t(blocksY) * std::size_t(blocksZ), OUTSIDE_BLOCK);
        const float half = 0.5f * float(BLOCK_SIZE - 1);
        const float radius = h * half * std::sqrt(3.0f);
        const float reach = field.lipschitzBound() * (radius + h) + field.detailBound();
        for (int bz = 0; bz < blocksZ; ++bz)
        {
            for (int by = 0; by < blocksY; ++by)
            {
                for (int bx = 0; bx < blocksX; ++bx)
                {
                    const Vec3 centre = position(float(bx * BLOCK_SIZE) + half, float(by * BLOCK_SIZE) + half,
                                                 float(bz * BLOCK_SIZE) + half);
                    const float d = field.coarseDistance(centre);
                    int state = d > 0.0f ? OUTSIDE_BLOCK : INSIDE_BLOCK;
                    if (std::fabs(d) <= reach)
                    {
                        state = static_cast<int>(selections.size());
                        selections.emplace_back();
                        field.selectNear(centre, radius, selections.back());
                    }
                    blockStates[blockIndex(bx, by, bz)] = state;
                }
            }
        }
    }

    const BlockDistanceField& field;
    float h;
    Vec3 origin;
    int nx = 0;
    int ny = 0;
    int nz = 0;
    int blocksX = 0;
    int blocksY = 0;
    int blocksZ = 0;
    std::vector<int> blockStates;
    std::vector<std::vector<int>> selections;
};

// Columns [first, last] of the cells (or faces) of a row pair that can hold an inside sample, clamped to
// [0, limit]; empty when no sample of the rows is inside.
Span cellRange(const Span& samples, int limit)
{
    if (samples.empty())
    {
        return samples;
    }
    return {std::max(samples.first - 1, 0), std::min(samples.last, limit)};
}

// A face whose corners alternate inside, outside, inside, outside around it is crossed by two sheets;
// surface nets would then join four quads along one edge. Turning one inside corner of the newer sample
// layer outside (which can only happen a finite number of times) makes every face of the layer, and
// every face between it and the layer below, unambiguous, so that each edge of the mesh has exactly
// two triangles. Spans only shrink, so they stay valid.
void resolveAmbiguousFaces(const SampleLayer& lower, SampleLayer& upper, int nx, int ny)
{
    const float justOutside = 1e-7f;
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (int j = 0; j <= ny; ++j)
        {
            const Span rowSpan = lower.spans[std::size_t(j)].merged(upper.spans[std::size_t(j)]);
            const Span nextSpan =
                j < ny ? lower.spans[std::size_t(j) + 1].merged(upper.spans[std::size_t(j) + 1]) : Span();
            const Span faces = cellRange(rowSpan.merged(nextSpan), nx);
            for (int i = faces.first; i <= faces.last; ++i)
            {
                // Face in the upper layer: corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1).
                if (i < nx && j < ny)
                {
                    const bool c00 = inside(upper.at(i, j));
                    const bool c11 = inside(upper.at(i + 1, j + 1));
                    const bool c10 = inside(upper.at(i + 1, j));
                    const bool c01 = inside(upper.at(i, j + 1));
                    if (c00 == c11 && c10 == c01 && c00 != c10)
                    {
                        (c00 ? upper.at(i, j) : upper.at(i + 1, j)) = justOutside;
                        changed = true;
                    }
                }
                // Faces between the layers along x and along y.
                for (int axis = 0; axis < 2; ++axis)
                {
                    const int i1 = i + (axis == 0 ? 1 : 0);
                    const int j1 = j + (axis == 1 ? 1 : 0);
                    if (i1 > nx || j1 > ny)
                    {
                        continue;
                    }
                    const bool lower0 = inside(lower.at(i, j));
                    const bool lower1 = inside(lower.at(i1, j1));
                    const bool upper0 = inside(upper.at(i, j));
                    const bool upper1 = inside(upper.at(i1, j1));
                    if (lower0 != lower1 && upper0 == lower1 && upper1 == lower0)
                    {
                        (upper0 ? upper.at(i, j) : upper.at(i1, j1)) = justOutside;
                        changed = true;
                    }
                }
            }
        }
    }
}

void addQuad(TriangleMesh& mesh, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, bool flip)
{
    if (flip)
    {
        std::swap(b, d);
    }
    const Vec3 ac = mesh.vertices[std::size_t(c)] - mesh.vertices[std::size_t(a)];
    const Vec3 bd = mesh.vertices[std::size_t(d)] - mesh.vertices[std::size_t(b)];
    const std::uint32_t ua = std::uint32_t(a), ub = std::uint32_t(b), uc = std::uint32_t(c),
                        ud = std::uint32_t(d);
    if (dot(ac, ac) <= dot(bd, bd))
    {
        mesh.indices.insert(mesh.indices.end(), {ua, ub, uc, ua, uc, ud});
    }
    else
    {
        mesh.indices.insert(mesh.indices.end(), {ua, ub, ud, ub, uc, ud});
    }
}

} // namespace

TriangleMesh polygonizeSurfaceNets(const BlockDistanceField& field, float cellSize)
{
    const SampleGrid grid(field, cellSize);
    const int nx = grid.cellsX();
    const int ny = grid.cellsY();
    const int nz = grid.cellsZ();
    const std::size_t cellRow = std::size_t(nx);

    SampleLayer lower;
    SampleLayer upper;
    // Vertex of each cell of the current and the previous cell layer; only cells next to a crossed grid
    // edge are read, and those are always written for the layer being read.
    std::vector<std::int32_t> previousCells(std::size_t(nx) * std::size_t(ny), -1);
    std::vector<std::int32_t> cells(previousCells.size(), -1);
    auto cellAt = [&](const std::vector<std::int32_t>& layer, int i, int j)
    { return layer[std::size_t(j) * cellRow + std::size_t(i)]; };
    TriangleMesh mesh;

    grid.sampleLayer(0, lower); // outside everywhere
    for (int k = 0; k < nz; ++k)
    {
        grid.sampleLayer(k + 1, upper);
        resolveAmbiguousFaces(lower, upper, nx, ny);

        // Vertices of the cells of layer k (between sample layers k and k + 1).
        for (int j = 0; j < ny; ++j)
        {
            const Span rows = lower.spans[std::size_t(j)]
                                  .merged(lower.spans[std::size_t(j) + 1])
                                  .merged(upper.spans[std::size_t(j)])
                                  .merged(upper.spans[std::size_t(j) + 1]);
            const Span range = cellRange(rows, nx - 1);
            for (int i = range.first; i <= range.last; ++i)
            {
                float corner[8];
                int insideMask = 0;
                for (int c = 0; c < 8; ++c)
                {
                    const SampleLayer& layer = (c & 4) != 0 ? upper : lower;
                    corner[c] = layer.at(i + (c & 1), j + ((c >> 1) & 1));
                    insideMask |= (inside(corner[c]) ? 1 : 0) << c;
                }
                if (insideMask == 0 || insideMask == 0xFF)
                {
                    continue;
                }
                Vec3 sum;
                int crossings = 0;
                for (const auto& edge : CELL_EDGES)
                {
                    const float v0 = corner[edge[0]];
                    const float v1 = corner[edge[1]];
                    if (inside(v0) == inside(v1))
                    {
                        continue;
                    }
                    const float t = std::clamp(v0 / (v0 - v1), 0.0f, 1.0f);
                    const Vec3 p0(float(edge[0] & 1), float((edge[0] >> 1) & 1), float((edge[0] >> 2) & 1));
                    const Vec3 p1(float(edge[1] & 1), float((edge[1] >> 1) & 1), float((edge[1] >> 2) & 1));
                    sum += lerp(p0, p1, t);
                    ++crossings;
                }
                const Vec3 local = sum * (1.0f / float(crossings));
                cells[std::size_t(j) * cellRow + std::size_t(i)] =
                    static_cast<std::int32_t>(mesh.vertices.size());
                mesh.vertices.push_back(
                    grid.position(float(i) + local.x, float(j) + local.y, float(k) + local.z));
            }
        }

        // z edges between sample layers k and k + 1: the four cells around them are all in layer k.
        for (int j = 1; j < ny; ++j)
        {
            const Span range =
                cellRange(lower.spans[std::size_t(j)].merged(upper.spans[std::size_t(j)]), nx - 1);
            for (int i = std::max(range.first, 1); i <= range.last + 1 && i < nx; ++i)
            {
                const bool inside0 = inside(lower.at(i, j));
                if (inside0 == inside(upper.at(i, j)))
                {
                    continue;
                }
                addQuad(mesh, cellAt(cells, i - 1, j - 1), cellAt(cells, i, j - 1), cellAt(cells, i, j),
                        cellAt(cells, i - 1, j), !inside0);
            }
        }
        // x and y edges of sample layer k: the cells around them are in layers k - 1 and k.
        if (k > 0)
        {
            for (int j = 1; j < ny; ++j)
            {
                const Span range = cellRange(lower.spans[std::size_t(j)], nx - 1);
                for (int i = range.first; i <= range.last; ++i)
                {
                    const bool inside0 = inside(lower.at(i, j));
                    if (inside0 == inside(lower.at(i + 1, j)))
                    {
                        continue;
                    }
                    addQuad(mesh, cellAt(previousCells, i, j - 1), cellAt(previousCells, i, j),
                            cellAt(cells, i, j), cellAt(cells, i, j - 1), !inside0);
                }
            }
            for (int j = 0; j < ny; ++j)
            {
                const Span range =
                    cellRange(lower.spans[std::size_t(j)].merged(lower.spans[std::size_t(j) + 1]), nx - 1);
                for (int i = std::max(range.first, 1); i <= range.last + 1 && i < nx; ++i)
                {
                    const bool inside0 = inside(lower.at(i, j));
                    if (inside0 == inside(lower.at(i, j + 1)))
                    {
                        continue;
                    }
                    addQuad(mesh, cellAt(previousCells, i - 1, j), cellAt(cells, i - 1, j),
                            cellAt(cells, i, j), cellAt(previousCells, i, j), !inside0);
                }
            }
        }

        std::swap(lower, upper);
        previousCells.swap(cells);
    }
    return mesh;
}
