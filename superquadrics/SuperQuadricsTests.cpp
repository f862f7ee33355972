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

    geometryDisplayList = glGenLists(1);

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

    const bool setColors = !outlinePass;
    switch (currentVBOTest)
    {
    case USE_NO_CACHING_METHOD_1:
    case USE_NO_CACHING_METHOD_2:
        drawShapesImmediate(false, setColors);
        break;
    case USE_VERTEX_ARRAYS:
        drawShapesVertexArrays(setColors);
        break;
    case USE_DISPLAY_LISTS:
        drawShapesDisplayList(setColors);
        break;
    default:
        drawShapesBuffers(setColors);
        break;
    }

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

    if (glIsList(geometryDisplayList))
        glDeleteLists(geometryDisplayList, 1);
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
    auto upload = [](GLuint& buffer, const SuperQuadricArray& array)
    {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(array.size() * sizeof(double)), array.data(),
                     GL_STATIC_DRAW);
        // A store the driver could not allocate is left empty: never draw from it.
        // (The largest array, 1 080 000 000 bytes, fits the int the query returns.)
        GLint size = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        return static_cast<std::size_t>(size) == array.size() * sizeof(double);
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

void SuperQuadricsTests::rebuildGeometryIfNeeded(bool setColors)
{
    if (!geometryNeedsRebuild)
        return;

    // Taken before the old caches are freed: the HUD compares it with the current figure.
    memoryAtLastRebuild = driverInfo != nullptr ? driverInfo->availableVideoMemoryMegabytes() : 0;
    if (glIsList(geometryDisplayList))
        glDeleteLists(geometryDisplayList, 1);
    deleteGeometryBuffers();

    produceGeometry();

    if (currentVBOTest == USE_VBOS)
        uploadGeometryBuffers();
    else if (currentVBOTest == USE_DISPLAY_LISTS)
    {
        glNewList(geometryDisplayList, GL_COMPILE);
        drawShapesImmediate(true, setColors);
        glEndList();
    }

    geometryNeedsRebuild = false;
    framesSinceRebuild = 0;
}

template <typename DrawShape>
void SuperQuadricsTests::forEachShape(VBOTestMode method, bool setColors, DrawShape draw)
{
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

                const SuperQuadricPrimitive primitive =
                    superQuadricShapePrimitive(method, tessellationActive, layer, preset);
                const bool switchesProgram =
                    primitive == SuperQuadricPrimitive::TRIANGLES_WITH_LIGHTING_PROGRAM;
                if (switchesProgram)
                {
                    glUseProgram(0);
                    setLightingProgram(!setColors);
                }

                const std::size_t firstVertex =
                    superQuadricShapeOffset(builtLayout.slices, builtLayout.segments, layer, preset) / 3;
                draw(primitive == SuperQuadricPrimitive::PATCHES ? GL_PATCHES : GL_TRIANGLES,
                     static_cast<GLint>(firstVertex), verticesPerShape);

                if (switchesProgram)
                {
                    glUseProgram(0);
                    setLightingLODProgram(!setColors);
                }
                glPopMatrix();
            }
        }
    }
}

void SuperQuadricsTests::drawShapesImmediate(bool compiling, bool setColors)
{
    if (!compiling)
        rebuildGeometryIfNeeded(setColors);

    const bool scalarArguments = currentVBOTest == USE_NO_CACHING_METHOD_1 && !compiling;
    const double* position = positions.data();
    const double* normal = normals.data();
    const double* texCoord = texCoords.data();

    forEachShape(currentVBOTest, setColors,
                 [&](GLenum primitive, GLint firstVertex, GLsizei vertexCount)
                 {
                     glBegin(primitive);
                     for (GLint vertex = firstVertex; vertex < firstVertex + vertexCount; ++vertex)
                     {
                         const double* n = normal + 3 * static_cast<std::size_t>(vertex);
                         const double* t = texCoord + 2 * static_cast<std::size_t>(vertex);
                         const double* p = position + 3 * static_cast<std::size_t>(vertex);
                         if (scalarArguments)
                         {
                             glNormal3d(n[0], n[1], n[2]);
                             glMultiTexCoord2d(GL_TEXTURE0, t[0], t[1]);
                             glVertex3d(p[0], p[1], p[2]);
                         }
                         else
                         {
                             glNormal3dv(n);
                             glMultiTexCoord2dv(GL_TEXTURE0, t);
                             glVertex3dv(p);
                         }
                     }
                     glEnd();
                 });
}

void SuperQuadricsTests::drawShapesVertexArrays(bool setColors)
{
    rebuildGeometryIfNeeded(setColors);

    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glTexCoordPointer(2, GL_DOUBLE, 0, texCoords.data());
    glNormalPointer(GL_DOUBLE, 0, normals.data());
    glVertexPointer(3, GL_DOUBLE, 0, positions.data());

    forEachShape(USE_VERTEX_ARRAYS, setColors,
                 [](GLenum primitive, GLint firstVertex, GLsizei vertexCount)
                 { glDrawArrays(primitive, firstVertex, vertexCount); });

    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void SuperQuadricsTests::drawShapesDisplayList(bool setColors)
{
    rebuildGeometryIfNeeded(setColors);
    glCallList(geometryDisplayList);
}

void SuperQuadricsTests::drawShapesBuffers(bool setColors)
{
    rebuildGeometryIfNeeded(setColors);
    // A rebuild under another method freed the buffers; coming back to this
    // method uploads the arrays again instead of drawing from deleted names.
    if (!geometryBuffersComplete && !glIsBuffer(positionBuffer))
        uploadGeometryBuffers();

    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, texCoordBuffer);
    glTexCoordPointer(2, GL_DOUBLE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
    glNormalPointer(GL_DOUBLE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, positionBuffer);
    glVertexPointer(3, GL_DOUBLE, 0, nullptr);

    // Buffers left incomplete by an upload that ran out of memory are never drawn from.
    if (geometryBuffersComplete)
        forEachShape(USE_VBOS, setColors,
                     [](GLenum primitive, GLint firstVertex, GLsizei vertexCount)
                     { glDrawArrays(primitive, firstVertex, vertexCount); });

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
