// Shows that the leak suppressions hide only the libraries' own leaks: run as
//   leak_probe clean     imports a model and releases it, as the program does: no report
//   leak_probe scene     imports a model and never releases it: must be reported
//   leak_probe own       loses a block our own code allocated: must be reported
#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstring>
#include <iostream>
#include <vector>

namespace
{
const char TRIANGLE_PLY[] = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                            "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                            "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

std::vector<float>* volatile lostBlock = nullptr;
} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "clean";
    if (std::strcmp(mode, "own") == 0)
    {
        lostBlock = new std::vector<float>(1000, 1.0f);
        lostBlock = nullptr;
        std::cout << "lost a block of our own" << std::endl;
        return 0;
    }
    const aiScene* scene = aiImportFileFromMemory(TRIANGLE_PLY, sizeof(TRIANGLE_PLY) - 1, 0x220CC2, "ply");
    if (scene == nullptr)
    {
        std::cout << "import failed: " << aiGetErrorString() << std::endl;
        return 1;
    }
    if (std::strcmp(mode, "scene") != 0)
        aiReleaseImport(scene);
    std::cout << "imported " << scene << std::endl;
    return 0;
}
