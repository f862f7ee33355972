// Per-fragment shading of the surface lighting programs, with and without
// tessellation: the five lighting models, the lights and material of the
// fixed-function state, texturing, fog and the final colour. The fragment main
// functions of the programs only gather their stage inputs and call
// shadeSurfaceFragment().
//
// Lights: gl_LightSource[0 .. numberOfLights - 1], directional or positional with
// their distance attenuation (and spot cones when USE_SPOT_LIGHTS is 1), plus the
// global ambient of gl_LightModel. Material: the vertex colour is the ambient and
// diffuse colour (as GL_COLOR_MATERIAL with GL_AMBIENT_AND_DIFFUSE tracks it);
// emission, specular colour and shininess come from gl_FrontMaterial, or from
// gl_BackMaterial on back faces, whose normal is turned towards the viewer (two
// sided lighting).

// Values of the "lightingModel" uniform.
const int PHONG = 1;
const int BLINN_PHONG = 2;
const int GAUSSIAN = 3;
const int TOON = 4;
const int GOOCH = 5;

// Values of the "texturingMode" uniform.
const int MODULATE = 0;
const int DECAL = 1;

// Facet slope deviation of the Oren-Nayar surface, in radians (about 29 degrees).
const float OREN_NAYAR_ROUGHNESS = 0.5;

// The settings that shape the code. A specialised program has them compiled in
// as constants (SPECIALISED_... defines in its header), so that the compiler
// drops every branch they switch off and unrolls the light loop with constant
// light indices; the general program reads them from uniforms.
#ifdef SPECIALISED_LIGHTING_MODEL
const int LIGHTING_MODEL = SPECIALISED_LIGHTING_MODEL;
const bool OREN_NAYAR = SPECIALISED_OREN_NAYAR != 0;
const bool TEXTURING = SPECIALISED_TEXTURING != 0;
const int TEXTURING_MODE = SPECIALISED_TEXTURING_MODE;
const bool SPHERE_MAP_COORDINATES = SPECIALISED_SPHERE_MAP_COORDINATES != 0;
const bool FOG = SPECIALISED_FOG != 0;
const bool ENFORCE_COLOR = SPECIALISED_ENFORCE_COLOR != 0;
const bool GAMMA_CORRECTION = SPECIALISED_GAMMA_CORRECTION != 0;
const int NUMBER_OF_LIGHTS = SPECIALISED_NUMBER_OF_LIGHTS;
// Bit i set: light i is directional (its position's w is 0).
const int DIRECTIONAL_LIGHTS = SPECIALISED_DIRECTIONAL_LIGHTS;
#define LIGHT_IS_DIRECTIONAL(i, position) (((DIRECTIONAL_LIGHTS >> (i)) & 1) != 0)
#else
uniform int numberOfLights;
uniform int lightingModel;
uniform bool useOrenNayarDiffuseModel;
uniform bool texturing;
uniform bool sphericalMapping;
uniform int texturingMode;
uniform bool environmentMapping;
uniform bool enforceColor;
uniform bool fog;
uniform bool gammaCorrection;
#define LIGHTING_MODEL lightingModel
#define OREN_NAYAR useOrenNayarDiffuseModel
#define TEXTURING texturing
#define TEXTURING_MODE texturingMode
#define SPHERE_MAP_COORDINATES (sphericalMapping || environmentMapping)
#define FOG fog
#define ENFORCE_COLOR enforceColor
#define GAMMA_CORRECTION gammaCorrection
#define NUMBER_OF_LIGHTS numberOfLights
#define LIGHT_IS_DIRECTIONAL(i, position) ((position).w == 0.0)
#endif

