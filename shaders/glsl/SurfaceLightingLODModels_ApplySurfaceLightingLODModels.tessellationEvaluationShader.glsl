// Tessellation evaluation stage of the LOD program: places each generated vertex
// on the curved surface chosen by "LODModel" (PN triangles or Phong
// tessellation), shaped by "tessellationAlpha", and hands normal, eye vector,
// colour and texture coordinates on to the geometry stage (when the program has
// one) or to the fragment stage.
//
// A triangle patch maps the domain directly. A polygon of m corners maps it as a
// fan around corner 0: the domain edge opposite corner 0 runs along the chain of
// corners 1 .. m-1, each chain edge taking its own share of that domain edge
// (its level of the control stage's chainLevels), and each point is evaluated
// on the fan triangle it falls in.

layout(triangles, equal_spacing, ccw) in;

in vec3 tcPosition[];
in vec3 tcNormal[];
in vec4 tcColor[];
in vec2 tcTexCoord[];
patch in int cornerCount;
patch in float chainLevels[6]; // MAX_PATCH_CORNERS - 2 of the control stage

#ifdef SPECIALISED_LOD_MODEL
const int LOD_MODEL = SPECIALISED_LOD_MODEL;
#else
uniform int LODModel;
#define LOD_MODEL LODModel
#endif
uniform float tessellationAlpha;

#if GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION
#define TS_COLOR tsGsColor
#define TS_TEX_COORD tsGsTexCoord
#else
#define TS_COLOR FS_COLOR
#define TS_TEX_COORD fsTexCoord
#endif

out vec3 TS_GS_NORMAL;
out vec3 TS_FS_EYE_VECTOR;
out vec4 TS_COLOR;
out vec2 TS_TEX_COORD;

vec3 curvedSurfacePosition(int model, float alpha, vec3 p[3], vec3 n[3], vec3 w);
vec3 curvedSurfaceNormal(int model, float alpha, vec3 p[3], vec3 n[3], vec3 w);

// A point of a patch edge of level even segments, at about t along it: the
// exact grid point j / level as weights (1 - t, t), computed from whole numbers
// so that the patch on the other side of the edge, which walks it the other
// way, gets the very same values. (The tessellator's own coordinates carry
// fixed-point rounding that differs with the level of the rest of the patch.)
vec2 edgeGridWeights(float t, float level)
{
    float j = clamp(floor(t * level + 0.5), 0.0, level);
    return vec2((level - j) / level, j / level);
}

void main()
{
    vec3 w = gl_TessCoord;
    // Points on the domain edges next to corner 0: the polygon edges from
    // corner 0 to corner 1 (outer[2]) and to the last corner (outer[1]).
    if (w.z == 0.0)
        w = vec3(edgeGridWeights(w.y, gl_TessLevelOuter[2]), 0.0).xyz;
    else if (w.y == 0.0)
        w = vec3(edgeGridWeights(w.z, gl_TessLevelOuter[1]), 0.0).xzy;

    int second = 1;
    int third = 2;
    if (cornerCount > 3)
    {
        float rest = w.y + w.z;
        float along = rest > 1.0e-6 ? w.z / rest : 0.0;
        int chainEdges = cornerCount - 2;
        float chainLevel = 0.0;
        for (int j = 0; j < chainEdges; ++j)
            chainLevel += chainLevels[j];
        // The segment of the domain edge's even grid that this point lies at,
        // and the chain edge that owns it.
        float segment = along * chainLevel;
        if (w.x == 0.0)
            segment = floor(segment + 0.5); // on the chain itself: a grid point
        int edge = chainEdges - 1;
        float edgeStart = chainLevel - chainLevels[edge];
        float start = 0.0;
        for (int j = 0; j < chainEdges - 1; ++j)
        {
            if (segment < start + chainLevels[j])
            {
                edge = j;
                edgeStart = start;
                break;
            }
            start += chainLevels[j];
        }
        float edgeLevel = max(chainLevels[edge], 1.0);
        second = edge + 1;
        third = edge + 2;
        if (w.x == 0.0)
            w = vec3(0.0, edgeGridWeights((segment - edgeStart) / edgeLevel, edgeLevel));
        else
        {
            float t = clamp((segment - edgeStart) / edgeLevel, 0.0, 1.0);
            w = vec3(w.x, rest * (1.0 - t), rest * t);
        }
    }
    else if (w.x == 0.0)
        w = vec3(0.0, edgeGridWeights(w.z, gl_TessLevelOuter[0]));

    vec3 p[3] = vec3[3](tcPosition[0], tcPosition[second], tcPosition[third]);
    vec3 n[3] = vec3[3](tcNormal[0], tcNormal[second], tcNormal[third]);

    vec3 position = curvedSurfacePosition(LOD_MODEL, tessellationAlpha, p, n, w);
    TS_GS_NORMAL = curvedSurfaceNormal(LOD_MODEL, tessellationAlpha, p, n, w);
    TS_FS_EYE_VECTOR = -position;
    TS_COLOR = w.x * tcColor[0] + w.y * tcColor[second] + w.z * tcColor[third];
    TS_TEX_COORD = w.x * tcTexCoord[0] + w.y * tcTexCoord[second] + w.z * tcTexCoord[third];
    gl_Position = gl_ProjectionMatrix * vec4(position, 1.0);
}
