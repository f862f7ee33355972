// Quad spheres, fragment stage: casts the ray from the eye through the fragment
// against the sphere, discards misses, and lights and depth-writes the hit point
// with the fixed-function lights and material.

uniform int numberOfLights;
uniform float sphereRadius;

in vec3 impostorPosition;
flat in vec3 impostorCentre;
flat in vec4 impostorColor;

void main()
{
    vec3 ray = normalize(impostorPosition);
    float b = dot(ray, impostorCentre);
    float c = dot(impostorCentre, impostorCentre) - sphereRadius * sphereRadius;
    float discriminant = b * b - c;
    if (discriminant < 0.0)
        discard;
    vec3 surface = ray * (b - sqrt(discriminant));
    vec3 normal = (surface - impostorCentre) / sphereRadius;
    vec3 toEye = -ray;

    vec3 color = gl_LightModel.ambient.rgb * impostorColor.rgb;
    int lights = min(numberOfLights, gl_MaxLights);
    for (int i = 0; i < lights; ++i)
    {
        vec4 lightPosition = gl_LightSource[i].position;
        vec3 toLight = lightPosition.w == 0.0 ? lightPosition.xyz : lightPosition.xyz / lightPosition.w - surface;
        toLight = length(toLight) > 1.0e-6 ? normalize(toLight) : vec3(0.0, 0.0, 1.0);
        vec3 halfVector = normalize(toLight + toEye + vec3(0.0, 0.0, 1.0e-6));
        float diffuse = max(dot(normal, toLight), 0.0);
        float specular = diffuse > 0.0 ? pow(max(dot(normal, halfVector), 0.0), max(gl_FrontMaterial.shininess, 1.0)) : 0.0;
        color += gl_LightSource[i].ambient.rgb * impostorColor.rgb + gl_LightSource[i].diffuse.rgb * impostorColor.rgb * diffuse +
                 gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb * specular;
    }
    gl_FragColor = vec4(clamp(color, 0.0, 1.0), impostorColor.a);

    vec4 clip = gl_ProjectionMatrix * vec4(surface, 1.0);
    gl_FragDepth = 0.5 * (clip.z / clip.w) * (gl_DepthRange.far - gl_DepthRange.near) +
                   0.5 * (gl_DepthRange.far + gl_DepthRange.near);
}
