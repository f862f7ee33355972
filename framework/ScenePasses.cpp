/*
 * Issues the GL state that the shaded scenes share: two lights and a material, fog, a stencil
 * outline pass, a high-quality outline drawn through a framebuffer, accumulation-buffer motion
 * blur, the shader uniform upload and a memory report after a rebuild. initSceneLighting sets the
 * lights up once, and updateSceneLighting moves them and reapplies shading and material each
 * frame. drawWithStencilOutline calls the caller's drawPass twice, first marking the object in the
 * stencil buffer and then drawing wide lines only outside it. Calls to beginTessellatedLines must
 * be paired with endTessellatedLines, and the returned TessellatedLines carries what to restore.
 * beginHighQualityOutline and endHighQualityOutline bracket rendering into the target, and the end
 * call draws its colour texture over the whole screen.
 */
#include "framework/ScenePasses.h"

#include "framework/PassTimer.h"
#include "shaders/SurfaceLightingShaders.h"

#include <iostream>

namespace
{
// The lights add no ambient of their own; the scene's ambient is the 0.4 grey light-model ambient
// set in initSceneLighting.
const float lightAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float lightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float lightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float globalAmbient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
const float shinySpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float dullSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// In GL, a position with w = 1 is a point light, and w = 0 makes the xyz a direction.
float lightW(int32_t usePositionalLights)
{
    return usePositionalLights != 0 ? 1.0f : 0.0f;
}

void setShadeModel(const ShadedSceneSettings& settings)
{
    glShadeModel(settings.useGouraudShading != 0 ? GL_SMOOTH : GL_FLAT);
}

// Specular highlights only for coloured objects.
void setMaterial(const ShadedSceneSettings& settings, GLenum faces)
{
    const bool shiny = settings.useColoredObjects != 0;
    glMaterialfv(faces, GL_SPECULAR, shiny ? shinySpecular : dullSpecular);
    // Uncoloured objects get zero specular and shininess 0, so they stay matte.
    glMaterialf(faces, GL_SHININESS, shiny ? 25.0f : 0.0f);
}

void setLight(GLenum light, const float position[4])
{
    glLightfv(light, GL_AMBIENT, lightAmbient);
    glLightfv(light, GL_DIFFUSE, lightDiffuse);
    glLightfv(light, GL_SPECULAR, lightSpecular);
    glLightfv(light, GL_POSITION, position);
    // Attenuation is 1 / (1 + 0.5d + 0.25d²), which GL applies only to positional lights. At
    // distance 2 this gives 1 / (1 + 1 + 1), a third of full strength.
    glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(light, GL_LINEAR_ATTENUATION, 0.5f);
    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.25f);
}
} // namespace

SceneCapabilities detectSceneCapabilities(const OpenGLDriverInfo& driverInfo)
{
    SceneCapabilities capabilities;
    capabilities.tessellation = driverInfo.tessellationSupported();
    capabilities.geometryShader = driverInfo.geometryShaderProgramsSupported();
    capabilities.frameBufferObject = driverInfo.frameBufferObjectsSupported();
    capabilities.depthStencil = driverInfo.packedDepthStencilSupported();
    capabilities.amdati = driverInfo.isAMDATI;
    capabilities.nvidia = driverInfo.isNvidia;
    capabilities.tessellatedLinesFault = tessellatedLinesFault(driverInfo.isMesa, driverInfo.renderer);
    return capabilities;
}

void initSceneLighting(const ShadedSceneSettings& settings)
{
    setShadeModel(settings);

    const float w = lightW(settings.usePositionalLights);
    // The two lights sit on opposite sides of the origin.
    const float light0Position[4] = {2.0f, 2.0f, -2.0f, w};
    const float light1Position[4] = {-2.0f, -2.0f, 2.0f, w};
    setLight(GL_LIGHT0, light0Position);
    setLight(GL_LIGHT1, light1Position);

    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    // Local-viewer specular and two-sided lighting, so back faces are lit as well.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);

    setSceneLightingStates(true);

    if (settings.useColoredObjects != 0)
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // Only front faces are set here; updateSceneLighting sets both sides on every frame.
    setMaterial(settings, GL_FRONT);
}

void updateSceneLighting(const ShadedSceneSettings& settings, float sinAngle, float cosAngle)
{
    setShadeModel(settings);
    setMaterial(settings, GL_FRONT_AND_BACK);
    const SceneLightPositions positions =
        sceneLightPositions(sinAngle, cosAngle, settings.usePositionalLights != 0);
    // GL transforms a light position by the modelview matrix current at this call, so the result
    // depends on the matrix the caller has set.
    glLightfv(GL_LIGHT0, GL_POSITION, positions.light0);
    glLightfv(GL_LIGHT1, GL_POSITION, positions.light1);
}

