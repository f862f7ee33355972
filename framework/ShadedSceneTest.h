#pragma once
// The base of the two shaded scenes (test 2, the super quadrics, and test 3, the model viewer), between
// TestInterface and the tests. It owns what a shaded scene does the same way in both:
//   - construction: the driver's capabilities, fog mode, the two lights, the lighting programs (with
//     tessellation where the driver has it) and the texture;
//   - the frame: camera auto-rotation, the memory report after a rebuild, VSync, the scene (cleared,
//     wireframe, culling, lights, transform, fog, one pass or the stencil outline's two, drawn into the
//     double-size target for the high-quality outline), then HUD, frame rate, motion blur and the swap;
//   - key dispatch: the test's key table answers; the base prints the log line, passes the rebuild
//     request on, resets the camera, leaves the main loop and marks the HUD;
//   - resize and close.
// The test's SceneView is the TestInterface base: the key and HUD functions get it as it is.
//
// Each test supplies its passes (renderPass: texturing, program, geometry), its transform and culling,
// its lights, its render targets, its key tables and its HUD figures (hudLines).

#include "framework/SceneKeyTable.h"
#include "framework/ShadedSceneSettings.h"
#include "framework/TestInterface.h"
#include "gl/FrameBufferObject.h"
#include "shaders/SurfaceLightingShaders.h"

#include <string>

class ShadedSceneTest : public TestInterface
{
  public:
    // Index: GeometryShaderMode. In a test that builds its programs on first use, only NO_USE's exists
    // until buildLightingShader() makes another.
    Tessaloom::SurfaceLightingShaders lightingShaders;
    // Empty without tessellation, and until buildLightingLODShaders() in a test that builds them on first use.
    Tessaloom::SurfaceLightingLODShaders lightingLODShaders;
    // What the driver offers, read once at construction.
    SceneCapabilities capabilities;

    void renderScene() final;
    void changeSize(int width, int height) final;
    KeyOutcome keyboard(unsigned char key, int x, int y) final;
    KeyOutcome specialKeys(int key, int x, int y) final;
    void close() final;

    // "tessellation level 32, <heavyGeometryText>, high-quality outline, motion blur on".
    std::string heavySettingsText() const override;
    // The test's own part of it ("layers 5, steps 38"); empty by default.
    virtual std::string heavyGeometryText() const { return std::string(); }

    // Patches are drawn: the driver tessellates, LOD is on and a shader lighting model is chosen.
    bool isTessellationActive() const;

    // Every frame, before the camera transform: the lights advance a step and are placed.
    virtual void updateLighting() = 0;

    // Builds the tessellation-LOD programs when the driver tessellates and they are not built yet.
    void buildLightingLODShaders();
    // Builds the surface lighting program of a geometry-shader mode when it is not built yet, as
    // initSurfaceLightingShaders builds it.
    void buildLightingShader(int geometryShaderMode);

  protected:
    // sceneSettings is the test's own settings base, constructed before this one. Needs the window's
    // GL context; prints the driver report and loads the programs and the texture. With
    // programsOnFirstUse only the program of the start mode (no geometry stage, no LOD) is built here;
    // the geometry-stage and tessellation-LOD programs are left to the test's first pass that uses one
    // (buildLightingShader, buildLightingLODShaders): five programs fewer at start, for modes that start
    // off (docs/performance-notes.md).
    ShadedSceneTest(int screenWidth, int screenHeight, std::string texturesDirectory, std::string textureFileName,
                    std::string modelsDirectory, std::string modelFileName,
                    std::string modelLoaderDescriptorFileName, bool useMultiSample,
                    ShadedSceneSettings& sceneSettings, bool programsOnFirstUse = false);

    // Clears colour, stencil and depth to the background colour.
    void clearSceneTarget() const;

    // One picture of the scene: into the window, or into the environment-mapping target (no outline,
    // no double-size target). Calls the hooks below in the frame's order.
    void renderSceneTarget(bool environmentPass);

    // ---- What each test supplies ----

    // The pictures of a frame; the default draws the scene once into the window.
    virtual void renderFrameScenes() { renderSceneTarget(false); }
    // Culling of the scene pass (the default: none).
    virtual void applyCulling() const;
    // The model-view transform of the scene, after the lights are placed.
    virtual void applySceneTransform() = 0;
    // One pass of the scene's geometry, with its texturing and program.
    virtual void renderPass(bool environmentPass, bool outlinePass) = 0;
    // The double-size target of the high-quality outline, or null.
    virtual FrameBufferObject* highQualityOutlineTarget() const = 0;
    // At every resize, after the viewing transform: the test's render targets at the new size.
    virtual void resizeTargets() = 0;
    // The test's key tables.
    virtual SceneKeyResult applyTestKey(unsigned char key) = 0;
    virtual SceneKeyResult applyTestSpecialKey(int key) = 0;
    // A key asked for the geometry caches to be rebuilt.
    virtual void requestGeometryRebuild() = 0;
    // At close, after the programs are deleted: the test's own GL objects and memory.
    virtual void releaseTestResources() = 0;

  private:
    KeyOutcome applyKeyResult(const SceneKeyResult& result);

    ShadedSceneSettings& sceneSettings;
    bool lodProgramsBuilt = false;
};
