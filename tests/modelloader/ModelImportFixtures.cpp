/*
 * Writes small model files for the import tests. A temporary folder is created with mkdtemp and
 * removed with its contents on destruction. Encoders turn a MeshFixture (vertices, faces of any
 * corner count, optional per-vertex RGBA) into ASCII PLY, OBJ or COLLADA text, and generators
 * build simple grid and box fixtures. All three COLLADA encoders share one builder that holds the
 * triangle mesh and differ only in the node markup placed in its visual scene. Tests build a
 * fixture, encode it and pass the text to write, whose returned path goes to the importer.
 */
#include "ModelImportFixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tl_modelimport_XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, so pattern then holds
    // the created path; on failure folder stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr)
    {
        // The trailing slash lets write and callers form file paths by plain concatenation.
        folder = pattern + "/";
    }
}

TemporaryFolder::~TemporaryFolder()
{
    if (!folder.empty())
    {
        std::error_code ignored;
        // The error_code overload reports failure through ignored instead of throwing out of the
        // destructor.
        std::filesystem::remove_all(folder, ignored);
    }
}

std::string TemporaryFolder::write(const std::string& name, const std::string& content) const
{
    const std::string file = folder + name;
    // Binary mode writes the content byte for byte, with no newline translation.
    std::ofstream out(file, std::ios::binary);
    out << content;
    return file;
}

std::string plyText(const MeshFixture& mesh)
{
    // Colours are written only when the fixture has some, and then colors[v] is read for every
    // vertex, so it needs one entry per vertex.
    const bool colored = !mesh.colors.empty();
    std::ostringstream out;
    out << "ply\nformat ascii 1.0\nelement vertex " << mesh.vertices.size()
        << "\nproperty float x\nproperty float y\nproperty float z\n";
    if (colored)
    {
        out << "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n";
    }
    // The list count is declared uchar, so one face can hold at most 255 corners.
    out << "element face " << mesh.faces.size() << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v)
    {
        out << mesh.vertices[v][0] << ' ' << mesh.vertices[v][1] << ' ' << mesh.vertices[v][2];
        if (colored)
        {
            for (const unsigned char c : mesh.colors[v])
            {
                // Converting to int prints the byte as a number such as 255 instead of as a
                // character.
                out << ' ' << int(c);
            }
        }
        out << '\n';
    }
    for (const auto& face : mesh.faces)
    {
        out << face.size();
        for (const int i : face)
        {
            out << ' ' << i;
        }
        out << '\n';
    }
    return out.str();
}

std::string objText(const MeshFixture& mesh)
{
    std::ostringstream out;
    for (const Point3& v : mesh.vertices)
    {
        out << "v " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
    }
    for (const auto& face : mesh.faces)
    {
        // One corner gives a point, two a line, three or more a face.
        out << (face.size() == 1 ? "p" : face.size() == 2 ? "l" : "f");
        for (const int i : face)
        {
            // OBJ indices start at 1, so fixture corner 0 is written as 1.
            out << ' ' << i + 1;
        }
        out << '\n';
    }
    return out.str();
}

namespace
{

// A COLLADA document holding the triangle mesh "mesh" and the given nodes of its one visual scene.
std::string colladaDocument(const MeshFixture& triangles, const std::string& nodes)
{
    std::ostringstream positions;
    for (const Point3& v : triangles.vertices)
    {
        positions << v[0] << ' ' << v[1] << ' ' << v[2] << ' ';
    }
    std::ostringstream indices;
    for (const auto& face : triangles.faces)
    {
        for (const int i : face)
        {
            // Indices are flattened in face order while the count attribute is the number of
            // faces, so every face must have exactly three corners.
            indices << i << ' ';
        }
    }
    std::ostringstream out;
    out << R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_geometries>
    <geometry id="mesh" name="mesh">
      <mesh>
        <source id="mesh-positions">
          <float_array id="mesh-positions-array" count=")"
        << triangles.vertices.size() * 3 << "\">" << positions.str() << R"(</float_array>
          <technique_common>
            <accessor source="#mesh-positions-array" count=")"
        << triangles.vertices.size() << R"(" stride="3">
              <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <vertices id="mesh-vertices"><input semantic="POSITION" source="#mesh-positions"/></vertices>
        <triangles count=")"
        << triangles.faces.size() << R"(">
          <input semantic="VERTEX" source="#mesh-vertices" offset="0"/>
          <p>)"
        << indices.str() << R"(</p>
        </triangles>
      </mesh>
    </geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scene" name="scene">
)" << nodes
        << R"(    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
    return out.str();
}

