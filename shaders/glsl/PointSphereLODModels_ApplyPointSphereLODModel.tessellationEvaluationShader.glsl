// Tessellated point spheres, evaluation stage: the quad domain wrapped around the
// sphere, u running around the equator and v from the south to the north pole.

layout(quads, equal_spacing, ccw) in;

uniform float sphereRadius;

in vec3 sphereCentre[];
in vec4 sphereColor[];

out vec3 sphereNormal;
out vec3 sphereEyeVector;
out vec4 sphereSurfaceColor;

const float PI = 3.14159265358979;

void main()
{
    float longitude = 2.0 * PI * gl_TessCoord.x;
    float latitude = PI * (gl_TessCoord.y - 0.5);
    vec3 direction = vec3(cos(latitude) * cos(longitude), sin(latitude), -cos(latitude) * sin(longitude));
    vec3 position = sphereCentre[0] + sphereRadius * direction;
    sphereNormal = direction;
    sphereEyeVector = -position;
    sphereSurfaceColor = sphereColor[0];
    gl_Position = gl_ProjectionMatrix * vec4(position, 1.0);
}
