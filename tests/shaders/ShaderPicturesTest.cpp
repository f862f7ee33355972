// Pictures drawn by the surface lighting programs on the real driver: a lit
// sphere under each lighting model and setting, the geometry stage's effects,
// and coarse meshes refined by the tessellated programs. The scene is set up the
// way the shaded tests set it up (camera at 15 on the z axis, the two lights of
// their first frame, colour material, white background). Below OpenGL 3.3 the
// programs are the simple Phong fallback and only the settings it honours are
// checked; without OpenGL 4.2 tessellation the tessellation tests skip.
//
// llvmpipe tessellates slowly (about 100 000 triangles a second), so the
// tessellated meshes here are kept small.
//
// Set TL_SHADER_PICTURES_DIR to a folder to keep every rendered picture there as
// a binary PPM file.

#include "GLTestEnvironment.h"
#include "gl/OpenGLDriverInfo.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"
#include "shaders/ShaderProgramEnumerations.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Tessaloom;

constexpr int pictureSize = 256;
constexpr float pi = 3.14159265358979f;
constexpr float sphereRadius = 4.5f;
constexpr float cameraDistance = 15.0f;
// The sphere's silhouette: radius 4.5 seen from 15 under a 45 degree field of
// view covers a disc of about 97 pixels radius in a 256 pixel picture.
constexpr double sphereDisc = pi * 97.0 * 97.0;

// ---- Pictures ----

// Colours, and which pixels something was drawn on (from the depth buffer, so
// that white highlights count as covered).
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> covered;

    const unsigned char* centre() const
    {
        return &rgb[3 * (static_cast<std::size_t>(height / 2) * width + width / 2)];
    }
};

Picture readPicture(const std::string& name)
{
    glFinish();
    Picture picture;
    picture.width = pictureSize;
    picture.height = pictureSize;
    const std::size_t pixels = static_cast<std::size_t>(pictureSize) * pictureSize;
    picture.rgb.resize(3 * pixels);
    std::vector<float> depth(pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pictureSize, pictureSize, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
    glReadPixels(0, 0, pictureSize, pictureSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    for (float d : depth)
        picture.covered.push_back(d < 1.0f ? 1 : 0);

    if (const char* folder = std::getenv("TL_SHADER_PICTURES_DIR"))
    {
        std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
        out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
        for (int y = picture.height - 1; y >= 0; --y) // PPM rows run top to bottom
            out.write(
                reinterpret_cast<const char*>(&picture.rgb[3 * static_cast<std::size_t>(y) * picture.width]),
                3 * picture.width);
    }
    return picture;
}

// Covered pixels whose colour passes the test.
int countPixels(const Picture& picture, const std::function<bool(const unsigned char*)>& test)
{
    int count = 0;
    for (std::size_t i = 0; i < picture.covered.size(); ++i)
        count += picture.covered[i] && test(&picture.rgb[3 * i]) ? 1 : 0;
    return count;
}

int coverage(const Picture& picture)
{
    return countPixels(picture, [](const unsigned char*) { return true; });
}

// Nearly black pixels: the ink the toon and Gooch models and the normal needles
// draw on a white background. The lit red surface never gets this dark.
int inkPixels(const Picture& picture)
{
    return countPixels(picture, [](const unsigned char* p) { return std::max({p[0], p[1], p[2]}) < 40; });
}

// Nearly white pixels: highlights, or ink on a black background.
int whitePixels(const Picture& picture)
{
    return countPixels(picture, [](const unsigned char* p) { return std::min({p[0], p[1], p[2]}) > 200; });
}

double share(const Picture& picture, const std::function<bool(const unsigned char*)>& test)
{
    return double(countPixels(picture, test)) / coverage(picture);
}

// Share of the pixels covered in either picture whose colour differs by more
// than tolerance in some channel.
double changedShare(const Picture& a, const Picture& b, int tolerance)
{
    int covered = 0;
    int changed = 0;
    for (std::size_t i = 0; i < a.covered.size(); ++i)
    {
        if (!a.covered[i] && !b.covered[i])
            continue;
        ++covered;
        for (std::size_t c = 3 * i; c < 3 * i + 3; ++c)
            if (std::abs(int(a.rgb[c]) - int(b.rgb[c])) > tolerance)
            {
                ++changed;
                break;
            }
    }
    return covered == 0 ? 0.0 : double(changed) / covered;
}

// Share of the covered pixels that the eight most frequent colours take: near 1
// for flat bands, low for smooth gradients.
double shareOfTopColours(const Picture& picture)
{
    std::map<int, int> histogram;
    for (std::size_t i = 0; i < picture.covered.size(); ++i)
        if (picture.covered[i])
        {
            const unsigned char* p = &picture.rgb[3 * i];
            ++histogram[(p[0] << 16) | (p[1] << 8) | p[2]];
        }
    std::vector<int> counts;
    for (const auto& entry : histogram)
        counts.push_back(entry.second);
    std::sort(counts.rbegin(), counts.rend());
    int top = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(8, counts.size()); ++i)
        top += counts[i];
    return double(top) / coverage(picture);
}

// ---- Meshes: faces of a fixed number of corners, with smooth normals ----

struct Vertex
{
    float position[3];
    float normal[3];
    float texCoord[2];
};
using Mesh = std::vector<Vertex>;

Vertex sphereVertex(float u, float v)
{
    const float theta = 2.0f * pi * u;
    const float phi = pi * (v - 0.5f);
    const float n[3] = {std::cos(phi) * std::cos(theta), std::sin(phi), -std::cos(phi) * std::sin(theta)};
    return {{sphereRadius * n[0], sphereRadius * n[1], sphereRadius * n[2]}, {n[0], n[1], n[2]}, {u, v}};
}

// Triangles of a latitude-longitude sphere, counter-clockwise seen from outside.
Mesh uvSphere(int slices, int stacks)
{
    Mesh mesh;
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i)
        {
            const float u0 = float(i) / slices, u1 = float(i + 1) / slices;
            const float v0 = float(j) / stacks, v1 = float(j + 1) / stacks;
            const Vertex a = sphereVertex(u0, v0), b = sphereVertex(u1, v0);
            const Vertex c = sphereVertex(u1, v1), d = sphereVertex(u0, v1);
            mesh.insert(mesh.end(), {a, b, c, a, c, d});
        }
    return mesh;
}

