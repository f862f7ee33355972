// Tessellation control stage of the LOD program. A patch is one face of the
// model: a triangle, or a polygon of up to MAX_PATCH_CORNERS corners, which the
// evaluation stage covers as a fan around its first corner. Larger polygons keep
// evenly picked corners. Patches of one or two vertices (points and lines) have
// no surface and are dropped. Only the patch's own gl_PatchVerticesIn inputs are
// ever read.
//
// Levels of the triangle domain: outer[2] is the edge from corner 0 to corner 1,
// outer[1] the edge from corner 0 to the last corner, outer[0] the chain of the
// remaining edges (one edge for a triangle), each of its edges getting the same
// whole number of segments so that the polygon's corners stay on the grid.

#define MAX_PATCH_CORNERS 8

layout(vertices = MAX_PATCH_CORNERS) out;

in vec3 vsPosition[];
in vec3 vsNormal[];
in vec4 vsColor[];
in vec2 vsTexCoord[];

out vec3 tcPosition[];
out vec3 tcNormal[];
out vec4 tcColor[];
out vec2 tcTexCoord[];
patch out int cornerCount;

float edgeTessellationLevel(vec3 p0, vec3 n0, vec3 p1, vec3 n1);

// The input vertex that serves as corner j of a patch of n vertices.
int sourceVertex(int j, int n)
{
    return n <= MAX_PATCH_CORNERS ? min(j, n - 1) : (j * n) / MAX_PATCH_CORNERS;
}

float cornerEdgeLevel(int from, int to, int n)
{
    int a = sourceVertex(from, n);
    int b = sourceVertex(to, n);
    return edgeTessellationLevel(vsPosition[a], vsNormal[a], vsPosition[b], vsNormal[b]);
}

void main()
{
    int n = gl_PatchVerticesIn;
    int source = sourceVertex(gl_InvocationID, n);
    tcPosition[gl_InvocationID] = vsPosition[source];
    tcNormal[gl_InvocationID] = vsNormal[source];
    tcColor[gl_InvocationID] = vsColor[source];
    tcTexCoord[gl_InvocationID] = vsTexCoord[source];

    if (gl_InvocationID != 0)
        return;

    int corners = min(n, MAX_PATCH_CORNERS);
    cornerCount = corners;
    if (corners < 3)
    {
        gl_TessLevelOuter[0] = 0.0;
        gl_TessLevelOuter[1] = 0.0;
        gl_TessLevelOuter[2] = 0.0;
        gl_TessLevelInner[0] = 0.0;
        return;
    }

    int chainEdges = corners - 2;
    float chainLevel = 1.0;
    for (int j = 1; j <= chainEdges; ++j)
        chainLevel = max(chainLevel, cornerEdgeLevel(j, j + 1, n));
    chainLevel = min(chainLevel, max(floor(float(gl_MaxTessGenLevel) / float(chainEdges)), 1.0));

    gl_TessLevelOuter[0] = chainLevel * float(chainEdges);
    gl_TessLevelOuter[1] = cornerEdgeLevel(0, corners - 1, n);
    gl_TessLevelOuter[2] = cornerEdgeLevel(0, 1, n);
    gl_TessLevelInner[0] = max(gl_TessLevelOuter[0], max(gl_TessLevelOuter[1], gl_TessLevelOuter[2]));
}
