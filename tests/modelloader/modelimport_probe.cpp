// Imports model files one after another, each into a fresh geometry store as the model viewer does: the
// worker process of the import corpus test, so that a crash or hang inside the importer ends only this
// process and the test can name the file.
// Usage: modelimport_probe FILE...
// Output per file: "probe start: FILE", the store's own lines (Assimp's log, the success or failure lines,
// the reports), then "probe finished: FILE totalFaces=F totalVertices=V". Exit status 0 when every import
// returned.

#include "modelloader/ModelGeometryStore.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: modelimport_probe FILE..." << std::endl;
        return 2;
    }
    for (int i = 1; i < argc; ++i)
    {
        std::cout << "probe start: " << argv[i] << std::endl;
        ModelGeometryStore store;
        store.importModelFile(argv[i]);
        std::cout << "probe finished: " << argv[i] << " totalFaces=" << store.totalFaces
                  << " totalVertices=" << store.totalVertices << std::endl;
    }
    return 0;
}
