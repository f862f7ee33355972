#include "superquadrics/SuperQuadricsTests.h"

#include "framework/SceneControls.h"
#include "framework/ScenePasses.h"
#include "superquadrics/SuperQuadricSceneGeometry.h"
#include "superquadrics/SuperQuadricSettings.h"
#include "superquadrics/SuperQuadricShapesProducer.h"
#include "superquadrics/SuperQuadricsControls.h"

#include <GL/freeglut.h>

#include <climits>
#include <iostream>

using namespace Tessaloom;

SuperQuadricsTests::SuperQuadricsTests(int screenWidth, int screenHeight, std::string texturesDirectory,
                                       std::string textureFileName, bool useMultiSample)
    : TestInterface(screenWidth, screenHeight, std::move(texturesDirectory), std::move(textureFileName), "",
                    "", "", useMultiSample),
      SuperQuadricsSceneSettings()
{
    capabilities = detectSceneCapabilities(*driverInfo);

    submission.reserveDisplayListName();

    // Fog is switched on per frame only.
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, 0.015f);

    initLighting();

    initSurfaceLightingShaders(driverInfo, lightingShaders);
    if (capabilities.tessellation)
        initSurfaceLightingLODShaders(driverInfo, lightingLODShaders);

    prepareTexture();

    // The target's GL objects are made by changeSize, which GLUT calls before the first frame.
    if (capabilities.highQualityOutline())
    {
        depthStencilFBO = new FrameBufferObject();
        depthStencilFBO->useDepthStencilRenderbuffer = true;
        depthStencilFBO->colourInternalFormat = GL_RGBA8;
        depthStencilFBO->colourFormat = GL_RGBA;
        depthStencilFBO->colourType = GL_UNSIGNED_BYTE;
    }

    const float* clear = backgroundColour();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

SuperQuadricsTests::~SuperQuadricsTests()
{
    // A test destroyed without close() (no window close event) still frees its records' memory;
    // their GL objects went with the context.
    delete depthStencilFBO;
    depthStencilFBO = nullptr;
    SuperQuadricArray().swap(positions);
    SuperQuadricArray().swap(normals);
    SuperQuadricArray().swap(texCoords);
}

// ---- Lighting ----

void SuperQuadricsTests::initLighting()
{
    initSceneLighting(*this);
}

void SuperQuadricsTests::updateLighting()
{
    lightCosAngle = advanceLightAngle(lightCosAngle);
    lightSinAngle = advanceLightAngle(lightSinAngle);
    updateSceneLighting(*this, lightSinAngle, lightCosAngle);
}

// ---- Frame ----

void SuperQuadricsTests::renderScene()
{
    if (autoRotate != 0)
    {
        cameraAngleX += 1.0;
        cameraAngleY += 1.0;
    }

    // The HUD shows the new snapshot's memory figures from this frame on.
    if (reportMemoryAfterRebuild(framesSinceRebuild, *driverInfo))
        updateHUD = true;

    requestVSync();

    renderSuperQuadricsScene();

    if (showUIInformation != 0)
        drawHUD();
    showFrameRate();

    // After the HUD and the frame rate, so they are blurred with the scene.
    accumulateMotionBlur(*this, capabilities.amdati);

    finishFrame();
}

void SuperQuadricsTests::renderSuperQuadricsScene()
{
    const bool highQualityOutline =
        capabilities.depthStencil && useHighQualityOutline != 0 && depthStencilFBO != nullptr;
    if (highQualityOutline)
        beginHighQualityOutline(*depthStencilFBO, useMultiSample, capabilities.nvidia);

    const float* clear = backgroundColour();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (wireframe != 0)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_CULL_FACE);

    // Before the camera transform: the lights stay put while the camera turns.
    updateLighting();

    glPushMatrix();
    applyCameraTransform();

    applySceneFog(useFog != 0, backgroundColour());

    if (useOutline != 0 || useHighQualityOutline != 0)
        drawWithStencilOutline(*this, capabilities, hudTextColour(),
                               [this](bool outlinePass) { renderSuperQuadricsPass(outlinePass); });
    else
        renderSuperQuadricsPass(false);

    glPopMatrix();

    if (wireframe != 0)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    // The double-size picture, scaled down onto the window.
    if (highQualityOutline)
        endHighQualityOutline(*this, *depthStencilFBO, useMultiSample, capabilities.nvidia);
}

