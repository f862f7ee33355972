// The model geometry caches on the real driver: the rebuild rules, what each submission method draws,
// patches with tessellation, polygon groups and groups whose attribute arrays are too short.

#include "modelloader/ModelGeometryCaches.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int width = 640;
// The window size, used for the viewport and for turning device coordinates into pixel positions.
constexpr int height = 480;

// Every GL test below loops over these five methods.
const VBOTestMode allMethods[] = {USE_NO_CACHING_METHOD_1, USE_NO_CACHING_METHOD_2, USE_VERTEX_ARRAYS,
                                  USE_DISPLAY_LISTS, USE_VBOS};

using Pixel = std::array<int, 3>;

Pixel readPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    // Reads from the back buffer, where each test draws without swapping; alpha is dropped.
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

// Pixel of a point given in normalised device coordinates.
Pixel readPixelAt(float ndcX, float ndcY)
{
    // Maps −1..1 to 0..width and 0..height, truncating: for example (−0.5, 0) gives pixel (160,
    // 240).
    return readPixel(static_cast<int>((ndcX + 1.0f) * 0.5f * width),
                     static_cast<int>((ndcY + 1.0f) * 0.5f * height));
}

// A flat, unlit 2D set-up: identity matrices, black background, no depth test.
void beginFlatFrame()
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // With identity matrices, vertex x and y are device coordinates directly.
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_FLAT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // White current colour, so a group without colours draws white.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void append(std::vector<float>& to, std::initializer_list<float> values)
{
    to.insert(to.end(), values.begin(), values.end());
}

// Two quads side by side with a gap between them, in one polygon group of face size 4. Drawn as one
// polygon the gap would be covered.
void addTwoQuads(ModelGeometryStore& store)
{
    // operator[] creates the face-size-4 group if it does not exist yet. The quads span x
    // −0.9..−0.3 and 0.3..0.9, leaving the centre empty.
    auto& quads = store.verticesByFaceSize[4];
    append(quads, {-0.9f, -0.5f, 0, -0.3f, -0.5f, 0, -0.3f, 0.5f, 0, -0.9f, 0.5f, 0});
    append(quads, {0.3f, -0.5f, 0, 0.9f, -0.5f, 0, 0.9f, 0.5f, 0, 0.3f, 0.5f, 0});
}

// One triangle group of two triangles covering the left half of the window.
void addLeftTriangles(ModelGeometryStore& store)
{
    auto& triangles = store.verticesByFaceSize[3];
    // The two triangles (−1,−1),(0,−1),(0,1) and (−1,−1),(0,1),(−1,1) together fill x −1..0.
    append(triangles, {-1, -1, 0, 0, -1, 0, 0, 1, 0});
    append(triangles, {-1, -1, 0, 0, 1, 0, -1, 1, 0});
}

ModelDrawSettings settingsFor(VBOTestMode method)
{
    // Every setting but the method keeps its default.
    ModelDrawSettings settings;
    settings.method = method;
    return settings;
}

bool glHasNoError()
{
    return glGetError() == GL_NO_ERROR;
}

class ModelGeometryCachesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // glGetError returns one flag per call, so this loop drains errors left by earlier tests
        // and TearDown only sees this test's errors.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        // A list name is reserved before any draw; tests read it back as
        // submission.firstDisplayList.
        caches.generateDisplayListName();
    }
    void TearDown() override
    {
        // The GL objects are released after each test, and that release must itself raise no GL
        // error.
        caches.release();
        EXPECT_TRUE(glHasNoError());
    }

    ModelGeometryStore store;
    // store is declared before caches, so it is constructed before the caches that refer to it.
    ModelGeometryCaches caches{store};
};
} // namespace

// ---- Pure planning and rebuild rules ----

TEST(GroupDrawPlanTest, PrimitiveByFaceSizeAndTessellation)
{
    // Twelve corners of zeroed positions, three floats each.
    const std::vector<float> corners(3 * 12, 0.0f);
    struct Case
    {
        int faceSize;
        bool tessellation;
        GLenum primitive;
        bool faceByFace;
        std::size_t faces;
        bool geometryStage = false;
    };
    // The face count is corners / face size: 12/1, 12/2, 12/3, 12/4 and 12/6 give 12, 6, 4, 3 and
    // 2. Polygons of four or more corners are drawn face by face unless tessellation turns every
    // group into patches.
    const Case cases[] = {
        {1, false, GL_POINTS, false, 12}, {2, false, GL_LINES, false, 6},  {3, false, GL_TRIANGLES, false, 4},
        {4, false, GL_POLYGON, true, 3},  {6, false, GL_POLYGON, true, 2}, {3, true, GL_PATCHES, false, 4},
        {1, true, GL_PATCHES, false, 12}, {4, true, GL_PATCHES, false, 3},
        // A geometry stage takes triangles: polygons become fans, the rest stays.
        {4, false, GL_TRIANGLE_FAN, true, 3, true}, {6, false, GL_TRIANGLE_FAN, true, 2, true},
        {3, false, GL_TRIANGLES, false, 4, true}, {4, true, GL_PATCHES, false, 3, true},
    };
    for (const Case& c : cases)
    {
        const GroupDrawPlan plan =
            planGroupDraw(c.faceSize, corners, nullptr, nullptr, c.tessellation, 32, c.geometryStage);
        EXPECT_EQ(c.primitive, plan.primitive)
            << "face size " << c.faceSize << " tessellation " << c.tessellation;
        EXPECT_EQ(c.faceByFace, plan.faceByFace) << "face size " << c.faceSize;
        EXPECT_EQ(c.faces, plan.faces) << "face size " << c.faceSize;
        EXPECT_EQ(12u, plan.corners);
        EXPECT_TRUE(plan.drawable);
    }
}

