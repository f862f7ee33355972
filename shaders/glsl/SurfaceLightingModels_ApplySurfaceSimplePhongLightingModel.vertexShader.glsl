// Vertex stage of the simple Phong program, the GLSL 1.20 fallback of the surface
// lighting program for drivers below OpenGL 3.3: hands the eye-space normal, the
// vector to the eye, the vertex colour and the texture coordinates on.

varying vec3 normal;
varying vec3 eyeVector;
varying vec4 color;
varying vec2 texCoord;

void main()
{
    vec4 position = gl_ModelViewMatrix * gl_Vertex;
    normal = gl_NormalMatrix * gl_Normal;
    eyeVector = -position.xyz / position.w;
    color = gl_Color;
    vec4 coordinates = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    texCoord = coordinates.w != 0.0 ? coordinates.xy / coordinates.w : coordinates.xy;
    gl_Position = ftransform();
}
