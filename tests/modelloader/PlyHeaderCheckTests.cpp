// The check of a PLY header before Assimp reads it: files whose header never ends are refused, every
// other file (PLY or not) goes on to the import. No display.

#include "modelloader/PlyHeaderCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a literal, NUL bytes included.
template <std::size_t N> std::string bytesOf(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

bool ends(const std::string& bytes)
{
    return plyHeaderEnds(bytes.data(), bytes.size());
}

const std::string ASCII_HEADER = "ply\nformat ascii 1.0\ncomment made by hand\nelement vertex 3\n"
                                 "property float x\nproperty float y\nproperty float z\nelement face 1\n"
                                 "property list uchar int vertex_indices\n";
const std::string ASCII_BODY = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

} // namespace

TEST(PlyHeaderCheck, HeadersThatReachEndHeaderAndFilesThatAreNotPlyPass)
{
    std::string binaryBody = std::string("\0\0\0\0\0\0\x80\x3f\n\r\x0c", 11);
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"ASCII", ASCII_HEADER + "end_header\n" + ASCII_BODY},
        {"CR LF line ends", "ply\r\nformat ascii 1.0\r\nelement vertex 0\r\nend_header\r\n"},
        {"binary body of NUL bytes and line ends", "ply\nformat binary_little_endian 1.0\nelement vertex 1\n"
                                                   "property float x\nproperty float y\nend_header\n" +
                                                       binaryBody},
        {"free text among the header lines", "ply\nformat ascii 1.0\nCreated by some exporter, source: \n"
                                             "element vertex 0\nend_header\n"},
        {"blanks around end_header", ASCII_HEADER + " \tend_header \t\n" + ASCII_BODY},
        {"upper-case magic, empty first line", "\nPLY\nformat ascii 1.0\nelement vertex 0\nend_header\n"},
        {"end_header right after the format line", "ply\nformat ascii 1.0\nend_header\n"},
        // Without a format line the reader reports the file before the header, with its own message.
        {"magic only", "ply"},
        {"no format line", "ply\nnonsense\nelement vertex 1\n"},
        {"end_header in the format line's place", "ply\nend_header\nend\n"},
        {"unknown format (two blanks)", "ply\nformat  ascii 1.0\nelement vertex 1\n"},
        {"unknown format", "ply\nformat asciiz 1.0\nelement vertex 1\n"},
        {"end_header after a single NUL line end", bytesOf("ply\nformat ascii 1.0\ncomment x\0end_header\n")},
        {"OBJ without a final line end", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"},
        {"empty", ""},
        {"two bytes", "pl"},
        {"magic in the middle of a line", "# ply\nelement vertex 1\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(ends(c.bytes)) << c.what;
    }
}

TEST(PlyHeaderCheck, HeadersWithoutACompleteEndHeaderLineAreRefused)
{
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no end_header at all", ASCII_HEADER + ASCII_BODY},
        {"end_header run into a property name",
         ASCII_HEADER.substr(0, ASCII_HEADER.size() - 1) + "0end_header\n" + ASCII_BODY},
        {"end_header in a comment", ASCII_HEADER + "comment end_header\n" + ASCII_BODY},
        {"end_header followed by more letters", ASCII_HEADER + "end_headers\n" + ASCII_BODY},
        // The reader then matches what its line buffer held before: the rest of an earlier, longer line.
        {"end_header cut off by the end of the file", ASCII_HEADER + "xxxxxxxxxxxxxxxxxxxx\nend_header"},
        // A line end that starts a read skips on to the next '\n': the reader never sees this end_header.
        {"end_header after CR CR", ASCII_HEADER + "comment x\r\rend_header\n" + ASCII_BODY},
        {"end_header after two NUL bytes", ASCII_HEADER + bytesOf("comment x\0\0end_header\n") + ASCII_BODY},
        {"format line only", "ply\nformat ascii 1.0\n"},
        {"format line cut off", "ply\nformat ascii 1.0"},
        {"blanks before a binary format", "ply\n  format\tbinary_big_endian 1.0\nelement vertex 1\n"},
        {"upper-case magic, CR LF", "PLY\r\nformat ascii\r\ncomment\r\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ends(c.bytes)) << c.what;
    }
}