TEST(GroupDrawPlanTest, AttributeArraysAreUsedOnlyWhenTheyCoverEveryCorner)
{
    const std::vector<float> positions(3 * 6, 0.0f);
    const std::vector<float> fullNormals(3 * 6, 0.0f);
    const std::vector<float> shortNormals(3 * 3, 0.0f);
    const std::vector<float> fullColours(4 * 6, 0.0f);
    const std::vector<float> shortColours(4 * 5, 0.0f);
    const std::vector<float> empty;

    // Six corners need 18 normal floats and 24 colour floats. The short arrays hold 9 and 20, the
    // empty one 0, and a null pointer counts as absent.
    GroupDrawPlan plan = planGroupDraw(3, positions, &fullNormals, &fullColours, false, 32);
    EXPECT_TRUE(plan.useNormals);
    EXPECT_TRUE(plan.useColours);
    plan = planGroupDraw(3, positions, &shortNormals, &shortColours, false, 32);
    EXPECT_FALSE(plan.useNormals);
    EXPECT_FALSE(plan.useColours);
    plan = planGroupDraw(3, positions, &empty, nullptr, false, 32);
    EXPECT_FALSE(plan.useNormals);
    EXPECT_FALSE(plan.useColours);
}

TEST(GroupDrawPlanTest, EmptyGroupsAndOversizedPatchesDrawNothing)
{
    const std::vector<float> none;
    // A group with no corners is not drawable.
    EXPECT_FALSE(planGroupDraw(3, none, nullptr, nullptr, false, 32).drawable);
    const std::vector<float> polygon(3 * 40, 0.0f);
    // A face of 40 corners exceeds the 32 limit, which only matters when tessellation is on.
    EXPECT_TRUE(planGroupDraw(40, polygon, nullptr, nullptr, false, 32).drawable);
    EXPECT_FALSE(planGroupDraw(40, polygon, nullptr, nullptr, true, 32).drawable);
    EXPECT_TRUE(planGroupDraw(32, polygon, nullptr, nullptr, true, 32).drawable);
}

// ---- GL: caches ----

TEST_F(ModelGeometryCachesTest, FirstDisplayListDrawCompilesTheList)
{
    addLeftTriangles(store);
    // drawModel returns true when the draw rebuilt its cache.
    EXPECT_TRUE(caches.drawModel(settingsFor(USE_DISPLAY_LISTS)));
    EXPECT_TRUE(glIsList(caches.submission.firstDisplayList));
    EXPECT_FALSE(caches.submission.outOfDate());
    // The display-list method builds no buffers.
    EXPECT_EQ(nullptr, caches.buffersOf(3));
    EXPECT_FALSE(caches.drawModel(settingsFor(USE_DISPLAY_LISTS))) << "the second frame only calls the list";
}

TEST_F(ModelGeometryCachesTest, SwitchFromDisplayListToBuffersFreesTheList)
{
    addLeftTriangles(store);
    // Normals for all six corners, so a normal buffer is expected.
    store.normalsByFaceSize[3].assign(3 * 6, 0.5f);
    caches.drawModel(settingsFor(USE_DISPLAY_LISTS));
    const GLuint listName = caches.submission.firstDisplayList;
    ASSERT_TRUE(glIsList(listName));

    caches.submission.markOutOfDate(); // what leaving the display-list method asks for
    EXPECT_TRUE(caches.drawModel(settingsFor(USE_VBOS)));
    EXPECT_FALSE(glIsList(listName));
    // The list is deleted, but its name stays reserved.
    EXPECT_EQ(listName, caches.submission.firstDisplayList) << "the name is kept for the next compile";
    const SubmissionCaches::BlockBuffers* buffers = caches.buffersOf(3);
    ASSERT_NE(nullptr, buffers);
    EXPECT_TRUE(glIsBuffer(buffers->positions));
    EXPECT_TRUE(glIsBuffer(buffers->normals));
    EXPECT_EQ(0u, buffers->colours) << "no colours, no colour buffer";
    EXPECT_TRUE(buffers->complete);

    // The two triangles share two of their corners: 4 vertices, 6 indices.
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, buffers->positions);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Four unique vertices × 3 floats × 4 bytes = 48 bytes.
    EXPECT_EQ(static_cast<GLint>(4 * 3 * sizeof(float)), size);
    ASSERT_TRUE(glIsBuffer(buffers->indices));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers->indices);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Six indices × 2 bytes = 12 bytes.
    EXPECT_EQ(static_cast<GLint>(6 * sizeof(GLushort)), size);
}

TEST_F(ModelGeometryCachesTest, BuffersAreBuiltByTheFirstBufferDrawEvenWithoutARebuildRequest)
{
    addLeftTriangles(store);
    // A fresh cache rebuilds on its first draw without any request.
    EXPECT_TRUE(caches.drawModel(settingsFor(USE_NO_CACHING_METHOD_1))) << "the first draw rebuilds";
    EXPECT_FALSE(caches.drawModel(settingsFor(USE_NO_CACHING_METHOD_1)));
    // The no-caching method builds no buffers.
    EXPECT_EQ(nullptr, caches.buffersOf(3));
    EXPECT_FALSE(caches.submission.outOfDate());
    // The buffer method builds its missing buffers even though no rebuild was requested.
    EXPECT_TRUE(caches.drawModel(settingsFor(USE_VBOS)));
    ASSERT_NE(nullptr, caches.buffersOf(3));
    EXPECT_TRUE(glIsBuffer(caches.buffersOf(3)->positions));
    EXPECT_FALSE(caches.drawModel(settingsFor(USE_VBOS))) << "uploaded once";
}