// Colours of the lights and the material that a variant may have as constants
// (the host reads them from the GL state when it picks the variant): bit i of
// SPECIALISED_LIGHTS_WITHOUT_AMBIENT set means light i's ambient colour is black,
// bit i of SPECIALISED_WHITE_LIGHTS that its diffuse and specular colours are
// white; SPECIALISED_NO_EMISSION and SPECIALISED_NO_SPECULAR mean a black
// emission and specular colour on both sides. Each uniform read a constant
// replaces is one load less per fragment, and a black specular colour leaves out
// the highlight altogether. Without the defines every value is read.
#ifdef SPECIALISED_LIGHTS_WITHOUT_AMBIENT
#define LIGHT_HAS_AMBIENT(i) (((SPECIALISED_LIGHTS_WITHOUT_AMBIENT >> (i)) & 1) == 0)
#else
#define LIGHT_HAS_AMBIENT(i) true
#endif
#ifdef SPECIALISED_WHITE_LIGHTS
#define LIGHT_IS_WHITE(i) (((SPECIALISED_WHITE_LIGHTS >> (i)) & 1) != 0)
#else
#define LIGHT_IS_WHITE(i) false
#endif
#define LIGHT_DIFFUSE(i) (LIGHT_IS_WHITE(i) ? vec3(1.0) : gl_LightSource[i].diffuse.rgb)
#define LIGHT_SPECULAR(i) (LIGHT_IS_WHITE(i) ? vec3(1.0) : gl_LightSource[i].specular.rgb)
#if defined(SPECIALISED_NO_EMISSION)
const bool EMISSION = false;
#else
const bool EMISSION = true;
#endif
#if defined(SPECIALISED_NO_SPECULAR)
const bool SPECULAR = false;
#else
const bool SPECULAR = true;
#endif
uniform sampler2D texture; // texture unit 0
uniform float opacity;

float orenNayarDiffuse(vec3 normal, vec3 lightDirection, vec3 viewDirection, float roughness);
vec2 sphereMapCoordinates(vec3 normal, vec3 eyeVector);
vec3 applyFog(vec3 color, float distance);
vec3 applyGammaCorrection(vec3 color);

vec3 safeNormalize(vec3 v, vec3 fallback)
{
    float lengthSquared = dot(v, v);
    return lengthSquared > 1.0e-12 ? v * inversesqrt(lengthSquared) : fallback;
}

// Direction from the surface point to light i, and the light's attenuation by
// distance (and spot cone) as the fixed-function pipeline computes it.
vec3 lightDirection(int i, vec3 position, out float attenuation)
{
    vec4 lightPosition = gl_LightSource[i].position;
    attenuation = 1.0;
    if (LIGHT_IS_DIRECTIONAL(i, lightPosition))
        return safeNormalize(lightPosition.xyz, vec3(0.0, 0.0, 1.0));

    vec3 toLight = lightPosition.xyz / lightPosition.w - position;
    float distance = length(toLight);
    vec3 direction = distance > 1.0e-6 ? toLight / distance : vec3(0.0, 0.0, 1.0);
    float falloff = gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * distance +
                    gl_LightSource[i].quadraticAttenuation * distance * distance;
    attenuation = 1.0 / max(falloff, 1.0e-6);
#if USE_SPOT_LIGHTS
    if (gl_LightSource[i].spotCutoff <= 90.0)
    {
        float spotCosine = dot(-direction, normalize(gl_LightSource[i].spotDirection));
        attenuation *= spotCosine < gl_LightSource[i].spotCosCutoff
                           ? 0.0
                           : pow(max(spotCosine, 0.0), gl_LightSource[i].spotExponent);
    }
#endif
    return direction;
}

// Phong: the mirror direction of the light against the view direction. cosine is
// dot(normal, lightDirection), which the caller has already: the mirror
// direction is reflect(-lightDirection, normal) without computing it again.
float phongSpecular(vec3 normal, vec3 lightDirection, float cosine, vec3 viewDirection, float shininess)
{
    vec3 reflected = 2.0 * cosine * normal - lightDirection;
    return pow(max(dot(reflected, viewDirection), 0.0), shininess);
}

// Blinn-Phong: the normal against the half vector, with the shininess exponent
// as the fixed-function pipeline uses it (a wider highlight than Phong's).
float blinnPhongSpecular(vec3 normal, vec3 lightDirection, vec3 viewDirection, float shininess)
{
    vec3 halfVector = safeNormalize(lightDirection + viewDirection, normal);
    return pow(max(dot(normal, halfVector), 0.0), shininess);
}

// Gaussian: a Gaussian lobe over the angle between normal and half vector, whose
// width (in radians) narrows with the shininess. Its highlight has a bright
// core and a soft, quickly vanishing rim.
float gaussianSpecular(vec3 normal, vec3 lightDirection, vec3 viewDirection, float shininess)
{
    vec3 halfVector = safeNormalize(lightDirection + viewDirection, normal);
    float angle = acos(clamp(dot(normal, halfVector), -1.0, 1.0));
    float x = angle * sqrt(shininess);
    return exp(-x * x);
}

