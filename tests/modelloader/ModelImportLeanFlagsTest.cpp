// The import asks Assimp only to validate and to drop invalid data, and makes the normals itself. Files
// of Assimp's test model collection (triangles, quads, polygons, points, lines, colours, instanced
// nodes) are imported twice: with the steps the import once asked for (joining identical vertices,
// smooth normals, splitting and merging meshes, cache-locality ordering) and with the import's own flags.
// What is drawn must not change: the same faces of every size with the same corner positions and
// colours (in any face order, as those steps reorder faces), the same totals and the same lines of our
// own. The normals made by the import must be the area-weighted smooth average of the faces around each
// corner's position, within a small angle, and the normals a file brings must be kept as they are.
//
// Set TL_LEAN_IMPORT_EXTRA_FILES to a colon-separated list of further files (the default model, say) to
// compare them too.

#include "ModelImportFixtures.h"
#include "modelloader/ModelGeometryStore.h"

#include <assimp/postprocess.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr unsigned int FORMER_IMPORT_FLAGS = aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                                             aiProcess_SplitLargeMeshes | aiProcess_ValidateDataStructure |
                                             aiProcess_ImproveCacheLocality | aiProcess_FindInvalidData |
                                             aiProcess_OptimizeMeshes;

enum class Normals
{
    MADE, // the file has none: the import makes smooth ones
    OWN,  // the file brings its own, kept as they are
    NONE, // points and lines only: no normals at all
};

struct CorpusFile
{
    const char* path; // under the collection's folder
    const char* shows;
    Normals normals;
};

// The MADE files have one mesh each, so the smooth average over the whole store is the mesh's own.
const CorpusFile corpusFiles[] = {
    {"OFF/Wuson.off", "indexed triangles", Normals::MADE},
    {"PLY/Wuson.ply", "indexed triangles with normals", Normals::OWN},
    {"PLY/cube.ply", "indexed quads", Normals::MADE},
    {"PLY/float-color.ply", "a triangle with vertex colours", Normals::MADE},
    {"OFF/Cube.off", "quads", Normals::MADE},
    {"OBJ/concave_polygon.obj", "a polygon of many corners", Normals::OWN},
    {"OBJ/testline.obj", "lines", Normals::NONE},
    {"OBJ/testpoints.obj", "points", Normals::NONE},
    {"OBJ/testmixed.obj", "points, lines and faces", Normals::MADE},
    {"OBJ/cube_with_vertexcolors.obj", "triangles with colours and normals", Normals::OWN},
    {"NFF/NFF/dodecahedron.nff", "one vertex per corner", Normals::MADE},
    {"STL/Spider_binary.stl", "one vertex per corner, zero normals dropped", Normals::MADE},
    {"Collada/teapot_instancenodes.DAE", "one mesh in two transformed nodes", Normals::OWN},
};

struct Imported
{
    ModelGeometryStore store;
    std::string ownLines; // standard output without Assimp's log lines
};

// Drops the lines of Assimp's log ("Info,  T0: ...", "Warn,  T0: ...") and keeps ours.
std::string withoutAssimpLog(const std::string& output)
{
    static const std::regex assimpLine("^(Debug|Info|Warn|Error|Verbose)[A-Za-z ]*, +T[0-9]+: .*$");
    std::istringstream lines(output);
    std::string kept;
    std::string line;
    while (std::getline(lines, line))
    {
        if (!std::regex_match(line, assimpLine))
        {
            kept += line + "\n";
        }
    }
    return kept;
}

void importWith(Imported& imported, const std::string& path, unsigned int flags)
{
    StdoutCapture capture;
    imported.store.importModelFile(path, flags);
    imported.ownLines = withoutAssimpLog(capture.text());
}

using Face = std::vector<float>;