TEST_F(ModelGeometryCachesTest, BuffersSurviveOtherMethodsUntilTheNextRebuild)
{
    addLeftTriangles(store);
    caches.drawModel(settingsFor(USE_VBOS));
    const GLuint buffer = caches.buffersOf(3)->positions;
    // Other methods neither rebuild nor free the buffers while no rebuild is requested.
    EXPECT_FALSE(caches.drawModel(settingsFor(USE_VERTEX_ARRAYS)));
    EXPECT_FALSE(caches.drawModel(settingsFor(USE_NO_CACHING_METHOD_2)));
    EXPECT_FALSE(caches.drawModel(settingsFor(USE_VBOS))) << "no rebuild without a request";
    EXPECT_EQ(buffer, caches.buffersOf(3)->positions);
    EXPECT_TRUE(glIsBuffer(buffer));

    // A rebuild by another method frees them.
    caches.submission.markOutOfDate();
    // Here the requested rebuild is carried out by the vertex-array method.
    caches.drawModel(settingsFor(USE_VERTEX_ARRAYS));
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_EQ(nullptr, caches.buffersOf(3));
}

TEST_F(ModelGeometryCachesTest, ReleaseFreesBothCaches)
{
    addLeftTriangles(store);
    // Colours for all six corners, so a colour buffer is made.
    store.colorsByFaceSize[3].assign(4 * 6, 1.0f);
    caches.drawModel(settingsFor(USE_VBOS));
    const GLuint colourBuffer = caches.buffersOf(3)->colours;
    ASSERT_TRUE(glIsBuffer(colourBuffer));
    // Compile a list as well (a rebuild would have freed the buffers).
    glNewList(caches.submission.firstDisplayList, GL_COMPILE);
    glEndList();
    caches.release();
    EXPECT_FALSE(glIsList(caches.submission.firstDisplayList));
    EXPECT_FALSE(glIsBuffer(colourBuffer));
    EXPECT_EQ(nullptr, caches.buffersOf(3));
}

TEST_F(ModelGeometryCachesTest, EveryMethodDrawsTheSamePicture)
{
    addLeftTriangles(store);
    auto& colours = store.colorsByFaceSize[3];
    // One green colour for each of the six corners.
    for (int k = 0; k < 6; ++k)
        append(colours, {0.0f, 1.0f, 0.0f, 1.0f});
    for (VBOTestMode method : allMethods)
    {
        // Entering the display-list method always asks for a rebuild (F4).
        if (method == USE_DISPLAY_LISTS)
            caches.submission.markOutOfDate();
        beginFlatFrame();
        caches.drawModel(settingsFor(method));
        // The left half must show the vertex colour and the right half must stay background.
        EXPECT_EQ((Pixel{0, 255, 0}), readPixelAt(-0.5f, 0.0f)) << vboTestModeLogName(method);
        EXPECT_EQ((Pixel{0, 0, 0}), readPixelAt(0.5f, 0.0f)) << vboTestModeLogName(method);
        EXPECT_TRUE(glHasNoError()) << vboTestModeLogName(method);
    }
}

TEST_F(ModelGeometryCachesTest, PolygonGroupsKeepTheirFacesApart)
{
    addTwoQuads(store);
    for (VBOTestMode method : allMethods)
    {
        // Each method is forced to rebuild, so it draws from its own fresh cache.
        caches.submission.markOutOfDate();
        beginFlatFrame();
        caches.drawModel(settingsFor(method));
        EXPECT_EQ((Pixel{255, 255, 255}), readPixelAt(-0.6f, 0.0f)) << vboTestModeLogName(method);
        EXPECT_EQ((Pixel{255, 255, 255}), readPixelAt(0.6f, 0.0f)) << vboTestModeLogName(method);
        // Drawn as one polygon of eight corners, the two quads would cover x = 0.
        EXPECT_EQ((Pixel{0, 0, 0}), readPixelAt(0.0f, 0.0f))
            << "the gap between the quads stays empty with " << vboTestModeLogName(method);
        EXPECT_TRUE(glHasNoError()) << vboTestModeLogName(method);
    }
}

TEST_F(ModelGeometryCachesTest, ShortAttributeArraysAreLeftOut)
{
    // Six corners, but colours and normals for the first triangle only: the group is drawn with the
    // current colour, and no method reads the missing entries.
    addLeftTriangles(store);
    auto& colours = store.colorsByFaceSize[3];
    for (int k = 0; k < 3; ++k)
        append(colours, {1.0f, 0.0f, 0.0f, 1.0f});
    // Normals are given for three corners only, 9 of the 18 floats needed.
    store.normalsByFaceSize[3].assign(3 * 3, 1.0f);
    for (VBOTestMode method : allMethods)
    {
        caches.submission.markOutOfDate();
        beginFlatFrame();
        // Blue current colour, expected wherever the group is drawn without its short colour
        // array.
        glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
        caches.drawModel(settingsFor(method));
        // (−0.2, −0.8) lies in the first triangle and (−0.8, 0.8) in the second, so both triangles
        // are checked.
        EXPECT_EQ((Pixel{0, 0, 255}), readPixelAt(-0.2f, -0.8f)) << vboTestModeLogName(method);
        EXPECT_EQ((Pixel{0, 0, 255}), readPixelAt(-0.8f, 0.8f)) << vboTestModeLogName(method);
        EXPECT_TRUE(glHasNoError()) << vboTestModeLogName(method);
    }
    // The last method in the loop is USE_VBOS, so buffers exist, but without colour or normal
    // buffers.
    ASSERT_NE(nullptr, caches.buffersOf(3));
    EXPECT_EQ(0u, caches.buffersOf(3)->colours);
    EXPECT_EQ(0u, caches.buffersOf(3)->normals);
}

