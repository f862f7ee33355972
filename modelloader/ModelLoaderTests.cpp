#include "modelloader/ModelLoaderTests.h"

#include "framework/SceneControls.h"
#include "framework/ScenePasses.h"
#include "framework/SceneUniformValues.h"

#include <GL/freeglut.h>

#include <iostream>

using namespace Tessaloom;

namespace
{
const float colouredModelColour[4] = {0.75f, 0.005f, 0.25f, 1.0f};
const float plainModelColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void clearTarget(const float* colour)
{
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
} // namespace

ModelLoaderTests::ModelLoaderTests(int screenWidth, int screenHeight, std::string texturesDirectory,
                                   std::string textureFileName, std::string modelsDirectory,
                                   std::string modelFileName, std::string modelLoaderDescriptorFileName,
                                   bool useMultiSample)
    : TestInterface(screenWidth, screenHeight, std::move(texturesDirectory), std::move(textureFileName),
                    std::move(modelsDirectory), std::move(modelFileName),
                    std::move(modelLoaderDescriptorFileName), useMultiSample)
{
    capabilities = detectSceneCapabilities(*driverInfo);
    caches.generateDisplayListName();

    // Fog is switched on per frame only.
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, 0.015f);

    initLighting();

    initSurfaceLightingShaders(driverInfo, lightingShaders);
    if (capabilities.tessellation)
        initSurfaceLightingLODShaders(driverInfo, lightingLODShaders);

    prepareTexture();
    model.loadModels(this->modelsDirectory, this->modelFileName, this->modelLoaderDescriptorFileName);

    if (capabilities.frameBufferObject)
    {
        environmentMappingFBO = std::make_unique<FrameBufferObject>();
        environmentMappingFBO->useDepthRenderbuffer = true;
        if (capabilities.depthStencil)
        {
            depthStencilFBO = std::make_unique<FrameBufferObject>();
            depthStencilFBO->useDepthStencilRenderbuffer = true;
        }
    }

    clearTarget(backgroundColour());
}

ModelLoaderTests::~ModelLoaderTests() = default;

bool ModelLoaderTests::isTessellationActive() const
{
    return ShadedSceneSettings::isTessellationActive(capabilities);
}

HeavySettings ModelLoaderTests::heavySettings() const
{
    HeavySettings settings = TestInterface::heavySettings();
    settings.shadedScene = true;
    settings.tessellationLevel = isTessellationActive() ? static_cast<int>(tessellationLevel) : 0;
    settings.outline = useHighQualityOutline != 0 ? 2 : (useOutline != 0 ? 1 : 0);
    return settings;
}

float ModelLoaderTests::sceneScaleFactor() const
{
    return model.modelScale < 1.0f ? 1.0f : model.modelScale;
}

void ModelLoaderTests::drawModel(bool sendColours)
{
    ModelDrawSettings settings;
    settings.sendColours = sendColours;
    // The colour pass starts every group from the model colour; the outline pass keeps the outline colour.
    if (sendColours)
        settings.groupColour = useColoredObjects != 0 ? colouredModelColour : plainModelColour;
    settings.method = currentVBOTest;
    settings.tessellationActive = isTessellationActive();
    settings.maxPatchVertices = driverInfo->maxPatchVertices;
    // The geometry-stage modes switch display lists to a rebuild (F7-F9, F10-F12), so the
    // compiled primitives follow this flag.
    settings.geometryStageActive = capabilities.geometryShader && currentGeometryShader != Tessaloom::NO_USE;
    if (caches.drawModel(settings))
    {
        // The figure of the last snapshot: the video memory before this rebuild's cache exists.
        memoryAtLastRebuild = driverInfo->availableVideoMemoryMegabytes();
        framesSinceRebuild = 0;
    }
}

void ModelLoaderTests::initLighting()
{
    initSceneLighting(*this);
}

