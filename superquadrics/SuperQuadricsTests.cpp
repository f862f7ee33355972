/*
 * Runs test 2's frame. It produces the twelve solids of every layer into three double arrays,
 * hands them to the shared submission caches through a SubmissionGeometry adapter, and draws each
 * solid with its own translation, colour and primitive. Production happens inside drawShapes. A
 * key sets geometryNeedsRebuild; the next pass then wakes the production pool, marks the caches
 * out of date, and lets them call remakeArrays after freeing the old caches. builtLayout records
 * the counts actually produced, and both the adapter and the draw loop follow it rather than the
 * settings.
 */
#include "superquadrics/SuperQuadricsTests.h"

#include "framework/GLStateScopes.h"
#include "framework/ScenePasses.h"
#include "superquadrics/SuperQuadricProductionPool.h"
#include "superquadrics/SuperQuadricSceneGeometry.h"
#include "superquadrics/SuperQuadricSettings.h"
#include "superquadrics/SuperQuadricShapesProducer.h"
#include "superquadrics/SuperQuadricsControls.h"

#include <GL/freeglut.h>

#include <climits>
#include <iostream>

using namespace Tessaloom;

namespace
{
// The solids as the submission caches see them: one block of GL_DOUBLE arrays, and a display-list run for
// every solid of every layer. A marked rebuild produces them again, after the old caches are freed.
class SuperQuadricsGeometry final : public SubmissionGeometry
{
  public:
    explicit SuperQuadricsGeometry(SuperQuadricsTests& test) : test(test) {}

    // All layers share one set of arrays, so there is a single block.
    std::size_t blockCount() const override { return 1; }
    GeometryBlock clientBlock(std::size_t) const override
    {
        GeometryBlock block;
        block.arrays.type = GL_DOUBLE;
        block.arrays.positions.pointer = test.positions.data();
        block.arrays.normals.pointer = test.normals.data();
        block.arrays.texCoords.pointer = test.texCoords.data();
        // Three doubles per vertex. Empty arrays give 0 vertices.
        block.vertices = test.positions.size() / 3;
        return block;
    }
    std::size_t displayListRuns() const override
    {
        // One run for each solid of each layer. This matches the run index superQuadricPresetCount
        // * layer + preset used in drawShapes, and is 0 when builtLayout is empty.
        return static_cast<std::size_t>(superQuadricPresetCount) *
               static_cast<std::size_t>(test.builtLayout.repetition);
    }
    // Called by the caches from rebuildIfDue, after they have released their old objects.
    void remakeArrays() override { test.produceGeometry(); }

  private:
    SuperQuadricsTests& test;
};
} // namespace

SuperQuadricsTests::SuperQuadricsTests(int screenWidth, int screenHeight, std::string texturesDirectory,
                                       std::string textureFileName, bool useMultiSample)
    : SuperQuadricsSceneSettings(),
      ShadedSceneTest(screenWidth, screenHeight, std::move(texturesDirectory), std::move(textureFileName), "", "",
                      "", useMultiSample, *this)
{
    submission.reserveDisplayListName();

    // The target's GL objects are made by changeSize, which GLUT calls before the first frame.
    if (capabilities.highQualityOutline())
    {
        depthStencilFBO = new FrameBufferObject();
        depthStencilFBO->useDepthStencilRenderbuffer = true;
        depthStencilFBO->colourInternalFormat = GL_RGBA8;
        depthStencilFBO->colourFormat = GL_RGBA;
        depthStencilFBO->colourType = GL_UNSIGNED_BYTE;
    }

    clearSceneTarget();
}

SuperQuadricsTests::~SuperQuadricsTests()
{
    // A test destroyed without close() (no window close event) still frees its records' memory;
    // their GL objects went with the context.
    delete depthStencilFBO;
    depthStencilFBO = nullptr;
    // Swapping with an empty array releases the storage itself, not just the elements.
    SuperQuadricArray().swap(positions);
    SuperQuadricArray().swap(normals);
    SuperQuadricArray().swap(texCoords);
}

// ---- Frame ----

void SuperQuadricsTests::updateLighting()
{
    lightCosAngle = advanceLightAngle(lightCosAngle);
    lightSinAngle = advanceLightAngle(lightSinAngle);
    updateSceneLighting(*this, lightSinAngle, lightCosAngle);
}

