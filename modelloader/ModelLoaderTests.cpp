#include "modelloader/ModelLoaderTests.h"

#include "framework/GLStateScopes.h"
#include "framework/PassTimer.h"
#include "framework/SceneKeyTable.h"
#include "framework/ScenePasses.h"
#include "framework/SceneUniformValues.h"

#include <GL/freeglut.h>

#include <iostream>

using namespace Tessaloom;

namespace
{
const float colouredModelColour[4] = {0.75f, 0.005f, 0.25f, 1.0f};
const float plainModelColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

ModelLoaderTests::ModelLoaderTests(int screenWidth, int screenHeight, std::string texturesDirectory,
                                   std::string textureFileName, std::string modelsDirectory,
                                   std::string modelFileName, std::string modelLoaderDescriptorFileName,
                                   bool useMultiSample, std::unique_ptr<ImportedTestData> imported)
    : ModelLoaderSettings(),
      ShadedSceneTest(screenWidth, screenHeight, std::move(texturesDirectory), std::move(textureFileName),
                      std::move(modelsDirectory), std::move(modelFileName),
                      std::move(modelLoaderDescriptorFileName), useMultiSample, *this,
                      /*programsOnFirstUse=*/true)
{
    caches.generateDisplayListName();
    // A model handed over from an earlier test holds what the same files would import.
    if (auto* handedOver = dynamic_cast<ImportedModel*>(imported.get()))
        model = std::move(handedOver->model);
    else
        model.loadModels(this->modelsDirectory, this->modelFileName, this->modelLoaderDescriptorFileName);
    modelLoadFailed = model.failedImports > 0;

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

    clearSceneTarget();
}

ModelLoaderTests::~ModelLoaderTests() = default;

std::unique_ptr<ImportedTestData> ModelLoaderTests::releaseImportedData()
{
    auto handedOver = std::make_unique<ImportedModel>();
    handedOver->model = std::move(model);
    return handedOver;
}

float ModelLoaderTests::sceneScaleFactor() const
{
    return model.modelScale < 1.0f ? 1.0f : model.modelScale;
}

ModelDrawSettings ModelLoaderTests::drawSettings(bool sendColours) const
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
    return settings;
}

void ModelLoaderTests::drawModel(bool sendColours, Tessaloom::OpenGLShaderSurfaceLightingLODModels* patchProgram)
{
    ModelDrawSettings settings = drawSettings(sendColours);
    settings.patchProgram = patchProgram;
    if (caches.drawModel(settings))
    {
        // The figure of the last snapshot: the video memory before this rebuild's cache exists.
        memoryAtLastRebuild = driverInfo->availableVideoMemoryMegabytes();
        framesSinceRebuild = 0;
    }
}

void ModelLoaderTests::updateLighting()
{
    lightAngle = advanceLightAngle(lightAngle);
    updateSceneLighting(*this, lightAngle, lightAngle);
}

void ModelLoaderTests::renderFrameScenes()
{
    if (capabilities.frameBufferObject && useEnvironmentMapping != 0)
        renderEnvironmentMap();
    renderSceneTarget(false);
}

void ModelLoaderTests::renderEnvironmentMap()
{
    const PassScope pass("environment-map");
    // The target is built by the first environment pass after each resize.
    environmentMappingFBO->createIfPending();
    disableQualityRendering(useMultiSample, capabilities.nvidia);
    environmentMappingFBO->beginRenderToTexture();
    renderSceneTarget(true);
    environmentMappingFBO->endRenderToTexture();
    enableQualityRendering(useMultiSample, capabilities.nvidia);
}

