// The packed shader library format: the four unpacking steps, whole texts and
// their edge cases, the packer's functions on the real GLSL sources, the
// constants compiled into the program, and the packer program itself.

#include "CoutCapture.h"

#include "shaders/PackedShaderLibrary.h"
#include "shaders/ShaderLibraryKey.h"
#include "shaders/ShaderTextUnpacking.h"
#include "shaders/packer/ShaderPacking.h"
#include "shaders/packer/ShaderSourceFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessaloom;

namespace
{
const std::string inflateFailure = "decompressAllCharacters() failed.\nReturning empty string.\n";

// Builds a string from byte values, narrowing each int to char so that values from 0x80 to 0xFF
// become raw bytes. Expected results that are not printable text, such as {0xFB, 0xFF, 0xBF}, are
// written this way.
std::string bytes(std::initializer_list<int> values)
{
    std::string result;
    for (int v : values)
        result.push_back(static_cast<char>(v));
    return result;
}

// Reads the whole file in binary mode, so line ends come back unchanged. runPacker uses it to
// collect the packer's redirected error output.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Truncates any existing file and writes in binary mode, so the bytes on disk are exactly the
// given contents.
void writeFile(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

// Lists the real GLSL sources the library is built from. Names starting with '.' are skipped,
// which drops ".", ".." and hidden editor files, and so is anything isIgnoredShaderFile rejects.
// readdir returns entries in no fixed order, so the list is sorted to keep failures in a stable
// order. A directory that cannot be opened gives an empty list, which the test below turns into a
// failure.
std::vector<std::string> glslFiles()
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(TL_GLSL_DIR))
    {
        while (const dirent* entry = readdir(dir))
        {
            const std::string path = std::string(TL_GLSL_DIR) + "/" + entry->d_name;
            if (entry->d_name[0] != '.' && !isIgnoredShaderFile(path))
                files.push_back(path);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The text unpacking must give back for a source: each line and one line feed.
std::string linesWithLineFeeds(const std::string& source)
{
    std::string text;
    for (const std::string& line : splitSourceLines(source))
        text += line + "\n";
    return text;
}
} // namespace

// The key must be exactly 16 bytes, and each byte must be printable ASCII from 0x20 up to 0x7E.
TEST(ShaderTextFormat, KeyIsSixteenPrintableCharacters)
{
    ASSERT_EQ(16u, shaderLibraryKeyLength);
    for (std::size_t i = 0; i < shaderLibraryKeyLength; ++i)
        EXPECT_TRUE(shaderLibraryKey[i] >= 0x20 && shaderLibraryKey[i] < 0x7F) << i;
}

// Groups of four characters give three bytes. A cut-off last group of two characters gives one
// byte, three characters give two bytes, and a single character gives nothing. Decoding stops at
// the first '=' or at any character outside the alphabet, space included. "+/+/" is 62, 63, 62,
// 63, that is the bits 111110 111111 111110 111111, which are 0xFB 0xFF 0xBF.
TEST(ShaderTextFormat, DecodeBase64GroupsPaddingAndStops)
{
    const struct
    {
        const char* text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWFuTWFu", "ManMan"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFuTW", "ManM"},   // cut after two characters of the last group: one byte
        {"TWFuTWE", "ManMa"}, // three characters: two bytes
        {"TWFuT", "Man"},     // a lone final character: nothing
        {"TWFu=TWFu", "Man"}, // "=" ends the data
        {"TWFu!TWFu", "Man"}, // so does any character outside the alphabet
        {"TWFu TWFu", "Man"},
        {"+/+/", bytes({0xFB, 0xFF, 0xBF})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, decodeBase64(c.text)) << c.text;
}

// Inverting flips every bit, so 0x5A becomes 0xA5. XOR with all-zero input leaves the key itself:
// byte i gets key[i % 16], so byte 16 starts the key again. Applying XOR twice gives back the
// input.
TEST(ShaderTextFormat, InvertAndXorWorkBytewiseWithTheKeyRepeatingEverySixteenBytes)
{
    EXPECT_EQ(bytes({0xFF, 0x00, 0xA5, 0x7F}), invertAllCharacters(bytes({0x00, 0xFF, 0x5A, 0x80})));
    EXPECT_EQ("", invertAllCharacters(""));

    const std::string zeros(40, '\0');
    const std::string mixed = xorAllCharacters(zeros);
    ASSERT_EQ(zeros.size(), mixed.size());
    for (std::size_t i = 0; i < mixed.size(); ++i)
        EXPECT_EQ(shaderLibraryKey[i % 16], mixed[i]) << i;
    EXPECT_EQ(zeros, xorAllCharacters(mixed));
}

// Every failing input must give an empty string and exactly one failure message. Dropping the last
// 5 bytes removes the stream's 4-byte Adler-32 checksum and one data byte. An output of 8192 bytes
// is the most allowed and passes silently; one byte more fails.
TEST(ShaderTextFormat, DecompressReportsEveryFailure)
{
    EXPECT_EQ("int x;", decompressAllCharacters(compressAllCharacters("int x;")));

    const std::string stream = compressAllCharacters("void main() { gl_Position = ftransform(); }");
    const struct
    {
        const char* what;
        std::string input;
    } failures[] = {
        {"no data", ""},
        {"not zlib", "plainly not a zlib stream"},
        {"truncated", stream.substr(0, stream.size() - 5)},
        {"larger than 8192 bytes", compressAllCharacters(std::string(8193, 'a'))},
    };
    for (const auto& failure : failures)
    {
        CoutCapture out;
        EXPECT_EQ("", decompressAllCharacters(failure.input)) << failure.what;
        EXPECT_EQ(inflateFailure, out.text()) << failure.what;
    }
    CoutCapture out;
    EXPECT_EQ(std::string(8192, 'b'), decompressAllCharacters(compressAllCharacters(std::string(8192, 'b'))));
    EXPECT_EQ("", out.text());
}

TEST(ShaderTextFormat, UnpacksATextPackedByAnotherZlib)
{
    // Packed outside this code base (Python's zlib at its default level) with
    // the same key, so packer and unpacker cannot agree on a wrong format.
    const std::string packed =
        "0w/jRRPl1gX1XgpceJDLnVWQAQ==\n0w9jiNyp+83E\n0w/Ljtyph8w=\n"
        "0w/dSQ2jx/2gEhfYUbriSIc9LMSlpIqy61TyxNHvFxmRkwYBnx0pwobW/OExf2fXEdNjaBvV+QLjWNQsMQrvkl3"
        "LEM1IK1STMSbMFJS7mCK90Q==\n0w9ji9yp+c3G";
    // A correct text must print nothing.
    CoutCapture out;
    EXPECT_EQ(
        "void main()\n{\n\n    gl_FragColor = vec4(1.0, 0.5, 0.25, 1.0); // 20 bytes and more, past the "
        "key\n}\n",
        unpackShaderText(packed));
    EXPECT_EQ("", out.text());
}

// Empty input lines between packed lines are skipped. They never become empty source lines, and a
// text made only of line feeds unpacks to nothing.
TEST(ShaderTextFormat, LineFeedsAroundPackedLinesChangeNothing)
{
    const std::string line = packShaderLine("uniform int lightingModel;");
    const std::string expected = "uniform int lightingModel;\n";
    EXPECT_EQ(expected, unpackShaderText(line));
    EXPECT_EQ(expected, unpackShaderText(line + "\n"));
    EXPECT_EQ(expected, unpackShaderText("\n\n" + line + "\n\n"));
    EXPECT_EQ("", unpackShaderText(""));
    EXPECT_EQ("", unpackShaderText("\n\n\n"));
}

TEST(ShaderTextFormat, EmptySourceLinesSurvivePacking)
{
    // An empty source line must pack to something non-empty. Otherwise it would be one of the
    // skipped separators and would vanish.
    const std::string emptyLine = packShaderLine("");
    EXPECT_FALSE(emptyLine.empty());
    EXPECT_EQ("\n", unpackShaderText(emptyLine));

    // splitSourceLines gives "", "first", "", "", "second", "". Adding a line feed to each
    // rebuilds exactly this source, so leading, inner and trailing empty lines all survive.
    const std::string source = "\nfirst\n\n\nsecond\n\n";
    EXPECT_EQ(source, unpackShaderText(packShaderText(source)));
}

TEST(ShaderTextFormat, ALineOverTheLimitComesOutEmptyWithTheMessage)
{
    const std::string longest(8192, 'x');
    const std::string tooLong(8193, 'y');
    EXPECT_EQ(0u, firstOverlongSourceLine("a\n" + longest + "\nb\n"));
    EXPECT_EQ(2u, firstOverlongSourceLine("a\n" + tooLong + "\nb\n"));

    CoutCapture out;
    EXPECT_EQ(longest + "\n", unpackShaderText(packShaderText(longest)));
    EXPECT_EQ("", out.take());
    // Packing does not refuse the overlong line. Unpacking fails on that line alone and gives an
    // empty line plus one message, so "a\n\nb\n" comes back.
    EXPECT_EQ("a\n\nb\n", unpackShaderText(packShaderText("a\n" + tooLong + "\nb")));
    EXPECT_EQ(inflateFailure, out.take());
}

TEST(ShaderTextFormat, ACorruptMiddleLineBecomesOneEmptyLine)
{
    const std::string first = packShaderLine("#define FIRST 1");
    std::string second = packShaderLine("#define SECOND 2");
    const std::string third = packShaderLine("#define THIRD 3");
    second[0] = second[0] == 'A' ? 'B' : 'A'; // breaks the zlib header

    CoutCapture out;
    // Each packed line is unpacked on its own. The broken middle line becomes one empty line, and
    // its neighbours are unchanged.
    EXPECT_EQ("#define FIRST 1\n\n#define THIRD 3\n", unpackShaderText(first + "\n" + second + "\n" + third));
    EXPECT_EQ(inflateFailure, out.text());
}

TEST(ShaderTextFormat, TruncatedBase64FailsOnlyItsLine)
{
    const std::string whole =
        packShaderLine("vec3 lightDirection = normalize(gl_LightSource[0].position.xyz);");
    // Cut after two characters of a group: the decoder keeps one byte of it,
    // the stream is incomplete and that line fails.
    const std::size_t cut = (whole.size() / 2) / 4 * 4 + 2;
    const std::string truncated = whole.substr(0, cut);
    EXPECT_EQ((cut - 2) / 4 * 3 + 1, decodeBase64(truncated).size());

    CoutCapture out;
    // The truncated line turns into an empty line, and the intact line after it still unpacks.
    EXPECT_EQ("\nint kept;\n", unpackShaderText(truncated + "\n" + packShaderLine("int kept;")));
    EXPECT_EQ(inflateFailure, out.text());
}

// Both "\n" and "\r\n" end a line. A final line end adds no extra empty line, but a source of just
// "\n" is one empty line, and an empty source has none.
TEST(ShaderTextFormat, SplitSourceLinesDropsOnlyLineEnds)
{
    const struct
    {
        const char* source;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"\n", {""}},
        {"\n\nx\n\n", {"", "", "x", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lines, splitSourceLines(c.source)) << c.source;
}

TEST(PackedShaderLibrary, AnAbsentNameIsReportedAndGivesAnEmptyText)
{
    CoutCapture out;
    // The lookup joins library, program and stage as "library_program::stage", prints that name
    // when it is missing, and returns an empty text.
    EXPECT_EQ("", lookUpShaderText("CommonFunctions", "CommonFunctions", "computeShader"));
    EXPECT_EQ("Could not find shader name:\nCommonFunctions_CommonFunctions::computeShader\n", out.text());
    EXPECT_EQ("", unpackShaderText(""));
}

TEST(PackedShaderLibrary, HoldsEveryEntryOfTheLibrary)
{
    const char* names[] = {
        "CommonFunctions_CommonFunctions::vertexShader",
        "CommonFunctions_CommonFunctions::tessellationControlShader",
        "CommonFunctions_CommonFunctions::tessellationEvaluationShader",
        "CommonFunctions_CommonFunctions::geometryShader",
        "CommonFunctions_CommonFunctions::fragmentShader",
        "IlluminatedLineModels_ApplyIlluminatedHaloModel::vertexShader",
        "IlluminatedLineModels_ApplyIlluminatedLineModel::vertexShader",
        "IlluminatedLineModels_ApplyIlluminatedLineModel::fragmentShader",
        "PointSphereLODModels_ApplyPointSphereLODModel::vertexShader",
        "PointSphereLODModels_ApplyPointSphereLODModel::tessellationControlShader",
        "PointSphereLODModels_ApplyPointSphereLODModel::tessellationEvaluationShader",
        "PointSphereLODModels_ApplyPointSphereLODModel::fragmentShader",
        "PointSphereModels_ApplyPointSphereModel::vertexShader",
        "PointSphereModels_ApplyPointSphereModel::fragmentShader",
        "PointSphereModels_ApplyQuadSphereModel::vertexShader",
        "PointSphereModels_ApplyQuadSphereModel::geometryShader",
        "PointSphereModels_ApplyQuadSphereModel::fragmentShader",
        "SurfaceLightingLODModels_ApplySurfaceLightingLODModels::vertexShader",
        "SurfaceLightingLODModels_ApplySurfaceLightingLODModels::tessellationControlShader",
        "SurfaceLightingLODModels_ApplySurfaceLightingLODModels::tessellationEvaluationShader",
        "SurfaceLightingModels_ApplySurfaceLightingModels::vertexShader",
        "SurfaceLightingModels_ApplySurfaceLightingModels::geometryShader",
        "SurfaceLightingModels_ApplySurfaceLightingModels::fragmentShader",
        "SurfaceLightingModels_ApplySurfaceSimplePhongLightingModel::vertexShader",
        "SurfaceLightingModels_ApplySurfaceSimplePhongLightingModel::fragmentShader",
        "SurfaceLightingModels_SurfaceLightingModels::fragmentShader",
        "SurfaceLightingModels_SurfaceSimplePhongLightingModel::fragmentShader"};
    const PackedShaderLibrary& library = packedShaderLibrary();
    // The count of 27 rules out extra entries. The loop then checks that each listed name is
    // present and non-empty.
    EXPECT_EQ(27u, library.size());
    for (const char* name : names)
    {
        const auto entry = library.find(name);
        ASSERT_NE(library.end(), entry) << name;
        EXPECT_FALSE(entry->second.empty()) << name;
    }
}

TEST(PackedShaderLibrary, RealSourcesRoundTripAndAreTheCompiledConstants)
{
    const std::vector<std::string> files = glslFiles();
    ASSERT_FALSE(files.empty()) << "no GLSL files in " << TL_GLSL_DIR;
    // The library has exactly one entry per GLSL file.
    EXPECT_EQ(files.size(), packedShaderLibrary().size()) << "every file is one library entry";

    for (const std::string& path : files)
    {
        const std::string name = shaderNameFromFilePath(path);
        ASSERT_TRUE(isValidShaderName(name)) << path;
        const std::string source = readFile(path);
        // Real sources must stay within the 8192-byte line limit, because an overlong line would
        // unpack empty.
        EXPECT_EQ(0u, firstOverlongSourceLine(source)) << path;
        EXPECT_EQ(std::string::npos, source.find("#version")) << path << " brings its own #version line";

        const std::string packed = packShaderText(source);
        CoutCapture out;
        // Unpacking gives each line plus a line feed. So a source without a final line feed gains
        // one, and "\r\n" comes back as "\n".
        EXPECT_EQ(linesWithLineFeeds(source), unpackShaderText(packed)) << path;
        EXPECT_EQ("", out.take()) << path;

        // The constants built into the program are these very files.
        const std::size_t underscore = name.find('_');
        const std::size_t colons = name.find("::");
        // Comparing the compiled constant with freshly packed text works only if packing the same
        // source always gives the same text. EXPECT_TRUE prints only the message on failure, not
        // both long texts.
        EXPECT_TRUE(packed == lookUpShaderText(name.substr(0, underscore),
                                               name.substr(underscore + 1, colons - underscore - 1),
                                               name.substr(colons + 2)))
            << name << ": the build did not repack the current file";
    }
}

TEST(ShaderPacker, FileNamesMapToEntryNames)
{
    // The directory is dropped and ".stage.glsl" becomes "::stage". A name already in entry form
    // passes through unchanged.
    EXPECT_EQ("CommonFunctions_CommonFunctions::vertexShader",
              shaderNameFromFilePath("/src/shaders/glsl/CommonFunctions_CommonFunctions.vertexShader.glsl"));
    EXPECT_EQ("A_B::fragmentShader", shaderNameFromFilePath("A_B::fragmentShader"));
    EXPECT_TRUE(isIgnoredShaderFile("/x/.A_B.vertexShader.glsl.swp"));
    EXPECT_TRUE(isIgnoredShaderFile("/x/A_B.vertexShader.glsl~"));
    EXPECT_FALSE(isIgnoredShaderFile("/x/A_B.vertexShader.glsl"));

    // A valid name has a known stage name after exactly one "::", and exactly one underscore
    // between a non-empty library and a non-empty program. It contains no spaces.
    const struct
    {
        const char* name;
        bool valid;
    } names[] = {
        {"CommonFunctions_CommonFunctions::computeShader", true},
        {"SurfaceLightingModels_ApplySurfaceSimplePhongLightingModel::fragmentShader", true},
        {"Library_Program::pixelShader", false},
        {"LibraryProgram::vertexShader", false},
        {"_Program::vertexShader", false},
        {"Library_::vertexShader", false},
        {"Library_Program:vertexShader", false},
        {"Library_Program::vertexShader::vertexShader", false},
        {"Library_Pro gram::vertexShader", false},
        {"README", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(n.valid, isValidShaderName(n.name)) << n.name;
}

TEST(ShaderPacker, GeneratedSourceListsEveryEntryAndCountsThem)
{
    // Even with no entries, the table ends with a {nullptr, nullptr} row and the count is 0.
    const std::string none = generatePackedShaderSource({});
    EXPECT_NE(std::string::npos, none.find("{nullptr, nullptr}};"));
    EXPECT_NE(std::string::npos, none.find("packedShaderEntryCount = 0;"));

    const std::string two =
        generatePackedShaderSource({{"A_B::vertexShader", "AAAA\nBBBB"}, {"C_D::fragmentShader", ""}});
    // Each entry is its name literal followed by its packed text, split after each line feed into
    // adjacent literals indented five spaces. Every piece but the last ends in the escape "\n",
    // and an empty text is written as "".
    EXPECT_NE(std::string::npos, two.find("{\"A_B::vertexShader\",\n     \"AAAA\\n\"\n     \"BBBB\"},"));
    EXPECT_NE(std::string::npos, two.find("{\"C_D::fragmentShader\",\n     \"\"},"));
    EXPECT_NE(std::string::npos, two.find("packedShaderEntryCount = 2;"));
}

class ShaderPackerProgram : public ::testing::Test
{
  protected:
    // Each test gets a new directory. mkdtemp replaces the trailing XXXXXX in place, so the
    // pattern must be a writable array.
    void SetUp() override
    {
        char pattern[] = "/tmp/tl-shaderpacker-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        directory = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + directory + "'").c_str()); }

    // Runs the packer; returns its exit status and leaves its error text in errors.
    int runPacker(const std::vector<std::string>& files)
    {
        // The output path comes first, then the inputs. Each is single-quoted so the shell passes
        // it as one argument, and standard error goes to errors.txt.
        std::string command = std::string("'") + TL_SHADER_PACKER + "' '" + directory + "/out.cpp'";
        for (const std::string& file : files)
            command += " '" + directory + "/" + file + "'";
        command += " 2>'" + directory + "/errors.txt'";
        const int status = std::system(command.c_str());
        errors = readFile(directory + "/errors.txt");
        // A packer killed by a signal gives -1, which matches neither 0 nor 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string directory;
    std::string errors;
};

TEST_F(ShaderPackerProgram, PacksFilesIntoConstantsThatUnpackToTheSources)
{
    const std::string source = "void main()\n{\n\n    gl_FragColor = vec4(1.0);\n}\n";
    writeFile(directory + "/Test_Program.fragmentShader.glsl", source);
    writeFile(directory + "/.Test_Program.fragmentShader.glsl.swp", "editor state");
    // The swap file is passed on purpose: the packer must skip it without an error, which leaves
    // one entry.
    ASSERT_EQ(0, runPacker({"Test_Program.fragmentShader.glsl", ".Test_Program.fragmentShader.glsl.swp"}))
        << errors;
    const std::string generated = readFile(directory + "/out.cpp");
    EXPECT_NE(std::string::npos, generated.find("packedShaderEntryCount = 1;"));

    // Pull the packed text back out of the generated literals.
    std::string packed;
    // Skips the name line, then reads the literal lines that follow. Each starts with five spaces
    // and a quote, so the text begins at column 6 and ends at the next quote. Base64 has no quotes
    // or backslashes, so only the trailing "\n" escape needs turning back into a line feed.
    std::istringstream lines(generated.substr(generated.find("\"Test_Program::fragmentShader\",")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.find("     \"") == 0)
    {
        std::string literal = line.substr(6, line.find('"', 6) - 6);
        if (literal.size() >= 2 && literal.compare(literal.size() - 2, 2, "\\n") == 0)
            literal.replace(literal.size() - 2, 2, "\n");
        packed += literal;
    }
    EXPECT_EQ(source, unpackShaderText(packed));
}

TEST_F(ShaderPackerProgram, RefusesNamesOutsideTheSchemeDuplicatesAndOverlongLines)
{
    writeFile(directory + "/Test_Program.vertexShader.glsl", "void main() {}\n");
    writeFile(directory + "/Test_Program::vertexShader", "void main() {}\n");
    writeFile(directory + "/notes.txt", "not a shader\n");
    writeFile(directory + "/Test_Long.fragmentShader.glsl", "int a;\n" + std::string(8193, 'x') + "\n");

    // Each refusal exits with status 1 and names the problem on standard error: a name that is not
    // an entry, two files for one entry, an overlong line reported as file:line, and a file that
    // cannot be read.
    EXPECT_EQ(1, runPacker({"notes.txt"}));
    EXPECT_NE(std::string::npos, errors.find("notes.txt: the file name is not a shader library entry"))
        << errors;

    EXPECT_EQ(1, runPacker({"Test_Program.vertexShader.glsl", "Test_Program::vertexShader"}));
    EXPECT_NE(std::string::npos, errors.find("entry Test_Program::vertexShader is already given by"))
        << errors;

    EXPECT_EQ(1, runPacker({"Test_Long.fragmentShader.glsl"}));
    EXPECT_NE(std::string::npos, errors.find("Test_Long.fragmentShader.glsl:2: line longer than 8192 bytes"))
        << errors;

    EXPECT_EQ(1, runPacker({"Missing_File.vertexShader.glsl"}));
    EXPECT_NE(std::string::npos, errors.find("cannot be read")) << errors;
}