void SuperQuadricsTests::renderSuperQuadricsPass(bool outlinePass)
{
    const bool shaded = currentLightingModel != FIXED_PIPELINE;
    const bool sphereMapGeneration = useSphericalMapping != 0 && !shaded;

    if (useTexturing != 0)
        beginPassTexturing(GL_DECAL, textureName, sphereMapGeneration);
    else
        glDisable(GL_TEXTURE_2D);

    if (capabilities.amdati)
        setSceneLightingStates(true);

    if (shaded)
    {
        timer += 0.01f;
        if (isTessellationActive())
        {
            glPatchParameteri(GL_PATCH_VERTICES, 3);
            setLightingLODProgram(outlinePass);
        }
        else
            setLightingProgram(outlinePass);
    }

    drawShapes(!outlinePass);

    if (shaded)
        glUseProgram(0);

    if (capabilities.amdati)
        setSceneLightingStates(false);

    if (useTexturing != 0)
        endPassTexturing(sphereMapGeneration);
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

void SuperQuadricsTests::changeSize(int width, int height)
{
    beginChangeSize(width, height);
    gluLookAt(0.0, 0.0, 15.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    if (capabilities.highQualityOutline())
        resizeDepthStencilFBO();
    reloadAccumulationBuffer(*this, capabilities.amdati);

    endChangeSize();
}

void SuperQuadricsTests::resizeDepthStencilFBO()
{
    if (depthStencilFBO != nullptr)
        ::resizeDepthStencilFBO(*depthStencilFBO, screenWidth, screenHeight);
}

void SuperQuadricsTests::close()
{
    stopSuperQuadricProduction();
    deleteSurfaceLightingShaders(lightingShaders);
    if (capabilities.tessellation)
        deleteSurfaceLightingLODShaders(lightingLODShaders);

    if (capabilities.highQualityOutline() && depthStencilFBO != nullptr)
    {
        depthStencilFBO->destroy();
        delete depthStencilFBO;
    }
    depthStencilFBO = nullptr;

    submission.freeDisplayLists();
    deleteGeometryBuffers();
    glDeleteTextures(1, &textureName);

    releaseBaseResources();
}

// ---- Keys and HUD ----

void SuperQuadricsTests::keyboard(unsigned char key, int, int)
{
    SceneView view = sceneViewOf(*this);
    const SceneKeyResult result = applySuperQuadricsKey(key, *this, view, capabilities);
    storeSceneView(*this, view);
    if (result.resetCamera)
        resetCamera();
    if (!result.logLine.empty())
        std::cout << result.logLine << std::endl;
    if (result.leaveMainLoop)
        glutLeaveMainLoop();
    updateHUD = true;
}

void SuperQuadricsTests::specialKeys(int key, int, int)
{
    SceneView view = sceneViewOf(*this);
    const SceneKeyResult result = applySuperQuadricsSpecialKey(key, *this, view, capabilities);
    storeSceneView(*this, view);
    if (!result.logLine.empty())
        std::cout << result.logLine << std::endl;
    updateHUD = true;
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
    return superQuadricsHUDLines(*this, sceneViewOf(*this), capabilities, figures);
}

// ---- Geometry and its submission ----

bool SuperQuadricsTests::isTessellationActive() const
{
    return SuperQuadricsSceneSettings::isTessellationActive(capabilities);
}

HeavySettings SuperQuadricsTests::heavySettings() const
{
    HeavySettings settings = TestInterface::heavySettings();
    settings.shadedScene = true;
    settings.tessellationLevel = isTessellationActive() ? static_cast<int>(tessellationLevel) : 0;
    settings.layers = geometryRepetition;
    settings.steps = slices;
    settings.outline = useHighQualityOutline != 0 ? 2 : (useOutline != 0 ? 1 : 0);
    return settings;
}

void SuperQuadricsTests::produceGeometry()
{
    if (rebuildSuperQuadricGeometry(positions, normals, texCoords, slices, segments, geometryRepetition,
                                    useGeometryExplosion != 0))
        builtLayout = {slices, segments, geometryRepetition};
    else
        builtLayout = {};
}

void SuperQuadricsTests::uploadGeometryBuffers()
{
    // (The largest array, 1 080 000 000 bytes, fits the int the size query returns.)
    auto upload = [](GLuint& buffer, const SuperQuadricArray& array)
    {
        const UploadedBuffer uploaded =
            uploadStaticBuffer(GL_ARRAY_BUFFER, array.size() * sizeof(double), array.data());
        buffer = uploaded.name;
        return uploaded.complete;
    };
    const bool positionsUploaded = upload(positionBuffer, positions);
    const bool normalsUploaded = upload(normalBuffer, normals);
    const bool texCoordsUploaded = upload(texCoordBuffer, texCoords);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    geometryBuffersComplete = positionsUploaded && normalsUploaded && texCoordsUploaded;
    if (!geometryBuffersComplete)
        std::cout << "Not enough video memory for the super quadric vertex buffers: "
                     "USE_VBOS draws no solids until the next rebuild."
                  << std::endl;
}

void SuperQuadricsTests::deleteGeometryBuffers()
{
    for (GLuint* buffer : {&texCoordBuffer, &normalBuffer, &positionBuffer})
    {
        if (glIsBuffer(*buffer))
            glDeleteBuffers(1, buffer);
    }
    geometryBuffersComplete = false;
}

void SuperQuadricsTests::rebuildGeometryIfNeeded()
{
    if (!geometryNeedsRebuild)
        return;

    // Taken before the old caches are freed: the HUD compares it with the current figure.
    memoryAtLastRebuild = driverInfo != nullptr ? driverInfo->availableVideoMemoryMegabytes() : 0;
    submission.freeDisplayLists();
    deleteGeometryBuffers();

    produceGeometry();

    if (currentVBOTest == USE_VBOS)
        uploadGeometryBuffers();
    else if (currentVBOTest == USE_DISPLAY_LISTS)
        submission.prepareDisplayLists(static_cast<std::size_t>(superQuadricPresetCount) *
                                           static_cast<std::size_t>(builtLayout.repetition),
                                       false);

    geometryNeedsRebuild = false;
    framesSinceRebuild = 0;
}

AttributeArrays SuperQuadricsTests::geometryArrays() const
{
    AttributeArrays arrays;
    arrays.type = GL_DOUBLE;
    if (currentVBOTest != USE_VBOS)
    {
        arrays.positions.pointer = positions.data();
        arrays.normals.pointer = normals.data();
        arrays.texCoords.pointer = texCoords.data();
    }
    // Buffers left incomplete by an upload that ran out of memory are never drawn from.
    else if (geometryBuffersComplete)
    {
        arrays.positions.buffer = positionBuffer;
        arrays.normals.buffer = normalBuffer;
        arrays.texCoords.buffer = texCoordBuffer;
    }
    return arrays;
}

void SuperQuadricsTests::drawShapes(bool setColors)
{
    rebuildGeometryIfNeeded();
    // A rebuild under another method freed the buffers; coming back to this
    // method uploads the arrays again instead of drawing from deleted names.
    if (currentVBOTest == USE_VBOS && !geometryBuffersComplete && !glIsBuffer(positionBuffer))
        uploadGeometryBuffers();

    submission.beginPass(currentVBOTest, setColors);
    submission.useArrays(geometryArrays());

    // Every layer and preset: translation, colour and primitive set here, outside any display list,
    // then the shape's vertices by the method.
    const bool tessellationActive = isTessellationActive();
    const GLsizei verticesPerShape = 6 * builtLayout.slices * builtLayout.segments;
    for (int layer = 0; layer < builtLayout.repetition; ++layer)
    {
        for (int column = 0; column < 4; ++column)
        {
            for (int row = 0; row < 3; ++row)
            {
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
                if (switchesProgram)
                {
                    glUseProgram(0);
                    setLightingProgram(!setColors);
                }

                PrimitiveRun shape;
                shape.primitive = primitive == SuperQuadricPrimitive::PATCHES ? GL_PATCHES : GL_TRIANGLES;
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