void SuperQuadricsTests::applySceneTransform()
{
    applyCameraTransform();
}

void SuperQuadricsTests::renderPass(bool, bool outlinePass)
{
    renderSuperQuadricsPass(outlinePass);
}

FrameBufferObject* SuperQuadricsTests::highQualityOutlineTarget() const
{
    return depthStencilFBO;
}

void SuperQuadricsTests::renderSuperQuadricsPass(bool outlinePass)
{
    const bool shaded = currentLightingModel != FIXED_PIPELINE;
    // Sphere-map coordinates are generated only on the fixed pipeline; the shader paths ignore
    // them.
    const bool sphereMapGeneration = useSphericalMapping != 0 && !shaded;

    const PassTexturingScope texturing(useTexturing != 0, GL_DECAL, textureName, sphereMapGeneration);
    const PatchSizeScope patchSize(capabilities.tessellation);
    const ProgramScope program;

    if (capabilities.amdati)
        setSceneLightingStates(true);

    if (shaded)
    {
        // Advances once per shaded pass, so outline passes also move it.
        timer += 0.01f;
        if (isTessellationActive())
        {
            // Each triangle of the arrays becomes one patch of three vertices.
            glPatchParameteri(GL_PATCH_VERTICES, 3);
            setLightingLODProgram(outlinePass);
        }
        else
            setLightingProgram(outlinePass);
    }

    // Colours are set only in the normal pass. The outline pass keeps the colour enforced by its
    // program.
    drawShapes(!outlinePass);

    if (capabilities.amdati)
        setSceneLightingStates(false);
}

void SuperQuadricsTests::setLightingProgram(bool enforceColor)
{
    setSceneLightingUniforms(lightingShaders[currentGeometryShader].get(),
                             surfaceLightingValues(*this, blackOrWhiteBackground, timer, enforceColor));
}

void SuperQuadricsTests::setLightingLODProgram(bool enforceColor)
{
    setSceneLightingLODUniforms(lightingLODShaders[currentGeometryShader].get(), tessellationLODValues(*this),
                                surfaceLightingValues(*this, blackOrWhiteBackground, timer, enforceColor));
}

// ---- Resize and close ----

void SuperQuadricsTests::resizeTargets()
{
    if (capabilities.highQualityOutline())
        resizeDepthStencilFBO();
}

void SuperQuadricsTests::resizeDepthStencilFBO()
{
    if (depthStencilFBO != nullptr)
        ::resizeDepthStencilFBO(*depthStencilFBO, screenWidth, screenHeight);
}

void SuperQuadricsTests::releaseTestResources()
{
    // The production workers are joined before the GL objects and caches go.
    stopSuperQuadricProduction();

    // The FBO's GL objects are destroyed only when the high-quality outline is in use. The pointer
    // is cleared in every case.
    if (capabilities.highQualityOutline() && depthStencilFBO != nullptr)
    {
        depthStencilFBO->destroy();
        delete depthStencilFBO;
    }
    depthStencilFBO = nullptr;

    submission.freeCaches();
}

// ---- Keys and HUD ----

SceneKeyResult SuperQuadricsTests::applyTestKey(unsigned char key)
{
    return applySuperQuadricsKey(key, *this, *this, capabilities);
}

SceneKeyResult SuperQuadricsTests::applyTestSpecialKey(int key)
{
    return applySuperQuadricsSpecialKey(key, *this, *this, capabilities);
}

void SuperQuadricsTests::requestGeometryRebuild()
{
    geometryNeedsRebuild = true;
}

std::vector<HUDLine> SuperQuadricsTests::hudLines() const
{
    SuperQuadricsHUDFigures figures;
    figures.positionDoubles = positions.size();
    if (driverInfo != nullptr)
    {
        figures.videoMemoryText = driverInfo->videoMemoryText();
        figures.videoMemoryMegabytes = driverInfo->availableVideoMemoryMegabytes();
    }
    return superQuadricsHUDLines(*this, *this, capabilities, figures);
}

// ---- Geometry and its submission ----

std::string SuperQuadricsTests::heavyGeometryText() const
{
    return "layers " + std::to_string(geometryRepetition) + ", steps " + std::to_string(slices);
}