const Mesh& smoothSphere()
{
    static const Mesh mesh = uvSphere(48, 32);
    return mesh;
}

// Eight triangles with their corners on the sphere and the sphere's normals: the
// coarsest smooth mesh a curved-surface model can round out.
Mesh octahedron()
{
    const float axes[6][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    auto corner = [&](int k)
    {
        const float* n = axes[k];
        return Vertex{
            {sphereRadius * n[0], sphereRadius * n[1], sphereRadius * n[2]}, {n[0], n[1], n[2]}, {0, 0}};
    };
    Mesh mesh;
    for (int k = 0; k < 4; ++k)
    {
        const int next = (k + 1) % 4;
        mesh.insert(mesh.end(), {corner(k), corner(next), corner(4)}); // front half
        mesh.insert(mesh.end(), {corner(next), corner(k), corner(5)}); // back half
    }
    return mesh;
}

// One flat regular polygon facing the camera.
Mesh regularPolygon(int corners)
{
    Mesh mesh;
    for (int k = 0; k < corners; ++k)
    {
        const float angle = 2.0f * pi * k / corners + 0.3f;
        mesh.push_back(
            {{sphereRadius * std::cos(angle), sphereRadius * std::sin(angle), 0}, {0, 0, 1}, {0, 0}});
    }
    return mesh;
}

// A sphere of 6 x 3 x 3 = 54 quads: each face of a cube split into 3 x 3 and
// pushed out onto the sphere, with the sphere's normals, counter-clockwise
// seen from outside.
Mesh quadSphere()
{
    // Per cube face: its normal axis n and the axes u, v across it (u x v = n).
    const float faces[6][3][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                  {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    auto vertex = [&](int face, int i, int j)
    {
        const float s = 2.0f * i / 3.0f - 1.0f, t = 2.0f * j / 3.0f - 1.0f;
        float p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = faces[face][0][k] + s * faces[face][1][k] + t * faces[face][2][k];
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const float n[3] = {p[0] / len, p[1] / len, p[2] / len};
        return Vertex{
            {sphereRadius * n[0], sphereRadius * n[1], sphereRadius * n[2]}, {n[0], n[1], n[2]}, {0, 0}};
    };
    Mesh mesh;
    for (int face = 0; face < 6; ++face)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                mesh.insert(mesh.end(), {vertex(face, i, j), vertex(face, i + 1, j),
                                         vertex(face, i + 1, j + 1), vertex(face, i, j + 1)});
    return mesh;
}

// Uncovered pixels with covered ones to their left, right, above and below:
// holes in a convex silhouette.
int holePixels(const Picture& picture)
{
    auto covered = [&](int x, int y)
    { return picture.covered[static_cast<std::size_t>(y) * picture.width + x] != 0; };
    int holes = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            if (covered(x, y))
                continue;
            bool left = false, right = false, below = false, above = false;
            for (int k = 0; k < x && !left; ++k)
                left = covered(k, y);
            for (int k = x + 1; k < picture.width && !right; ++k)
                right = covered(k, y);
            for (int k = 0; k < y && !below; ++k)
                below = covered(x, k);
            for (int k = y + 1; k < picture.height && !above; ++k)
                above = covered(x, k);
            holes += left && right && below && above ? 1 : 0;
        }
    return holes;
}

// Immediate mode, normal, texture coordinate and position per vertex, the way
// the tests submit their geometry.
void drawMesh(const Mesh& mesh, GLenum primitive)
{
    glBegin(primitive);
    for (const Vertex& v : mesh)
    {
        glNormal3fv(v.normal);
        glMultiTexCoord2fv(GL_TEXTURE0, v.texCoord);
        glVertex3fv(v.position);
    }
    glEnd();
}

// ---- What is drawn and how ----

// What the tests hand to setUniforms, and the GL state around it.
struct Look
{
    int lightingModel = PHONG;
    bool orenNayar = false;
    float sceneScaleFactor = 1.0f;
    bool shrinkTriangles = false;
    bool normals = false;
    bool texturing = false;
    bool sphericalMapping = false;
    bool environmentMapping = false;
    bool enforceColor = false;
    bool whiteBackground = true;
    bool fog = false;
    float opacity = 1.0f;
    float timer = 0.0f;
    bool gammaCorrection = false;                   // the tests leave it off; set on the program
    float colour[4] = {0.75f, 0.005f, 0.25f, 1.0f}; // the model test's object colour
    float fogDensity = 0.015f;
    float distance = cameraDistance; // of the object's centre from the eye
    bool cullBackFaces = false;
    bool lightsTogether = false; // both lights where the first one is
};

struct Refinement
{
    int lodModel = PN_TRIANGLES;
    float alpha = 1.0f;
    float level = 16.0f;
    AdaptiveTesselationMode adaptive = NO_ADAPTIVE_TESSELLATION;
};

// Camera, lights and material as the shaded tests set them on their first frame:
// two white directional lights, a 0.4 grey global ambient, colour material for
// ambient and diffuse, white specular with shininess 25, exponential-squared fog
// in the background's white. The object sits at the origin, moved away from the
// eye when look.distance asks for it.
void setUpScene(const Look& look)
{
    glViewport(0, 0, pictureSize, pictureSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.1, 3.4028230607370965e38);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, cameraDistance, 0, 0, 0, 0, 1, 0);

    const float black[4] = {0, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    const float globalAmbient[4] = {0.4f, 0.4f, 0.4f, 1};
    const float angle = 0.7853982f / 75.0f;
    const float s = std::sin(angle), q = std::cos(angle);
    const float light0[4] = {s + 2, q + 2, s - 2, 0};
    const float light1[4] = {q - 2, s - 2, q + 2, 0};
    for (GLenum light : {GL_LIGHT0, GL_LIGHT1})
    {
        glLightfv(light, GL_AMBIENT, black);
        glLightfv(light, GL_DIFFUSE, white);
        glLightfv(light, GL_SPECULAR, white);
        glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(light, GL_LINEAR_ATTENUATION, 0.5f);
        glLightf(light, GL_QUADRATIC_ATTENUATION, 0.25f);
    }
    glLightfv(GL_LIGHT0, GL_POSITION, light0);
    glLightfv(GL_LIGHT1, GL_POSITION, look.lightsTogether ? light0 : light1);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    for (GLenum state : {GL_LIGHTING, GL_NORMALIZE, GL_LIGHT0, GL_LIGHT1, GL_COLOR_MATERIAL})
        glEnable(state);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 25.0f);

    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, look.fogDensity);
    glFogfv(GL_FOG_COLOR, white);

    if (look.cullBackFaces)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (look.opacity < 1.0f)
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    else
        glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glTranslatef(0, 0, cameraDistance - look.distance);
    glColor4fv(look.colour);
}

