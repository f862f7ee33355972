// Tessellation evaluation stage of the LOD program: places each generated vertex
// on the curved surface chosen by "LODModel" (PN triangles or Phong
// tessellation), shaped by "tessellationAlpha", and hands normal, eye vector,
// colour and texture coordinates on to the geometry stage (when the program has
// one) or to the fragment stage.
//
// A triangle patch maps the domain directly. A polygon of m corners maps it as a
// fan around corner 0: the domain edge opposite corner 0 runs along the chain of
// corners 1 .. m-1, and each point is evaluated on the fan triangle it falls in.

layout(triangles, equal_spacing, ccw) in;

in vec3 tcPosition[];
in vec3 tcNormal[];
in vec4 tcColor[];
in vec2 tcTexCoord[];
patch in int cornerCount;

uniform int LODModel;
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

void main()
{
    vec3 w = gl_TessCoord;
    int second = 1;
    int third = 2;
    if (cornerCount > 3)
    {
        float rest = w.y + w.z;
        float along = rest > 1.0e-6 ? w.z / rest : 0.0;
        float chain = along * float(cornerCount - 2);
        int edge = min(int(chain), cornerCount - 3);
        float t = chain - float(edge);
        second = edge + 1;
        third = edge + 2;
        w = vec3(w.x, rest * (1.0 - t), rest * t);
    }

    vec3 p[3] = vec3[3](tcPosition[0], tcPosition[second], tcPosition[third]);
    vec3 n[3] = vec3[3](tcNormal[0], tcNormal[second], tcNormal[third]);

    vec3 position = curvedSurfacePosition(LODModel, tessellationAlpha, p, n, w);
    TS_GS_NORMAL = curvedSurfaceNormal(LODModel, tessellationAlpha, p, n, w);
    TS_FS_EYE_VECTOR = -position;
    TS_COLOR = w.x * tcColor[0] + w.y * tcColor[second] + w.z * tcColor[third];
    TS_TEX_COORD = w.x * tcTexCoord[0] + w.y * tcTexCoord[second] + w.z * tcTexCoord[third];
    gl_Position = gl_ProjectionMatrix * vec4(position, 1.0);
}
