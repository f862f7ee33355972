// Vertex helpers shared by the surface lighting programs: the incoming vertex in
// eye space, as the fixed-function pipeline transforms it.

// Eye-space position of the vertex.
vec4 eyeSpacePosition()
{
    return gl_ModelViewMatrix * gl_Vertex;
}

// Unit eye-space normal of the vertex. The normal matrix carries the inverse of
// any scale in the model-view matrix, hence the normalisation.
vec3 eyeSpaceNormal()
{
    vec3 normal = gl_NormalMatrix * gl_Normal;
    float len = length(normal);
    return len > 1.0e-8 ? normal / len : vec3(0.0, 0.0, 1.0);
}

// Texture coordinates of unit 0 through the texture matrix of unit 0.
vec2 textureCoordinate0()
{
    vec4 coordinates = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    return coordinates.w != 0.0 ? coordinates.xy / coordinates.w : coordinates.xy;
}

// Clip-space position of the vertex.
vec4 clipSpacePosition()
{
    return gl_ModelViewProjectionMatrix * gl_Vertex;
}