TEST_F(ModelGeometryCachesTest, PointsAndLinesGroups)
{
    store.verticesByFaceSize[1] = {0.5f, 0.5f, 0.0f};
    // A single point at (0.5, 0.5) and one horizontal line at y = −0.49 across most of the width.
    store.verticesByFaceSize[2] = {-0.9f, -0.49f, 0.0f, 0.9f, -0.49f, 0.0f};
    // Five-pixel points make the sampled pixel lie inside the point.
    glPointSize(5.0f);
    for (VBOTestMode method : allMethods)
    {
        caches.submission.markOutOfDate();
        beginFlatFrame();
        glDisable(GL_POINT_SMOOTH);
        // Smoothing is off, so covered pixels are full white rather than blended.
        glDisable(GL_LINE_SMOOTH);
        caches.drawModel(settingsFor(method));
        EXPECT_EQ((Pixel{255, 255, 255}), readPixelAt(0.5f, 0.5f)) << vboTestModeLogName(method);
        EXPECT_EQ((Pixel{255, 255, 255}), readPixelAt(0.0f, -0.49f)) << vboTestModeLogName(method);
        EXPECT_EQ((Pixel{0, 0, 0}), readPixelAt(-0.5f, 0.5f)) << vboTestModeLogName(method);
    }
    // Restores the default point size for the tests after this one.
    glPointSize(1.0f);
}

// ---- GL: patches with tessellation ----

