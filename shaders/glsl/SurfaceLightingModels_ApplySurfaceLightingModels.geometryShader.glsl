// Geometry stage of the surface lighting program: triangles in, a triangle strip
// out. The effects themselves (shrinking, normal needles) are in the shared
// geometry functions; this stage reads the vertex stage's outputs and writes the
// fragment stage's inputs.

layout(triangles) in;
layout(triangle_strip, max_vertices = GS_PRIMITIVE_MAX_VERTICES_OUT) out;

GS_VARYING in vec3 GS_VS_NORMAL[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec3 GS_VS_EYE_VECTOR[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec4 vsColor[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec2 vsTexCoord[GS_PRIMITIVE_VERTICES_IN];

GS_VARYING out vec3 GS_FS_NORMAL;
GS_VARYING out vec3 GS_FS_EYE_VECTOR;
GS_VARYING out vec4 GS_FS_COLOR;
GS_VARYING out vec2 fsTexCoord;
flat GS_VARYING out float fsNormalGeometry;

void emitSurfaceTriangle(vec3 positions[3], vec3 vertexNormals[3], vec4 colors[3], vec2 texCoords[3]);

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

void main()
{
    vec3 positions[3];
    vec3 vertexNormals[3];
    vec4 colors[3];
    vec2 texCoords[3];
    for (int i = 0; i < 3; ++i)
    {
        positions[i] = -GS_VS_EYE_VECTOR[i];
        vertexNormals[i] = GS_VS_NORMAL[i];
        colors[i] = vsColor[i];
        texCoords[i] = vsTexCoord[i];
    }
    emitSurfaceTriangle(positions, vertexNormals, colors, texCoords);
}