// Toon: the diffuse intensity of all lights together falls into four flat
// bands; the steps between them are anti-aliased over one pixel.
float toonBands(float intensity)
{
    float w = max(fwidth(intensity), 1.0e-3);
    return 0.15 + 0.35 * smoothstep(0.10 - w, 0.10 + w, intensity) + 0.30 * smoothstep(0.45 - w, 0.45 + w, intensity) +
           0.20 * smoothstep(0.85 - w, 0.85 + w, intensity);
}

// Toon highlight: a hard-edged spot where the Blinn-Phong term passes one half.
float toonSpecular(vec3 normal, vec3 lightDirection, vec3 viewDirection, float shininess)
{
    float highlight = blinnPhongSpecular(normal, lightDirection, viewDirection, shininess);
    float w = max(fwidth(highlight), 1.0e-3);
    return smoothstep(0.5 - w, 0.5 + w, highlight);
}

// Gooch: cool (blue) where the surface turns away from the light, warm
// (yellow) where it faces it, both tinted by the surface colour (the constants
// of Gooch et al., 1998). warmth runs from 0 (cool) to 1 (warm).
vec3 goochColor(vec3 baseColor, float warmth)
{
    vec3 cool = vec3(0.0, 0.0, 0.4) + 0.2 * baseColor;
    vec3 warm = vec3(0.4, 0.4, 0.0) + 0.6 * baseColor;
    return mix(cool, warm, warmth);
}

