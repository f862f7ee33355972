// Tessellation control stage of the LOD program. A patch is one face of the
// model: a triangle, or a polygon of up to MAX_PATCH_CORNERS corners, which the
// evaluation stage covers as a fan around its first corner. Larger polygons keep
// evenly picked corners. Patches of one or two vertices (points and lines) have
// no surface and are dropped. Only the patch's own gl_PatchVerticesIn inputs are
// ever read.
//
// A program specialised for one patch size (SPECIALISED_PATCH_CORNERS) outputs
// exactly that many control points, so a triangle runs three invocations, not
// eight; the general program outputs MAX_PATCH_CORNERS.
//
// Levels of the triangle domain: outer[2] is the edge from corner 0 to corner 1,
// outer[1] the edge from corner 0 to the last corner, outer[0] the chain of the
// remaining edges (one edge for a triangle). Every polygon edge gets the level
// that its own two corners ask for, whatever else the patch holds, so a
// neighbouring patch that shares the edge gives it the same level and no crack
// opens between them. outer[0] is the sum of its chain's levels; the evaluation
// stage spreads the chain's edges over it by chainLevels, so each edge gets its
// own number of even segments.

#define MAX_PATCH_CORNERS 8
#ifdef SPECIALISED_PATCH_CORNERS
#define PATCH_CORNERS SPECIALISED_PATCH_CORNERS
#else
#define PATCH_CORNERS MAX_PATCH_CORNERS
#endif

layout(vertices = PATCH_CORNERS) out;

in vec3 vsPosition[];
in vec3 vsNormal[];
in vec4 vsColor[];
in vec2 vsTexCoord[];

out vec3 tcPosition[];
out vec3 tcNormal[];
out vec4 tcColor[];
out vec2 tcTexCoord[];
patch out int cornerCount;
patch out float chainLevels[MAX_PATCH_CORNERS - 2];

float edgeTessellationLevel(vec3 p0, vec3 n0, vec3 p1, vec3 n1);

// The input vertex that serves as corner j of a patch of n vertices.
int sourceVertex(int j, int n)
{
    return n <= PATCH_CORNERS ? min(j, n - 1) : (j * n) / PATCH_CORNERS;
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

    int corners = min(n, PATCH_CORNERS);
    cornerCount = corners;
    for (int j = 0; j < MAX_PATCH_CORNERS - 2; ++j)
        chainLevels[j] = 0.0;
    if (corners < 3)
    {
        gl_TessLevelOuter[0] = 0.0;
        gl_TessLevelOuter[1] = 0.0;
        gl_TessLevelOuter[2] = 0.0;
        gl_TessLevelInner[0] = 0.0;
        return;
    }

    int chainEdges = corners - 2;
    float chainLevel = 0.0;
    for (int j = 0; j < chainEdges; ++j)
    {
        chainLevels[j] = cornerEdgeLevel(j + 1, j + 2, n);
        chainLevel += chainLevels[j];
    }
    // A chain longer than the tessellator's largest level is scaled down to fit:
    // only there may the levels of shared edges differ.
    float maximum = float(gl_MaxTessGenLevel);
    if (chainLevel > maximum)
    {
        float scale = maximum / chainLevel;
        chainLevel = 0.0;
        for (int j = 0; j < chainEdges; ++j)
        {
            chainLevels[j] = max(floor(chainLevels[j] * scale), 1.0);
            chainLevel += chainLevels[j];
        }
    }

    gl_TessLevelOuter[0] = chainLevel;
    gl_TessLevelOuter[1] = cornerEdgeLevel(0, corners - 1, n);
    gl_TessLevelOuter[2] = cornerEdgeLevel(0, 1, n);
    gl_TessLevelInner[0] = max(gl_TessLevelOuter[0], max(gl_TessLevelOuter[1], gl_TessLevelOuter[2]));
}