void applySceneFog(bool useFog, const float fogColour[4])
{
    if (useFog)
    {
        // The fog colour is set only when fog is switched on.
        glFogfv(GL_FOG_COLOR, fogColour);
        glEnable(GL_FOG);
    }
    else
        glDisable(GL_FOG);
}

namespace
{
// Each program's setting; returns the previous one of the first (they are set together).
bool setFacingFromNormal(Tessaloom::SurfaceLightingLODShaders& programs, bool on)
{
    // The result is the previous setting of the first non-null program, or false when every entry
    // is null.
    bool previous = false;
    bool first = true;
    for (auto& program : programs)
        if (program)
        {
            const bool was = program->setFacingFromNormal(on);
            previous = first ? was : previous;
            first = false;
        }
    return previous;
}
} // namespace

TessellatedLines beginTessellatedLines(const ShadedSceneSettings& settings, const SceneCapabilities& capabilities,
                                       Tessaloom::SurfaceLightingLODShaders& programs)
{
    TessellatedLines lines;
    // Without the driver fault or active tessellation, changed stays false, so endTessellatedLines
    // does nothing.
    if (!capabilities.tessellatedLinesFault || !settings.isTessellationActive(capabilities))
        return lines;
    lines.changed = true;
    // The software driver's line stages give each vertex an attribute more than the tessellation
    // stage laid out: smoothing reads one vertex past its output, and a fragment stage that asks
    // for gl_FrontFacing has it written past it (heap corruption). The same lines are drawn
    // unsmoothed, lit by variants that take the side from the normal.
    lines.smoothingWasOn = glIsEnabled(GL_LINE_SMOOTH) != GL_FALSE;
    // Smoothing is switched back on at the end only if it was on here.
    if (lines.smoothingWasOn)
        glDisable(GL_LINE_SMOOTH);
    lines.programs = &programs;
    // The earlier facing setting is kept, so the end call can restore it.
    lines.facingFromNormalWasOn = setFacingFromNormal(programs, true);
    return lines;
}

void endTessellatedLines(const TessellatedLines& lines)
{
    if (!lines.changed)
        return;
    if (lines.smoothingWasOn)
        glEnable(GL_LINE_SMOOTH);
    // lines keeps a pointer to the caller's programs, so they must still exist at this call.
    setFacingFromNormal(*lines.programs, lines.facingFromNormalWasOn);
}

void drawWithStencilOutline(const ShadedSceneSettings& settings, const SceneCapabilities& capabilities,
                            Tessaloom::SurfaceLightingLODShaders& programs, const float outlineColour[4],
                            const std::function<void(bool outlinePass)>& drawPass)
{
    glEnable(GL_STENCIL_TEST);
    // First pass: the stencil buffer gets 1 wherever a fragment passes the depth test (GL_REPLACE
    // on depth pass).
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    drawPass(false);

    const PassScope pass("outline");
    // Second pass: lines draw only where the stencil is not 1. Of the 5- or 10-pixel-wide lines,
    // only the part outside the filled object shows, which forms the rim.
    glStencilFunc(GL_NOTEQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    // For amdati, the lighting states are left as they are during the line pass.
    if (!capabilities.amdati)
        setSceneLightingStates(false);

    glColor4fv(outlineColour);
    glLineWidth(settings.useHighQualityOutline != 0 ? 10.0f : 5.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const TessellatedLines lines = beginTessellatedLines(settings, capabilities, programs);
    // The line pass runs inside the tessellated-lines workaround.
    drawPass(true);
    endTessellatedLines(lines);
    // Forced, not restored: the outline leaves polygons filled and lines 1 wide.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);

    if (!capabilities.amdati)
        setSceneLightingStates(true);
    glDisable(GL_STENCIL_TEST);
}

void beginHighQualityOutline(const FrameBufferObject& target, bool multiSample, bool nvidia)
{
    disableQualityRendering(multiSample, nvidia);
    // The target bound, the viewport saved and set to the target's size.
    target.beginRenderToTexture();
}

void endHighQualityOutline(TestInterface& test, const FrameBufferObject& target, bool multiSample,
                           bool nvidia)
{
    // The viewport restored, the window bound again.
    target.endRenderToTexture();
    enableQualityRendering(multiSample, nvidia);
    test.drawFullScreenTexturedQuad(target.colourTexture);
}

OutlineTargetLimits queryOutlineTargetLimits()
{
    OutlineTargetLimits limits;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &limits.maxRenderbufferSize);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxTextureSize);
    // GL_MAX_VIEWPORT_DIMS writes two values, width then height.
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    limits.maxViewportWidth = viewport[0];
    limits.maxViewportHeight = viewport[1];
    return limits;
}

