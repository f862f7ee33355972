// Generates the default data of the model viewer:
//   a procedural creature as a dense, closed triangle mesh in binary PLY (the default model), and
//   a studio sphere-map image in PNG (the default texture).
// Usage: tl_modelgen MODEL.ply TEXTURE.png
// The output is the same on every run; each file is replaced only once it is complete.

#include "CreatureField.h"
#include "DataFiles.h"
#include "StudioTexture.h"
#include "SurfaceNets.h"

#include <chrono>
#include <iostream>

namespace
{

// Grid cell size of the polygonizer, in model units; sets the triangle count (about 0.9 million).
constexpr float CELL_SIZE = 0.0084f;
constexpr int TEXTURE_SIZE = 512;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " MODEL.ply TEXTURE.png" << std::endl;
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();

    const CreatureField creature;
    const TriangleMesh mesh = polygonizeSurfaceNets(creature, CELL_SIZE);
    if (!writeBinaryPly(argv[1], mesh, "Tessaloom procedural creature (closed surface nets mesh)"))
    {
        return 1;
    }
    const std::vector<std::uint8_t> image = makeStudioSphereMap(TEXTURE_SIZE, TEXTURE_SIZE);
    if (!writePng(argv[2], TEXTURE_SIZE, TEXTURE_SIZE, image))
    {
        return 1;
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "Generated " << argv[1] << " (" << mesh.vertices.size() << " vertices, "
              << mesh.indices.size() / 3 << " triangles) and " << argv[2] << " in " << seconds << " s."
              << std::endl;
    return 0;
}
