#pragma once

// Writers for the generated default data. Each file is written beside its final name and renamed over it
// at the end, so that a reader (or a second build writing the same file) never sees half a file.

#include "SurfaceNets.h"

#include <cstdint>
#include <string>
#include <vector>

// Binary little-endian PLY: vertex x y z as float, faces as a uchar-counted list of int indices.
bool writeBinaryPly(const std::string& path, const TriangleMesh& mesh, const std::string& comment);

// 8-bit RGB PNG (no interlace), pixels row after row from the top.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);
