#pragma once
// The row loop of a super quadric shape written out one vertex at a time, with
// the shape's own evaluateVertex and transformTriangle: every quad evaluates its
// corners Q11, Q10, Q00 / Q01, Q11, Q00 afresh. generateRows caches the terms
// of each row and column instead; the tests hold it to this plain loop.

#include "superquadrics/SuperQuadricShape.h"

inline void generateRowsStepByStep(SuperQuadricShape& shape, double du, double dv, double ds, double dt,
                                   int firstRow, int lastRow)
{
    if (firstRow >= lastRow)
        return;
    const SuperQuadricSettings& settings = *shape.settings;
    double u = firstRow * du + settings.uStart;
    double s = firstRow * ds + settings.sStart;
    int p = 18 * settings.segments * firstRow;
    int q = 12 * settings.segments * firstRow;
    for (int row = firstRow; row < lastRow; ++row)
    {
        const double nextU = u + du;
        const double nextS = s + ds;
        double v = settings.vStart;
        double t = settings.tStart;
        for (int segment = 0; segment < settings.segments; ++segment)
        {
            const double nextV = v + dv;
            const double nextT = t + dt;
            if (shape.options->reverseTriangleOrder)
            {
                shape.evaluateVertex(nextU, nextV, p, nextS, nextT, q);
                shape.evaluateVertex(nextU, v, p + 3, nextS, t, q + 2);
                shape.evaluateVertex(u, v, p + 6, s, t, q + 4);
            }
            else
            {
                shape.evaluateVertex(u, v, p, s, t, q);
                shape.evaluateVertex(nextU, v, p + 3, nextS, t, q + 2);
                shape.evaluateVertex(nextU, nextV, p + 6, nextS, nextT, q + 4);
            }
            if (shape.options->transformTriangles)
                shape.transformTriangle(p, p + 3, p + 6);
            if (shape.options->reverseTriangleOrder)
            {
                shape.evaluateVertex(u, nextV, p + 9, s, nextT, q + 6);
                shape.evaluateVertex(nextU, nextV, p + 12, nextS, nextT, q + 8);
                shape.evaluateVertex(u, v, p + 15, s, t, q + 10);
            }
            else
            {
                shape.evaluateVertex(u, v, p + 9, s, t, q + 6);
                shape.evaluateVertex(nextU, nextV, p + 12, nextS, nextT, q + 8);
                shape.evaluateVertex(u, nextV, p + 15, s, nextT, q + 10);
            }
            if (shape.options->transformTriangles)
                shape.transformTriangle(p + 9, p + 12, p + 15);
            p += 18;
            q += 12;
            v = nextV;
            t = nextT;
        }
        u = u + du;
        s = s + ds;
    }
}
