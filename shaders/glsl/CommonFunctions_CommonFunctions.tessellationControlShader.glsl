// Tessellation levels of the LOD programs. Every patch edge gets the level the
// user chose ("tessellationLevel"); with "useAdaptiveTessellation" on, the
// metrics that are switched on scale it down where detail would be wasted:
//
// - triangle position: how large the edge appears on screen where it lies. Far
//   away or small edges get fewer segments; edges that span an eighth of the
//   viewport or more get the full level (at level 32 that is a segment every two
//   pixels or so, where more would not show);
// - light: where the lighting changes fast, along the terminator of each light
//   and around its highlight;
// - contour: near the silhouette, where the surface turns away from the eye.
//
// The light and contour metrics ask for detail where either of them wants it;
// the position metric scales that result. A level depends only on the edge's own
// two corners (taken in either order), so the two patches that share an edge give
// it the same level and no cracks open between them.

uniform float tessellationLevel;
uniform bool useAdaptiveTessellation;
uniform bool useTrianglePositionAdaptiveTessellationMetric;
uniform bool useLightAdaptiveTessellationMetric;
uniform bool useContourAdaptiveTessellationMetric;
uniform int numberOfLights;

// Projected edge length (in normalized device coordinates, 2 across the
// viewport) that gets the full level.
const float FULL_DETAIL_SCREEN_LENGTH = 0.25;
// Sharpness of the highlight region that the light metric refines.
const float HIGHLIGHT_DETAIL_EXPONENT = 8.0;

// The user's level, within what the tessellator accepts.
float maximumTessellationLevel()
{
    return clamp(tessellationLevel, 1.0, float(gl_MaxTessGenLevel));
}

float trianglePositionMetric(vec3 p0, vec3 p1)
{
    vec4 clip0 = gl_ProjectionMatrix * vec4(p0, 1.0);
    vec4 clip1 = gl_ProjectionMatrix * vec4(p1, 1.0);
    // An edge that reaches behind the eye cannot be measured on screen: full detail.
    if (clip0.w <= 1.0e-6 || clip1.w <= 1.0e-6)
        return 1.0;
    float screenLength = length(clip0.xy / clip0.w - clip1.xy / clip1.w);
    return clamp(screenLength / FULL_DETAIL_SCREEN_LENGTH, 0.0, 1.0);
}

float lightMetric(vec3 position, vec3 normal)
{
    vec3 toEye = length(position) > 1.0e-6 ? normalize(-position) : vec3(0.0, 0.0, 1.0);
    float detail = 0.0;
    int lights = min(numberOfLights, gl_MaxLights);
    for (int i = 0; i < lights; ++i)
    {
        vec4 lightPosition = gl_LightSource[i].position;
        vec3 toLight = lightPosition.w == 0.0 ? lightPosition.xyz : lightPosition.xyz / lightPosition.w - position;
        if (length(toLight) < 1.0e-6)
            continue;
        toLight = normalize(toLight);
        float cosine = dot(normal, toLight);
        // Light and shade meet along the terminator; far from it, on the lit side
        // and on the unlit side alike, the light hardly changes.
        float terminator = 1.0 - abs(cosine);
        terminator *= terminator;
        vec3 halfVector = toLight + toEye;
        float highlight = length(halfVector) > 1.0e-6
                              ? pow(max(dot(normal, normalize(halfVector)), 0.0), HIGHLIGHT_DETAIL_EXPONENT)
                              : 0.0;
        detail = max(detail, max(terminator, highlight));
    }
    return detail;
}

float contourMetric(vec3 position, vec3 normal)
{
    vec3 toEye = length(position) > 1.0e-6 ? normalize(-position) : vec3(0.0, 0.0, 1.0);
    return 1.0 - abs(dot(normal, toEye));
}

// The level of the edge from corner 0 to corner 1 (eye-space positions and unit
// normals), a whole number from 1 to the tessellator's maximum.
float edgeTessellationLevel(vec3 p0, vec3 n0, vec3 p1, vec3 n1)
{
    float level = maximumTessellationLevel();
    if (useAdaptiveTessellation)
    {
        vec3 midpoint = 0.5 * (p0 + p1);
        vec3 normalSum = n0 + n1;
        vec3 normal = length(normalSum) > 1.0e-6 ? normalize(normalSum) : n0;

        float factor = 1.0;
        if (useTrianglePositionAdaptiveTessellationMetric)
            factor *= trianglePositionMetric(p0, p1);
        float shading = -1.0;
        if (useLightAdaptiveTessellationMetric)
            shading = max(shading, lightMetric(midpoint, normal));
        if (useContourAdaptiveTessellationMetric)
            shading = max(shading, contourMetric(midpoint, normal));
        if (shading >= 0.0)
            factor *= shading;
        level *= factor;
    }
    return clamp(ceil(level - 1.0e-3), 1.0, float(gl_MaxTessGenLevel));
}
