// Pictures drawn by the surface lighting programs on the real driver: a lit
// sphere under each lighting model and setting, the geometry stage's effects,
// and coarse meshes refined by the tessellated programs. The scene is set up the
// way the shaded tests set it up (camera at 15 on the z axis, the two lights of
// the first frame, colour material, white background).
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
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Tessaloom;

constexpr int pictureSize = 256;
constexpr float pi = 3.14159265358979f;

// ---- Pictures ----

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* at(int x, int y) const
    {
        return &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
    }
    int pixelCount() const { return width * height; }
};

bool isBackground(const unsigned char* p)
{
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

Picture readPicture()
{
    glFinish();
    Picture picture;
    picture.width = pictureSize;
    picture.height = pictureSize;
    picture.rgb.resize(3 * static_cast<std::size_t>(pictureSize) * pictureSize);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pictureSize, pictureSize, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
    return picture;
}

void keepPicture(const Picture& picture, const std::string& name)
{
    const char* folder = std::getenv("TL_SHADER_PICTURES_DIR");
    if (folder == nullptr)
        return;
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (int y = picture.height - 1; y >= 0; --y) // PPM rows run top to bottom
        out.write(reinterpret_cast<const char*>(picture.at(0, y)), 3 * picture.width);
}

// Pixels that are not background.
int coverage(const Picture& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            count += isBackground(picture.at(x, y)) ? 0 : 1;
    return count;
}

// Mean over all pixels of the largest channel difference.
double meanDifference(const Picture& a, const Picture& b)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
    {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        sum += d;
    }
    return sum / a.pixelCount();
}

// Share of the covered pixels of a (in either picture) whose colour differs
// by more than tolerance in some channel.
double changedShare(const Picture& a, const Picture& b, int tolerance)
{
    int covered = 0;
    int changed = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            if (isBackground(p) && isBackground(q))
                continue;
            ++covered;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > tolerance)
                {
                    ++changed;
                    break;
                }
        }
    return covered == 0 ? 0.0 : double(changed) / covered;
}

// ---- Meshes: triangles of three vertices with smooth normals ----

struct Vertex
{
    float position[3];
    float normal[3];
    float texCoord[2];
};
using Mesh = std::vector<Vertex>;

Vertex sphereVertex(float radius, float u, float v)
{
    const float theta = 2.0f * pi * u;
    const float phi = pi * (v - 0.5f);
    const float n[3] = {std::cos(phi) * std::cos(theta), std::sin(phi), -std::cos(phi) * std::sin(theta)};
    return {{radius * n[0], radius * n[1], radius * n[2]}, {n[0], n[1], n[2]}, {u, v}};
}

Mesh uvSphere(float radius, int slices, int stacks)
{
    Mesh mesh;
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i)
        {
            const float u0 = float(i) / slices, u1 = float(i + 1) / slices;
            const float v0 = float(j) / stacks, v1 = float(j + 1) / stacks;
            const Vertex a = sphereVertex(radius, u0, v0), b = sphereVertex(radius, u1, v0);
            const Vertex c = sphereVertex(radius, u1, v1), d = sphereVertex(radius, u0, v1);
            mesh.insert(mesh.end(), {a, b, c, a, c, d});
        }
    return mesh;
}

// Eight faces with the corners on a sphere and the sphere's normals: the
// coarsest smooth mesh a curved-surface model can round out.
Mesh octahedron(float radius)
{
    const float axes[6][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    auto corner = [&](int k)
    {
        const float* n = axes[k];
        return Vertex{{radius * n[0], radius * n[1], radius * n[2]}, {n[0], n[1], n[2]}, {0.5f, 0.5f}};
    };
    Mesh mesh;
    for (int k = 0; k < 4; ++k)
    {
        const int next = (k + 1) % 4;
        mesh.insert(mesh.end(), {corner(k), corner(next), corner(4)}); // front half, counter-clockwise
        mesh.insert(mesh.end(), {corner(next), corner(k), corner(5)}); // back half
    }
    return mesh;
}

// Draws the mesh in immediate mode, cornersPerFace vertices a face, the way the
// tests submit their geometry.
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

// ---- Scene state ----

// Camera, lights and material as the shaded tests set them on their first frame:
// two white directional lights, a 0.4 grey global ambient, colour material for
// ambient and diffuse, a white specular colour with shininess 25.
void setUpScene()
{
    glViewport(0, 0, pictureSize, pictureSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.1, 3.4028230607370965e38);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 15, 0, 0, 0, 0, 1, 0);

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
    glLightfv(GL_LIGHT1, GL_POSITION, light1);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    for (GLenum state : {GL_LIGHTING, GL_NORMALIZE, GL_LIGHT0, GL_LIGHT1, GL_COLOR_MATERIAL})
        glEnable(state);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 25.0f);

    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, 0.015f);
    glFogfv(GL_FOG_COLOR, white);

    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// What the tests hand to setUniforms, with the model test's defaults.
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
    float timer = 0.0f;
    float colour[4] = {0.75f, 0.005f, 0.25f, 1.0f}; // the model test's object colour
};

