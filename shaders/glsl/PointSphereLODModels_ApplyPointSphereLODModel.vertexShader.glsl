// Tessellated point spheres, vertex stage: each point, drawn as a patch of one
// vertex, is the centre of a sphere that the tessellator builds as real geometry.

out vec3 pointCentre;
out vec4 pointColor;

void main()
{
    vec4 position = gl_ModelViewMatrix * gl_Vertex;
    pointCentre = position.xyz / position.w;
    pointColor = gl_Color;
}