void ModelLoaderTests::applyCulling() const
{
    if (useBackFaceCulling == 0)
        glDisable(GL_CULL_FACE);
    else
    {
        glFrontFace(GL_CCW);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
}

void ModelLoaderTests::applySceneTransform()
{
    // Scale the model to 10 units, move it by the camera (divided by the scale, so the camera moves the
    // same distance on screen whatever the model's size), turn it and centre it.
    const float scale = model.modelScale;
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
}

void ModelLoaderTests::renderPass(bool environmentPass, bool outlinePass)
{
    renderModelPass(environmentPass, outlinePass);
}

FrameBufferObject* ModelLoaderTests::highQualityOutlineTarget() const
{
    return depthStencilFBO.get();
}

void ModelLoaderTests::renderModelPass(bool environmentPass, bool outlinePass)
{
    const bool fixedPipeline = currentLightingModel == FIXED_PIPELINE;
    const bool sphereMapGeneration =
        (useSphericalMapping != 0 || useEnvironmentMapping != 0) && fixedPipeline;
    // The environment pass draws untextured; the scene pass shows the environment map or the image.
    const bool environmentTexture =
        capabilities.frameBufferObject && useEnvironmentMapping != 0 && environmentMappingFBO;
    const PassTexturingScope texturing(useTexturing != 0 && !environmentPass,
                                       environmentTexture ? GL_MODULATE : GL_DECAL,
                                       environmentTexture ? environmentMappingFBO->colourTexture : textureName,
                                       sphereMapGeneration);
    const PatchSizeScope patchSize(capabilities.tessellation);
    const ProgramScope program;

    if (capabilities.amdati)
        setSceneLightingStates(true);

    Tessaloom::OpenGLShaderSurfaceLightingLODModels* patchProgram = nullptr;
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
            {
                // The LOD programs are built by the first pass that uses one.
                buildLightingLODShaders();
                // The program's first variant is the one of the first patch group.
                const int firstPatchSize = caches.firstPatchSize(drawSettings(!outlinePass));
                if (firstPatchSize > 0)
                    glPatchParameteri(GL_PATCH_VERTICES, firstPatchSize);
                patchProgram = lightingLODShaders[currentGeometryShader].get();
                setSceneLightingLODUniforms(patchProgram, tessellationLODValues(*this), values);
            }
            else
            {
                // A geometry-stage program is built by the first pass that uses it.
                buildLightingShader(currentGeometryShader);
                setSceneLightingUniforms(lightingShaders[currentGeometryShader].get(), values);
            }
        }
    }

    // The outline pass keeps the outline colour set by the stencil outline.
    if (!outlinePass)
        glColor4fv(useColoredObjects != 0 ? colouredModelColour : plainModelColour);

    // The outline pass sends no vertex colours either: the outline colour colours every vertex.
    drawModel(!outlinePass, patchProgram);

    if (capabilities.amdati)
        setSceneLightingStates(false);
}

void ModelLoaderTests::resizeTargets()
{
    if (capabilities.frameBufferObject && environmentMappingFBO)
    {
        std::cout << "Environment Mapping FBO Render-to-texture ratioFactor: " << 1 << std::endl;
        // Both targets are made by the first pass that renders into them, not here: most runs never
        // turn environment mapping or the high-quality outline on, and the driver clears every
        // attachment when it is made (the outline target is four times the window's size).
        environmentMappingFBO->createOnFirstUse(screenWidth, screenHeight);
        if (capabilities.depthStencil && depthStencilFBO)
            resizeDepthStencilFBO();
    }
}

void ModelLoaderTests::resizeDepthStencilFBO()
{
    ::resizeDepthStencilFBO(*depthStencilFBO, screenWidth, screenHeight, true);
}

SceneKeyResult ModelLoaderTests::applyTestKey(unsigned char key)
{
    return applyModelLoaderKey(key, *this, *this, capabilities);
}

SceneKeyResult ModelLoaderTests::applyTestSpecialKey(int key)
{
    return applyModelLoaderSpecialKey(key, *this, *this, capabilities);
}

void ModelLoaderTests::requestGeometryRebuild()
{
    caches.submission.markOutOfDate();
}

std::vector<HUDLine> ModelLoaderTests::hudLines() const
{
    ModelLoaderHUDFigures figures;
    figures.totalFaces = model.totalFaces;
    figures.totalVertices = model.totalVertices;
    figures.videoMemoryText = driverInfo->videoMemoryText();
    figures.availableVideoMemoryMegabytes = driverInfo->availableVideoMemoryMegabytes();
    return modelLoaderHUDLines(*this, *this, capabilities, figures);
}

void ModelLoaderTests::releaseTestResources()
{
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
    model.clear();
}

SceneFigures ModelLoaderTests::sceneFigures() const
{
    return {model.totalFaces, model.totalVertices, caches.submission.outOfDate()};
}