void SuperQuadricsTests::produceGeometry()
{
    // On failure builtLayout becomes empty, so the draw loop runs no layers and the caches count
    // no runs.
    if (rebuildSuperQuadricGeometry(positions, normals, texCoords, slices, segments, geometryRepetition,
                                    useGeometryExplosion != 0))
        builtLayout = {slices, segments, geometryRepetition};
    else
        builtLayout = {};
}

void SuperQuadricsTests::rebuildGeometryIfNeeded()
{
    // A key asked for new geometry, or none has been produced yet.
    const bool produce = geometryNeedsRebuild || submission.outOfDate();
    // produce is true on the first frame too, because the caches start out of date.
    if (produce)
    {
        // The production threads wake while the old geometry is freed, so that they are running when the
        // production starts.
        SuperQuadricProductionPool::shared().expectRun();
        // Taken before the old caches are freed: the HUD compares it with the current figure.
        memoryAtLastRebuild = driverInfo != nullptr ? driverInfo->availableVideoMemoryMegabytes() : 0;
        submission.markOutOfDate();
    }

    // The caches free the old display lists and buffers before the geometry is produced: the old caches
    // and the new arrays never take memory together.
    SuperQuadricsGeometry geometry(*this);
    // A shortfall of buffers is reported once per rebuild, not once per frame.
    if (submission.rebuildIfDue(currentVBOTest, geometry).buffersIncomplete)
        std::cout << "Not enough video memory for the super quadric vertex buffers: "
                     "USE_VBOS draws no solids until the next rebuild."
                  << std::endl;

    // The flag is cleared only when this call started the production, so a key pressed during the
    // frame is not lost.
    if (produce)
    {
        geometryNeedsRebuild = false;
        framesSinceRebuild = 0;
    }
}

void SuperQuadricsTests::drawShapes(bool setColors)
{
    rebuildGeometryIfNeeded();

    const SuperQuadricsGeometry geometry(*this);
    submission.beginPass(currentVBOTest, setColors, geometry);
    submission.useBlock(0);

    // Every layer and preset: translation, colour and primitive set here, outside any display list,
    // then the shape's vertices by the method.
    const bool tessellationActive = isTessellationActive();
    // Six corners per quad (two triangles). With 38 x 38 steps that is 8664 vertices per shape.
    const GLsizei verticesPerShape = 6 * builtLayout.slices * builtLayout.segments;
    for (int layer = 0; layer < builtLayout.repetition; ++layer)
    {
        for (int column = 0; column < 4; ++column)
        {
            for (int row = 0; row < 3; ++row)
            {
                // Same column-major numbering as superQuadricGridCell, so the preset's translation
                // matches this loop's column and row.
                const int preset = 3 * column + row;
                float translation[3];
                superQuadricGridTranslation(preset, translation);
                glPushMatrix();
                glTranslatef(translation[0], translation[1], translation[2]);

                if (setColors)
                {
                    float colour[4];
                    superQuadricShapeColour(preset, useColoredObjects != 0, colour);
                    glColor4fv(colour);
                }

                const SuperQuadricPrimitive primitive = superQuadricShapePrimitive(tessellationActive, preset);
                const bool switchesProgram =
                    primitive == SuperQuadricPrimitive::TRIANGLES_WITH_LIGHTING_PROGRAM;
                // This shape is drawn with the plain lighting program, and the LOD program is set
                // back afterwards. That is correct because this primitive only occurs while
                // tessellation is active.
                if (switchesProgram)
                {
                    glUseProgram(0);
                    setLightingProgram(!setColors);
                }

                PrimitiveRun shape;
                shape.primitive = primitive == SuperQuadricPrimitive::PATCHES ? GL_PATCHES : GL_TRIANGLES;
                // The shape's first double, divided by 3, gives its first vertex.
                shape.first = static_cast<GLint>(
                    superQuadricShapeOffset(builtLayout.slices, builtLayout.segments, layer, preset) / 3);
                shape.corners = verticesPerShape;
                submission.draw(shape, static_cast<std::size_t>(superQuadricPresetCount * layer + preset));

                if (switchesProgram)
                {
                    glUseProgram(0);
                    setLightingLODProgram(!setColors);
                }
                glPopMatrix();
            }
        }
    }
    submission.endPass();
}

SceneFigures SuperQuadricsTests::sceneFigures() const
{
    // Same figures as the HUD, plus whether a rebuild is still pending.
    return {static_cast<long long>(positions.size() / 9), static_cast<long long>(positions.size() / 3),
            geometryNeedsRebuild};
}
