// Fragment stage of the simple Phong program (GLSL 1.20). It takes the uniforms
// of the surface lighting program and honours those that need no geometry stage:
// every lighting model is drawn as Phong, with the Oren-Nayar diffuse term when
// asked; texturing (modulate or decal, sphere-mapped coordinates), enforceColor,
// fog, gamma correction and opacity work as in the full program.

varying vec3 normal;
varying vec3 eyeVector;
varying vec4 color;
varying vec2 texCoord;

uniform int numberOfLights;
uniform bool useOrenNayarDiffuseModel;
uniform bool texturing;
uniform sampler2D texture; // texture unit 0
uniform bool sphericalMapping;
uniform int texturingMode; // 0 modulate, 1 decal
uniform bool environmentMapping;
uniform bool enforceColor;
uniform bool fog;
uniform bool gammaCorrection;
uniform float opacity;

vec3 simplePhongLighting(vec3 normal, vec3 eyeVector, vec3 baseColor, int lights, bool orenNayar,
                         out vec3 specular);
vec2 sphereMapCoordinates(vec3 normal, vec3 eyeVector);
vec3 applyFog(vec3 color, float distance);
vec3 applyGammaCorrection(vec3 color);

void main()
{
    vec4 result = color;
    if (!enforceColor)
    {
        vec3 viewDirection = length(eyeVector) > 1.0e-6 ? normalize(eyeVector) : vec3(0.0, 0.0, 1.0);
        vec3 surfaceNormal = length(normal) > 1.0e-6 ? normalize(normal) : viewDirection;
        if (!gl_FrontFacing)
            surfaceNormal = -surfaceNormal;

        vec4 baseColor = color;
        vec4 texel = vec4(1.0);
        if (texturing)
        {
            vec2 coordinates =
                (sphericalMapping || environmentMapping) ? sphereMapCoordinates(surfaceNormal, eyeVector) : texCoord;
            texel = texture2D(texture, coordinates);
            if (texturingMode == 1)
                baseColor.rgb = mix(baseColor.rgb, texel.rgb, texel.a);
        }

        vec3 specular;
        int lights = numberOfLights < gl_MaxLights ? numberOfLights : gl_MaxLights;
        result = vec4(simplePhongLighting(surfaceNormal, eyeVector, baseColor.rgb, lights,
                                          useOrenNayarDiffuseModel, specular),
                      baseColor.a);
        if (texturing && texturingMode != 1)
            result *= texel;
        result.rgb += specular;
        result = clamp(result, 0.0, 1.0);
    }
    if (fog)
        result.rgb = applyFog(result.rgb, length(eyeVector));
    if (gammaCorrection)
        result.rgb = applyGammaCorrection(result.rgb);
    result.a *= opacity;
    gl_FragColor = result;
}
