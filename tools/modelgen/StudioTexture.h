#pragma once

// A sphere-map image of a photo studio: a pale backdrop fading from a bright ceiling to a warm floor of
// soft tiles, three soft boxes (a warm key light, a cool rim light, a top strip) and coloured side walls.
// Each texel holds what a mirror sphere would reflect towards a viewer on the +z axis, so the image reads
// as an environment on a model drawn with sphere-mapped texture coordinates, and as a soft gradient on a
// plain one. Outside the sphere's disc the rim colour continues, so no hard edge shows.

#include <cstdint>
#include <vector>

// RGB bytes, width x height, rows from the top of the image (the studio's ceiling).
std::vector<std::uint8_t> makeStudioSphereMap(int width, int height);
