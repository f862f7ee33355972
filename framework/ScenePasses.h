#pragma once
// The GL passes that the two shaded scenes (tests 2 and 3) share: the two
// moving lights, fog, the texture of a pass, the stencil outline and its
// high-quality form through a double-size framebuffer object, accumulation-
// buffer motion blur, and sending the lighting values to the programs.
//
// Each function is a short sequence of fixed-function calls in the order the
// scenes need them; the decisions and values come from the plain data of
// ShadedSceneSettings, SceneUniformValues and ScenePlanning (light angles and
// positions, the size of the high-quality outline's target). All need the window's GL context
// on the calling thread.
//
// The six lighting states are GL_LIGHTING, GL_NORMALIZE, GL_LIGHT0, GL_LIGHT1,
// GL_COLOR_MATERIAL and GL_VERTEX_PROGRAM_TWO_SIDE.

#include "framework/ScenePlanning.h"
#include "framework/SceneUniformValues.h"
#include "framework/ShadedSceneSettings.h"
#include "framework/TestInterface.h"
#include "gl/FrameBufferObject.h"
#include "gl/OpenGLDriverInfo.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"
#include "shaders/SurfaceLightingShaders.h"

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <string>

// ---- Driver ----

// The driver's answers for the scenes: GLSL levels and vendor from driverInfo,
// the extensions it reports (gl/OpenGLDriverInfo.h).
SceneCapabilities detectSceneCapabilities(const OpenGLDriverInfo& driverInfo);

// ---- GL ----


// Once, at construction: shade model, the two lights' colours, attenuation and
// starting positions, the light model, the six lighting states and the
// material of the front faces.
void initSceneLighting(const ShadedSceneSettings& settings);

// Every scene pass, before the camera transform (so the lights do not turn
// with the camera): shade model, material of both faces, and the light
// positions for the angles, already advanced by the caller.
void updateSceneLighting(const ShadedSceneSettings& settings, float sinAngle, float cosAngle);

// Exponential fog in the given colour (the background's), or no fog.
void applySceneFog(bool useFog, const float fogColour[4]);

// Before drawing polygons as lines (wireframe, the outline pass): where the driver
// overruns its tessellation output in its line stages (capabilities.tessellatedLinesFault)
// and tessellation is active, switches GL_LINE_SMOOTH off and has the tessellated programs
// draw lit surfaces with variants that take a polygon's side from its normal instead of
// gl_FrontFacing (OpenGLShaderSurfaceLightingLODModels::setFacingFromNormal on each of
// `programs`). Returns what
// it changed; endTessellatedLines puts both back as they were. Elsewhere nothing changes.
struct TessellatedLines
{
    bool changed = false;
    bool smoothingWasOn = false;
    bool facingFromNormalWasOn = false;
    Tessaloom::SurfaceLightingLODShaders* programs = nullptr;
};
TessellatedLines beginTessellatedLines(const ShadedSceneSettings& settings, const SceneCapabilities& capabilities,
                                       Tessaloom::SurfaceLightingLODShaders& programs);
void endTessellatedLines(const TessellatedLines& lines);

// The stencil outline. drawPass(outlinePass) draws the scene once:
//   1. stencil test on, every covered pixel gets 1, drawPass(false);
//   2. only pixels without 1 pass from now on;
//   3. unless ATI/AMD, the lighting states off;
//   4. the outline colour, lines 10 pixels wide (high-quality outline) or 5,
//      polygons as lines (as beginTessellatedLines sets them up), drawPass(true),
//      polygons filled and lines 1 wide again;
//   5. unless ATI/AMD, the lighting states on; the stencil test off.
// The wide edges survive only outside the silhouettes.
void drawWithStencilOutline(const ShadedSceneSettings& settings, const SceneCapabilities& capabilities,
                            Tessaloom::SurfaceLightingLODShaders& programs, const float outlineColour[4],
                            const std::function<void(bool outlinePass)>& drawPass);

// The high-quality outline draws the scene into the double-size target:
// quality rendering off, the target bound, the viewport saved and set to the
// target's size. endHighQualityOutline restores the viewport, binds the window
// again, switches quality rendering back on and shows the target's colour
// texture over the whole window.
void beginHighQualityOutline(const FrameBufferObject& target, bool multiSample, bool nvidia);
void endHighQualityOutline(TestInterface& test, const FrameBufferObject& target, bool multiSample,
                           bool nvidia);

// The limits of OutlineTargetLimits as the current driver reports them.
OutlineTargetLimits queryOutlineTargetLimits();

// At every resize: chooses the factor (twice the window size where the driver
// allows it, else less, down to the window size: outlineTargetSize), prints
// the lowered-factor line when it had to lower it, then the two factor lines
// with the factor used, and recreates the target's GL objects at that size;
// with createOnFirstUse, it destroys them and leaves the creation to the first
// high-quality outline pass (FrameBufferObject::createOnFirstUse).
void resizeDepthStencilFBO(FrameBufferObject& target, int screenWidth, int screenHeight,
                           bool createOnFirstUse = false);

// The motion blur of a frame, after the HUD and the frame rate, unless the
// driver is ATI/AMD or motion blur is off: reloads the accumulation buffer from
// the frame when the test asks for it (clearing its request), then blends the
// frame in with weight 1 - motionBlurSize and returns the blend.
void accumulateMotionBlur(TestInterface& test, bool amdati);

// Counts the frame since the last cache rebuild (without overflowing) and, on
// the second one, takes and prints the video-memory snapshot. Returns whether it
// took one: the HUD's memory figures may have changed and must be drawn again.
bool reportMemoryAfterRebuild(int32_t& framesSinceRebuild, OpenGLDriverInfo& driverInfo);

// At every resize, unless the driver is ATI/AMD: the accumulation buffer
// cleared to the background's grey level and loaded from the frame.
void reloadAccumulationBuffer(const TestInterface& test, bool amdati);

// Makes the program current and sends the values (setUniforms). A null
// program is skipped.
void setSceneLightingUniforms(Tessaloom::OpenGLShaderSurfaceLightingModels* program,
                              const SurfaceLightingValues& values);
void setSceneLightingLODUniforms(Tessaloom::OpenGLShaderSurfaceLightingLODModels* program,
                                 const TessellationLODValues& lod, const SurfaceLightingValues& values);
