/*
 * Runs the shared construction, frame, resize, close and key handling of the two shaded scenes,
 * calling the test's hooks at fixed points. The constructor reads the capabilities before any
 * program is built, because the LOD build checks them. renderSceneTarget wraps the scene in the
 * double-size target, the wireframe line setup, the matrix push and the optional stencil outline,
 * and undoes each in reverse order. lodProgramsBuilt keeps the tessellation programs from being
 * built twice between construction and close.
 */
#include "framework/ShadedSceneTest.h"

#include "framework/PassTimer.h"
#include "framework/SceneNames.h"
#include "framework/ScenePasses.h"

#include <GL/freeglut.h>

#include <iostream>
#include <memory>

ShadedSceneTest::ShadedSceneTest(int screenWidth, int screenHeight, std::string texturesDirectory,
                                 std::string textureFileName, std::string modelsDirectory,
                                 std::string modelFileName, std::string modelLoaderDescriptorFileName,
                                 bool useMultiSample, ShadedSceneSettings& sceneSettings, bool programsOnFirstUse)
    : TestInterface(screenWidth, screenHeight, std::move(texturesDirectory), std::move(textureFileName),
                    std::move(modelsDirectory), std::move(modelFileName),
                    std::move(modelLoaderDescriptorFileName), useMultiSample),
      sceneSettings(sceneSettings)
{
    // This must come first: buildLightingLODShaders returns early unless capabilities.tessellation
    // is set.
    capabilities = detectSceneCapabilities(*driverInfo);

    // Fog is switched on per frame only.
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, 0.015f);

    initSceneLighting(sceneSettings);

    // The lazy path builds only the NO_USE program. The eager path builds every surface lighting
    // program and, where the driver tessellates, the LOD programs.
    if (programsOnFirstUse)
        buildLightingShader(Tessaloom::NO_USE);
    else
    {
        Tessaloom::initSurfaceLightingShaders(driverInfo, lightingShaders);
        buildLightingLODShaders();
    }

    prepareTexture();
}

void ShadedSceneTest::buildLightingLODShaders()
{
    // lodProgramsBuilt keeps the per-frame call in wireframe from building the programs again;
    // close resets it.
    if (!capabilities.tessellation || lodProgramsBuilt)
        return;
    Tessaloom::initSurfaceLightingLODShaders(driverInfo, lightingLODShaders);
    lodProgramsBuilt = true;
}

void ShadedSceneTest::buildLightingShader(int geometryShaderMode)
{
    // Out-of-range modes and modes whose slot already holds a program are ignored, so a pass may
    // call this every frame.
    if (geometryShaderMode < Tessaloom::NO_USE || geometryShaderMode >= Tessaloom::geometryShaderModeCount ||
        lightingShaders[geometryShaderMode])
        return;
    Tessaloom::initSurfaceLightingShader(driverInfo, geometryShaderMode, lightingShaders);
}

bool ShadedSceneTest::isTessellationActive() const
{
    return sceneSettings.isTessellationActive(capabilities);
}

std::string ShadedSceneTest::heavySettingsText() const
{
    // 2 for the high-quality outline, which wins when both switches are on, 1 for the plain
    // outline, else 0.
    const int outline = sceneSettings.useHighQualityOutline != 0 ? 2 : (sceneSettings.useOutline != 0 ? 1 : 0);
    return sceneHeavySettingsText(isTessellationActive() ? static_cast<int>(sceneSettings.tessellationLevel) : 0,
                                  heavyGeometryText(), outline, useMotionBlurForScene);
}