namespace
{
// A minimal tessellation program: every patch, whatever its size, becomes one triangle (all levels 1),
// so the number of primitives generated is the number of patches drawn.
const char* vertexSource = "#version 400 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n";
// Writes three output vertices, all at the patch's first input, whatever the input patch size.
const char* controlSource =
    "#version 400 core\n"
    "layout(vertices = 3) out;\n"
    "void main() {\n"
    "  gl_out[gl_InvocationID].gl_Position = gl_in[0].gl_Position;\n"
    "  gl_TessLevelOuter[0] = 1.0; gl_TessLevelOuter[1] = 1.0; gl_TessLevelOuter[2] = 1.0;\n"
    "  gl_TessLevelInner[0] = 1.0;\n"
    "}\n";
// Every generated vertex sits at the first corner, so the triangles are degenerate; only the
// primitive count matters.
const char* evaluationSource = "#version 400 core\n"
                               "layout(triangles) in;\n"
                               "void main() { gl_Position = gl_in[0].gl_Position; }\n";
const char* fragmentSource = "#version 400 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

GLuint compileStage(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A compile failure is reported with its source, but the shader is still returned and used.
    EXPECT_EQ(GL_TRUE, ok) << source;
    return shader;
}

GLuint buildPatchCountingProgram()
{
    const GLuint program = glCreateProgram();
    const GLuint stages[] = {compileStage(GL_VERTEX_SHADER, vertexSource),
                             compileStage(GL_TESS_CONTROL_SHADER, controlSource),
                             compileStage(GL_TESS_EVALUATION_SHADER, evaluationSource),
                             compileStage(GL_FRAGMENT_SHADER, fragmentSource)};
    for (GLuint stage : stages)
        glAttachShader(program, stage);
    glLinkProgram(program);
    // The shaders are deleted after linking, which leaves them attached to the program until it is
    // deleted.
    for (GLuint stage : stages)
        glDeleteShader(stage);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_EQ(GL_TRUE, ok);
    return program;
}

GLuint countPrimitives(ModelGeometryCaches& caches, const ModelDrawSettings& settings)
{
    GLuint query = 0;
    glGenQueries(1, &query);
    // The GL_PRIMITIVES_GENERATED query counts what one drawModel call produces.
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    caches.drawModel(settings);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    // GL_QUERY_RESULT waits until the result is available.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}
} // namespace

TEST_F(ModelGeometryCachesTest, TessellationDrawsPatchesOfTheFaceSize)
{
    if (!GLEW_ARB_tessellation_shader)
        GTEST_SKIP() << "the driver offers no tessellation";
    // 2 + 3 + 2 = 7 patches in all.
    addLeftTriangles(store);                                         // 2 patches of 3
    store.verticesByFaceSize[1] = {0, 0, 0, 0.1f, 0, 0, 0.2f, 0, 0}; // 3 patches of 1
    addTwoQuads(store);                                              // 2 patches of 4
    const GLuint program = buildPatchCountingProgram();
    glUseProgram(program);
    for (VBOTestMode method : allMethods)
    {
        ModelDrawSettings settings = settingsFor(method);
        settings.tessellationActive = true;
        caches.submission.markOutOfDate();
        // A patch size left over from an earlier draw must not leak into the groups.
        glPatchParameteri(GL_PATCH_VERTICES, 2);
        EXPECT_EQ(7u, countPrimitives(caches, settings)) << vboTestModeLogName(method);
        EXPECT_TRUE(glHasNoError()) << vboTestModeLogName(method);
    }
    glUseProgram(0);
    glDeleteProgram(program);
}

TEST_F(ModelGeometryCachesTest, DisplayListRecordsThePrimitiveOfItsCompile)
{
    if (!GLEW_ARB_tessellation_shader)
        GTEST_SKIP() << "the driver offers no tessellation";
    addLeftTriangles(store);
    addTwoQuads(store);
    const GLuint program = buildPatchCountingProgram();
    ModelDrawSettings settings = settingsFor(USE_DISPLAY_LISTS);

    // Compiled without tessellation: two triangles and two polygons.
    EXPECT_EQ(4u, countPrimitives(caches, settings));
    // Switching tessellation on recompiles the list only on request; the recompiled list holds patches.
    settings.tessellationActive = true;
    caches.submission.markOutOfDate();
    glUseProgram(program);
    // The patch size is set to 1 before the replay, so the groups must set their own.
    glPatchParameteri(GL_PATCH_VERTICES, 1);
    // Still 4: two patches of 3 and two of 4.
    EXPECT_EQ(4u, countPrimitives(caches, settings));
    GLint patchVertices = 0;
    glGetIntegerv(GL_PATCH_VERTICES, &patchVertices);
    // The state left is the size of whichever group the list drew last.
    EXPECT_TRUE(patchVertices == 3 || patchVertices == 4) << "the list sets the patch size of its groups";
    EXPECT_TRUE(glHasNoError());
    glUseProgram(0);
    glDeleteProgram(program);
}

// ---- GL: indexed buffers ----

namespace
{
// A closed UV sphere of radius 0.6 as flattened triangles: every inner grid point is a corner of six
// triangles, with the same position, normal and colour each time.
void addSphere(ModelGeometryStore& store, int rings, int segments)
{
    auto point = [&](int ring, int segment, std::vector<float>& positions, std::vector<float>& normals,
                     std::vector<float>& colours) {
        const float pi = 3.14159265f;
        const float theta = pi * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2.0f * pi * static_cast<float>(segment % segments) / static_cast<float>(segments);
        const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        append(positions, {0.6f * n[0], 0.6f * n[1], 0.6f * n[2]});
        append(normals, {n[0], n[1], n[2]});
        // The colour maps each normal component from −1..1 into 0..1, so equal normals give equal
        // colours.
        append(colours, {0.5f + 0.5f * n[0], 0.5f + 0.5f * n[1], 0.5f - 0.5f * n[2], 1.0f});
    };
    auto& positions = store.verticesByFaceSize[3];
    auto& normals = store.normalsByFaceSize[3];
    auto& colours = store.colorsByFaceSize[3];
    // Each grid cell yields two triangles, six corners pushed flat. For example 12 rings × 16
    // segments give 192 cells and 1152 corners.
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            for (const auto& corner : {std::make_pair(r, s), std::make_pair(r + 1, s), std::make_pair(r + 1, s + 1),
                                       std::make_pair(r, s), std::make_pair(r + 1, s + 1), std::make_pair(r, s + 1)})
                point(corner.first, corner.second, positions, normals, colours);
}

// Two quads sharing an edge and a hexagon, each corner with its own colour and a normal towards the viewer.
void addColouredPolygons(ModelGeometryStore& store)
{
    auto& quads = store.verticesByFaceSize[4];
    append(quads, {-0.95f, 0.6f, 0.2f, -0.6f, 0.6f, 0.2f, -0.6f, 0.95f, 0.2f, -0.95f, 0.95f, 0.2f});
    // The shared edge runs along x = −0.6. Its lower corner (−0.6, 0.6, 0.2) has colour (0,1,0,1)
    // in both quads; its upper corner (−0.6, 0.95, 0.2) is (0,0,1,1) in the first and (1,1,0,1) in
    // the second.
    append(quads, {-0.6f, 0.6f, 0.2f, -0.25f, 0.6f, 0.1f, -0.25f, 0.95f, 0.1f, -0.6f, 0.95f, 0.2f});
    auto& quadColours = store.colorsByFaceSize[4];
    append(quadColours, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1});
    append(quadColours, {0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1});
    // The array is cleared first, so the quads get exactly eight normals.
    store.normalsByFaceSize[4].clear();
    for (int k = 0; k < 8; ++k)
        append(store.normalsByFaceSize[4], {0, 0, 1});

    auto& hexagon = store.verticesByFaceSize[6];
    auto& hexagonColours = store.colorsByFaceSize[6];
    for (int k = 0; k < 6; ++k)
    {
        // Corners sit every 60° on a circle of radius 0.25 about (0.7, −0.7).
        const float angle = 3.14159265f / 3.0f * static_cast<float>(k);
        append(hexagon, {0.7f + 0.25f * std::cos(angle), -0.7f + 0.25f * std::sin(angle), 0.0f});
        // The pairs (k % 2, k % 3) differ for all six k, so every hexagon corner has its own
        // colour.
        append(hexagonColours, {static_cast<float>(k % 2), static_cast<float>(k % 3) / 2.0f, 1.0f, 1.0f});
    }
}

// A lit, perspective view with depth test, as test 3 draws; flat or smooth shading.
void beginLitFrame(GLenum shadeModel)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.375, 0.375, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -2.0f);
    glRotatef(20.0f, 1.0f, 1.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    // Vertex colours drive the material's ambient and diffuse terms.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    const float position[4] = {2.0f, 2.0f, 2.0f, 1.0f};
    // A positional light (w = 1) is placed by the modelview matrix current at this call, the
    // translated and rotated one.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glShadeModel(shadeModel);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The hexagon has no normals: it takes the current one, which a draw with a normal array leaves
    // undefined.
    glNormal3f(0.0f, 0.0f, 1.0f);
}

void endLitFrame()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_NORMALIZE);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
}