// The faces of one group, each as its corners' positions followed by their colours when the colour
// array has one entry per corner, sorted.
std::vector<Face> facesOf(const ModelGeometryStore& store, int n)
{
    const auto& positions = store.verticesByFaceSize.at(n);
    const auto colorsEntry = store.colorsByFaceSize.find(n);
    const bool withColors = colorsEntry != store.colorsByFaceSize.end() &&
                            colorsEntry->second.size() / 4 == positions.size() / 3;
    std::vector<Face> faces;
    const std::size_t count = positions.size() / (3 * std::size_t(n));
    for (std::size_t f = 0; f < count; ++f)
    {
        Face face(positions.begin() + std::ptrdiff_t(3 * n * f), positions.begin() + std::ptrdiff_t(3 * n * (f + 1)));
        if (withColors)
        {
            const auto& colors = colorsEntry->second;
            face.insert(face.end(), colors.begin() + std::ptrdiff_t(4 * n * f),
                        colors.begin() + std::ptrdiff_t(4 * n * (f + 1)));
        }
        faces.push_back(face);
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

// The faces of one group as (corner positions, corner normals), sorted by positions.
std::vector<std::pair<Face, Face>> facesWithNormals(const ModelGeometryStore& store, int n)
{
    const auto& positions = store.verticesByFaceSize.at(n);
    const auto& normals = store.normalsByFaceSize.at(n);
    std::vector<std::pair<Face, Face>> faces;
    const std::size_t floats = 3 * std::size_t(n);
    for (std::size_t f = 0; f + floats <= std::min(positions.size(), normals.size()); f += floats)
    {
        faces.emplace_back(Face(positions.begin() + std::ptrdiff_t(f), positions.begin() + std::ptrdiff_t(f + floats)),
                           Face(normals.begin() + std::ptrdiff_t(f), normals.begin() + std::ptrdiff_t(f + floats)));
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

std::vector<float> sortedCopy(const std::vector<float>& values, std::size_t tuple)
{
    std::vector<std::vector<float>> tuples;
    for (std::size_t i = 0; i + tuple <= values.size(); i += tuple)
    {
        tuples.emplace_back(values.begin() + std::ptrdiff_t(i), values.begin() + std::ptrdiff_t(i + tuple));
    }
    std::sort(tuples.begin(), tuples.end());
    std::vector<float> flat;
    for (const auto& t : tuples)
    {
        flat.insert(flat.end(), t.begin(), t.end());
    }
    return flat;
}

using Vector = std::array<double, 3>;

double length(const Vector& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

double angleDegrees(const Vector& a, const Vector& b)
{
    const double cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (length(a) * length(b));
    return std::acos(std::max(-1.0, std::min(1.0, cosine))) * 180.0 / M_PI;
}

// Reference normals from the flattened faces alone: at every corner position, the sum of the normals of
// the faces (3 or more corners) touching it, each as long as twice the face's area (cross products of a
// fan from the first corner, in double precision).
std::map<std::array<float, 3>, Vector> smoothAverageByPosition(const ModelGeometryStore& store)
{
    std::map<std::array<float, 3>, Vector> sums;
    for (const auto& entry : store.verticesByFaceSize)
    {
        const int n = entry.first;
        if (n < 3)
        {
            continue;
        }
        const auto& p = entry.second;
        for (std::size_t f = 0; f + 3 * std::size_t(n) <= p.size(); f += 3 * std::size_t(n))
        {
            Vector normal{0, 0, 0};
            const Vector origin{p[f], p[f + 1], p[f + 2]};
            for (int k = 1; k + 1 < n; ++k)
            {
                const Vector a{p[f + 3 * k] - origin[0], p[f + 3 * k + 1] - origin[1], p[f + 3 * k + 2] - origin[2]};
                const std::size_t j = f + 3 * std::size_t(k + 1);
                const Vector b{p[j] - origin[0], p[j + 1] - origin[1], p[j + 2] - origin[2]};
                normal[0] += a[1] * b[2] - a[2] * b[1];
                normal[1] += a[2] * b[0] - a[0] * b[2];
                normal[2] += a[0] * b[1] - a[1] * b[0];
            }
            for (int k = 0; k < n; ++k)
            {
                Vector& sum = sums[{p[f + 3 * k], p[f + 3 * k + 1], p[f + 3 * k + 2]}];
                for (int axis = 0; axis < 3; ++axis)
                {
                    sum[axis] += normal[axis];
                }
            }
        }
    }
    return sums;
}

void expectSameDrawing(const Imported& former, const Imported& lean)
{
    EXPECT_EQ(lean.ownLines, former.ownLines);
    EXPECT_EQ(lean.store.totalFaces, former.store.totalFaces);
    EXPECT_EQ(lean.store.totalVertices, former.store.totalVertices);
    for (const auto& entry : former.store.verticesByFaceSize)
    {
        const int n = entry.first;
        ASSERT_EQ(lean.store.verticesByFaceSize.count(n), 1u) << "face size " << n;
        EXPECT_TRUE(facesOf(lean.store, n) == facesOf(former.store, n)) << "faces of size " << n;
        const auto formerColors = former.store.colorsByFaceSize.find(n);
        const auto leanColors = lean.store.colorsByFaceSize.find(n);
        ASSERT_EQ(leanColors != lean.store.colorsByFaceSize.end(),
                  formerColors != former.store.colorsByFaceSize.end());
        if (formerColors != former.store.colorsByFaceSize.end())
        {
            EXPECT_TRUE(sortedCopy(leanColors->second, 4) == sortedCopy(formerColors->second, 4))
                << "colours of size " << n;
        }
        const auto formerNormals = former.store.normalsByFaceSize.find(n);
        const auto leanNormals = lean.store.normalsByFaceSize.find(n);
        ASSERT_EQ(leanNormals != lean.store.normalsByFaceSize.end(),
                  formerNormals != former.store.normalsByFaceSize.end());
        if (formerNormals != former.store.normalsByFaceSize.end())
        {
            EXPECT_EQ(leanNormals->second.size(), formerNormals->second.size()) << "normals of size " << n;
        }
    }
    EXPECT_EQ(lean.store.verticesByFaceSize.size(), former.store.verticesByFaceSize.size());
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_EQ(lean.store.sceneMin[axis], former.store.sceneMin[axis]);
        EXPECT_EQ(lean.store.sceneMax[axis], former.store.sceneMax[axis]);
    }
    EXPECT_EQ(lean.store.modelScale, former.store.modelScale);
}

// Made normals: unit length and within maxDegrees of the smooth average at the corner's position (or
// zero where no face touches the position: corners of points and lines).
void expectSmoothNormals(const ModelGeometryStore& store, double maxDegrees)
{
    const auto reference = smoothAverageByPosition(store);
    for (const auto& entry : store.normalsByFaceSize)
    {
        const int n = entry.first;
        const auto& positions = store.verticesByFaceSize.at(n);
        const auto& normals = entry.second;
        ASSERT_EQ(normals.size(), positions.size()) << "face size " << n;
        double worst = 0.0;
        for (std::size_t c = 0; c + 3 <= normals.size(); c += 3)
        {
            const Vector normal{normals[c], normals[c + 1], normals[c + 2]};
            const auto found = reference.find({positions[c], positions[c + 1], positions[c + 2]});
            if (found == reference.end() || length(found->second) == 0.0)
            {
                ASSERT_EQ(length(normal), 0.0) << "corner " << c / 3 << " of size " << n;
                continue;
            }
            ASSERT_NEAR(length(normal), 1.0, 1e-5) << "corner " << c / 3 << " of size " << n;
            worst = std::max(worst, angleDegrees(normal, found->second));
        }
        EXPECT_LE(worst, maxDegrees) << "face size " << n;
    }
}

void compareFile(const std::string& path, Normals normals)
{
    Imported former;
    Imported lean;
    importWith(former, path, FORMER_IMPORT_FLAGS);
    importWith(lean, path, ModelGeometryStore::IMPORT_FLAGS);
    ASSERT_GT(lean.store.totalFaces, 0) << lean.ownLines;
    expectSameDrawing(former, lean);
    switch (normals)
    {
    case Normals::MADE:
        EXPECT_FALSE(lean.store.normalsByFaceSize.empty());
        expectSmoothNormals(lean.store, 0.5);
        break;
    case Normals::OWN:
        // Joining identical vertices merged vertices whose normals differ by up to 1e-5 per component.
        for (const auto& entry : former.store.normalsByFaceSize)
        {
            const auto leanFaces = facesWithNormals(lean.store, entry.first);
            const auto formerFaces = facesWithNormals(former.store, entry.first);
            ASSERT_EQ(leanFaces.size(), formerFaces.size());
            for (std::size_t f = 0; f < leanFaces.size(); ++f)
            {
                ASSERT_TRUE(leanFaces[f].first == formerFaces[f].first) << "face " << f;
                for (std::size_t i = 0; i < leanFaces[f].second.size(); ++i)
                {
                    ASSERT_NEAR(leanFaces[f].second[i], formerFaces[f].second[i], 1e-4f)
                        << "face " << f << " of size " << entry.first;
                }
            }
        }
        break;
    case Normals::NONE:
        EXPECT_TRUE(lean.store.normalsByFaceSize.empty());
        break;
    }
}

} // namespace

TEST(ModelImportLeanFlags, CorpusFilesDrawTheSameWithSmoothNormals)
{
    for (const CorpusFile& file : corpusFiles)
    {
        SCOPED_TRACE(std::string(file.path) + " (" + file.shows + ")");
        compareFile(std::string(TL_ASSIMP_CORPUS_DIR) + "/" + file.path, file.normals);
    }
}

TEST(ModelImportLeanFlags, ExtraFilesDrawTheSame)
{
    const char* extra = std::getenv("TL_LEAN_IMPORT_EXTRA_FILES");
    if (extra == nullptr || *extra == '\0')
    {
        GTEST_SKIP() << "TL_LEAN_IMPORT_EXTRA_FILES not set";
    }
    std::istringstream paths(extra);
    std::string path;
    while (std::getline(paths, path, ':'))
    {
        SCOPED_TRACE(path);
        compareFile(path, Normals::MADE);
    }
}

TEST(ModelImportLeanFlags, NoStepOnlyForTriangleMeshesReportsAnErrorOnPolygons)
{
    // The cache-locality step printed an Assimp "Error" line on every polygon import that succeeded.
    StdoutCapture capture;
    ModelGeometryStore store;
    store.importModelFile(std::string(TL_ASSIMP_CORPUS_DIR) + "/OBJ/concave_polygon.obj");
    EXPECT_GT(store.totalFaces, 0);
    EXPECT_EQ(capture.text().find("Error,"), std::string::npos) << capture.text();
}