void ShadedSceneTest::clearSceneTarget() const
{
    const float* clear = backgroundColour();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClearStencil(0);
    // The stencil must start at 0: the outline's first pass marks covered pixels with 1, and the
    // second pass keeps only the rest.
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// ---- Frame ----

void ShadedSceneTest::renderScene()
{
    if (autoRotate != 0)
    {
        cameraAngleX += 1.0;
        cameraAngleY += 1.0;
    }

    // The HUD shows the new snapshot's memory figures from this frame on.
    if (reportMemoryAfterRebuild(sceneSettings.framesSinceRebuild, *driverInfo))
        updateHUD = true;

    requestVSync();

    renderFrameScenes();

    {
        const PassScope pass("hud");
        if (showUIInformation != 0)
            drawHUD();
        showFrameRate();
    }

    // After the HUD and the frame rate, so they are blurred with the scene.
    accumulateMotionBlur(*this, capabilities.amdati);

    finishFrame();
}

void ShadedSceneTest::applyCulling() const
{
    glDisable(GL_CULL_FACE);
}

void ShadedSceneTest::renderSceneTarget(bool environmentPass)
{
    FrameBufferObject* const target = highQualityOutlineTarget();
    const bool highQualityOutline =
        capabilities.depthStencil && sceneSettings.useHighQualityOutline != 0 && target != nullptr && !environmentPass;
    // The target and its composite; the scene drawn into it is timed as the scene.
    PassTimer& timer = PassTimer::instance();
    // The timer passes nest, with high-quality-outline outside and scene inside; they end in
    // reverse order below.
    if (highQualityOutline && timer.marksPasses())
        timer.beginPass("high-quality-outline");
    // The environment map's own picture is timed as that pass.
    if (!environmentPass && timer.marksPasses())
        timer.beginPass("scene");
    if (highQualityOutline)
    {
        // A target whose creation waits for its first pass is built (and reported) now.
        target->createIfPending();
        // This follows createIfPending, so the target's GL objects exist when it is bound.
        beginHighQualityOutline(*target, useMultiSample, capabilities.nvidia);
    }

    // The clear comes after the target is bound, so the double-size target is cleared and not the
    // window.
    clearSceneTarget();

    if (wireframe != 0)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // The tessellated programs exist before their lines are set up (they hold the setting).
    if (wireframe != 0 && isTessellationActive())
        buildLightingLODShaders();
    // Without wireframe, a default TessellatedLines, which records no change, is handed to
    // endTessellatedLines.
    const TessellatedLines lines =
        wireframe != 0 ? beginTessellatedLines(sceneSettings, capabilities, lightingLODShaders) : TessellatedLines();
    if (wireframe != 0)
        glDisable(GL_CULL_FACE);
    else
        applyCulling();

    // Before the scene transform: the lights stay put while the camera turns.
    updateLighting();

    glPushMatrix();
    applySceneTransform();

    applySceneFog(sceneSettings.useFog != 0, backgroundColour());

    const bool outline = (sceneSettings.useOutline != 0 || sceneSettings.useHighQualityOutline != 0) && !environmentPass;
    // The outline's callback always draws as a window pass (environmentPass false), since the
    // outline never runs in the environment pass.
    if (outline)
        drawWithStencilOutline(sceneSettings, capabilities, lightingLODShaders, hudTextColour(),
                               [this](bool outlinePass) { renderPass(false, outlinePass); });
    else
        renderPass(environmentPass, false);

    glPopMatrix();

    endTessellatedLines(lines);
    if (wireframe != 0)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (!environmentPass && timer.marksPasses())
        timer.endPass();

    // The double-size picture, scaled down onto the window.
    if (highQualityOutline)
        endHighQualityOutline(*this, *target, useMultiSample, capabilities.nvidia);
    if (highQualityOutline && timer.marksPasses())
        timer.endPass();
}

// ---- Resize and close ----

void ShadedSceneTest::changeSize(int width, int height)
{
    beginChangeSize(width, height);
    // The viewing transform is in place before resizeTargets, which expects it.
    gluLookAt(0.0, 0.0, 15.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    resizeTargets();
    // This comes after the targets are resized; it is skipped on ATI/AMD drivers, which have no
    // accumulation buffer.
    reloadAccumulationBuffer(*this, capabilities.amdati);

    endChangeSize();
}

void ShadedSceneTest::close()
{
    Tessaloom::deleteSurfaceLightingShaders(lightingShaders);
    // The LOD programs exist only where the driver tessellates; the flag is reset so that a later
    // build recreates them.
    if (capabilities.tessellation)
        Tessaloom::deleteSurfaceLightingLODShaders(lightingLODShaders);
    lodProgramsBuilt = false;

    releaseTestResources();

    glDeleteTextures(1, &textureName);
    textureName = 0;

    releaseBaseResources();
}

// ---- Keys ----

KeyOutcome ShadedSceneTest::applyKeyResult(const SceneKeyResult& result)
{
    if (!result.logLine.empty())
        std::cout << result.logLine << std::endl;
    if (result.rebuildCaches)
        requestGeometryRebuild();
    if (result.resetCamera)
        resetCamera();
    if (result.leaveMainLoop)
        glutLeaveMainLoop();
    // The HUD is marked for every key, even one that the table leaves without effect.
    updateHUD = true;
    return result.outcome;
}

KeyOutcome ShadedSceneTest::keyboard(unsigned char key, int, int)
{
    return applyKeyResult(applyTestKey(key));
}

KeyOutcome ShadedSceneTest::specialKeys(int key, int, int)
{
    return applyKeyResult(applyTestSpecialKey(key));
}