std::vector<unsigned char> readFrame()
{
    // Four bytes per pixel: 640 × 480 × 4.
    std::vector<unsigned char> frame(static_cast<std::size_t>(width) * height * 4, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

std::size_t differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    std::size_t count = 0;
    // Compares RGB only and ignores alpha; both frames must be the same size.
    for (std::size_t i = 0; i + 3 < a.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
            ++count;
    return count;
}

std::size_t coveredPixels(const std::vector<unsigned char>& frame)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i + 3 < frame.size(); i += 4)
        if (frame[i] != 0 || frame[i + 1] != 0 || frame[i + 2] != 0)
            ++count;
    return count;
}

GLint bufferSize(GLenum target, GLuint buffer)
{
    GLint size = 0;
    glBindBuffer(target, buffer);
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    // The target is left unbound afterwards.
    glBindBuffer(target, 0);
    return size;
}
} // namespace

TEST_F(ModelGeometryCachesTest, BufferDrawMatchesEveryOtherMethodPixelForPixel)
{
    addSphere(store, 12, 16);
    addColouredPolygons(store);
    for (GLenum shadeModel : {GL_SMOOTH, GL_FLAT})
    {
        caches.submission.markOutOfDate();
        beginLitFrame(shadeModel);
        // The reference picture comes from USE_NO_CACHING_METHOD_1.
        caches.drawModel(settingsFor(USE_NO_CACHING_METHOD_1));
        const std::vector<unsigned char> immediate = readFrame();
        EXPECT_GT(coveredPixels(immediate), 30000u) << "the scene covers a good part of the window";
        // The loop includes the reference method itself, so it also checks that a redraw is
        // identical.
        for (VBOTestMode method : allMethods)
        {
            caches.submission.markOutOfDate();
            beginLitFrame(shadeModel);
            caches.drawModel(settingsFor(method));
            // The match must be exact: not one pixel may differ.
            EXPECT_EQ(0u, differingPixels(immediate, readFrame()))
                << vboTestModeLogName(method) << (shadeModel == GL_FLAT ? " flat" : " smooth");
            EXPECT_TRUE(glHasNoError()) << vboTestModeLogName(method);
        }
        endLitFrame();
    }
}

TEST_F(ModelGeometryCachesTest, BuffersHoldEachSharedCornerOnceAndIndexEveryCorner)
{
    const int rings = 12, segments = 16;
    addSphere(store, rings, segments);
    addColouredPolygons(store);
    caches.drawModel(settingsFor(USE_VBOS));

    // Triangles: 6 corners per grid cell over the sphere's grid points. Each ring of the grid has
    // segments + 1 columns, the last one the same point as the first; the poles are one point per
    // column (their normals and colours are equal, their positions differ only in rounding).
    const std::size_t corners = 6u * rings * segments;
    ASSERT_NE(nullptr, caches.buffersOf(3));
    const SubmissionCaches::BlockBuffers& triangles = *caches.buffersOf(3);
    EXPECT_EQ(corners, triangles.indexCount);
    // At most 13 rings × 16 columns = 208 distinct vertices.
    EXPECT_LE(triangles.vertices, static_cast<std::size_t>((rings + 1) * segments));
    // The vertex count must fall below 1152 / 4 = 288.
    EXPECT_LT(triangles.vertices * 4, corners) << "a closed mesh shares most corners";
    EXPECT_EQ(static_cast<GLenum>(GL_UNSIGNED_SHORT), triangles.indexType);
    // Each attribute buffer is sized by the distinct vertices, and the index buffer by the corners
    // at 2 bytes each.
    EXPECT_EQ(static_cast<GLint>(triangles.vertices * 3 * sizeof(float)),
              bufferSize(GL_ARRAY_BUFFER, triangles.positions));
    EXPECT_EQ(static_cast<GLint>(triangles.vertices * 3 * sizeof(float)),
              bufferSize(GL_ARRAY_BUFFER, triangles.normals));
    EXPECT_EQ(static_cast<GLint>(triangles.vertices * 4 * sizeof(float)),
              bufferSize(GL_ARRAY_BUFFER, triangles.colours));
    EXPECT_EQ(static_cast<GLint>(corners * sizeof(GLushort)),
              bufferSize(GL_ELEMENT_ARRAY_BUFFER, triangles.indices));

    // The two quads share an edge: its lower corner has the same colour in both (one vertex), its upper
    // corner a different colour in each (two vertices).
    ASSERT_NE(nullptr, caches.buffersOf(4));
    ASSERT_NE(nullptr, caches.buffersOf(6));
    // Eight quad corners minus the one shared lower corner give 7.
    EXPECT_EQ(7u, caches.buffersOf(4)->vertices);
    // All six hexagon corners are distinct.
    EXPECT_EQ(6u, caches.buffersOf(6)->vertices);

    // A rebuild by another method frees the index buffers with the rest.
    const GLuint indexBuffer = triangles.indices;
    caches.submission.markOutOfDate();
    caches.drawModel(settingsFor(USE_VERTEX_ARRAYS));
    EXPECT_FALSE(glIsBuffer(indexBuffer));
    EXPECT_EQ(nullptr, caches.buffersOf(3));
}

// ---- Rebuild and display lists ----

