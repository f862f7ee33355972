#pragma once

// The model loader's geometry store: imports model files through Assimp's C interface, keeps the bounding
// box of everything imported so far (to centre and scale the model) and flattens every face of every mesh
// into plain float arrays grouped by the number of corners a face has.
//
// Supports: any number of imports into one store (geometry, totals and box accumulate), faces of any size
// (1 points, 2 lines, 3 triangles, n > 3 polygons), meshes with or without normals and a first colour set,
// node transformations (positions by the accumulated node matrix, normals by its inverse transpose).
// A mesh with triangles or polygons but no normals gets area-weighted smooth vertex normals made here.
// Does not: keep texture coordinates, materials or any Assimp data after an import, use indices (one
// entry per face corner).
//
// Assimp is asked only to validate the scene and to drop invalid data: every other step that was once
// asked for (joining identical vertices, cache-locality ordering, splitting and merging meshes) only
// reorders or re-indexes what the flattening writes out corner by corner anyway, and the normals are
// made here.
//
// A group (one key) gets normals or colours only from the meshes that have them, so its normal and colour
// arrays can be shorter than its corners; readers must check the lengths before indexing.
//
// A large mesh without normals gets them with one helper thread beside the calling one (the weld and the
// face-normal sums run side by side); the store itself is used from one thread.
//
// No GL here; the model loader test owns one store and draws from its arrays.

#include <assimp/matrix4x4.h>
#include <assimp/scene.h>
#include <assimp/vector3.h>

#include <boost/unordered_map.hpp>

#include <cstdint>
#include <string>
#include <vector>

class ModelGeometryStore
{
  public:
    using FloatArray = std::vector<float>;
    // Key: the face's corner count (1 points, 2 lines, 3 triangles, n > 3 polygons of n corners).
    using FloatArraysByFaceSize = boost::unordered_map<int, FloatArray>;

    static constexpr int POSITION_COMPONENTS = 3;
    static constexpr int NORMAL_COMPONENTS = 3;
    static constexpr int COLOR_COMPONENTS = 4;

    // aiProcess_ValidateDataStructure | aiProcess_FindInvalidData. No triangulation: faces keep their
    // corner count.
    static constexpr unsigned int IMPORT_FLAGS = 0x20400;

    ModelGeometryStore();

    // Imports one model file (models folder and file name already joined). Attaches Assimp's log to
    // standard output and to the file path + "_log.txt", imports, flattens and reports; on failure prints
    // the failure lines and leaves the store unchanged. Never fatal.
    void importModelFile(const std::string& path);
    // The same with other Assimp post-processing flags (to compare the effect of a step).
    void importModelFile(const std::string& path, unsigned int importFlags);
    // The same with the log written to logPath (see ImportLogFile.h).
    void importModelFile(const std::string& path, unsigned int importFlags, const std::string& logPath);

    // Imports the single model, or every model named in the descriptor when its name is not empty
    // (announcing each one), into this store. Failed files are reported and skipped.
    void loadModels(const std::string& modelsDirectory, const std::string& modelFileName,
                    const std::string& modelLoaderDescriptorFileName);

    // The import proper: true when Assimp returned a scene, which is then held in importedScene and has
    // been merged into the bounding box, sceneCenter and modelScale. A PLY file whose header never ends
    // (see PlyHeaderCheck.h) is not handed to Assimp: false, as for a file Assimp can't read.
    bool loadModel(const std::string& path);
    bool loadModel(const std::string& path, unsigned int importFlags);

    // Resets min/max and walks importedScene's node tree from the root with the identity matrix.
    void computeSceneBoundingBox(aiVector3D& min, aiVector3D& max) const;
    // One step of that walk: matrix = matrix x node transformation for this node and its children, then
    // restored; every vertex of the node's meshes, transformed, widens min/max.
    void accumulateNodeBoundingBox(const aiNode* node, aiMatrix4x4& matrix, aiVector3D& min,
                                   aiVector3D& max) const;
    // Appends every face of every mesh reached from node (once per reference) to the arrays and totals,
    // positions and normals transformed by the node matrices from node down (node's parents are not
    // applied: pass the scene's root node for the whole scene). Each array grows once, by what the walk
    // will add.
    void flattenNodeGeometry(const aiScene* scene, const aiNode* node);
    // The same below a parent whose accumulated matrix is parentMatrix.
    void flattenNodeGeometry(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parentMatrix);
    // Prints one report per face size held in verticesByFaceSize, in ascending order of face size.
    void reportPrimitives() const;

    // Empties the arrays and resets totals, box, centre and scale to their initial values.
    void clear();

    // Number of face corners a group holds (its position floats / 3).
    static std::size_t cornerCount(const FloatArray& positions)
    {
        return positions.size() / POSITION_COMPONENTS;
    }

    // Valid only inside one importModelFile call; null otherwise.
    const aiScene* importedScene;
    // Box of all imported vertices after node transformations; 1e10 / -1e10 while nothing was imported.
    float sceneMin[3];
    float sceneMax[3];
    float sceneCenter[3];
    // Makes the largest side of the box 10 units long; 0 while no model with vertices was imported.
    float modelScale;
    FloatArraysByFaceSize verticesByFaceSize; // 3 floats per corner
    FloatArraysByFaceSize normalsByFaceSize;  // 3 floats per corner, only from meshes with normals
    FloatArraysByFaceSize colorsByFaceSize;   // 4 floats per corner, only from meshes with a colour set
    std::int32_t totalFaces;
    std::int32_t totalVertices;
    // Imports that failed since construction (a scripted run ends with a failure status).
    int failedImports = 0;

  private:
    // The box's corners while nothing was imported.
    static constexpr float EMPTY_BOX_MIN = 1e10f;
    static constexpr float EMPTY_BOX_MAX = -1e10f;

    // Corner counts per face size that flattenNodeGeometry will add, used to size the arrays once.
    void reserveForNodeGeometry(const aiScene* scene, const aiNode* node);
    // Widens the box by importedScene's (computeSceneBoundingBox) and sets sceneCenter and, when the box
    // has a size, modelScale from it.
    void mergeSceneBoundingBox();
};
