#include "superquadrics/SuperQuadricShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
enum class Family
{
    ELLIPSOID,
    HYPERBOLOID_ONE_SHEET,
    HYPERBOLOID_TWO_SHEETS,
    TOROID,
};

Family familyOf(int32_t type)
{
    switch (type)
    {
    case SUPER_ELLIPSOID:
        return Family::ELLIPSOID;
    case SUPER_HYPERBOLOID_ONE_SHEET:
        return Family::HYPERBOLOID_ONE_SHEET;
    case SUPER_HYPERBOLOID_TWO_SHEETS:
        return Family::HYPERBOLOID_TWO_SHEETS;
    default:
        return Family::TOROID;
    }
}

// The signed powers that depend on u only: S(f(u), e1) and S(g(u), e1) for the
// position, the same with 2 - e1 for the normal (f, g = cos, sin or cosh, sinh).
struct RowTerms
{
    double xy;
    double z;
    double normalXY;
    double normalZ;
};

// The signed powers that depend on v only: S(f(v), e2), S(g(v), e2) and the
// same with 2 - e2.
struct ColumnTerms
{
    double x;
    double y;
    double normalX;
    double normalY;
};

struct SurfacePoint
{
    double position[3];
    double normal[3];
};

RowTerms rowTerms(Family family, double u, double exponentU)
{
    const bool hyperbolic =
        family == Family::HYPERBOLOID_ONE_SHEET || family == Family::HYPERBOLOID_TWO_SHEETS;
    const double along = hyperbolic ? std::cosh(u) : std::cos(u);
    const double across = hyperbolic ? std::sinh(u) : std::sin(u);
    const double normalExponent = 2.0 - exponentU;
    return {signedPower(along, exponentU), signedPower(across, exponentU), signedPower(along, normalExponent),
            signedPower(across, normalExponent)};
}

ColumnTerms columnTerms(Family family, double v, double exponentV)
{
    const bool hyperbolic = family == Family::HYPERBOLOID_TWO_SHEETS;
    const double along = hyperbolic ? std::cosh(v) : std::cos(v);
    const double across = hyperbolic ? std::sinh(v) : std::sin(v);
    const double normalExponent = 2.0 - exponentV;
    return {signedPower(along, exponentV), signedPower(across, exponentV), signedPower(along, normalExponent),
            signedPower(across, normalExponent)};
}

// Position and (unnormalised) normal from the u and v terms. The products are
// formed in the order of the surface formulas, so every path through this file
// gives bit-identical results.
SurfacePoint surfacePoint(Family family, const SuperQuadricSettings& settings, const RowTerms& row,
                          const ColumnTerms& column)
{
    SurfacePoint point;
    if (family == Family::TOROID)
    {
        // The toroid's per-axis scale is 1 / (a + alpha); its normal is divided
        // by that same scale, and alpha itself does not enter the normal.
        const double alpha = settings.toroidOffset;
        point.position[0] = (row.xy + alpha) * column.x / (settings.scaleX + alpha);
        point.position[1] = (row.xy + alpha) * column.y / (settings.scaleY + alpha);
        point.position[2] = row.z / (settings.scaleZ + alpha);
        point.normal[0] = row.normalXY * column.normalX * (settings.scaleX + alpha);
        point.normal[1] = row.normalXY * column.normalY * (settings.scaleY + alpha);
        point.normal[2] = row.normalZ * (settings.scaleZ + alpha);
    }
    else
    {
        point.position[0] = settings.scaleX * row.xy * column.x;
        point.position[1] = settings.scaleY * row.xy * column.y;
        point.position[2] = settings.scaleZ * row.z;
        point.normal[0] = row.normalXY * column.normalX / settings.scaleX;
        point.normal[1] = row.normalXY * column.normalY / settings.scaleY;
        point.normal[2] = row.normalZ / settings.scaleZ;
    }
    return point;
}

// Stores n doubles past the cache: the arrays are tens of megabytes, written
// once and read next by the driver, so reading their lines in before writing
// them only doubles the memory traffic that bounds production on all cores.
inline void streamDoubles(double* to, const double* from, int n)
{
#if defined(__SSE2__) && defined(__x86_64__)
    for (int i = 0; i < n; ++i)
    {
        long long bits;
        std::memcpy(&bits, from + i, sizeof bits);
        _mm_stream_si64(reinterpret_cast<long long*>(to + i), bits);
    }
#else
    std::copy(from, from + n, to);
#endif
}

