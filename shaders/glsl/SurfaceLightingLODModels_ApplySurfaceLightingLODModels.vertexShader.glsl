// Vertex stage of the tessellated LOD program: the patch corners in eye space,
// with their normals, colours and texture coordinates. Positioning on screen
// happens after tessellation.

VS_VARYING vec3 vsPosition;
VS_VARYING vec3 vsNormal;
VS_VARYING vec4 vsColor;
VS_VARYING vec2 vsTexCoord;

vec4 eyeSpacePosition();
vec3 eyeSpaceNormal();
vec2 textureCoordinate0();

void main()
{
    vec4 position = eyeSpacePosition();
    vsPosition = position.xyz / position.w;
    vsNormal = eyeSpaceNormal();
    vsColor = gl_Color;
    vsTexCoord = textureCoordinate0();
}
