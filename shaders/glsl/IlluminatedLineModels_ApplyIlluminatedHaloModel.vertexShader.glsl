// Halos for illuminated lines, vertex stage only: the lines are drawn once more,
// wider, in the halo colour (normally the background's) and pushed slightly
// back in depth. Where a line passes in front of another, the halo of the front
// line cuts a gap into the one behind, which shows which line is in front. The
// fixed-function fragment stage writes the colour.

uniform vec4 haloColor;
// Depth offset in normalized device coordinates (e.g. 0.0005).
uniform float haloDepthOffset;

void main()
{
    vec4 position = gl_ModelViewProjectionMatrix * gl_Vertex;
    position.z += 2.0 * haloDepthOffset * position.w;
    gl_Position = position;
    gl_FrontColor = haloColor;
    gl_BackColor = haloColor;
}
