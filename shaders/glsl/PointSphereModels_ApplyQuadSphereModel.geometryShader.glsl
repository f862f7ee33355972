// Quad spheres, geometry stage: points in, one quad per point out, facing the eye
// and large enough to hold the sphere's silhouette under perspective. The
// fragment stage ray-casts the sphere inside it.

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform float sphereRadius;

in vec3 quadSphereCentre[];
in vec4 quadSphereColor[];

out vec3 impostorPosition;
flat out vec3 impostorCentre;
flat out vec4 impostorColor;

void main()
{
    vec3 centre = quadSphereCentre[0];
    float distance = length(centre);
    if (distance <= sphereRadius * 1.001)
        return; // the eye is inside the sphere
    vec3 toEye = -centre / distance;
    vec3 side = normalize(cross(abs(toEye.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0), toEye));
    vec3 up = cross(toEye, side);
    // The silhouette circle seen from the eye is larger than the radius in the
    // plane through the centre; this size covers it.
    float halfSize = sphereRadius * distance / sqrt(distance * distance - sphereRadius * sphereRadius);
    // Move the quad to the front of the sphere so it is not clipped by what the
    // sphere itself occludes.
    vec3 front = centre + toEye * sphereRadius;
    float scale = (distance - sphereRadius) / distance;

    for (int corner = 0; corner < 4; ++corner)
    {
        vec2 offset = vec2(corner % 2 == 0 ? -1.0 : 1.0, corner < 2 ? -1.0 : 1.0);
        vec3 position = front + (side * offset.x + up * offset.y) * halfSize * scale;
        impostorPosition = position;
        impostorCentre = centre;
        impostorColor = quadSphereColor[0];
        gl_Position = gl_ProjectionMatrix * vec4(position, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
