#pragma once
// Switches of one production run of a super quadric shape.

struct SuperQuadricShapeOptions
{
    bool reverseTriangleOrder = true; // quads are written Q11, Q10, Q00 / Q01, Q11, Q00
    bool computeNormals = true;       // write normals
    bool computeTexCoords = true;     // write texture coordinates
    bool transformTriangles = true;   // run the per-triangle step after each triangle
    double triangleScale = 1.0;       // scale of each triangle about its centre
    bool explodeGeometry = false;     // centre pushed outwards, corners jittered
};
