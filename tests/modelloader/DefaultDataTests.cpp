// The default data the build generates (Models/dragon.ply, Textures/texture.png) and the committed
// descriptor with its example models, read from the repository root as the program reads them.

#include "ModelImportFixtures.h"
#include "modelloader/ModelGeometryStore.h"
#include "modelloader/ModelLoaderDescriptor.h"

#include <IL/il.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

struct PlyTriangles
{
    std::vector<Point3> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    std::string error; // empty when the file was read
};

// Reads a binary little-endian PLY of float x y z vertices and uchar-counted int faces, all triangles.
PlyTriangles readTrianglePly(const std::string& path)
{
    PlyTriangles ply;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t vertexCount = 0;
    std::size_t faceCount = 0;
    std::vector<std::string> header;
    while (std::getline(in, line) && line != "end_header")
    {
        header.push_back(line);
        // Each header line is tried against both patterns. sscanf leaves a count untouched when a
        // line does not match, so a missing element keeps its count at 0 and a later matching line
        // overrides an earlier one.
        std::sscanf(line.c_str(), "element vertex %zu", &vertexCount);
        std::sscanf(line.c_str(), "element face %zu", &faceCount);
    }
    const std::vector<std::string> expected = {"ply", "format binary_little_endian 1.0"};
    // The size check keeps std::equal from reading past a header shorter than two lines. The first
    // two lines must match exactly, so a trailing '\r' or other whitespace fails the check.
    if (header.size() < 2 || !std::equal(expected.begin(), expected.end(), header.begin()))
    {
        ply.error = "not a binary little-endian PLY";
        return ply;
    }
    // Vertices are read in one block of vertexCount * sizeof(Point3) bytes. Each 12-byte x y z
    // record lands on one Point3 only while Point3 is exactly three floats.
    ply.vertices.resize(vertexCount);
    in.read(reinterpret_cast<char*>(ply.vertices.data()), std::streamsize(vertexCount * sizeof(Point3)));
    ply.triangles.resize(faceCount);
    for (auto& triangle : ply.triangles)
    {
        // One face record is 13 bytes: the uchar corner count, then three 4-byte indices.
        char record[13];
        in.read(record, sizeof(record));
        // A count other than 3 stops reading at once, because the fixed 13-byte record size only
        // fits triangles.
        if (record[0] != 3)
        {
            ply.error = "a face is not a triangle";
            return ply;
        }
        // The three file ints are copied into the unsigned 32-bit index slots as raw bytes in host
        // byte order.
        std::memcpy(triangle.data(), record + 1, 12);
    }
    // This catches both a short read, where the stream failed, and bytes left after the last face.
    // Either one sets the error but keeps what was read.
    if (!in || in.peek() != std::char_traits<char>::eof())
    {
        ply.error = "file size does not match the header";
    }
    return ply;
}

} // namespace

TEST(DefaultData, GeneratedDragonIsADenseClosedConsistentlyWoundTriangleMesh)
{
    const PlyTriangles ply = readTrianglePly("Models/dragon.ply");
    ASSERT_EQ(ply.error, "");
    // A lower bound on the triangle count, so a generator that yields a tiny or empty mesh fails
    // here.
    EXPECT_GE(ply.triangles.size(), 800000u);

    // Every directed edge once, and each with its reverse: no hole, no edge shared by more than two
    // triangles, neighbours wound the same way.
    std::vector<std::uint64_t> edges;
    // Each directed edge is packed into one 64-bit key, from-index in the high half and to-index
    // in the low half; three edges per triangle.
    edges.reserve(ply.triangles.size() * 3);
    for (const auto& t : ply.triangles)
    {
        for (int c = 0; c < 3; ++c)
        {
            // Indices are checked against the vertex count before packing, so every key names real
            // vertices.
            ASSERT_LT(t[std::size_t(c)], ply.vertices.size());
            edges.push_back(std::uint64_t(t[std::size_t(c)]) << 32 | t[std::size_t((c + 1) % 3)]);
        }
    }
    std::sort(edges.begin(), edges.end());
    // After sorting, a duplicate key sits beside its twin. Two triangles walking the same edge in
    // the same direction means inconsistent winding or an edge shared by more than two faces.
    EXPECT_EQ(std::adjacent_find(edges.begin(), edges.end()), edges.end()) << "a directed edge is used twice";
    std::size_t unpaired = 0;
    for (const std::uint64_t edge : edges)
    {
        // Swapping the halves turns from→to into to→from: for example edge 5→9, key
        // 0x0000000500000009, has the reverse 0x0000000900000005.
        const std::uint64_t reverse = (edge << 32) | (edge >> 32);
        // binary_search relies on the sort above. An edge without its reverse borders a hole or a
        // neighbour wound the other way.
        unpaired += std::binary_search(edges.begin(), edges.end(), reverse) ? 0 : 1;
    }
    EXPECT_EQ(unpaired, 0u);
}

