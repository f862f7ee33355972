#pragma once
// One super quadric solid being written into arrays that the caller owns, as a
// flat, non-indexed triangle list with per-vertex normals and texture coordinates.
//
// Layout: quad q = row * segments + segment owns vertices 6q ... 6q + 5, in the
// corner order Q11, Q10, Q00 / Q01, Q11, Q00 (Qab: a = 1 at the row's upper u,
// b = 1 at the segment's upper v). Vertex n has its position at positions[3n],
// its normal at normals[3n] and its texture coordinate at texCoords[2n]. A shape
// of slices x segments quads fills 18 * slices * segments doubles of positions
// and of normals and 12 * slices * segments of texture coordinates.
//
// Several threads may call generateRows on one shape at once with disjoint row
// ranges: they only read the settings, the options and this record, and write
// disjoint parts of the arrays.

#include "superquadrics/SuperQuadricSettings.h"
#include "superquadrics/SuperQuadricShapeOptions.h"

#include <cstdint>

class SuperQuadricShape
{
  public:
    double* positions = nullptr;                       // first position double of this shape
    double* normals = nullptr;                         // first normal double (unused without computeNormals)
    double* texCoords = nullptr;                       // first texture-coordinate double
    const SuperQuadricSettings* settings = nullptr;    // read only
    int32_t type = SUPER_ELLIPSOID;                    // copy of settings->type; evaluation dispatches on it
    const SuperQuadricShapeOptions* options = nullptr; // read only

    // Writes the quads of rows firstRow ... lastRow - 1 with the steps of
    // superQuadricSteps(). The first row's u and s are firstRow * step + start,
    // later rows add the step, so a row's u may differ in the last bits with
    // where its band starts. Allocates nothing and takes no lock; terms that
    // depend only on u or only on v are computed once per row or column.
    void generateRows(double du, double dv, double ds, double dt, int firstRow, int lastRow);

    // Writes one vertex at parameters (u, v): position and normal at the double
    // offset vertexIndex, texture coordinate (t, 1 - s) at texIndex.
    void evaluateVertex(double u, double v, int vertexIndex, double s, double t, int texIndex);

    // The per-triangle step on the positions at the double offsets i0, i1, i2:
    // scale about the centre (or, exploding, about 1.5 times the centroid and
    // then add a random jitter of 0 ... 0.1 to every coordinate).
    void transformTriangle(int i0, int i1, int i2);

  private:
    void evaluateSuperEllipsoid(double u, double v, int vertexIndex);
    void evaluateSuperHyperboloidOneSheet(double u, double v, int vertexIndex);
    void evaluateSuperHyperboloidTwoSheets(double u, double v, int vertexIndex);
    void evaluateSuperToroid(double u, double v, int vertexIndex);
};