class ShaderPictures : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { driverInfo = new OpenGLDriverInfo(); }

    static void TearDownTestSuite()
    {
        for (auto& program : surfacePrograms)
            program.reset();
        for (auto& program : lodPrograms)
            program.reset();
        delete driverInfo;
        driverInfo = nullptr;
    }

    static bool fullProgramsSupported() { return driverInfo->supportsGLSL330; }
    static bool tessellationSupported()
    {
        return driverInfo->supportsGLSL420 && GLEW_ARB_tessellation_shader;
    }

    // The surface lighting program of a geometry mode, built directly: this driver
    // does not advertise GL_ARB_geometry_shader4, so the tests' own creation step
    // would leave the geometry stage out.
    static OpenGLShaderSurfaceLightingModels& surfaceProgram(GeometryShaderMode mode)
    {
        auto& program = surfacePrograms[mode];
        if (!program)
        {
            program = std::make_unique<OpenGLShaderSurfaceLightingModels>(driverInfo, mode != NO_USE,
                                                                          mode == CREATE_NORMAL_GEOMETRY);
            program->buildShaderProgram();
            glGetError(); // the EXT geometry parameters are unknown to this driver
        }
        return *program;
    }

    static OpenGLShaderSurfaceLightingLODModels& lodProgram(GeometryShaderMode mode)
    {
        auto& program = lodPrograms[mode];
        if (!program)
        {
            program = std::make_unique<OpenGLShaderSurfaceLightingLODModels>(driverInfo, mode != NO_USE,
                                                                             mode == CREATE_NORMAL_GEOMETRY);
            program->buildShaderProgram();
            glGetError();
        }
        return *program;
    }

    static bool isLinked(GLuint program)
    {
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        return linked == GL_TRUE;
    }

    static Picture drawSurface(const Mesh& mesh, const Look& look, const std::string& name,
                               GeometryShaderMode mode = NO_USE, GLenum primitive = GL_TRIANGLES)
    {
        setUpScene(look);
        OpenGLShaderSurfaceLightingModels& program = surfaceProgram(mode);
        EXPECT_TRUE(isLinked(program.getProgramObject())) << name;
        program.gammaCorrection = look.gammaCorrection;
        program.setUniforms(look.lightingModel, look.orenNayar, look.sceneScaleFactor, look.shrinkTriangles,
                            look.normals, look.texturing, look.sphericalMapping, look.environmentMapping,
                            look.enforceColor, look.whiteBackground, look.fog, look.opacity, look.timer);
        drawMesh(mesh, primitive);
        glUseProgram(0);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << name;
        return readPicture(name);
    }

    // Draws the mesh as patches of cornersPerPatch vertices; primitives receives
    // what GL_PRIMITIVES_GENERATED counted.
    static Picture drawTessellated(const Mesh& mesh, int cornersPerPatch, const Refinement& refinement,
                                   const Look& look, const std::string& name, GLuint* primitives = nullptr,
                                   GeometryShaderMode mode = NO_USE)
    {
        setUpScene(look);
        OpenGLShaderSurfaceLightingLODModels& program = lodProgram(mode);
        EXPECT_TRUE(isLinked(program.getProgramObject())) << name;
        const AdaptiveTessellationSwitches adaptive = adaptiveTessellationSwitches(refinement.adaptive);
        program.gammaCorrection = look.gammaCorrection;
        program.setUniforms(
            refinement.lodModel, refinement.alpha, refinement.level, adaptive.useAdaptiveTessellation,
            adaptive.useTrianglePositionAdaptiveTessellationMetric,
            adaptive.useLightAdaptiveTessellationMetric, adaptive.useContourAdaptiveTessellationMetric,
            look.lightingModel, look.orenNayar, look.sceneScaleFactor, look.shrinkTriangles, look.normals,
            look.texturing, look.sphericalMapping, look.environmentMapping, look.enforceColor,
            look.whiteBackground, look.fog, look.opacity, look.timer);
        glPatchParameteri(GL_PATCH_VERTICES, cornersPerPatch);
        program.matchPatchSize(cornersPerPatch);
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        drawMesh(mesh, GL_PATCHES);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint count = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        glDeleteQueries(1, &query);
        glUseProgram(0);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << name;
        if (primitives != nullptr)
            *primitives = count;
        return readPicture(name);
    }

    static OpenGLDriverInfo* driverInfo;
    static std::array<std::unique_ptr<OpenGLShaderSurfaceLightingModels>, geometryShaderModeCount>
        surfacePrograms;
    static std::array<std::unique_ptr<OpenGLShaderSurfaceLightingLODModels>, geometryShaderModeCount>
        lodPrograms;
};

