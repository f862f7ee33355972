// Geometry stage of the surface lighting program: triangles in, a triangle strip
// out. The effects themselves (shrinking, normal needles) and the
// outputs to the fragment stage are in the shared geometry functions; this stage
// reads the vertex stage's outputs.

layout(triangles) in;
layout(triangle_strip, max_vertices = GS_PRIMITIVE_MAX_VERTICES_OUT) out;

GS_VARYING in vec3 GS_VS_NORMAL[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec3 GS_VS_EYE_VECTOR[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec4 vsColor[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec2 vsTexCoord[GS_PRIMITIVE_VERTICES_IN];

void emitSurfaceTriangle(vec3 positions[3], vec3 vertexNormals[3], vec4 colors[3], vec2 texCoords[3]);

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
