// Frames of the surface lighting programs on a real model, drawn the way test 3
// draws it (one corner per vertex from vertex buffers, two directional lights,
// colour material) into an 800 x 600 window: the fixed-function pipeline, the
// general program that reads every setting from uniforms, and the variant that
// setUniforms specialises for the settings. Each iteration clears, draws and
// waits (glFinish); "pixels/s" is the covered pixels times frames per second,
// the figure glmark2's shading scene is compared by, and "gpu_ms" the
// GL_TIME_ELAPSED time of the draw. "cpu_ms" is the CPU time of all threads
// of the process per frame, llvmpipe's rasteriser threads included: on a busy
// machine a steadier figure than the wall time for comparing programs.
//
//   DISPLAY=:N build/bench/shaders/bench_surface_lighting [--model=Models/bunny.obj]
//
// Needs an X display (Xvfb is fine) and a model file (glmark2-data's bunny.obj
// copied to Models/ for the comparison with glmark2).

#include "gl/OpenGLDriverInfo.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"
#include "shaders/ShaderProgramEnumerations.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tessaloom;

namespace
{
constexpr int windowWidth = 800;
constexpr int windowHeight = 600;

struct Model
{
    GLuint positions = 0;
    GLuint normals = 0;
    GLsizei corners = 0;
    float centre[3] = {0, 0, 0};
    float size = 1.0f;
};

Model model;
std::unique_ptr<OpenGLDriverInfo> driverInfo;
std::unique_ptr<OpenGLShaderSurfaceLightingModels> program;

GLuint upload(const std::vector<float>& values)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(values.size() * sizeof(float)), values.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return buffer;
}

// Every triangle corner written out with its smooth normal, as test 3 flattens a model.
bool loadModel(const std::string& path)
{
    const aiScene* scene = aiImportFile(
        path.c_str(), aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals);
    if (scene == nullptr)
    {
        std::printf("Could not import %s: %s\n", path.c_str(), aiGetErrorString());
        return false;
    }
    std::vector<float> positions;
    std::vector<float> normals;
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
        {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3)
                continue;
            for (unsigned k = 0; k < 3; ++k)
            {
                const aiVector3D& p = mesh->mVertices[face.mIndices[k]];
                const aiVector3D n =
                    mesh->HasNormals() ? mesh->mNormals[face.mIndices[k]] : aiVector3D(0, 0, 1);
                const float xyz[3] = {p.x, p.y, p.z};
                for (int c = 0; c < 3; ++c)
                {
                    low[c] = std::min(low[c], xyz[c]);
                    high[c] = std::max(high[c], xyz[c]);
                }
                positions.insert(positions.end(), {p.x, p.y, p.z});
                normals.insert(normals.end(), {n.x, n.y, n.z});
            }
        }
    }
    aiReleaseImport(scene);
    model.corners = static_cast<GLsizei>(positions.size() / 3);
    for (int c = 0; c < 3; ++c)
    {
        model.centre[c] = 0.5f * (low[c] + high[c]);
        model.size = std::max(model.size, high[c] - low[c]);
    }
    model.positions = upload(positions);
    model.normals = upload(normals);
    std::printf("%s: %d triangles\n", path.c_str(), model.corners / 3);
    return model.corners > 0;
}

// Camera, lights and material of test 3's first frame, black background. A
// viewport shrunk by shrink in each direction leaves the vertex work alone.
void setUpScene(int shrink)
{
    glViewport(0, 0, windowWidth / shrink, windowHeight / shrink);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(windowWidth) / windowHeight, 0.1, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 15, 0, 0, 0, 0, 1, 0);

    const float black[4] = {0, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    const float globalAmbient[4] = {0.4f, 0.4f, 0.4f, 1};
    const float light0[4] = {2, 3, -2, 0};
    const float light1[4] = {-1, -2, 3, 0};
    for (GLenum light : {GL_LIGHT0, GL_LIGHT1})
    {
        glLightfv(light, GL_AMBIENT, black);
        glLightfv(light, GL_DIFFUSE, white);
        glLightfv(light, GL_SPECULAR, white);
    }
    glLightfv(GL_LIGHT0, GL_POSITION, light0);
    glLightfv(GL_LIGHT1, GL_POSITION, light1);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    for (GLenum state : {GL_LIGHTING, GL_NORMALIZE, GL_LIGHT0, GL_LIGHT1, GL_COLOR_MATERIAL, GL_DEPTH_TEST})
        glEnable(state);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 25.0f);
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 1);

    // The model fills about 10 units of the view, as test 3 scales it.
    const float scale = 10.0f / model.size;
    glScalef(scale, scale, scale);
    glTranslatef(-model.centre[0], -model.centre[1], -model.centre[2]);
    glColor4f(0.75f, 0.005f, 0.25f, 1.0f);
}

void drawModel()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, model.normals);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, model.positions);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDrawArrays(GL_TRIANGLES, 0, model.corners);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

enum class Path
{
    FIXED_FUNCTION,
    GENERAL_PROGRAM,
    SPECIALISED_VARIANT
};