OpenGLDriverInfo* ShaderPictures::driverInfo = nullptr;
std::array<std::unique_ptr<OpenGLShaderSurfaceLightingModels>, geometryShaderModeCount>
    ShaderPictures::surfacePrograms;
std::array<std::unique_ptr<OpenGLShaderSurfaceLightingLODModels>, geometryShaderModeCount>
    ShaderPictures::lodPrograms;

// ---- Lighting models ----

TEST_F(ShaderPictures, EachLightingModelDrawsItsOwnPicture)
{
    if (!fullProgramsSupported())
        GTEST_SKIP() << "the GLSL 1.20 fallback draws every lighting model as Phong";

    const std::map<int, std::string> names = {{PHONG, "phong"},
                                              {BLINN_PHONG, "blinn_phong"},
                                              {GAUSSIAN, "gaussian"},
                                              {TOON, "toon"},
                                              {GOOCH, "gooch"}};
    std::map<int, Picture> pictures;
    for (const auto& model : names)
    {
        Look look;
        look.lightingModel = model.first;
        pictures[model.first] = drawSurface(smoothSphere(), look, "model_" + model.second);
    }

    // All draw the same sphere.
    for (const auto& model : names)
        EXPECT_NEAR(sphereDisc, coverage(pictures[model.first]), 0.03 * sphereDisc) << model.second;

    // Five clearly different pictures: every pair differs visibly on a good part
    // of the sphere.
    for (auto a = names.begin(); a != names.end(); ++a)
        for (auto b = std::next(a); b != names.end(); ++b)
            EXPECT_GT(changedShare(pictures[a->first], pictures[b->first], 16), 0.12)
                << a->second << " and " << b->second << " look alike";

    // Highlight sizes: Blinn-Phong's half-vector lobe is the widest, the Gaussian
    // lobe narrower, Phong's mirror lobe the narrowest.
    const int phongHighlight = whitePixels(pictures[PHONG]);
    const int gaussianHighlight = whitePixels(pictures[GAUSSIAN]);
    const int blinnHighlight = whitePixels(pictures[BLINN_PHONG]);
    EXPECT_GT(phongHighlight, 20);
    EXPECT_GT(gaussianHighlight, 1.3 * phongHighlight);
    EXPECT_GT(blinnHighlight, 1.3 * gaussianHighlight);

    // Toon: a few flat bands instead of a gradient.
    EXPECT_GT(shareOfTopColours(pictures[TOON]), 0.85);
    EXPECT_LT(shareOfTopColours(pictures[PHONG]), 0.3);

    // Edges are the host's outline pass alone: no model draws ink of its own.
    for (const auto& model : names)
        EXPECT_EQ(0, inkPixels(pictures[model.first])) << model.second;

    // Toon bands the diffuse light of both lights together. With both lights
    // behind the sphere at the upper right, the side turned away from them is
    // the global ambient (0.4) and the lowest band (0.15) of the red surface
    // colour (0.75), not 0.15 more for each light.
    Look toonLook;
    toonLook.lightingModel = TOON;
    toonLook.lightsTogether = true;
    const Picture toon = drawSurface(smoothSphere(), toonLook, "model_toon_lights_together");
    int darkestToonRed = 255;
    for (std::size_t i = 0; i < toon.covered.size(); ++i)
        if (toon.covered[i])
            darkestToonRed = std::min<int>(darkestToonRed, toon.rgb[3 * i]);
    EXPECT_NEAR(255.0 * 0.75 * (0.4 + 0.15), darkestToonRed, 4.0);
    EXPECT_GT(shareOfTopColours(toon), 0.85);

    // Gooch: the warm-to-cool ramp follows every light. The first light is at
    // the upper right behind the sphere, the second at the lower left in front:
    // both regions face a light and come out warm (the main highlight, the
    // second light's, sits in warm, not in cool blue), the band between them
    // less so. The Phong sphere stays red and pink.
    auto cool = [](const unsigned char* p) { return p[2] > p[0]; };
    EXPECT_EQ(0.0, share(pictures[PHONG], cool));
    auto warmth = [](const Picture& picture, int quadrant)
    {
        double sum = 0.0;
        int count = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                const std::size_t i = static_cast<std::size_t>(y) * picture.width + x;
                const bool right = x > picture.width * 5 / 8, left = x < picture.width * 3 / 8;
                const bool upper = y > picture.height * 5 / 8, lower = y < picture.height * 3 / 8;
                const bool inQuadrant = quadrant == 0   ? (right && upper)
                                        : quadrant == 1 ? (left && lower)
                                        : quadrant == 2 ? (left && upper)
                                                        : (right && lower);
                if (!inQuadrant || !picture.covered[i])
                    continue;
                sum += int(picture.rgb[3 * i]) - int(picture.rgb[3 * i + 2]);
                ++count;
            }
        return sum / std::max(count, 1);
    };
    const double upperRight = warmth(pictures[GOOCH], 0);
    const double lowerLeft = warmth(pictures[GOOCH], 1);
    EXPECT_GT(upperRight, 30.0);
    EXPECT_GT(lowerLeft, 30.0);
    EXPECT_LT(std::max(warmth(pictures[GOOCH], 2), warmth(pictures[GOOCH], 3)) + 20.0,
              std::max(upperRight, lowerLeft));
}