TEST(DefaultData, GeneratedDragonImportsAsOneTriangleGroupWithNormals)
{
    const PlyTriangles ply = readTrianglePly("Models/dragon.ply");
    ASSERT_EQ(ply.error, "");
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    // lo starts at the largest float and hi at its negation, so the first vertex sets both bounds
    // on every axis.
    float hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (const Point3& v : ply.vertices)
    {
        for (int a = 0; a < 3; ++a)
        {
            lo[a] = std::min(lo[a], v[std::size_t(a)]);
            hi[a] = std::max(hi[a], v[std::size_t(a)]);
        }
    }
    ModelGeometryStore store;
    std::string output;
    {
        StdoutCapture capture;
        store.importModelFile("Models/dragon.ply");
        // The text is read inside the block, while the capture object is still alive.
        output = capture.text();
    }

    EXPECT_THAT(output, HasSubstr("\nloadModel('Models/dragon.ply') initialized ok.\n"));
    ASSERT_EQ(store.verticesByFaceSize.size(), 1u);
    // Nine floats per triangle, three corners of x y z each, so the store keeps corners flattened
    // per face rather than shared.
    EXPECT_EQ(store.verticesByFaceSize.at(3).size(), ply.triangles.size() * 9);
    EXPECT_EQ(store.normalsByFaceSize.at(3).size(), ply.triangles.size() * 9);
    EXPECT_TRUE(store.colorsByFaceSize.empty());
    EXPECT_EQ(std::size_t(store.totalFaces), ply.triangles.size());
    EXPECT_THAT(store.sceneMin, ElementsAre(lo[0], lo[1], lo[2]));
    EXPECT_THAT(store.sceneMax, ElementsAre(hi[0], hi[1], hi[2]));
    const float largest = std::max(std::max(hi[0] - lo[0], hi[1] - lo[1]), hi[2] - lo[2]);
    // The scale maps the largest extent to 10 units; for example a largest extent of 2.5 gives 0.4
    // * 10 = 4. The expression keeps the same order of operations, because the comparison is
    // exact.
    EXPECT_EQ(store.modelScale, (1.0f / largest) * 10.0f);
}

TEST(DefaultData, GeneratedTextureIsAPowerOfTwoImageWithLightsAndShadows)
{
    ilInit();
    const ILuint image = ilGenImage();
    ilBindImage(image);
    ASSERT_TRUE(ilLoadImage("Textures/texture.png")) << "DevIL error " << ilGetError();
    // After conversion to one-byte luminance, the data holds width * height bytes, one per pixel,
    // which is what minmax_element scans.
    ASSERT_TRUE(ilConvertImage(IL_LUMINANCE, IL_UNSIGNED_BYTE));
    const int width = ilGetInteger(IL_IMAGE_WIDTH);
    const int height = ilGetInteger(IL_IMAGE_HEIGHT);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 512);
    const ILubyte* pixels = ilGetData();
    const auto range = std::minmax_element(pixels, pixels + width * height);
    // The darkest pixel must fall below 110 and the brightest must rise above 230 on the 0–255
    // luminance scale.
    EXPECT_LT(*range.first, 110) << "no dark part";
    EXPECT_GT(*range.second, 230) << "no bright light";
    ilDeleteImage(image);
}

TEST(DefaultData, RepositoryDescriptorLoadsItsExampleModels)
{
    ModelGeometryStore store;
    std::string output;
    {
        StdoutCapture capture;
        // Arguments are the models folder, a model name and the descriptor file name inside that
        // folder.
        store.loadModels("Models/", "dragon.ply", "ModelLoaderDescriptor.tsr");
        output = capture.text();
    }

    const std::vector<std::string> paths =
        readModelLoaderDescriptor("Models/ModelLoaderDescriptor.tsr", "Models/");
    ASSERT_EQ(paths.size(), 3u);
    for (const std::string& path : paths)
    {
        EXPECT_THAT(output, HasSubstr("Now loading file: " + path + "\n\n"));
        EXPECT_THAT(output, HasSubstr("\nloadModel('" + path + "') initialized ok.\n"));
    }
    EXPECT_THAT(output, Not(HasSubstr("Now aborting")));
    // Triangles, quads with a colour per corner, pentagons and hexagons.
    std::vector<int> keys;
    for (const auto& group : store.verticesByFaceSize)
    {
        keys.push_back(group.first);
        // Every vertex group must have a normal array of the same length; at() throws if a group
        // has no normals at all.
        EXPECT_EQ(store.normalsByFaceSize.at(group.first).size(), group.second.size());
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_THAT(keys, ElementsAre(3, 4, 5, 6));
    ASSERT_EQ(store.colorsByFaceSize.size(), 1u);
    // Colours take 4 floats per corner and positions 3, so equal quotients mean one colour per
    // quad corner: for example 8 corners give 32 colour floats / 4 = 8 and 24 position floats / 3
    // = 8.
    EXPECT_EQ(store.colorsByFaceSize.at(4).size() / 4, store.verticesByFaceSize.at(4).size() / 3);
}