void resizeDepthStencilFBO(FrameBufferObject& target, int screenWidth, int screenHeight, bool createOnFirstUse)
{
    // The size comes from the window size and the GL limits. A line about a lowered factor is
    // printed only when the helper returns text.
    const OutlineTargetSize size = outlineTargetSize(screenWidth, screenHeight, queryOutlineTargetLimits());
    const std::string lowered = outlineFactorLoweredLine(screenWidth, screenHeight, size);
    if (!lowered.empty())
        std::cout << lowered << std::endl;
    // The ratio factor is always printed as 1.
    std::cout << "Depth Stencil FBO Render-to-texture ratioFactor:\t  " << 1 << std::endl;
    std::cout << "Depth Stencil FBO Render-to-texture multiplicationFactor: " << size.factor << std::endl;
    // The first-use path creates the target; any later call destroys it and creates it again at
    // the new size.
    if (createOnFirstUse)
    {
        target.createOnFirstUse(size.width, size.height);
        return;
    }
    target.destroy();
    target.create(size.width, size.height);
}

void accumulateMotionBlur(TestInterface& test, bool amdati)
{
    // Skipped for amdati or when the scene's motion blur is off.
    if (amdati || !test.useMotionBlurForScene)
        return;
    const PassScope pass("motion-blur");
    if (test.resetAccumulationBuffer)
    {
        // After a reset, the accumulation buffer is cleared to the background grey and then loaded
        // with the current frame at weight 1. The blur therefore starts from this frame and not
        // from an older history. The flag is cleared so this happens once.
        const float grey = test.blackOrWhiteBackground ? 1.0f : 0.0f;
        glClearAccum(grey, grey, grey, 1.0f);
        glClear(GL_ACCUM_BUFFER_BIT);
        glAccum(GL_LOAD, 1.0f);
        test.resetAccumulationBuffer = false;
    }
    // accum = accum × size + frame × (1 − size), then copied back to the colour buffer. With a
    // size of 0.6, the old history keeps 60% and the new frame adds 40%.
    glAccum(GL_MULT, test.motionBlurSize);
    glAccum(GL_ACCUM, 1.0f - test.motionBlurSize);
    glAccum(GL_RETURN, 1.0f);
}

void reloadAccumulationBuffer(const TestInterface& test, bool amdati)
{
    if (amdati)
        return;
    // Does the same reload as the reset path of accumulateMotionBlur, but on every call and
    // without touching resetAccumulationBuffer.
    const float grey = test.blackOrWhiteBackground ? 1.0f : 0.0f;
    glClearAccum(grey, grey, grey, 1.0f);
    glClear(GL_ACCUM_BUFFER_BIT);
    glAccum(GL_LOAD, 1.0f);
}

void setSceneLightingUniforms(Tessaloom::OpenGLShaderSurfaceLightingModels* program,
                              const SurfaceLightingValues& values)
{
    // A null program is skipped, so callers can pass a program that was never built.
    if (program == nullptr)
        return;
    program->setUniforms(values.lightingModel, values.useOrenNayarDiffuseModel, values.sceneScaleFactor,
                         values.shrinkTriangles, values.normals, values.texturing, values.sphericalMapping,
                         values.environmentMapping, values.enforceColor, values.blackOrWhite, values.fog,
                         values.opacity, values.timer);
}

void setSceneLightingLODUniforms(Tessaloom::OpenGLShaderSurfaceLightingLODModels* program,
                                 const TessellationLODValues& lod, const SurfaceLightingValues& values)
{
    if (program == nullptr)
        return;
    program->setUniforms(lod.lodModel, lod.tessellationAlpha, lod.tessellationLevel,
                         lod.useAdaptiveTessellation, lod.useTrianglePositionAdaptiveTessellationMetric,
                         lod.useLightAdaptiveTessellationMetric, lod.useContourAdaptiveTessellationMetric,
                         values.lightingModel, values.useOrenNayarDiffuseModel, values.sceneScaleFactor,
                         values.shrinkTriangles, values.normals, values.texturing, values.sphericalMapping,
                         values.environmentMapping, values.enforceColor, values.blackOrWhite, values.fog,
                         values.opacity, values.timer);
}

bool reportMemoryAfterRebuild(int32_t& framesSinceRebuild, OpenGLDriverInfo& driverInfo)
{
    // The count stops at INT32_MAX instead of overflowing.
    if (framesSinceRebuild < INT32_MAX)
        ++framesSinceRebuild;
    // Only the call that brings the count to exactly 2 queries and prints memory and returns true.
    // For example, after a reset to 0, that is the second call.
    if (framesSinceRebuild != 2)
        return false;
    driverInfo.queryMemory();
    driverInfo.printMemory(std::cout);
    return true;
}
