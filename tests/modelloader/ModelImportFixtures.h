#pragma once
// Small model files written by the tests into a temporary folder, and capture of standard output.

#include "CoutCapture.h"

#include <array>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// Collects what is written to std::cout (Assimp's log stream writes there too) while it is alive.
using StdoutCapture = CoutCapture;

// A folder under the system's temporary folder, removed with everything in it at destruction.
class TemporaryFolder
{
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Path of the folder, ending with '/'.
    const std::string& path() const { return folder; }
    // Writes content to the named file in the folder and returns its full path.
    std::string write(const std::string& name, const std::string& content) const;

  private:
    std::string folder;
};

using Point3 = std::array<float, 3>;

struct MeshFixture
{
    std::vector<Point3> vertices;
    std::vector<std::vector<int>> faces;              // corner indices, any count per face
    std::vector<std::array<unsigned char, 4>> colors; // per vertex (PLY only), empty for none
};

// ASCII PLY with x y z (and red green blue alpha as uchar when the fixture has colours).
std::string plyText(const MeshFixture& mesh);
// Wavefront OBJ: "p" for 1 corner, "l" for 2, "f" otherwise.
std::string objText(const MeshFixture& mesh);
// COLLADA 1.4.1 scene: one triangle mesh, instanced by one node per translation (Y up, metres).
std::string colladaText(const MeshFixture& triangles, const std::vector<Point3>& nodeTranslations);
// The same with one instance in a child node (translated) of a parent node rotated about the z axis.
std::string colladaNestedText(const MeshFixture& triangles, float parentRotationDegrees,
                              const Point3& childTranslation);
// The same with one instance in a node whose transformation is the given 4 x 4 matrix, row after row.
std::string colladaMatrixText(const MeshFixture& triangles, const std::array<float, 16>& rowMajorMatrix);

// A grid of columns x rows unit squares in the z = 0 plane, each split into two triangles.
MeshFixture triangleGrid(int columns, int rows);
// An axis-aligned box between lo and hi: 6 quads.
MeshFixture boxOfQuads(const Point3& lo, const Point3& hi);
