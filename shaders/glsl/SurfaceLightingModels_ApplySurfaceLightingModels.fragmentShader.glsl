// Fragment stage of both surface lighting programs: reads what the stage before
// it (vertex, tessellation evaluation or geometry stage) interpolated and shades it.

FS_VARYING vec3 FS_NORMAL;
FS_VARYING vec3 FS_EYE_VECTOR;
FS_VARYING vec4 FS_COLOR;
FS_VARYING vec2 fsTexCoord;
#if GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION
flat FS_VARYING float fsNormalGeometry; // 1 on the normal geometry the geometry stage adds
#endif

vec4 shadeSurfaceFragment(vec3 normal, vec3 eyeVector, vec4 color, vec2 texCoord, bool unlitGeometry);

void main()
{
    bool normalGeometry = false;
#if GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION
    normalGeometry = fsNormalGeometry > 0.5;
#endif
    gl_FragColor = shadeSurfaceFragment(FS_NORMAL, FS_EYE_VECTOR, FS_COLOR, fsTexCoord, normalGeometry);
}
