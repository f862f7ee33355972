// Point spheres, vertex stage: every point becomes a lit sphere of radius
// "sphereRadius" (eye-space units). The point is sized to cover the sphere's
// projection; the host enables GL_PROGRAM_POINT_SIZE and sets "viewportHeight"
// in pixels.

uniform float sphereRadius;
uniform float viewportHeight;

out vec3 sphereCentre;
out vec4 sphereColor;
out float spherePointSize;

void main()
{
    vec4 position = gl_ModelViewMatrix * gl_Vertex;
    sphereCentre = position.xyz / position.w;
    sphereColor = gl_Color;
    gl_Position = gl_ProjectionMatrix * position;
    // gl_ProjectionMatrix[1][1] is cot(fovy / 2): pixels per eye unit at distance 1.
    float distance = max(-sphereCentre.z, 1.0e-3);
    spherePointSize = max(viewportHeight * gl_ProjectionMatrix[1][1] * sphereRadius / distance, 1.0);
    gl_PointSize = spherePointSize;
}