// Makes the streamed stores visible before the band reports itself done.
inline void finishStreaming()
{
#if defined(__SSE2__) && defined(__x86_64__)
    _mm_sfence();
#endif
}

// The per-triangle step on three corners (x, y, z each), in place.
void transformCorners(double corners[9], const SuperQuadricShapeOptions& options)
{
    const double divisor = options.explodeGeometry ? 2.0 : 3.0;
    const double scale = options.triangleScale;
    for (int axis = 0; axis < 3; ++axis)
    {
        const double centre = (corners[axis] + corners[3 + axis] + corners[6 + axis]) / divisor;
        for (int corner = 0; corner < 3; ++corner)
        {
            double& value = corners[3 * corner + axis];
            value = (value - centre) * scale + centre;
        }
    }
    if (options.explodeGeometry)
    {
        for (int i = 0; i < 9; ++i)
            corners[i] += static_cast<double>(superQuadricRandom()) * 0.1 / 32767.0;
    }
}

// Columns evaluated together by generateRows; wider shapes are done in
// several passes over their rows. Keeps the working set on the stack small.
constexpr int chunkSegments = 64;

// A corner of a quad as generateRows assembles it.
struct Corner
{
    const SurfacePoint* point;
    double t;
    double oneMinusS;
};
} // namespace

void SuperQuadricShape::generateRows(double du, double dv, double ds, double dt, int firstRow, int lastRow)
{
    if (firstRow >= lastRow)
        return;

    const SuperQuadricSettings& shapeSettings = *settings;
    const SuperQuadricShapeOptions& shapeOptions = *options;
    const Family family = familyOf(type);
    const int segments = shapeSettings.segments;
    const double exponentU = shapeSettings.exponentU;
    const double exponentV = shapeSettings.exponentV;

    // Writes one triangle: positions through the per-triangle step, normals and
    // texture coordinates as evaluated.
    const auto writeTriangle = [&](int p, int q, const Corner& a, const Corner& b, const Corner& c)
    {
        const Corner* corners[3] = {&a, &b, &c};
        double cornerPositions[9];
        for (int k = 0; k < 3; ++k)
            std::copy(corners[k]->point->position, corners[k]->point->position + 3, cornerPositions + 3 * k);
        if (shapeOptions.transformTriangles)
            transformCorners(cornerPositions, shapeOptions);
        streamDoubles(positions + p, cornerPositions, 9);
        for (int k = 0; k < 3; ++k)
        {
            if (shapeOptions.computeNormals)
                streamDoubles(normals + p + 3 * k, corners[k]->point->normal, 3);
            if (shapeOptions.computeTexCoords)
            {
                const double tex[2] = {corners[k]->t, corners[k]->oneMinusS};
                streamDoubles(texCoords + q + 2 * k, tex, 2);
            }
        }
    };

    ColumnTerms columns[chunkSegments + 1];
    double columnT[chunkSegments + 1];
    SurfacePoint lineA[chunkSegments + 1];
    SurfacePoint lineB[chunkSegments + 1];

    // v and t advance by repeated addition from their starts, the same on every
    // row, so one set of column values serves all rows of the band.
    double v = shapeSettings.vStart;
    double t = shapeSettings.tStart;
    for (int chunkStart = 0; chunkStart < segments; chunkStart += chunkSegments)
    {
        const int chunkEnd = std::min(segments, chunkStart + chunkSegments);
        const int points = chunkEnd - chunkStart + 1;
        for (int k = 0; k < points; ++k)
        {
            columns[k] = columnTerms(family, v, exponentV);
            columnT[k] = t;
            if (k + 1 < points)
            {
                v = v + dv;
                t = t + dt;
            }
        }

        const auto fillLine = [&](SurfacePoint* line, double u)
        {
            const RowTerms row = rowTerms(family, u, exponentU);
            for (int k = 0; k < points; ++k)
                line[k] = surfacePoint(family, shapeSettings, row, columns[k]);
        };

        double u = firstRow * du + shapeSettings.uStart;
        double s = firstRow * ds + shapeSettings.sStart;
        SurfacePoint* lower = lineA;
        SurfacePoint* upper = lineB;
        fillLine(lower, u);
        for (int row = firstRow; row < lastRow; ++row)
        {
            const double nextU = u + du;
            const double nextS = s + ds;
            fillLine(upper, nextU);
            const double lowerTex = 1.0 - s;
            const double upperTex = 1.0 - nextS;

            int p = 18 * (row * segments + chunkStart);
            int q = 12 * (row * segments + chunkStart);
            for (int j = 0; j + 1 < points; ++j, p += 18, q += 12)
            {
                const Corner q00{&lower[j], columnT[j], lowerTex};
                const Corner q10{&upper[j], columnT[j], upperTex};
                const Corner q11{&upper[j + 1], columnT[j + 1], upperTex};
                const Corner q01{&lower[j + 1], columnT[j + 1], lowerTex};
                if (shapeOptions.reverseTriangleOrder)
                {
                    writeTriangle(p, q, q11, q10, q00);
                    writeTriangle(p + 9, q + 6, q01, q11, q00);
                }
                else
                {
                    writeTriangle(p, q, q00, q10, q11);
                    writeTriangle(p + 9, q + 6, q00, q11, q01);
                }
            }

            // The next row starts where this one ended: u + du is nextU exactly.
            std::swap(lower, upper);
            u = nextU;
            s = nextS;
        }
    }
    finishStreaming();
}

