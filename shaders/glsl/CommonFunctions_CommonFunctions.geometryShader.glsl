// Geometry effects shared by the surface lighting programs (with and without
// tessellation). Each incoming triangle is emitted again, shrunk towards its
// centre when "shrinkTriangles" is 1; with normal geometry compiled in and
// "normals" at 1, a thin needle along each vertex normal follows it. The
// program's geometry main function reads its own inputs and hands each triangle
// to emitSurfaceTriangle(); the outputs to the fragment stage are declared here.
//
// Everything works in eye space. A needle is a fixed share of the view's height
// at the depth of its base, so it reads the same on a small model and a large
// one, near or far. Shrunk triangles and needles hold still: the same geometry
// on every pass of every frame.

uniform bool shrinkTriangles;
uniform bool normals;
uniform bool blackOrWhite;

// Triangles keep this share of their size when shrunk.
const float SHRINK_FACTOR = 0.8;
// Length of a normal needle as a share of the view's height, and its width at
// the base relative to its length.
const float NORMAL_VIEW_SHARE = 0.05;
const float NORMAL_WIDTH = 0.16;

GS_VARYING out vec3 GS_FS_NORMAL;
GS_VARYING out vec3 GS_FS_EYE_VECTOR;
GS_VARYING out vec4 GS_FS_COLOR;
GS_VARYING out vec2 fsTexCoord;
flat GS_VARYING out float fsNormalGeometry;

void emitGeometryVertex(vec3 eyePosition, vec3 normal, vec4 color, vec2 texCoord, bool normalGeometry)
{
    GS_FS_NORMAL = normal;
    GS_FS_EYE_VECTOR = -eyePosition;
    GS_FS_COLOR = color;
    fsTexCoord = texCoord;
    fsNormalGeometry = normalGeometry ? 1.0 : 0.0;
    gl_Position = gl_ProjectionMatrix * vec4(eyePosition, 1.0);
    EmitVertex();
}

void endGeometryStrip()
{
    EndPrimitive();
}

// The colour of the needles: black on a white background, white on a black one.
vec4 normalGeometryColor()
{
    return blackOrWhite ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(1.0);
}

// A needle from position along normal: a thin triangle whose base lies across
// the line of sight, so it is seen from its broad side.
void emitNormalNeedle(vec3 position, vec3 normal, float len, vec2 texCoord)
{
    vec3 direction = length(normal) > 1.0e-6 ? normalize(normal) : vec3(0.0, 0.0, 1.0);
    vec3 toEye = length(position) > 1.0e-6 ? normalize(-position) : vec3(0.0, 0.0, 1.0);
    vec3 side = cross(direction, toEye);
    if (length(side) < 1.0e-4)
        side = cross(direction, abs(direction.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0));
    side = normalize(side) * (0.5 * NORMAL_WIDTH * len);

    vec4 color = normalGeometryColor();
    emitGeometryVertex(position - side, direction, color, texCoord, true);
    emitGeometryVertex(position + side, direction, color, texCoord, true);
    emitGeometryVertex(position + direction * len, direction, color, texCoord, true);
    endGeometryStrip();
}

// The needle length at an eye-space point: the share of the view's height there
// (2 w / P[1][1] eye units for a perspective or an orthographic projection).
float normalNeedleLength(vec3 position)
{
    float w = (gl_ProjectionMatrix * vec4(position, 1.0)).w;
    float viewHeight = 2.0 * abs(w) / max(abs(gl_ProjectionMatrix[1][1]), 1.0e-6);
    return NORMAL_VIEW_SHARE * viewHeight;
}

void emitSurfaceTriangle(vec3 positions[3], vec3 vertexNormals[3], vec4 colors[3], vec2 texCoords[3])
{
    vec3 centre = (positions[0] + positions[1] + positions[2]) / 3.0;
    float scale = shrinkTriangles ? SHRINK_FACTOR : 1.0;

    vec3 corners[3];
    for (int i = 0; i < 3; ++i)
    {
        corners[i] = centre + (positions[i] - centre) * scale;
        emitGeometryVertex(corners[i], vertexNormals[i], colors[i], texCoords[i], false);
    }
    endGeometryStrip();

#if APPLY_NORMALS_GEOMETRY_CONDITION
    if (normals)
    {
        for (int i = 0; i < 3; ++i)
            emitNormalNeedle(corners[i], vertexNormals[i], normalNeedleLength(corners[i]), texCoords[i]);
    }
#endif
}