// The general program: this program's own object, with the settings sent as
// uniforms by hand (setUniforms would pick a variant).
void useGeneralProgram(int lightingModel)
{
    const GLuint object = program->getBuiltProgramObject();
    glUseProgram(object);
    const std::pair<const char*, int> values[] = {{"numberOfLights", 2},
                                                  {"lightingModel", lightingModel},
                                                  {"useOrenNayarDiffuseModel", 0},
                                                  {"texturing", 0},
                                                  {"enforceColor", 0},
                                                  {"blackOrWhite", 0},
                                                  {"fog", 0},
                                                  {"gammaCorrection", 0}};
    for (const auto& value : values)
    {
        const GLint location = glGetUniformLocation(object, value.first);
        if (location >= 0)
            glUniform1i(location, value.second);
    }
    const GLint opacity = glGetUniformLocation(object, "opacity");
    if (opacity >= 0)
        glUniform1f(opacity, 1.0f);
}

int coveredPixels()
{
    std::vector<float> depth(static_cast<std::size_t>(windowWidth) * windowHeight);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    return static_cast<int>(std::count_if(depth.begin(), depth.end(), [](float d) { return d < 1.0f; }));
}

void drawFrame(Path path, int lightingModel, int shrink, GLuint query)
{
    setUpScene(shrink);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (path == Path::GENERAL_PROGRAM)
        useGeneralProgram(lightingModel);
    else if (path == Path::SPECIALISED_VARIANT)
        program->setUniforms(lightingModel, false, 1.0f, false, false, false, false, false, false, false,
                             false, 1.0f, 0.0f);
    glBeginQuery(GL_TIME_ELAPSED, query);
    drawModel();
    glEndQuery(GL_TIME_ELAPSED);
    glUseProgram(0);
    glFinish();
}

// User and system time of every thread of the process.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void BM_SurfaceLighting(benchmark::State& state)
{
    const Path path = static_cast<Path>(state.range(0));
    const int lightingModel = static_cast<int>(state.range(1));
    const int shrink = static_cast<int>(state.range(2));
    GLuint query = 0;
    glGenQueries(1, &query);
    drawFrame(path, lightingModel, shrink, query); // builds the variant, warms the caches
    const int pixels = coveredPixels();
    double gpuNanoseconds = 0.0;
    const double cpuStart = processCpuSeconds();
    for (auto _ : state)
    {
        drawFrame(path, lightingModel, shrink, query);
        GLuint64 elapsed = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &elapsed);
        gpuNanoseconds += double(elapsed);
        glutSwapBuffers();
    }
    const double cpuSeconds = processCpuSeconds() - cpuStart;
    glDeleteQueries(1, &query);
    state.counters["cpu_ms"] =
        cpuSeconds * 1e3 / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["pixels"] = pixels;
    state.counters["pixels/s"] =
        benchmark::Counter(double(pixels) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["gpu_ms"] =
        gpuNanoseconds * 1e-6 / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

const char* lightingModelName(int model)
{
    static const char* names[] = {"fixed", "phong", "blinn_phong", "gaussian", "toon", "gooch"};
    return names[model];
}

void registerBenchmarks()
{
    auto add = [](const std::string& name, Path path, int lightingModel, int shrink = 1)
    {
        benchmark::RegisterBenchmark(name.c_str(), BM_SurfaceLighting)
            ->Args({static_cast<int>(path), lightingModel, shrink})
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();
    };
    add("FixedFunction", Path::FIXED_FUNCTION, PHONG);
    // Vertex work alone: the same draws into a viewport of a hundredth of the pixels.
    add("FixedFunction/vertices_only", Path::FIXED_FUNCTION, PHONG, 10);
    add("SpecialisedVariant/phong/vertices_only", Path::SPECIALISED_VARIANT, PHONG, 10);
    for (int lightingModel = PHONG; lightingModel <= GOOCH; ++lightingModel)
    {
        add(std::string("GeneralProgram/") + lightingModelName(lightingModel), Path::GENERAL_PROGRAM,
            lightingModel);
        add(std::string("SpecialisedVariant/") + lightingModelName(lightingModel), Path::SPECIALISED_VARIANT,
            lightingModel);
    }
}
} // namespace

int main(int argc, char** argv)
{
    std::string modelPath = "Models/bunny.obj";
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--model=", 8) == 0)
            modelPath = argv[i] + 8;
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::printf("This benchmark needs an X display: set DISPLAY (e.g. run under Xvfb)\n");
        return 2;
    }
    glutInit(&restCount, rest.data());
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("Tessaloom surface lighting benchmark");
    if (glewInit() != GLEW_OK)
        return 1;
    driverInfo = std::make_unique<OpenGLDriverInfo>();
    program = std::make_unique<OpenGLShaderSurfaceLightingModels>(driverInfo.get(), false, false);
    program->buildShaderProgram();
    if (!loadModel(modelPath))
        return 1;

    registerBenchmarks();
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    program.reset();
    return 0;
}
