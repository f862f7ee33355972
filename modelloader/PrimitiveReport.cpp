// ModelGeometryStore's report of what an import holds: per face size, its primitive type, corners and
// stride, then its normals and colours.

#include "modelloader/ModelGeometryStore.h"

#include <algorithm>
#include <iostream>

void ModelGeometryStore::reportPrimitives() const
{
    std::vector<int> faceSizes;
    faceSizes.reserve(verticesByFaceSize.size());
    for (const auto& entry : verticesByFaceSize)
    {
        faceSizes.push_back(entry.first);
    }
    std::sort(faceSizes.begin(), faceSizes.end());

    for (const int n : faceSizes)
    {
        const std::uint64_t vertices = verticesByFaceSize.at(n).size() / POSITION_COMPONENTS;
        const std::uint64_t faceSize = static_cast<std::uint64_t>(n);
        switch (n)
        {
        case 1:
            std::cout << "Model has primitives of type GL_POINTS with " << vertices
                      << " vertices.\nThe vertex stride is " << 1 << " (" << vertices << " points).\n"
                      << std::endl;
            break;
        case 2:
            std::cout << "Model has primitives of type GL_LINES with " << vertices
                      << " vertices.\nThe vertex stride is " << 2 << " (" << vertices / 2 << " lines).\n"
                      << std::endl;
            break;
        case 3:
            std::cout << "Model has primitives of type GL_TRIANGLES with " << vertices
                      << " vertices.\nThe vertex stride is " << 3 << " (" << vertices / 3 << " triangles).\n"
                      << std::endl;
            break;
        default:
            std::cout << "Model has primitives of type GL_POLYGON with " << vertices
                      << " vertices.\nThe vertex stride is " << n << " (" << vertices / faceSize
                      << " polygons).\n"
                      << std::endl;
            break;
        }

        const auto normalsEntry = normalsByFaceSize.find(n);
        if (normalsEntry != normalsByFaceSize.end())
        {
            const std::uint64_t normals = normalsEntry->second.size() / NORMAL_COMPONENTS;
            std::cout << "Model has associated normals with " << normals
                      << " normals.\nThe normal stride is 3 (" << normals / faceSize
                      << " normals per primitive).\n"
                      << std::endl;
        }
        const auto colorsEntry = colorsByFaceSize.find(n);
        if (colorsEntry != colorsByFaceSize.end())
        {
            const std::uint64_t colors = colorsEntry->second.size() / COLOR_COMPONENTS;
            std::cout << "Model has associated colors with " << colors << " colors.\nThe color stride is 4 ("
                      << colors / faceSize << " colors per primitive).\n"
                      << std::endl;
        }
    }
}