// The settings every lighting program honours, the GLSL 1.20 fallback included,
// each against the plain Phong picture.
TEST_F(ShaderPictures, SettingsChangeThePictureAsNamed)
{
    const Picture plain = drawSurface(smoothSphere(), Look(), "plain");
    const unsigned char* centre = plain.centre();

    struct Case
    {
        std::string name;
        bool needsFullProgram;
        std::function<void(Look&)> change;
        std::function<void(const Picture&)> check;
    };
    const std::vector<Case> cases = {
        {"oren_nayar", false, [](Look& look) { look.orenNayar = true; },
         [&](const Picture& picture)
         {
             // The rough surface: flatter, darker where lit head-on.
             EXPECT_GT(changedShare(plain, picture, 8), 0.25);
             EXPECT_EQ(coverage(plain), coverage(picture));
             EXPECT_LT(picture.centre()[0] + 4, centre[0]);
         }},
        {"fog", false,
         [](Look& look)
         {
             look.fog = true;
             look.fogDensity = 0.05f;
         },
         [&](const Picture& picture)
         {
             // The nearest point of the sphere is 10.5 away: exp(-(0.05 * 10.5)^2)
             // of its colour is left, the rest is the white fog.
             const double visibility = std::exp(-std::pow(0.05 * (cameraDistance - sphereRadius), 2.0));
             for (int c = 0; c < 3; ++c)
                 EXPECT_NEAR(255.0 - visibility * (255.0 - centre[c]), picture.centre()[c], 2.5)
                     << "channel " << c;
         }},
        {"enforce_color", false,
         [](Look& look)
         {
             look.enforceColor = true;
             look.colour[0] = 0.2f;
             look.colour[1] = 0.6f;
             look.colour[2] = 0.4f;
         },
         [&](const Picture& picture)
         {
             // The outline pass: the current colour exactly, on every pixel.
             EXPECT_EQ(coverage(plain), coverage(picture));
             EXPECT_EQ(coverage(plain), countPixels(picture,
                                                    [](const unsigned char* p) {
                                                        return std::abs(p[0] - 51) <= 1 &&
                                                               std::abs(p[1] - 153) <= 1 &&
                                                               std::abs(p[2] - 102) <= 1;
                                                    }));
         }},
        {"gamma_correction", false, [](Look& look) { look.gammaCorrection = true; },
         [&](const Picture& picture)
         {
             for (int c = 0; c < 3; ++c)
                 EXPECT_NEAR(255.0 * std::pow(centre[c] / 255.0, 1.0 / 2.2), picture.centre()[c], 3.0)
                     << "channel " << c;
         }},
        {"opacity", false,
         [](Look& look)
         {
             look.opacity = 0.5f;
             look.cullBackFaces = true;
         },
         [&](const Picture& picture)
         {
             // Blended half and half over the white background.
             for (int c = 0; c < 3; ++c)
                 EXPECT_NEAR(0.5 * centre[c] + 127.5, picture.centre()[c], 2.0) << "channel " << c;
         }},
        {"black_background_toon", true,
         [](Look& look)
         {
             look.lightingModel = TOON;
             look.whiteBackground = false;
         },
         [&](const Picture& picture)
         {
             // The background's colour changes no lit pixel: no ink in black on
             // white nor in white on black, only the highlights are white.
             Look toonLook;
             toonLook.lightingModel = TOON;
             const Picture toon = drawSurface(smoothSphere(), toonLook, "toon_white_background");
             EXPECT_EQ(0, inkPixels(toon));
             EXPECT_EQ(0, inkPixels(picture));
             EXPECT_EQ(whitePixels(toon), whitePixels(picture));
             EXPECT_EQ(0.0, changedShare(toon, picture, 0));
         }},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.needsFullProgram && !fullProgramsSupported())
            continue;
        Look look;
        c.change(look);
        c.check(drawSurface(smoothSphere(), look, c.name));
    }
}

// Two-sided lighting: a face seen from behind, whose normal points away from the
// viewer as a closed mesh's would, is lit from its visible side, like the same
// face seen from the front.
TEST_F(ShaderPictures, BackFacesAreLitFromTheirVisibleSide)
{
    const Mesh front = regularPolygon(6);
    Mesh back(front.rbegin(), front.rend());
    for (Vertex& v : back)
        v.normal[2] = -1.0f;

    const Picture seenFromFront = drawSurface(front, Look(), "hexagon_front", NO_USE, GL_POLYGON);
    const Picture seenFromBehind = drawSurface(back, Look(), "hexagon_back", NO_USE, GL_POLYGON);
    EXPECT_EQ(coverage(seenFromFront), coverage(seenFromBehind));
    EXPECT_LT(changedShare(seenFromFront, seenFromBehind, 4), 0.01);
    EXPECT_GT(seenFromBehind.centre()[0], 200) << "lit, not only ambient";
}