TEST_F(ModelGeometryCachesTest, DisplayListRebuildRunsOnceAndCompilesOutsideAnyOtherList)
{
    addLeftTriangles(store);
    addTwoQuads(store);
    store.colorsByFaceSize[3].assign(4 * 6, 1.0f);
    const GLuint withBuffers = countPrimitives(caches, settingsFor(USE_VBOS));
    // Two triangles plus two quads give 4 primitives.
    ASSERT_EQ(4u, withBuffers);

    // A rebuild requested while buffers exist: it frees them once, before the lists are compiled.
    caches.submission.markOutOfDate();
    EXPECT_TRUE(caches.drawModel(settingsFor(USE_DISPLAY_LISTS)));
    EXPECT_TRUE(glHasNoError());
    GLint listIndex = -1;
    glGetIntegerv(GL_LIST_INDEX, &listIndex);
    // GL_LIST_INDEX reads 0 when no list is being compiled.
    EXPECT_EQ(0, listIndex) << "no list is left open";
    EXPECT_FALSE(caches.submission.outOfDate());
    EXPECT_EQ(nullptr, caches.buffersOf(3));
    EXPECT_TRUE(glIsList(caches.submission.firstDisplayList));
    // The lists hold every group, with and without its colours.
    EXPECT_EQ(withBuffers, countPrimitives(caches, settingsFor(USE_DISPLAY_LISTS)));
    ModelDrawSettings outline = settingsFor(USE_DISPLAY_LISTS);
    outline.sendColours = false;
    // The form without colours draws the same 4 primitives.
    EXPECT_EQ(withBuffers, countPrimitives(caches, outline));
    EXPECT_FALSE(caches.drawModel(settingsFor(USE_DISPLAY_LISTS))) << "replays without a second rebuild";
}

TEST_F(ModelGeometryCachesTest, WithoutColoursEveryMethodDrawsInTheCurrentColour)
{
    addLeftTriangles(store);
    for (int k = 0; k < 6; ++k)
        append(store.colorsByFaceSize[3], {0.0f, 1.0f, 0.0f, 1.0f});
    for (VBOTestMode method : allMethods)
    {
        // Only the display-list method is forced to rebuild here, as in the earlier every-method
        // test.
        if (method == USE_DISPLAY_LISTS)
            caches.submission.markOutOfDate();
        // The colour pass compiles the lists with the vertex colours.
        beginFlatFrame();
        caches.drawModel(settingsFor(method));
        ASSERT_EQ((Pixel{0, 255, 0}), readPixelAt(-0.5f, 0.0f)) << vboTestModeLogName(method);
        // A pass without colours (the outline pass) draws in the current colour.
        beginFlatFrame();
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        ModelDrawSettings outline = settingsFor(method);
        outline.sendColours = false;
        caches.drawModel(outline);
        // Red shows only if the vertex colours were left out of this pass.
        EXPECT_EQ((Pixel{255, 0, 0}), readPixelAt(-0.5f, 0.0f)) << vboTestModeLogName(method);
        EXPECT_TRUE(glHasNoError()) << vboTestModeLogName(method);
    }
}

// ---- Display lists compiled in pieces ----

