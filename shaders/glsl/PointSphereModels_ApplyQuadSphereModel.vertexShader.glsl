// Quad spheres, vertex stage: the centre of each sphere in eye space, for the
// geometry stage to build a screen-facing quad around.

out vec3 quadSphereCentre;
out vec4 quadSphereColor;

void main()
{
    vec4 position = gl_ModelViewMatrix * gl_Vertex;
    quadSphereCentre = position.xyz / position.w;
    quadSphereColor = gl_Color;
    gl_Position = gl_ProjectionMatrix * position;
}