TEST_F(ShaderPictures, TexturingModulatesOrDecalsTheTexture)
{
    // A 2 x 2 texture: blue and yellow squares.
    const unsigned char texels[16] = {0, 0, 255, 255, 255, 255, 0, 255, 255, 255, 0, 255, 0, 0, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_TEXTURE_2D);

    const Picture plain = drawSurface(smoothSphere(), Look(), "untextured");
    Look decalLook;
    decalLook.texturing = true; // texturingMode decal, the mesh's texture coordinates
    const Picture decal = drawSurface(smoothSphere(), decalLook, "texture_decal");
    Look modulateLook = decalLook;
    modulateLook.sphericalMapping = true; // both: texturingMode modulate, sphere-mapped
    modulateLook.environmentMapping = true;
    const Picture modulate = drawSurface(smoothSphere(), modulateLook, "texture_modulate_sphere_map");

    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);

    auto blue = [](const unsigned char* p) { return p[2] > p[0] + 40 && p[2] > p[1] + 40; };
    auto yellow = [](const unsigned char* p) { return p[0] > p[2] + 40 && p[1] > p[2] + 40; };

    // Decal: the texture replaces the red surface colour and is lit: blue and
    // yellow squares, each on a good part of the sphere.
    EXPECT_GT(share(decal, blue), 0.2);
    EXPECT_GT(share(decal, yellow), 0.2);
    EXPECT_EQ(0.0, share(plain, blue));
    // Modulate: the texture multiplies the lit red; red times blue is dark, red
    // times yellow stays red. No yellow survives.
    EXPECT_LT(share(modulate, yellow), 0.01);
    EXPECT_GT(changedShare(plain, modulate, 32), 0.2);
    EXPECT_GT(changedShare(decal, modulate, 32), 0.5);
}

// ---- Geometry stage ----

TEST_F(ShaderPictures, GeometryStageShrinksTrianglesAndAddsNormalNeedles)
{
    if (!fullProgramsSupported())
        GTEST_SKIP() << "no geometry stage below OpenGL 3.3";

    const Mesh sphere = uvSphere(16, 10);
    const Picture plain = drawSurface(sphere, Look(), "geometry_none");
    const int full = coverage(plain);

    // Passing through without an effect changes nothing.
    const Picture passThru = drawSurface(sphere, Look(), "geometry_pass_thru_off", PASS_THRU);
    const Picture needlesOff = drawSurface(sphere, Look(), "geometry_normals_off", CREATE_NORMAL_GEOMETRY);
    EXPECT_LT(changedShare(plain, passThru, 16), 0.01);
    EXPECT_LT(changedShare(plain, needlesOff, 16), 0.01);

    // Shrunk triangles open gaps, and hold still: "timer", which grows with
    // every drawn pass, changes nothing.
    Look shrink;
    shrink.shrinkTriangles = true;
    const Picture shrunk = drawSurface(sphere, shrink, "geometry_shrink", PASS_THRU);
    shrink.timer = pi / 4.0f;
    const Picture shrunkLater = drawSurface(sphere, shrink, "geometry_shrink_later", PASS_THRU);
    EXPECT_LT(coverage(shrunk), 0.92 * full);
    EXPECT_GT(coverage(shrunk), 0.5 * full);
    EXPECT_EQ(0.0, changedShare(shrunk, shrunkLater, 0));

    // Normal needles in ink, a twentieth of the view's height long (about 13
    // pixels here), sticking out beyond the silhouette. They hold still too, and
    // the scene's scale factor does not change them.
    Look needles;
    needles.normals = true;
    const Picture needled = drawSurface(sphere, needles, "geometry_normals", CREATE_NORMAL_GEOMETRY);
    Look otherNeedles = needles;
    otherNeedles.sceneScaleFactor = 0.25f;
    otherNeedles.timer = 7.0f;
    const Picture otherNeedled =
        drawSurface(sphere, otherNeedles, "geometry_normals_later", CREATE_NORMAL_GEOMETRY);
    EXPECT_EQ(0, inkPixels(plain));
    EXPECT_GT(inkPixels(needled), 40);
    EXPECT_GE(coverage(needled), full);
    EXPECT_EQ(0.0, changedShare(needled, otherNeedled, 0));
    double reach = 0.0; // farthest covered pixel from the picture's centre
    for (int y = 0; y < needled.height; ++y)
        for (int x = 0; x < needled.width; ++x)
            if (needled.covered[static_cast<std::size_t>(y) * needled.width + x])
                reach = std::max(reach,
                                 std::hypot(x + 0.5 - needled.width / 2.0, y + 0.5 - needled.height / 2.0));
    const double needleLength = 0.05 * pictureSize;
    EXPECT_GT(reach, 97.0 + 0.7 * needleLength);
    EXPECT_LT(reach, 97.0 + 1.3 * needleLength);

    if (!tessellationSupported())
        return;
    // The tessellated program's geometry stage does the same to the tessellated
    // triangles.
    Refinement refinement;
    refinement.level = 2.0f;
    shrink.timer = 0.0f;
    const Picture lodPlain = drawTessellated(sphere, 3, refinement, Look(), "lod_geometry_none");
    const Picture lodShrunk =
        drawTessellated(sphere, 3, refinement, shrink, "lod_geometry_shrink", nullptr, PASS_THRU);
    const Picture lodNeedled = drawTessellated(sphere, 3, refinement, needles, "lod_geometry_normals",
                                               nullptr, CREATE_NORMAL_GEOMETRY);
    EXPECT_LT(coverage(lodShrunk), 0.92 * coverage(lodPlain));
    EXPECT_GT(inkPixels(lodNeedled), 2 * inkPixels(needled));
}

// ---- Tessellation ----

