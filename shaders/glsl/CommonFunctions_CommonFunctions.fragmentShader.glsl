// Fragment helpers shared by every lighting program: the Oren-Nayar diffuse
// term, sphere-map coordinates, exponential-squared fog, gamma correction and
// the ink colour that contrasts with the background.
//
// This object is linked into the GLSL 1.20 fallback program as well, so it keeps
// to what GLSL 1.20 and the 3.30+ compatibility profiles have in common: no
// uniforms of its own, no stage inputs or outputs, no preprocessor defines.

// Oren-Nayar diffuse reflectance for a rough surface (qualitative model), as a
// replacement for Lambert's max(N.L, 0). roughness is the standard deviation of
// the facet slopes in radians; 0 gives Lambert back. Rough surfaces look
// flatter: less fall-off towards the terminator, brighter towards the viewer.
float orenNayarDiffuse(vec3 normal, vec3 lightDirection, vec3 viewDirection, float roughness)
{
    float cosThetaI = dot(normal, lightDirection);
    if (cosThetaI <= 0.0)
        return 0.0;
    float cosThetaR = clamp(dot(normal, viewDirection), 0.0, 1.0);
    cosThetaI = min(cosThetaI, 1.0);

    float sigma2 = roughness * roughness;
    float a = 1.0 - 0.5 * sigma2 / (sigma2 + 0.33);
    float b = 0.45 * sigma2 / (sigma2 + 0.09);

    // Cosine of the azimuth between light and view, measured in the tangent plane.
    vec3 lightTangent = lightDirection - normal * cosThetaI;
    vec3 viewTangent = viewDirection - normal * cosThetaR;
    float tangentLengths = length(lightTangent) * length(viewTangent);
    float cosPhi = tangentLengths > 1.0e-6 ? max(dot(lightTangent, viewTangent) / tangentLengths, 0.0) : 0.0;

    float thetaI = acos(cosThetaI);
    float thetaR = acos(cosThetaR);
    float alpha = max(thetaI, thetaR);
    float beta = min(min(thetaI, thetaR), 1.45); // keeps tan() finite at grazing angles

    return cosThetaI * (a + b * cosPhi * sin(alpha) * tan(beta));
}

// Sphere-map texture coordinates (the same mapping as GL_SPHERE_MAP texture
// generation), computed per fragment from the eye-space reflection vector.
vec2 sphereMapCoordinates(vec3 normal, vec3 eyeVector)
{
    vec3 reflected = reflect(-normalize(eyeVector), normal);
    float m = 2.0 * sqrt(reflected.x * reflected.x + reflected.y * reflected.y +
                         (reflected.z + 1.0) * (reflected.z + 1.0));
    return m > 1.0e-6 ? reflected.xy / m + 0.5 : vec2(0.5);
}

// Exponential-squared fog with the fixed-function fog density and colour, as the
// host program sets them with glFog (GL_EXP2). distance is the eye distance.
vec3 applyFog(vec3 color, float distance)
{
    float densityDistance = gl_Fog.density * distance;
    float visibility = clamp(exp(-densityDistance * densityDistance), 0.0, 1.0);
    return mix(gl_Fog.color.rgb, color, visibility);
}

// Encodes linear colour for display with a 2.2 gamma.
vec3 applyGammaCorrection(vec3 color)
{
    return pow(max(color, vec3(0.0)), vec3(1.0 / 2.2));
}

// Lines and edges the shaders draw themselves take the colour that stands out
// against the background: black on a white background, white on a black one.
vec3 inkColor(bool whiteBackground)
{
    return whiteBackground ? vec3(0.0) : vec3(1.0);
}