void ModelLoaderTests::updateLighting()
{
    lightAngle = advanceLightAngle(lightAngle);
    updateSceneLighting(*this, lightAngle, lightAngle);
}

void ModelLoaderTests::renderScene()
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

    if (capabilities.frameBufferObject && useEnvironmentMapping != 0)
        renderEnvironmentMap();
    renderModelScene(false);

    if (showUIInformation != 0)
        drawHUD();
    showFrameRate();

    accumulateMotionBlur(*this, capabilities.amdati);
    finishFrame();
}

void ModelLoaderTests::renderEnvironmentMap()
{
    disableQualityRendering(useMultiSample, capabilities.nvidia);
    environmentMappingFBO->beginRenderToTexture();
    renderModelScene(true);
    environmentMappingFBO->endRenderToTexture();
    enableQualityRendering(useMultiSample, capabilities.nvidia);
}

void ModelLoaderTests::renderModelScene(bool environmentPass)
{
    const bool highQualityTarget =
        capabilities.depthStencil && depthStencilFBO && useHighQualityOutline != 0 && !environmentPass;
    if (highQualityTarget)
        beginHighQualityOutline(*depthStencilFBO, useMultiSample, capabilities.nvidia);

    clearTarget(backgroundColour());

    if (wireframe != 0)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (wireframe != 0 || useBackFaceCulling == 0)
        glDisable(GL_CULL_FACE);
    else
    {
        glFrontFace(GL_CCW);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }

    updateLighting();

    // Scale the model to 10 units, move it by the camera (divided by the scale, so the camera moves the
    // same distance on screen whatever the model's size), turn it and centre it.
    const float scale = model.modelScale;
    glPushMatrix();
    glScalef(scale, scale, scale);
    // With no model imported the scale is 0 and the scene empty: the translation is then left out.
    if (scale != 0.0f)
    {
        const double s = scale;
        glTranslated(cameraPanX / s, cameraPanY / s, -(cameraDistance / s));
    }
    glRotated(-cameraAngleX, 1.0, 0.0, 0.0);
    glRotated(cameraAngleY, 0.0, 1.0, 0.0);
    glTranslatef(-model.sceneCenter[0], -model.sceneCenter[1], -model.sceneCenter[2]);

    applySceneFog(useFog != 0, backgroundColour());

    if ((useOutline == 0 && useHighQualityOutline == 0) || environmentPass)
        renderModelPass(environmentPass, false);
    else
        drawWithStencilOutline(*this, capabilities, hudTextColour(),
                               [this](bool outlinePass) { renderModelPass(false, outlinePass); });

    glPopMatrix();
    if (wireframe != 0)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    if (highQualityTarget)
        endHighQualityOutline(*this, *depthStencilFBO, useMultiSample, capabilities.nvidia);
}

void ModelLoaderTests::renderModelPass(bool environmentPass, bool outlinePass)
{
    const bool fixedPipeline = currentLightingModel == FIXED_PIPELINE;
    const bool sphereMapGeneration =
        (useSphericalMapping != 0 || useEnvironmentMapping != 0) && fixedPipeline;
    if (useTexturing != 0 && !environmentPass)
    {
        if (capabilities.frameBufferObject && useEnvironmentMapping != 0 && environmentMappingFBO)
        {
            glActiveTexture(GL_TEXTURE0);
            beginPassTexturing(GL_MODULATE, environmentMappingFBO->colourTexture, sphereMapGeneration);
        }
        else
            beginPassTexturing(GL_DECAL, textureName, sphereMapGeneration);
    }
    else
        glDisable(GL_TEXTURE_2D);

    if (capabilities.amdati)
        setSceneLightingStates(true);

    const bool knownProgram =
        currentGeometryShader >= NO_USE && currentGeometryShader <= CREATE_NORMAL_GEOMETRY;
    if (!fixedPipeline)
    {
        timer += 0.01f;
        SurfaceLightingValues values =
            surfaceLightingValues(*this, blackOrWhiteBackground, timer, outlinePass);
        values.sceneScaleFactor = sceneScaleFactor();
        values.texturing = useTexturing != 0 && !environmentPass;
        values.environmentMapping = useEnvironmentMapping != 0;
        if (knownProgram)
        {
            if (capabilities.tessellation && useTessellationLOD)
                setSceneLightingLODUniforms(lightingLODShaders[currentGeometryShader].get(),
                                            tessellationLODValues(*this), values);
            else
                setSceneLightingUniforms(lightingShaders[currentGeometryShader].get(), values);
        }
    }

    // The outline pass keeps the outline colour set by the stencil outline.
    if (!outlinePass)
        glColor4fv(useColoredObjects != 0 ? colouredModelColour : plainModelColour);

    // The outline pass sends no vertex colours either: the outline colour colours every vertex.
    drawModel(!outlinePass);

    if (!fixedPipeline && knownProgram)
        glUseProgram(0);
    if (capabilities.amdati)
        setSceneLightingStates(false);
    if (useTexturing != 0)
        endPassTexturing(sphereMapGeneration);
}

