// Tessellated point spheres, control stage: one sphere per single-vertex patch.
// Its grid of latitude and longitude lines gets "sphereTessellationLevel"
// segments, fewer when the sphere is small on screen. Patches with more than one
// vertex still only use their first.

layout(vertices = 1) out;

uniform float sphereRadius;
uniform float sphereTessellationLevel;

in vec3 pointCentre[];
in vec4 pointColor[];

out vec3 sphereCentre[];
out vec4 sphereColor[];

void main()
{
    sphereCentre[gl_InvocationID] = pointCentre[0];
    sphereColor[gl_InvocationID] = pointColor[0];

    // Projected diameter in normalized device coordinates; a sphere that covers a
    // fifth of the viewport or more gets the full level.
    float distance = max(-pointCentre[0].z, 1.0e-3);
    float screenSize = 2.0 * sphereRadius * gl_ProjectionMatrix[1][1] / distance;
    float level = clamp(sphereTessellationLevel, 2.0, float(gl_MaxTessGenLevel));
    level = clamp(ceil(level * min(screenSize / 0.4, 1.0)), 4.0, float(gl_MaxTessGenLevel));
    bool visible = sphereRadius > 0.0 && pointCentre[0].z < sphereRadius;

    gl_TessLevelOuter[0] = visible ? 0.5 * level : 0.0; // from pole to pole
    gl_TessLevelOuter[1] = visible ? level : 0.0;       // around the sphere
    gl_TessLevelOuter[2] = visible ? 0.5 * level : 0.0;
    gl_TessLevelOuter[3] = visible ? level : 0.0;
    gl_TessLevelInner[0] = visible ? level : 0.0;
    gl_TessLevelInner[1] = visible ? 0.5 * level : 0.0;
}
