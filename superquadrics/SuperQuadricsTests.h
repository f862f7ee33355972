#pragma once
// Test 2: a geometry throughput test. Twelve super quadric solids in a 4 x 3
// grid, repeated in up to 250 nested layers of shrunken triangles, produced on
// all processor cores and handed to OpenGL in one of five ways (immediate mode
// with scalar or pointer arguments, vertex arrays, one display list, vertex
// buffer objects), lit by two moving lights through the fixed pipeline or one of
// five shader lighting models. Optional: geometry-shader effects, hardware
// tessellation, texturing and sphere mapping, fog, stencil outlines (in high
// quality through a double-size framebuffer object) and accumulation-buffer
// motion blur. The HUD shows the triangle count and the video memory each way
// costs.
//
// Supports: every method with every lighting model, tessellation (three solids
// of every layer stay untessellated, whatever the method), geometry that could not be allocated (the frame then draws no
// solids until a later rebuild succeeds), and coming back to buffer objects
// after a rebuild under another method (they are uploaded again).
// Does not: keep a second copy of the geometry on the CPU side, or rebuild
// anything per frame: a key marks the geometry for rebuilding and the next draw
// produces it.

#include "framework/ShadedSceneTest.h"
#include "framework/SubmissionCaches.h"
#include "gl/FrameBufferObject.h"
#include "superquadrics/SuperQuadricShapesProducer.h"
#include "superquadrics/SuperQuadricSubmission.h"
#include "superquadrics/SuperQuadricsSceneSettings.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

// The settings base comes first: the shaded-scene base reads it while it is constructed.
class SuperQuadricsTests : public SuperQuadricsSceneSettings, public ShadedSceneTest
{
  public:
    // Patches are drawn: the driver tessellates, LOD is on and a shader lighting model is chosen.
    using ShadedSceneTest::isTessellationActive;
    FrameBufferObject* depthStencilFBO = nullptr;            // double-size target of the high-quality outline
    // The five submission methods and their caches (the display lists, one a solid holding geometry
    // only, and the buffers), rebuilt when geometryNeedsRebuild marks them out of date.
    SubmissionCaches submission;
    SuperQuadricArray positions; // every solid of every layer: x, y, z per corner
    SuperQuadricArray normals;
    SuperQuadricArray texCoords;
    float lightSinAngle = 0.0f;
    float lightCosAngle = 0.0f;

    // The counts the arrays were last built with (empty until the first
    // rebuild, and after a rebuild whose memory could not be had).
    SuperQuadricGeometryLayout builtLayout;

    SuperQuadricsTests(int screenWidth, int screenHeight, std::string texturesDirectory,
                       std::string textureFileName, bool useMultiSample);
    // Releases memory only; GL objects are released in close().
    ~SuperQuadricsTests() override;

    std::vector<HUDLine> hudLines() const override;
    SceneFigures sceneFigures() const override;
    std::string heavyGeometryText() const override;

    // ---- Geometry and its submission ----

    // Sizes the arrays for the settings and fills them on all cores. When the
    // memory cannot be had, one line is printed and the arrays stay empty.
    void produceGeometry();
    // Draws every solid of every layer by the current method (setColors: the
    // colour pass; the outline pass sends no colours).
    void drawShapes(bool setColors);

    // The rebuild check that opens every draw: when a rebuild is due, records
    // the video memory and has the caches freed, the geometry produced and the
    // current method's cache built (the display lists are compiled by the draw
    // that follows). Coming back to USE_VBOS after a rebuild under another
    // method uploads the buffers again.
    void rebuildGeometryIfNeeded();

    // ---- Frame ----
    void updateLighting() override;
    void resizeDepthStencilFBO();
    // One pass over every solid: texturing, program, geometry (the outline pass unlit, in the
    // outline colour).
    void renderSuperQuadricsPass(bool outlinePass);

  protected:
    void applySceneTransform() override;
    void renderPass(bool environmentPass, bool outlinePass) override;
    FrameBufferObject* highQualityOutlineTarget() const override;
    void resizeTargets() override;
    SceneKeyResult applyTestKey(unsigned char key) override;
    SceneKeyResult applyTestSpecialKey(int key) override;
    void requestGeometryRebuild() override;
    void releaseTestResources() override;

  private:
    // The lighting values of a pass or shape; enforceColor in the outline pass.
    void setLightingProgram(bool enforceColor);
    void setLightingLODProgram(bool enforceColor);
};
