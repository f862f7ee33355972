// The lighting of the simple Phong program (GLSL 1.20): ambient, Lambert or
// Oren-Nayar diffuse and Phong specular from gl_LightSource[0 .. lights - 1],
// with the vertex colour as ambient and diffuse colour and the specular colour
// and shininess of the material of the facing side.

float orenNayarDiffuse(vec3 normal, vec3 lightDirection, vec3 viewDirection, float roughness);

// Facet slope deviation of the Oren-Nayar surface, in radians.
const float SIMPLE_OREN_NAYAR_ROUGHNESS = 0.5;

// Returns ambient plus diffuse light on baseColor and, separately, the specular
// light, which the caller adds after texturing.
vec3 simplePhongLighting(vec3 normal, vec3 eyeVector, vec3 baseColor, int lights, bool orenNayar,
                         out vec3 specular)
{
    vec3 viewDirection = length(eyeVector) > 1.0e-6 ? normalize(eyeVector) : vec3(0.0, 0.0, 1.0);
    vec3 position = -eyeVector;
    vec4 specularColor = gl_FrontFacing ? gl_FrontMaterial.specular : gl_BackMaterial.specular;
    float shininess = max(gl_FrontFacing ? gl_FrontMaterial.shininess : gl_BackMaterial.shininess, 1.0);
    vec4 emission = gl_FrontFacing ? gl_FrontMaterial.emission : gl_BackMaterial.emission;

    vec3 ambientAndDiffuse = emission.rgb + gl_LightModel.ambient.rgb * baseColor;
    specular = vec3(0.0);
    for (int i = 0; i < lights; ++i)
    {
        vec4 lightPosition = gl_LightSource[i].position;
        float attenuation = 1.0;
        vec3 toLight = lightPosition.xyz;
        if (lightPosition.w != 0.0)
        {
            toLight = lightPosition.xyz / lightPosition.w - position;
            float distance = length(toLight);
            attenuation = 1.0 / max(gl_LightSource[i].constantAttenuation +
                                        gl_LightSource[i].linearAttenuation * distance +
                                        gl_LightSource[i].quadraticAttenuation * distance * distance,
                                    1.0e-6);
        }
        toLight = length(toLight) > 1.0e-6 ? normalize(toLight) : vec3(0.0, 0.0, 1.0);

        float cosine = dot(normal, toLight);
        float diffuse = orenNayar ? orenNayarDiffuse(normal, toLight, viewDirection, SIMPLE_OREN_NAYAR_ROUGHNESS)
                                  : max(cosine, 0.0);
        float highlight = pow(max(dot(reflect(-toLight, normal), viewDirection), 0.0), shininess);
        float lightFacing = clamp(cosine * 8.0, 0.0, 1.0);

        ambientAndDiffuse += attenuation * (gl_LightSource[i].ambient.rgb * baseColor +
                                            gl_LightSource[i].diffuse.rgb * baseColor * diffuse);
        specular += attenuation * lightFacing * highlight * gl_LightSource[i].specular.rgb * specularColor.rgb;
    }
    return ambientAndDiffuse;
}