// The lit colour of a surface fragment by the selected lighting model. Edges
// are left to the host's outline pass: no model draws ink of its own.
vec4 litSurfaceColor(vec3 interpolatedNormal, vec3 eyeVector, vec4 color, vec2 texCoord)
{
    vec3 viewDirection = safeNormalize(eyeVector, vec3(0.0, 0.0, 1.0));
    vec3 normal = safeNormalize(interpolatedNormal, viewDirection);
#if defined(SPECIALISED_FACING_FROM_NORMAL)
    // Polygons drawn as lines where the driver must not be asked for gl_FrontFacing
    // (reading it there makes the driver write past its tessellated vertices): the
    // side that the normal shows the viewer stands for the side of the polygon.
    bool frontFacing = dot(normal, viewDirection) >= 0.0;
#else
    bool frontFacing = gl_FrontFacing;
#endif
    if (!frontFacing)
        normal = -normal;
    vec3 position = -eyeVector;

    // At least 1: pow(0, 0) is undefined, and a shininess of 0 comes with a black
    // specular colour anyway.
#if defined(SPECIALISED_FRONT_MATERIAL_ONLY)
    // Both sides have the same material here (the variant was picked for that):
    // the back material is not read at all.
    vec3 emission = EMISSION ? gl_FrontMaterial.emission.rgb : vec3(0.0);
    vec3 specularColor = SPECULAR ? gl_FrontMaterial.specular.rgb : vec3(0.0);
    float shininess = SPECULAR ? max(gl_FrontMaterial.shininess, 1.0) : 1.0;
#else
    vec3 emission = EMISSION ? (frontFacing ? gl_FrontMaterial.emission.rgb : gl_BackMaterial.emission.rgb) : vec3(0.0);
    vec3 specularColor =
        SPECULAR ? (frontFacing ? gl_FrontMaterial.specular.rgb : gl_BackMaterial.specular.rgb) : vec3(0.0);
    float shininess =
        SPECULAR ? max(frontFacing ? gl_FrontMaterial.shininess : gl_BackMaterial.shininess, 1.0) : 1.0;
#endif

    vec4 baseColor = color;
    vec4 texel = vec4(1.0);
    if (TEXTURING)
    {
        vec2 coordinates = SPHERE_MAP_COORDINATES ? sphereMapCoordinates(normal, eyeVector) : texCoord;
        texel = texture2D(texture, coordinates);
        // Decal: the texture is laid over the surface colour by its alpha and lit
        // with it.
        if (TEXTURING_MODE == DECAL)
            baseColor.rgb = mix(baseColor.rgb, texel.rgb, texel.a);
    }

    // Light gathered over all lights: ambient, diffuse (before the surface
    // colour) and specular. The Gooch ramp follows the light that faces the
    // point most, weighed by its strength against the strongest light's.
    vec3 ambientLight = gl_LightModel.ambient.rgb;
    vec3 diffuseLight = vec3(0.0);
    vec3 specular = vec3(0.0);
    float facingWarmth = 0.0;
    float strongestLight = 0.0;
    int lights = min(NUMBER_OF_LIGHTS, gl_MaxLights);
    for (int i = 0; i < lights; ++i)
    {
        float attenuation;
        vec3 toLight = lightDirection(i, position, attenuation);
        float cosine = dot(normal, toLight);
        // No highlight from a light behind the surface; fades in over a few degrees.
        float lightFacing = clamp(cosine * 8.0, 0.0, 1.0);
        float diffuse = OREN_NAYAR ? orenNayarDiffuse(normal, toLight, viewDirection, OREN_NAYAR_ROUGHNESS)
                                   : max(cosine, 0.0);
        if (SPECULAR)
        {
            float highlight;
            if (LIGHTING_MODEL == BLINN_PHONG || LIGHTING_MODEL == GOOCH)
                highlight = blinnPhongSpecular(normal, toLight, viewDirection, shininess);
            else if (LIGHTING_MODEL == GAUSSIAN)
                highlight = gaussianSpecular(normal, toLight, viewDirection, shininess);
            else if (LIGHTING_MODEL == TOON)
                highlight = toonSpecular(normal, toLight, viewDirection, shininess);
            else
                highlight = phongSpecular(normal, toLight, cosine, viewDirection, shininess);
            specular += attenuation * lightFacing * highlight * LIGHT_SPECULAR(i) * specularColor;
        }

        if (LIGHT_HAS_AMBIENT(i))
            ambientLight += attenuation * gl_LightSource[i].ambient.rgb;
        diffuseLight += attenuation * LIGHT_DIFFUSE(i) * diffuse;
        if (LIGHTING_MODEL == GOOCH)
        {
            float strength = attenuation * dot(LIGHT_DIFFUSE(i), vec3(1.0 / 3.0));
            strongestLight = max(strongestLight, strength);
            facingWarmth = max(facingWarmth, strength * 0.5 * (1.0 + cosine));
        }
    }

    if (LIGHTING_MODEL == TOON)
    {
        // The bands step over the diffuse light of all lights together, so the
        // dark band stays dark however many lights there are.
        float intensity = max(max(diffuseLight.r, diffuseLight.g), diffuseLight.b);
        vec3 tint = intensity > 1.0e-4 ? diffuseLight / intensity : vec3(1.0);
        diffuseLight = tint * toonBands(intensity);
    }

    vec3 ambientAndDiffuse = emission + (ambientLight + diffuseLight) * baseColor.rgb;
    if (LIGHTING_MODEL == GOOCH)
    {
        float warmth = strongestLight > 1.0e-6 ? facingWarmth / strongestLight
                                               : 0.5 * (1.0 + dot(normal, viewDirection));
        ambientAndDiffuse = emission + goochColor(baseColor.rgb, clamp(warmth, 0.0, 1.0));
    }

    vec4 result = vec4(ambientAndDiffuse, baseColor.a);
    if (TEXTURING && TEXTURING_MODE != DECAL)
        result *= texel; // modulate
    result.rgb += specular;
    return clamp(result, 0.0, 1.0);
}

// The final colour of a fragment. With enforceColor, and for the normal
// geometry of the geometry stage (unlitGeometry), the incoming colour is kept as
// it is: no lighting, no texture. Fog, gamma correction and opacity apply to
// every fragment.
vec4 shadeSurfaceFragment(vec3 normal, vec3 eyeVector, vec4 color, vec2 texCoord, bool unlitGeometry)
{
    vec4 result = (ENFORCE_COLOR || unlitGeometry) ? color : litSurfaceColor(normal, eyeVector, color, texCoord);
    if (FOG)
        result.rgb = applyFog(result.rgb, length(eyeVector));
    if (GAMMA_CORRECTION)
        result.rgb = applyGammaCorrection(result.rgb);
    result.a *= opacity;
    return result;
}
