// Vertex stage of the surface lighting program: hands the eye-space normal, the
// vector to the eye, the vertex colour and the texture coordinates on to the
// geometry stage (when the program has one) or to the fragment stage.

#if GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION
#define VS_COLOR vsColor
#define VS_TEX_COORD vsTexCoord
#else
#define VS_COLOR FS_COLOR
#define VS_TEX_COORD fsTexCoord
#endif

VS_VARYING vec3 VS_NORMAL;
VS_VARYING vec3 VS_EYE_VECTOR;
VS_VARYING vec4 VS_COLOR;
VS_VARYING vec2 VS_TEX_COORD;

vec4 eyeSpacePosition();
vec3 eyeSpaceNormal();
vec2 textureCoordinate0();
vec4 clipSpacePosition();

void main()
{
    vec4 position = eyeSpacePosition();
    VS_NORMAL = eyeSpaceNormal();
    VS_EYE_VECTOR = -position.xyz / position.w;
    VS_COLOR = gl_Color;
#if defined(SPECIALISED_TEXTURING) && !SPECIALISED_TEXTURING
    VS_TEX_COORD = vec2(0.0); // not read: no interpolation work for it
#else
    VS_TEX_COORD = textureCoordinate0();
#endif
    gl_Position = clipSpacePosition();
}
