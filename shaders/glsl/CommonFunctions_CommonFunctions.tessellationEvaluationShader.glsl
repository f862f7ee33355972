// Curved surfaces of the LOD programs, evaluated over one triangle of eye-space
// corners p[0..2] with unit normals n[0..2] at the barycentric weights w (w.x
// belongs to corner 0, w.y to corner 1, w.z to corner 2).
//
// - PN triangles: the cubic Bezier triangle whose edges bend to meet the corner
//   normals, with quadratically varying normals;
// - Phong tessellation: the flat point projected onto the three tangent planes
//   of the corners and blended back with the same weights.
//
// "alpha" blends from the flat triangle (0) to the full curved surface (1). On an
// edge both models depend on that edge's two corners only, so neighbouring
// patches meet.

const int PN_TRIANGLES = 0;
const int PHONG_TESSELLATION = 1;

vec3 unitOr(vec3 v, vec3 fallback)
{
    float len = length(v);
    return len > 1.0e-8 ? v / len : fallback;
}

vec3 flatTrianglePosition(vec3 p[3], vec3 w)
{
    PRECISE vec3 position = w.x * p[0] + w.y * p[1] + w.z * p[2];
    return position;
}

vec3 flatTriangleNormal(vec3 n[3], vec3 w)
{
    return unitOr(w.x * n[0] + w.y * n[1] + w.z * n[2], n[0]);
}

// Control point of the PN edge from corner i towards corner j, next to corner i:
// a third of the way along the edge, projected onto corner i's tangent plane.
vec3 pnEdgeControlPoint(vec3 pi, vec3 ni, vec3 pj)
{
    return (2.0 * pi + pj - dot(pj - pi, ni) * ni) / 3.0;
}

// Mid-edge normal of the quadratic PN normal field: the average of the two corner
// normals, reflected across the plane perpendicular to the edge.
vec3 pnEdgeNormal(vec3 pi, vec3 ni, vec3 pj, vec3 nj)
{
    vec3 edge = pj - pi;
    float edgeLengthSquared = dot(edge, edge);
    float v = edgeLengthSquared > 1.0e-12 ? 2.0 * dot(edge, ni + nj) / edgeLengthSquared : 0.0;
    return unitOr(ni + nj - v * edge, ni);
}

vec3 pnTrianglePosition(vec3 p[3], vec3 n[3], vec3 w)
{
    vec3 b210 = pnEdgeControlPoint(p[0], n[0], p[1]);
    vec3 b120 = pnEdgeControlPoint(p[1], n[1], p[0]);
    vec3 b021 = pnEdgeControlPoint(p[1], n[1], p[2]);
    vec3 b012 = pnEdgeControlPoint(p[2], n[2], p[1]);
    vec3 b102 = pnEdgeControlPoint(p[2], n[2], p[0]);
    vec3 b201 = pnEdgeControlPoint(p[0], n[0], p[2]);
    vec3 edgeAverage = (b210 + b120 + b021 + b012 + b102 + b201) / 6.0;
    vec3 cornerAverage = (p[0] + p[1] + p[2]) / 3.0;
    vec3 b111 = edgeAverage + 0.5 * (edgeAverage - cornerAverage);

    vec3 w2 = w * w;
    PRECISE vec3 position = p[0] * w2.x * w.x + p[1] * w2.y * w.y + p[2] * w2.z * w.z +
                            3.0 * (b210 * w2.x * w.y + b120 * w.x * w2.y + b201 * w2.x * w.z +
                                   b021 * w2.y * w.z + b102 * w.x * w2.z + b012 * w.y * w2.z) +
                            6.0 * b111 * w.x * w.y * w.z;
    return position;
}

vec3 pnTriangleNormal(vec3 p[3], vec3 n[3], vec3 w)
{
    vec3 n110 = pnEdgeNormal(p[0], n[0], p[1], n[1]);
    vec3 n011 = pnEdgeNormal(p[1], n[1], p[2], n[2]);
    vec3 n101 = pnEdgeNormal(p[2], n[2], p[0], n[0]);
    vec3 normal = n[0] * w.x * w.x + n[1] * w.y * w.y + n[2] * w.z * w.z + n110 * w.x * w.y +
                  n011 * w.y * w.z + n101 * w.x * w.z;
    return unitOr(normal, flatTriangleNormal(n, w));
}

vec3 projectOntoTangentPlane(vec3 q, vec3 corner, vec3 normal)
{
    return q - dot(q - corner, normal) * normal;
}

vec3 phongTessellationPosition(vec3 p[3], vec3 n[3], vec3 w)
{
    vec3 q = flatTrianglePosition(p, w);
    PRECISE vec3 position = w.x * projectOntoTangentPlane(q, p[0], n[0]) +
                            w.y * projectOntoTangentPlane(q, p[1], n[1]) +
                            w.z * projectOntoTangentPlane(q, p[2], n[2]);
    return position;
}

// The surface point of the chosen model, blended from the flat triangle by alpha.
vec3 curvedSurfacePosition(int model, float alpha, vec3 p[3], vec3 n[3], vec3 w)
{
    vec3 curved = model == PHONG_TESSELLATION ? phongTessellationPosition(p, n, w) : pnTrianglePosition(p, n, w);
    PRECISE vec3 position = mix(flatTrianglePosition(p, w), curved, clamp(alpha, 0.0, 1.0));
    return position;
}

// The shading normal of the chosen model: quadratic for PN triangles, the
// interpolated corner normal for Phong tessellation (which shades the way Phong
// shading does).
vec3 curvedSurfaceNormal(int model, float alpha, vec3 p[3], vec3 n[3], vec3 w)
{
    vec3 linear = flatTriangleNormal(n, w);
    if (model == PHONG_TESSELLATION)
        return linear;
    return unitOr(mix(linear, pnTriangleNormal(p, n, w), clamp(alpha, 0.0, 1.0)), linear);
}