std::string translateElement(const Point3& t)
{
    std::ostringstream out;
    out << "<translate>" << t[0] << ' ' << t[1] << ' ' << t[2] << "</translate>";
    return out.str();
}

} // namespace

std::string colladaText(const MeshFixture& triangles, const std::vector<Point3>& nodeTranslations)
{
    std::ostringstream nodes;
    for (std::size_t n = 0; n < nodeTranslations.size(); ++n)
    {
        // Every node gets its own id (node0, node1, ...) but instances the same geometry, so the
        // mesh is referenced once per translation.
        nodes << "      <node id=\"node" << n << "\" name=\"node" << n << "\">"
              << translateElement(nodeTranslations[n]) << "<instance_geometry url=\"#mesh\"/></node>\n";
    }
    return colladaDocument(triangles, nodes.str());
}

std::string colladaNestedText(const MeshFixture& triangles, float parentRotationDegrees,
                              const Point3& childTranslation)
{
    std::ostringstream nodes;
    // The rotate element takes the axis (here z) followed by the angle in degrees.
    nodes << "      <node id=\"parent\" name=\"parent\"><rotate>0 0 1 " << parentRotationDegrees
          << "</rotate>\n"
          << "        <node id=\"child\" name=\"child\">" << translateElement(childTranslation)
          << "<instance_geometry url=\"#mesh\"/></node>\n      </node>\n";
    return colladaDocument(triangles, nodes.str());
}

std::string colladaMatrixText(const MeshFixture& triangles, const std::array<float, 16>& rowMajorMatrix)
{
    std::ostringstream nodes;
    nodes << "      <node id=\"node\" name=\"node\"><matrix>";
    // Values go out in the array's order, which COLLADA's matrix element reads row after row.
    for (const float value : rowMajorMatrix)
    {
        nodes << value << ' ';
    }
    nodes << "</matrix><instance_geometry url=\"#mesh\"/></node>\n";
    return colladaDocument(triangles, nodes.str());
}

MeshFixture triangleGrid(int columns, int rows)
{
    MeshFixture mesh;
    for (int r = 0; r <= rows; ++r)
    {
        for (int c = 0; c <= columns; ++c)
        {
            mesh.vertices.push_back({float(c), float(r), 0.0f});
        }
    }
    // stride is the number of vertices in one row; with columns = 2 it is 3, and cell (0,0) starts
    // at a = 0, giving the triangles {0,1,4} and {0,4,3}.
    const int stride = columns + 1;
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            const int a = r * stride + c;
            mesh.faces.push_back({a, a + 1, a + stride + 1});
            mesh.faces.push_back({a, a + stride + 1, a + stride});
        }
    }
    return mesh;
}

MeshFixture boxOfQuads(const Point3& lo, const Point3& hi)
{
    MeshFixture mesh;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bit 0 of corner picks x, bit 1 picks y and bit 2 picks z; corner 5 (binary 101) is (hi
        // x, lo y, hi z).
        mesh.vertices.push_back({(corner & 1) != 0 ? hi[0] : lo[0], (corner & 2) != 0 ? hi[1] : lo[1],
                                 (corner & 4) != 0 ? hi[2] : lo[2]});
    }
    // Counter-clockwise seen from outside.
    mesh.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return mesh;
}