struct Refinement
{
    int lodModel = PN_TRIANGLES;
    float alpha = 1.0f;
    float level = 16.0f;
    AdaptiveTesselationMode adaptive = NO_ADAPTIVE_TESSELLATION;
};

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

    static bool tessellationSupported()
    {
        return driverInfo->supportsGLSL420 && GLEW_ARB_tessellation_shader;
    }

    // The surface lighting program of a geometry mode, built directly (this driver
    // does not advertise GL_ARB_geometry_shader4, so the tests' own creation step
    // would leave the geometry stage out).
    static OpenGLShaderSurfaceLightingModels& surfaceProgram(GeometryShaderMode mode)
    {
        auto& program = surfacePrograms[mode];
        if (!program)
        {
            program = std::make_unique<OpenGLShaderSurfaceLightingModels>(driverInfo, mode != NO_USE,
                                                                          mode == CREATE_NORMAL_GEOMETRY);
            program->buildShaderProgram();
            glGetError();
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

    Picture drawSurface(const Mesh& mesh, const Look& look, GeometryShaderMode mode = NO_USE,
                        const std::string& name = "")
    {
        setUpScene();
        OpenGLShaderSurfaceLightingModels& program = surfaceProgram(mode);
        EXPECT_TRUE(isLinked(program.getProgramObject()));
        program.setUniforms(look.lightingModel, look.orenNayar, look.sceneScaleFactor, look.shrinkTriangles,
                            look.normals, look.texturing, look.sphericalMapping, look.environmentMapping,
                            look.enforceColor, look.whiteBackground, look.fog, 1.0f, look.timer);
        glColor4fv(look.colour);
        drawMesh(mesh, GL_TRIANGLES);
        glUseProgram(0);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        Picture picture = readPicture();
        if (!name.empty())
            keepPicture(picture, name);
        return picture;
    }

    // Draws the mesh as patches of cornersPerPatch vertices and returns the picture
    // and the number of primitives the tessellator made.
    Picture drawTessellated(const Mesh& mesh, int cornersPerPatch, const Refinement& refinement,
                            const Look& look, GLuint* primitives = nullptr, const std::string& name = "")
    {
        setUpScene();
        OpenGLShaderSurfaceLightingLODModels& program = lodProgram(NO_USE);
        EXPECT_TRUE(isLinked(program.getProgramObject()));
        const AdaptiveTessellationSwitches adaptive = adaptiveTessellationSwitches(refinement.adaptive);
        program.setUniforms(
            refinement.lodModel, refinement.alpha, refinement.level, adaptive.useAdaptiveTessellation,
            adaptive.useTrianglePositionAdaptiveTessellationMetric,
            adaptive.useLightAdaptiveTessellationMetric, adaptive.useContourAdaptiveTessellationMetric,
            look.lightingModel, look.orenNayar, look.sceneScaleFactor, look.shrinkTriangles, look.normals,
            look.texturing, look.sphericalMapping, look.environmentMapping, look.enforceColor,
            look.whiteBackground, look.fog, 1.0f, look.timer);
        glColor4fv(look.colour);
        glPatchParameteri(GL_PATCH_VERTICES, cornersPerPatch);
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        drawMesh(mesh, GL_PATCHES);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint count = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        glDeleteQueries(1, &query);
        glUseProgram(0);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        if (primitives != nullptr)
            *primitives = count;
        Picture picture = readPicture();
        if (!name.empty())
            keepPicture(picture, name);
        return picture;
    }

    static OpenGLDriverInfo* driverInfo;
    static std::array<std::unique_ptr<OpenGLShaderSurfaceLightingModels>, 3> surfacePrograms;
    static std::array<std::unique_ptr<OpenGLShaderSurfaceLightingLODModels>, 3> lodPrograms;
};

OpenGLDriverInfo* ShaderPictures::driverInfo = nullptr;
std::array<std::unique_ptr<OpenGLShaderSurfaceLightingModels>, 3> ShaderPictures::surfacePrograms;
std::array<std::unique_ptr<OpenGLShaderSurfaceLightingLODModels>, 3> ShaderPictures::lodPrograms;

const Mesh& litSphere()
{
    static const Mesh mesh = uvSphere(4.5f, 48, 32);
    return mesh;
}

TEST_F(ShaderPictures, Explore)
{
    const char* names[] = {"", "phong", "blinn", "gaussian", "toon", "gooch"};
    std::vector<Picture> pictures;
    for (int model = PHONG; model <= GOOCH; ++model)
    {
        Look look;
        look.lightingModel = model;
        pictures.push_back(drawSurface(litSphere(), look, NO_USE, names[model]));
    }
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            std::cout << names[a + 1] << " vs " << names[b + 1] << ": mean "
                      << meanDifference(pictures[a], pictures[b]) << " changed "
                      << changedShare(pictures[a], pictures[b], 16) << std::endl;
    Look on;
    on.orenNayar = true;
    Picture orenNayar = drawSurface(litSphere(), on, NO_USE, "phong_orennayar");
    std::cout << "oren-nayar: mean " << meanDifference(pictures[0], orenNayar) << " changed "
              << changedShare(pictures[0], orenNayar, 16) << std::endl;
    Look fog;
    fog.fog = true;
    Picture fogged = drawSurface(litSphere(), fog, NO_USE, "phong_fog");
    std::cout << "fog: mean " << meanDifference(pictures[0], fogged) << std::endl;
    Look shrink;
    shrink.shrinkTriangles = true;
    drawSurface(litSphere(), shrink, PASS_THRU, "shrink");
    Look needles;
    needles.normals = true;
    drawSurface(uvSphere(4.5f, 16, 10), needles, CREATE_NORMAL_GEOMETRY, "normals");
    for (int model : {PN_TRIANGLES, PHONG_TESSELLATION})
    {
        Refinement r;
        r.lodModel = model;
        GLuint count = 0;
        drawTessellated(octahedron(4.5f), 3, r, Look(), &count,
                        model == PN_TRIANGLES ? "octa_pn" : "octa_phong");
        std::cout << "count " << count << std::endl;
    }
    Refinement flat;
    flat.alpha = 0;
    drawTessellated(octahedron(4.5f), 3, flat, Look(), nullptr, "octa_flat");
    Look toon;
    toon.lightingModel = TOON;
    Refinement r;
    drawTessellated(uvSphere(4.5f, 8, 6), 3, r, toon, nullptr, "coarse_toon_pn");
}
} // namespace
