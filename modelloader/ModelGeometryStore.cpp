// ModelGeometryStore's construction and clearing. The rest of the class is defined by responsibility:
// ModelImport.cpp (Assimp and its log streams), ModelBounds.cpp (box, centre and scale),
// FaceSizeFlattening.cpp (the arrays by face size) and PrimitiveReport.cpp (the lines per face size).

#include "modelloader/ModelGeometryStore.h"

ModelGeometryStore::ModelGeometryStore()
    : importedScene(nullptr), sceneMin{EMPTY_BOX_MIN, EMPTY_BOX_MIN, EMPTY_BOX_MIN},
      sceneMax{EMPTY_BOX_MAX, EMPTY_BOX_MAX, EMPTY_BOX_MAX}, sceneCenter{0.0f, 0.0f, 0.0f}, modelScale(0.0f),
      totalFaces(0), totalVertices(0)
{
}

void ModelGeometryStore::clear()
{
    *this = ModelGeometryStore();
}
