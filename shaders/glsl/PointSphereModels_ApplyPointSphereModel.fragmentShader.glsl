// Point spheres, fragment stage: the point sprite becomes a sphere. Fragments
// outside the disc are discarded; inside, the normal of the sphere's front
// surface is rebuilt from the sprite coordinate, lit by the fixed-function
// lights, and the depth moved onto the sphere so that spheres intersect properly.

uniform int numberOfLights;
uniform float sphereRadius;

in vec3 sphereCentre;
in vec4 sphereColor;
in float spherePointSize;

void main()
{
    vec2 disc = gl_PointCoord * 2.0 - 1.0;
    disc.y = -disc.y;
    float radius2 = dot(disc, disc);
    if (radius2 > 1.0)
        discard;
    vec3 normal = vec3(disc, sqrt(1.0 - radius2));
    vec3 surface = sphereCentre + normal * sphereRadius;
    vec3 toEye = length(surface) > 1.0e-6 ? normalize(-surface) : vec3(0.0, 0.0, 1.0);

    vec3 color = gl_LightModel.ambient.rgb * sphereColor.rgb;
    int lights = min(numberOfLights, gl_MaxLights);
    for (int i = 0; i < lights; ++i)
    {
        vec4 lightPosition = gl_LightSource[i].position;
        vec3 toLight = lightPosition.w == 0.0 ? lightPosition.xyz : lightPosition.xyz / lightPosition.w - surface;
        toLight = length(toLight) > 1.0e-6 ? normalize(toLight) : vec3(0.0, 0.0, 1.0);
        vec3 halfVector = normalize(toLight + toEye + vec3(0.0, 0.0, 1.0e-6));
        float diffuse = max(dot(normal, toLight), 0.0);
        float specular = diffuse > 0.0 ? pow(max(dot(normal, halfVector), 0.0), max(gl_FrontMaterial.shininess, 1.0)) : 0.0;
        color += gl_LightSource[i].ambient.rgb * sphereColor.rgb + gl_LightSource[i].diffuse.rgb * sphereColor.rgb * diffuse +
                 gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb * specular;
    }
    gl_FragColor = vec4(clamp(color, 0.0, 1.0), sphereColor.a);

    vec4 clip = gl_ProjectionMatrix * vec4(surface, 1.0);
    gl_FragDepth = 0.5 * (clip.z / clip.w) * (gl_DepthRange.far - gl_DepthRange.near) +
                   0.5 * (gl_DepthRange.far + gl_DepthRange.near);
}
