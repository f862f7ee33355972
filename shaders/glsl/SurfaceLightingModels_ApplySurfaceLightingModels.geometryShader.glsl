// Geometry stage of both surface lighting programs: triangles in, a triangle
// strip out. The effects themselves (shrinking, normal needles) and the outputs
// to the fragment stage are in the shared geometry functions. The GS_VS_ names
// are the outputs of the stage before: the vertex stage, or the tessellator in
// the tessellated program.

layout(triangles) in;
layout(triangle_strip, max_vertices = GS_PRIMITIVE_MAX_VERTICES_OUT) out;

GS_VARYING in vec3 GS_VS_NORMAL[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec3 GS_VS_EYE_VECTOR[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec4 GS_VS_COLOR[GS_PRIMITIVE_VERTICES_IN];
GS_VARYING in vec2 GS_VS_TEX_COORD[GS_PRIMITIVE_VERTICES_IN];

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
        colors[i] = GS_VS_COLOR[i];
        texCoords[i] = GS_VS_TEX_COORD[i];
    }
    emitSurfaceTriangle(positions, vertexNormals, colors, texCoords);
}
