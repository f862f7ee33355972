// Illuminated lines, vertex stage: lines lit as thin cylinders. The line's
// tangent travels in the normal attribute (glNormal), since a line has no normal
// of its own; it is carried to eye space like a direction.

out vec3 lineTangent;
out vec3 lineEyeVector;
out vec4 lineColor;

void main()
{
    vec4 position = gl_ModelViewMatrix * gl_Vertex;
    lineTangent = mat3(gl_ModelViewMatrix) * gl_Normal;
    lineEyeVector = -position.xyz / position.w;
    lineColor = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