TEST_F(ShaderPictures, PrimitivesGeneratedGrowWithTessellationLevel)
{
    if (!tessellationSupported())
        GTEST_SKIP() << "tessellation needs OpenGL 4.2 and GL_ARB_tessellation_shader";

    const Mesh mesh = octahedron();
    GLuint previous = 0;
    for (float level : {1.0f, 2.0f, 3.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f})
    {
        Refinement refinement;
        refinement.level = level;
        GLuint count = 0;
        drawTessellated(mesh, 3, refinement, Look(), "level_" + std::to_string(int(level)), &count);
        if (level == 1.0f)
        {
            EXPECT_EQ(8u, count) << "level 1 leaves each of the 8 patches one triangle";
        }
        else
        {
            EXPECT_GT(count, previous) << "level " << level;
        }
        previous = count;
    }

    // Levels beyond what the tessellator takes are clamped to it.
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_TESS_GEN_LEVEL, &maximum);
    Refinement beyond;
    beyond.level = float(maximum) * 2.0f;
    GLuint clamped = 0;
    drawTessellated(mesh, 3, beyond, Look(), "level_beyond_maximum", &clamped);
    if (maximum == 64)
    {
        EXPECT_EQ(previous, clamped);
    }
    EXPECT_GT(clamped, 0u);
}

TEST_F(ShaderPictures, AdaptiveMetricsSpendPrimitivesWhereTheyShow)
{
    if (!tessellationSupported())
        GTEST_SKIP() << "tessellation needs OpenGL 4.2 and GL_ARB_tessellation_shader";

    const Mesh sphere = uvSphere(12, 8);
    const GLuint patches = GLuint(sphere.size() / 3);
    auto primitives = [&](AdaptiveTesselationMode mode, float distance)
    {
        Refinement refinement;
        refinement.level = 16.0f;
        refinement.adaptive = mode;
        Look look;
        look.distance = distance;
        GLuint count = 0;
        drawTessellated(sphere, 3, refinement, look,
                        "adaptive_" + std::to_string(int(mode)) + "_at_" + std::to_string(int(distance)),
                        &count);
        return count;
    };

    const GLuint uniform = primitives(NO_ADAPTIVE_TESSELLATION, cameraDistance);
    EXPECT_EQ(uniform, primitives(NO_ADAPTIVE_TESSELLATION, 8.0f * cameraDistance))
        << "without adaptive tessellation the level ignores the distance";

    // Triangle position: the same sphere far away gets fewer segments.
    const GLuint near = primitives(ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC, cameraDistance);
    const GLuint far = primitives(ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC, 8.0f * cameraDistance);
    EXPECT_LE(near, uniform);
    EXPECT_LT(far, near / 4);
    EXPECT_GE(far, patches);

    // Light and contour spend less away from the terminators and highlights, and
    // on the parts that face the eye.
    const GLuint light = primitives(ADAPTIVE_TESSELLATION_LIGHT_METRIC, cameraDistance);
    const GLuint contour = primitives(ADAPTIVE_TESSELLATION_CONTOUR_METRIC, cameraDistance);
    for (GLuint count : {light, contour})
    {
        EXPECT_LT(count, uniform * 3 / 4);
        EXPECT_GE(count, patches);
    }
    // All metrics: detail where light or contour asks for it, no more.
    const GLuint all = primitives(ADAPTIVE_TESSELLATION_ALL_METRICS, cameraDistance);
    EXPECT_GE(all, std::max(light, contour));
    EXPECT_LT(all, uniform);
}

TEST_F(ShaderPictures, PatchesOfAnyCornerCountAreSafe)
{
    if (!tessellationSupported())
        GTEST_SKIP() << "tessellation needs OpenGL 4.2 and GL_ARB_tessellation_shader";

    Refinement refinement;
    refinement.level = 8.0f;

    // Points and lines have no surface: nothing is made, nothing goes wrong.
    for (int corners : {1, 2})
    {
        GLuint count = 99;
        const Picture picture = drawTessellated(regularPolygon(corners), corners, refinement, Look(),
                                                "patch_" + std::to_string(corners), &count);
        EXPECT_EQ(0u, count) << corners << " corners";
        EXPECT_EQ(0, coverage(picture)) << corners << " corners";
    }

    // Polygons are covered whole, as the untessellated polygon is; beyond eight
    // corners evenly picked ones are kept, which loses a little of the area.
    for (int corners : {3, 4, 6, 12})
    {
        SCOPED_TRACE(std::to_string(corners) + " corners");
        const Mesh polygon = regularPolygon(corners);
        const Picture plain =
            drawSurface(polygon, Look(), "polygon_" + std::to_string(corners), NO_USE, GL_POLYGON);
        GLuint count = 0;
        const Picture tessellated =
            drawTessellated(polygon, corners, refinement, Look(), "patch_" + std::to_string(corners), &count);
        EXPECT_GT(count, GLuint(8 * 8));
        if (corners <= 8)
        {
            EXPECT_NEAR(coverage(plain), coverage(tessellated), 0.01 * coverage(plain));
            EXPECT_LT(changedShare(plain, tessellated, 16), 0.02);
        }
        else
        {
            EXPECT_LT(coverage(tessellated), coverage(plain));
            EXPECT_GT(coverage(tessellated), 0.9 * coverage(plain));
        }
    }
}