TEST(DisplayListPiecesTest, PiecesAreRunsOfWholePrimitivesInOrder)
{
    const auto run = [](GLenum primitive, GLint first, GLsizei corners, GLsizei faceSize) {
        PrimitiveRun r;
        r.primitive = primitive;
        r.first = first;
        r.corners = corners;
        r.faceSize = faceSize;
        return r;
    };
    struct Case
    {
        const char* name;
        PrimitiveRun run;
        GLsizei patchVertices;
        GLsizei maxCorners;
        std::vector<std::pair<GLint, GLsizei>> pieces; // first, corners
    };
    // maxCorners 0 means no limit. Pieces end on whole primitives: a limit of 11 rounds down to 9
    // for triangles, and a limit below one primitive still gives one primitive per piece. For 31
    // corners the stray 31st is dropped. Lines keep pairs (4 of 5), polygons keep whole faces (8
    // of 10), and patches are cut only when their size is known. A strip stays whole, since
    // cutting it would lose the triangles joining the pieces.
    const Case cases[] = {
        {"no limit", run(GL_TRIANGLES, 0, 30, 0), 0, 0, {{0, 30}}},
        {"the run fits", run(GL_TRIANGLES, 0, 30, 0), 0, 30, {{0, 30}}},
        {"triangles", run(GL_TRIANGLES, 0, 30, 0), 0, 9, {{0, 9}, {9, 9}, {18, 9}, {27, 3}}},
        {"limit rounded down to whole triangles", run(GL_TRIANGLES, 0, 30, 0), 0, 11,
         {{0, 9}, {9, 9}, {18, 9}, {27, 3}}},
        {"limit below one primitive", run(GL_TRIANGLES, 0, 9, 0), 0, 2, {{0, 3}, {3, 3}, {6, 3}}},
        {"from an offset", run(GL_TRIANGLES, 6, 12, 0), 0, 6, {{6, 6}, {12, 6}}},
        {"an incomplete last triangle draws nothing and is left out", run(GL_TRIANGLES, 0, 31, 0), 0, 15,
         {{0, 15}, {15, 15}}},
        {"points", run(GL_POINTS, 0, 5, 0), 0, 2, {{0, 2}, {2, 2}, {4, 1}}},
        {"lines", run(GL_LINES, 0, 10, 0), 0, 5, {{0, 4}, {4, 4}, {8, 2}}},
        {"polygons face by face", run(GL_POLYGON, 0, 24, 4), 0, 10, {{0, 8}, {8, 8}, {16, 8}}},
        {"fans face by face", run(GL_TRIANGLE_FAN, 0, 18, 6), 0, 6, {{0, 6}, {6, 6}, {12, 6}}},
        {"patches of the patch size", run(GL_PATCHES, 0, 16, 0), 4, 8, {{0, 8}, {8, 8}}},
        {"patches of an unknown size are not cut", run(GL_PATCHES, 0, 16, 0), 0, 8, {{0, 16}}},
        {"one strip is not cut", run(GL_TRIANGLE_STRIP, 0, 30, 0), 0, 9, {{0, 30}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<PrimitiveRun> pieces = displayListPieces(c.run, c.patchVertices, c.maxCorners);
        ASSERT_EQ(c.pieces.size(), pieces.size()) << c.name;
        for (std::size_t p = 0; p < pieces.size(); ++p)
        {
            EXPECT_EQ(c.pieces[p].first, pieces[p].first) << c.name << ", piece " << p;
            EXPECT_EQ(c.pieces[p].second, pieces[p].corners) << c.name << ", piece " << p;
            EXPECT_EQ(c.run.primitive, pieces[p].primitive) << c.name;
            EXPECT_EQ(c.run.faceSize, pieces[p].faceSize) << c.name;
        }
    }
}

namespace
{
// Every group's compiled piece count, smallest first.
std::vector<std::size_t> pieceCounts(const ModelGeometryCaches& caches, std::size_t runs)
{
    std::vector<std::size_t> counts;
    for (std::size_t run = 0; run < runs; ++run)
        counts.push_back(caches.submission.compiledPieces(run));
    std::sort(counts.begin(), counts.end());
    return counts;
}
} // namespace

TEST_F(ModelGeometryCachesTest, ListsCompiledInPiecesDrawTheSamePicturesAsOneList)
{
    // 128 triangles of a sphere, two quads and a hexagon, all with colours: two list forms per group.
    addSphere(store, 8, 8);
    addColouredPolygons(store);
    const auto draw = [&](GLsizei maxCornersPerList, bool sendColours) {
        // A limit of 0 compiles each group as one list.
        caches.submission.maxCornersPerList = maxCornersPerList;
        caches.submission.markOutOfDate();
        beginLitFrame(GL_SMOOTH);
        // The colour pass compiles the lists; the pass without colours replays their second form.
        caches.drawModel(settingsFor(USE_DISPLAY_LISTS));
        if (!sendColours)
        {
            beginLitFrame(GL_SMOOTH);
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            ModelDrawSettings outline = settingsFor(USE_DISPLAY_LISTS);
            outline.sendColours = false;
            caches.drawModel(outline);
        }
        std::vector<unsigned char> picture = readFrame();
        endLitFrame();
        return picture;
    };
    for (bool sendColours : {true, false})
    {
        const std::vector<unsigned char> oneList = draw(0, sendColours);
        EXPECT_EQ((std::vector<std::size_t>{1, 1, 1}), pieceCounts(caches, 3));
        EXPECT_GT(coveredPixels(oneList), 30000u);
        // Six corners a list: two triangles, one quad, the hexagon whole.
        const std::vector<unsigned char> pieces = draw(6, sendColours);
        // 128 triangles × 3 = 384 corners, which at 6 per list gives 64 pieces. The 8 quad corners
        // give 2 pieces and the hexagon gives 1.
        EXPECT_EQ((std::vector<std::size_t>{1, 2, 64}), pieceCounts(caches, 3));
        EXPECT_EQ(0u, differingPixels(oneList, pieces)) << (sendColours ? "colours" : "without colours");
        EXPECT_TRUE(glHasNoError());
    }
    // A rebuild frees the pieces with the lists.
    caches.submission.markOutOfDate();
    caches.drawModel(settingsFor(USE_VBOS));
    // A rebuild by the buffer method leaves no pieces compiled.
    EXPECT_EQ((std::vector<std::size_t>{0, 0, 0}), pieceCounts(caches, 3));
}

TEST_F(ModelGeometryCachesTest, DefaultModelInPiecesDrawsTheSamePictureAsOneList)
{
    // Loads the generated model from the working directory.
    store.importModelFile("Models/dragon.ply");
    ASSERT_EQ(1u, store.verticesByFaceSize.size());
    const std::size_t corners = store.verticesByFaceSize.at(3).size() / 3;
    ASSERT_GT(corners, 2000000u);
    const auto draw = [&](GLsizei maxCornersPerList) {
        caches.submission.maxCornersPerList = maxCornersPerList;
        caches.submission.markOutOfDate();
        beginLitFrame(GL_SMOOTH);
        // modelScale maps the largest extent to 10 units, so scaling by 0.15 × modelScale makes it
        // 1.5; the translation centres the model first.
        const float scale = 0.15f * store.modelScale;
        glScalef(scale, scale, scale);
        glTranslatef(-store.sceneCenter[0], -store.sceneCenter[1], -store.sceneCenter[2]);
        caches.drawModel(settingsFor(USE_DISPLAY_LISTS));
        std::vector<unsigned char> picture = readFrame();
        endLitFrame();
        return picture;
    };
    const std::vector<unsigned char> oneList = draw(0);
    EXPECT_EQ(1u, caches.submission.compiledPieces(0));
    EXPECT_GT(coveredPixels(oneList), 20000u) << "the model fills a good part of the window";
    const std::vector<unsigned char> pieces = draw(ModelGeometryCaches::DISPLAY_LIST_PIECE_CORNERS);
    const std::size_t perPiece = ModelGeometryCaches::DISPLAY_LIST_PIECE_CORNERS;
    // The expected piece count is corners / perPiece, rounded up.
    EXPECT_EQ((corners + perPiece - 1) / perPiece, caches.submission.compiledPieces(0));
    EXPECT_EQ(0u, differingPixels(oneList, pieces));
    // The caches compile in pieces unless told otherwise.
    ModelGeometryCaches fresh(store);
    // A new cache on the same store starts with the piece limit as its default.
    EXPECT_EQ(ModelGeometryCaches::DISPLAY_LIST_PIECE_CORNERS, fresh.submission.maxCornersPerList);
    EXPECT_TRUE(glHasNoError());
}