void ModelLoaderTests::changeSize(int width, int height)
{
    beginChangeSize(width, height);
    gluLookAt(0.0, 0.0, 15.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    if (capabilities.frameBufferObject && environmentMappingFBO)
    {
        std::cout << "Environment Mapping FBO Render-to-texture ratioFactor: " << 1 << std::endl;
        environmentMappingFBO->destroy();
        environmentMappingFBO->create(screenWidth, screenHeight);
        if (capabilities.depthStencil && depthStencilFBO)
            resizeDepthStencilFBO();
    }
    reloadAccumulationBuffer(*this, capabilities.amdati);

    endChangeSize();
}

void ModelLoaderTests::resizeDepthStencilFBO()
{
    ::resizeDepthStencilFBO(*depthStencilFBO, screenWidth, screenHeight);
}

void ModelLoaderTests::applyKeyResult(const SceneKeyResult& result, const SceneView& view)
{
    storeSceneView(*this, view);
    if (!result.logLine.empty())
        std::cout << result.logLine << std::endl;
    if (result.rebuildCaches)
        caches.cachesNeedRebuild = true;
    if (result.resetCamera)
        resetCamera();
    if (result.leaveMainLoop)
        glutLeaveMainLoop();
    updateHUD = true;
}

void ModelLoaderTests::keyboard(unsigned char key, int, int)
{
    SceneView view = sceneViewOf(*this);
    const SceneKeyResult result = applyModelLoaderKey(key, *this, view, capabilities);
    applyKeyResult(result, view);
}

void ModelLoaderTests::specialKeys(int key, int, int)
{
    SceneView view = sceneViewOf(*this);
    const SceneKeyResult result = applyModelLoaderSpecialKey(key, *this, view, capabilities);
    applyKeyResult(result, view);
}

std::vector<HUDLine> ModelLoaderTests::hudLines() const
{
    ModelLoaderHUDFigures figures;
    figures.totalFaces = model.totalFaces;
    figures.totalVertices = model.totalVertices;
    figures.videoMemoryText = driverInfo->videoMemoryText();
    figures.availableVideoMemoryMegabytes = driverInfo->availableVideoMemoryMegabytes();
    return modelLoaderHUDLines(*this, sceneViewOf(*this), capabilities, figures);
}

void ModelLoaderTests::close()
{
    deleteSurfaceLightingShaders(lightingShaders);
    if (capabilities.tessellation)
        deleteSurfaceLightingLODShaders(lightingLODShaders);

    if (environmentMappingFBO)
    {
        environmentMappingFBO->destroy();
        environmentMappingFBO.reset();
    }
    if (depthStencilFBO)
    {
        depthStencilFBO->destroy();
        depthStencilFBO.reset();
    }

    caches.release();
    glDeleteTextures(1, &textureName);
    textureName = 0;
    model.clear();

    releaseBaseResources();
}