// Assimp's reader writes a second declaration's data past the arrays it made for the first: the heap is
// corrupted and the program aborts when the scene is freed.
TEST(PlyHeaderCheck, HeadersThatDeclareAnElementTwiceAreRefused)
{
    const std::string vertices = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
    const std::string faces = "element face 1\nproperty list uchar int vertex_indices\n";
    const std::string body = "0 0 0\n1 0 0\n0 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 2\n";
    const struct
    {
        const char* what;
        std::string bytes;
        bool passes;
    } cases[] = {
        {"vertex and face once each", "ply\nformat ascii 1.0\n" + vertices + faces + "end_header\n" + body, true},
        {"vertex twice", "ply\nformat ascii 1.0\n" + vertices + vertices + faces + "end_header\n" + body, false},
        {"face twice", "ply\nformat ascii 1.0\n" + vertices + faces + faces + "end_header\n" + body, false},
        {"twice, with other blanks", "ply\nformat ascii 1.0\n" + vertices + " element\tvertex  4\n" + faces +
                                         "end_header\n" + body,
         false},
        {"names that only begin alike", "ply\nformat ascii 1.0\n" + vertices +
                                            "element vertex2 1\nproperty float w\n" + faces + "end_header\n" + body,
         true},
        {"a second declaration in a comment", "ply\nformat ascii 1.0\n" + vertices + "comment element vertex 4\n" +
                                                  faces + "end_header\n" + body,
         true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ends(c.bytes), c.passes) << c.what;
    }
}

TEST(PlyHeaderCheck, TheHeaderMustEndWithinItsBound)
{
    // Comment lines up to just below the bound, then end_header: it ends within the bound or just after.
    const std::string comment =
        "comment 0123456789012345678901234567890123456789012345678901234567890123456789\n";
    std::string header = "ply\nformat ascii 1.0\n";
    while (header.size() + comment.size() + 12 <= PLY_HEADER_MAX_BYTES)
    {
        header += comment;
    }
    const std::string fits = header + std::string(PLY_HEADER_MAX_BYTES - 12 - header.size(), ' ') + "\n";
    ASSERT_EQ(fits.size() + 11, PLY_HEADER_MAX_BYTES);
    EXPECT_TRUE(ends(fits + "end_header\n" + ASCII_BODY));
    EXPECT_FALSE(ends(fits + " end_header\n" + ASCII_BODY)); // its line end is the bound's first byte
}

// The files that hung Assimp's PLY reader or made it corrupt the heap, found by fuzzing the import.
TEST(PlyHeaderCheck, FilesThatHungTheImportAreRefusedFromTheFile)
{
    for (const char* name :
         {"end_header_inside_a_property_line.ply", "header_without_end_header.ply", "element_declared_twice.ply"})
    {
        const std::string path = std::string(TL_MODELLOADER_TEST_DATA_DIR "/") + name;
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        EXPECT_FALSE(plyFileHeaderEnds(path)) << name;
        EXPECT_FALSE(ends(fileBytes(path))) << name;
    }
    // A file that can't be read is left to the import to report.
    EXPECT_TRUE(plyFileHeaderEnds(TL_MODELLOADER_TEST_DATA_DIR "/not-there.ply"));
    EXPECT_TRUE(plyFileHeaderEnds(TL_MODELLOADER_TEST_DATA_DIR));
}

// Every PLY file of the project's models (the generated default model among them), of Assimp's model
// collection and of glmark2's models passes.
TEST(PlyHeaderCheck, ProjectAndInstalledPlyModelsPass)
{
    int checked = 0;
    for (const char* folder : {TL_MODELS_DIR, "/usr/share/assimp/models", "/usr/share/glmark2/models"})
    {
        if (!std::filesystem::is_directory(folder))
        {
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            const std::string path = entry.path().string();
            if (!entry.is_regular_file() || entry.path().extension() != ".ply" || entry.file_size() == 0)
            {
                continue;
            }
            EXPECT_TRUE(plyFileHeaderEnds(path)) << path;
            ++checked;
        }
    }
    if (checked == 0)
    {
        GTEST_SKIP() << "no PLY model found";
    }
}