TEST_F(ShaderPictures, PNTrianglesAndPhongTessellationRoundACoarseMeshDifferently)
{
    if (!tessellationSupported())
        GTEST_SKIP() << "tessellation needs OpenGL 4.2 and GL_ARB_tessellation_shader";

    const Mesh mesh = octahedron();
    const Picture untessellated = drawSurface(mesh, Look(), "octahedron");

    auto draw = [&](int model, float alpha, const std::string& name)
    {
        Refinement refinement;
        refinement.lodModel = model;
        refinement.alpha = alpha;
        return drawTessellated(mesh, 3, refinement, Look(), name);
    };

    // Shape factor 0: the flat octahedron, shaded exactly as without tessellation.
    const Picture flat = draw(PN_TRIANGLES, 0.0f, "octahedron_flat");
    EXPECT_LT(changedShare(untessellated, flat, 16), 0.01);
    EXPECT_NEAR(coverage(untessellated), coverage(flat), 0.005 * coverage(flat));

    // Shape factor 1: both models bulge the faces out towards the sphere the
    // normals describe, but not beyond it, and each in its own way.
    const Picture pn = draw(PN_TRIANGLES, 1.0f, "octahedron_pn_triangles");
    const Picture phong = draw(PHONG_TESSELLATION, 1.0f, "octahedron_phong_tessellation");
    EXPECT_GT(coverage(pn), 1.2 * coverage(flat));
    EXPECT_GT(coverage(phong), 1.2 * coverage(flat));
    EXPECT_LT(coverage(pn), 1.02 * sphereDisc);
    EXPECT_LT(coverage(phong), 1.02 * sphereDisc);
    EXPECT_GT(std::abs(coverage(pn) - coverage(phong)), 0.05 * sphereDisc);
    EXPECT_GT(changedShare(pn, phong, 16), 0.1);

    // Half the shape factor bends half way.
    const Picture halfPN = draw(PN_TRIANGLES, 0.5f, "octahedron_pn_half");
    EXPECT_GT(coverage(halfPN), coverage(flat) + 500);
    EXPECT_LT(coverage(halfPN), coverage(pn) - 500);

    // PN triangles turn a coarse sphere into the smooth one.
    const Picture smooth = drawSurface(smoothSphere(), Look(), "smooth_sphere");
    const Picture rounded = drawTessellated(uvSphere(8, 6), 3, Refinement(), Look(), "coarse_sphere_pn");
    EXPECT_LT(changedShare(smooth, rounded, 24), 0.06);
}
// Quads next to quads under adaptive tessellation: every shared edge gets the
// same level from both of its patches, so the curved surface closes. Back faces
// are culled, so a crack shows the background through the sphere.
TEST_F(ShaderPictures, AdaptiveQuadPatchesLeaveNoCracks)
{
    if (!tessellationSupported())
        GTEST_SKIP() << "tessellation needs OpenGL 4.2 and GL_ARB_tessellation_shader";

    const Mesh sphere = quadSphere();
    ASSERT_EQ(54u * 4u, sphere.size());
    Look look;
    look.cullBackFaces = true;
    for (AdaptiveTesselationMode mode :
         {ADAPTIVE_TESSELLATION_CONTOUR_METRIC, ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC,
          ADAPTIVE_TESSELLATION_LIGHT_METRIC, ADAPTIVE_TESSELLATION_ALL_METRICS})
        for (int lodModel : {PN_TRIANGLES, PHONG_TESSELLATION})
        {
            SCOPED_TRACE("adaptive mode " + std::to_string(int(mode)) + ", surface model " +
                         std::to_string(lodModel));
            Refinement refinement;
            refinement.adaptive = mode;
            refinement.lodModel = lodModel;
            const Picture picture =
                drawTessellated(sphere, 4, refinement, look,
                                "quad_sphere_" + std::to_string(int(mode)) + "_" + std::to_string(lodModel));
            EXPECT_GT(coverage(picture), 0.9 * sphereDisc);
            EXPECT_EQ(0, holePixels(picture));
        }
}

// The control stage outputs as many control points as the patch has (up to
// the eight corners it takes from a polygon), whichever way the caller sets the
// patch size: before setUniforms, as test 2 does, or after it, followed by
// matchPatchSize, as the model geometry caches do.
TEST_F(ShaderPictures, ControlStageOutputsOneControlPointPerPatchCorner)
{
    if (!tessellationSupported())
        GTEST_SKIP() << "tessellation needs OpenGL 4.2 and GL_ARB_tessellation_shader";

    OpenGLShaderSurfaceLightingLODModels& program = lodProgram(NO_USE);
    auto outputVertices = [&]()
    {
        GLint count = -1;
        glGetProgramiv(program.getProgramObject(), GL_TESS_CONTROL_OUTPUT_VERTICES, &count);
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(GLint(program.getProgramObject()), current);
        return count;
    };
    auto setUniforms = [&]()
    {
        program.setUniforms(PN_TRIANGLES, 1.0f, 8.0f, false, false, false, false, PHONG, false, 1.0f, false,
                            false, false, false, false, false, true, false, 1.0f, 0.0f);
    };
    const std::vector<std::pair<int, GLint>> cases = {{3, 3}, {4, 4},  {1, 1}, {6, 6},
                                                      {8, 8}, {12, 8}, {3, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " vertices per patch");
        glPatchParameteri(GL_PATCH_VERTICES, c.first);
        setUniforms();
        EXPECT_EQ(c.second, outputVertices()) << "patch size set before setUniforms";
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " vertices per patch, matched after setUniforms");
        setUniforms();
        glPatchParameteri(GL_PATCH_VERTICES, c.first);
        program.matchPatchSize(c.first);
        EXPECT_EQ(c.second, outputVertices());
    }
    glUseProgram(0);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    // Not current any more: matching changes nothing.
    const GLuint before = program.getProgramObject();
    program.matchPatchSize(4);
    EXPECT_EQ(before, program.getProgramObject());
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(0, current);
    glPatchParameteri(GL_PATCH_VERTICES, 3);
}
} // namespace
