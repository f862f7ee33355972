#pragma once
// Test 3, the default test: a model viewer. It imports one model file, or every model a descriptor file
// lists, and one image, and renders the model lit by two moving lights, through the fixed pipeline or one
// of five shader lighting models, submitted to OpenGL in one of five ways (F1 to F5).
//
// Supports: hardware tessellation (PN triangles or Phong tessellation, uniform or adaptive), the
// geometry-shader programs, texturing, sphere mapping, environment mapping (the scene rendered first into
// a window-sized framebuffer object and used as the model's texture), stencil outlines (in high quality
// through a double-size framebuffer object), fog, wireframe, back-face culling and accumulation-buffer
// motion blur; models of points, lines, triangles and polygons; an empty scene when every import failed.
// Does not: keep texture coordinates or materials of the model, or re-read the video memory figure
// except on the second frame after a cache rebuild.

#include "framework/ShadedSceneTest.h"
#include "gl/FrameBufferObject.h"
#include "modelloader/ModelGeometryCaches.h"
#include "modelloader/ModelGeometryStore.h"
#include "modelloader/ModelLoaderControls.h"

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

// The imported model, handed from one test to the next.
struct ImportedModel : ImportedTestData
{
    ModelGeometryStore model;
};

// The settings base comes first: the shaded-scene base reads it while it is constructed.
class ModelLoaderTests : public ModelLoaderSettings, public ShadedSceneTest
{
  public:
    // Patches are drawn: the driver tessellates, LOD is on and a shader lighting model is chosen.
    using ShadedSceneTest::isTessellationActive;
    std::unique_ptr<FrameBufferObject> environmentMappingFBO; // window-sized target of the environment pass
    std::unique_ptr<FrameBufferObject> depthStencilFBO; // double-size target of the high-quality outline

    // The imported geometry: bounding box, centre, scale, the arrays by face size and the totals.
    ModelGeometryStore model;
    // The display lists and buffers built from it, and the loop over its groups.
    ModelGeometryCaches caches{model};


    // Loads the shaders, the image and the model(s); the framebuffer objects get their GL objects from
    // changeSize, which GLUT calls before the first frame.
    ModelLoaderTests(int screenWidth, int screenHeight, std::string texturesDirectory,
                     std::string textureFileName, std::string modelsDirectory, std::string modelFileName,
                     std::string modelLoaderDescriptorFileName, bool useMultiSample,
                     std::unique_ptr<ImportedTestData> imported = nullptr);
    // Releases memory only; GL objects are released in close().
    ~ModelLoaderTests() override;

    std::vector<HUDLine> hudLines() const override;
    SceneFigures sceneFigures() const override;
    // The imported model, moved out: the geometry is empty afterwards.
    std::unique_ptr<ImportedTestData> releaseImportedData() override;
    // Submits the model by the current method, rebuilding its cache first when needed; a rebuild records
    // the video memory figure and restarts the count of frames since the rebuild. sendColours false (the
    // outline pass) leaves the model's vertex colours out.
    // patchProgram: the tessellated program the pass made current, which follows each group's patch size.
    void drawModel(bool sendColours = true, Tessaloom::OpenGLShaderSurfaceLightingLODModels* patchProgram = nullptr);
    // What drawModel hands the caches.
    ModelDrawSettings drawSettings(bool sendColours) const;

    // ---- Frame ----
    void updateLighting() override;
    void renderEnvironmentMap();
    void renderModelPass(bool environmentPass, bool outlinePass);
    void resizeDepthStencilFBO();

    // The scale of the model's lighting: modelScale, but at least 1.
    float sceneScaleFactor() const;

  protected:
    void renderFrameScenes() override;
    void applyCulling() const override;
    void applySceneTransform() override;
    void renderPass(bool environmentPass, bool outlinePass) override;
    FrameBufferObject* highQualityOutlineTarget() const override;
    void resizeTargets() override;
    SceneKeyResult applyTestKey(unsigned char key) override;
    SceneKeyResult applyTestSpecialKey(int key) override;
    void requestGeometryRebuild() override;
    void releaseTestResources() override;
};