void SuperQuadricShape::evaluateVertex(double u, double v, int vertexIndex, double s, double t, int texIndex)
{
    switch (familyOf(type))
    {
    case Family::ELLIPSOID:
        evaluateSuperEllipsoid(u, v, vertexIndex);
        break;
    case Family::HYPERBOLOID_ONE_SHEET:
        evaluateSuperHyperboloidOneSheet(u, v, vertexIndex);
        break;
    case Family::HYPERBOLOID_TWO_SHEETS:
        evaluateSuperHyperboloidTwoSheets(u, v, vertexIndex);
        break;
    case Family::TOROID:
        evaluateSuperToroid(u, v, vertexIndex);
        break;
    }
    if (options->computeTexCoords)
    {
        texCoords[texIndex] = t;
        texCoords[texIndex + 1] = 1.0 - s;
    }
}

void SuperQuadricShape::transformTriangle(int i0, int i1, int i2)
{
    double corners[9];
    const int indices[3] = {i0, i1, i2};
    for (int k = 0; k < 3; ++k)
        std::copy(positions + indices[k], positions + indices[k] + 3, corners + 3 * k);
    transformCorners(corners, *options);
    for (int k = 0; k < 3; ++k)
        std::copy(corners + 3 * k, corners + 3 * k + 3, positions + indices[k]);
}

namespace
{
void writePoint(const SurfacePoint& point, double* positions, double* normals, int vertexIndex,
                bool computeNormals)
{
    std::copy(point.position, point.position + 3, positions + vertexIndex);
    if (computeNormals)
        std::copy(point.normal, point.normal + 3, normals + vertexIndex);
}
} // namespace

void SuperQuadricShape::evaluateSuperEllipsoid(double u, double v, int vertexIndex)
{
    const Family family = Family::ELLIPSOID;
    writePoint(surfacePoint(family, *settings, rowTerms(family, u, settings->exponentU),
                            columnTerms(family, v, settings->exponentV)),
               positions, normals, vertexIndex, options->computeNormals);
}

void SuperQuadricShape::evaluateSuperHyperboloidOneSheet(double u, double v, int vertexIndex)
{
    const Family family = Family::HYPERBOLOID_ONE_SHEET;
    writePoint(surfacePoint(family, *settings, rowTerms(family, u, settings->exponentU),
                            columnTerms(family, v, settings->exponentV)),
               positions, normals, vertexIndex, options->computeNormals);
}

void SuperQuadricShape::evaluateSuperHyperboloidTwoSheets(double u, double v, int vertexIndex)
{
    const Family family = Family::HYPERBOLOID_TWO_SHEETS;
    writePoint(surfacePoint(family, *settings, rowTerms(family, u, settings->exponentU),
                            columnTerms(family, v, settings->exponentV)),
               positions, normals, vertexIndex, options->computeNormals);
}

void SuperQuadricShape::evaluateSuperToroid(double u, double v, int vertexIndex)
{
    const Family family = Family::TOROID;
    writePoint(surfacePoint(family, *settings, rowTerms(family, u, settings->exponentU),
                            columnTerms(family, v, settings->exponentV)),
               positions, normals, vertexIndex, options->computeNormals);
}
