// Illuminated lines, fragment stage: the light a thin cylinder reflects, which
// depends only on the angles between the tangent and the light and view
// directions. Diffuse is the largest cosine between the light and any normal
// around the tangent; specular follows the brightest of those normals. Light and
// material come from the fixed-function state (gl_LightSource, gl_FrontMaterial).

in vec3 lineTangent;
in vec3 lineEyeVector;
in vec4 lineColor;

uniform int numberOfLights;
// Sharpens the diffuse term (1 is the plain cylinder); about 2 keeps bundles of
// lines from looking washed out.
uniform float diffuseExponent;

void main()
{
    vec3 tangent = length(lineTangent) > 1.0e-6 ? normalize(lineTangent) : vec3(1.0, 0.0, 0.0);
    vec3 toEye = length(lineEyeVector) > 1.0e-6 ? normalize(lineEyeVector) : vec3(0.0, 0.0, 1.0);
    float viewTangent = dot(toEye, tangent);
    float viewNormal = sqrt(max(1.0 - viewTangent * viewTangent, 0.0));
    float shininess = max(gl_FrontMaterial.shininess, 1.0);
    float exponent = diffuseExponent > 0.0 ? diffuseExponent : 2.0;

    vec3 color = gl_LightModel.ambient.rgb * lineColor.rgb;
    int lights = min(numberOfLights, gl_MaxLights);
    for (int i = 0; i < lights; ++i)
    {
        vec4 lightPosition = gl_LightSource[i].position;
        vec3 toLight = lightPosition.w == 0.0 ? lightPosition.xyz : lightPosition.xyz / lightPosition.w + lineEyeVector;
        toLight = length(toLight) > 1.0e-6 ? normalize(toLight) : vec3(0.0, 0.0, 1.0);
        float lightTangent = dot(toLight, tangent);
        float lightNormal = sqrt(max(1.0 - lightTangent * lightTangent, 0.0));
        float diffuse = pow(lightNormal, exponent);
        float specular = pow(max(lightNormal * viewNormal - lightTangent * viewTangent, 0.0), shininess);
        color += gl_LightSource[i].ambient.rgb * lineColor.rgb + gl_LightSource[i].diffuse.rgb * lineColor.rgb * diffuse +
                 gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb * specular;
    }
    gl_FragColor = vec4(clamp(color, 0.0, 1.0), lineColor.a);
}
