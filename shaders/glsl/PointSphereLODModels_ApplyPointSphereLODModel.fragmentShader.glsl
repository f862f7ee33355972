// Tessellated point spheres, fragment stage: per-pixel Blinn-Phong lighting with
// the fixed-function lights and material.

uniform int numberOfLights;

in vec3 sphereNormal;
in vec3 sphereEyeVector;
in vec4 sphereSurfaceColor;

void main()
{
    vec3 normal = normalize(sphereNormal);
    vec3 toEye = length(sphereEyeVector) > 1.0e-6 ? normalize(sphereEyeVector) : vec3(0.0, 0.0, 1.0);
    vec3 surface = -sphereEyeVector;

    vec3 color = gl_LightModel.ambient.rgb * sphereSurfaceColor.rgb;
    int lights = min(numberOfLights, gl_MaxLights);
    for (int i = 0; i < lights; ++i)
    {
        vec4 lightPosition = gl_LightSource[i].position;
        vec3 toLight = lightPosition.w == 0.0 ? lightPosition.xyz : lightPosition.xyz / lightPosition.w - surface;
        toLight = length(toLight) > 1.0e-6 ? normalize(toLight) : vec3(0.0, 0.0, 1.0);
        vec3 halfVector = normalize(toLight + toEye + vec3(0.0, 0.0, 1.0e-6));
        float diffuse = max(dot(normal, toLight), 0.0);
        float specular = diffuse > 0.0 ? pow(max(dot(normal, halfVector), 0.0), max(gl_FrontMaterial.shininess, 1.0)) : 0.0;
        color += gl_LightSource[i].ambient.rgb * sphereSurfaceColor.rgb +
                 gl_LightSource[i].diffuse.rgb * sphereSurfaceColor.rgb * diffuse +
                 gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb * specular;
    }
    gl_FragColor = vec4(clamp(color, 0.0, 1.0), sphereSurfaceColor.a);
}
