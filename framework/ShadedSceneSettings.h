#pragma once
// Settings shared by the two shaded scenes (test 2, the super quadrics, and
// test 3, the model loader): the submission method, the lighting model and
// geometry-shader mode, the tessellation switches, the surface switches (fog,
// texturing, outlines, lights, colours, shading) and the figures of the last
// geometry rebuild. Both test classes derive from ShadedSceneSettings as plain
// data beside TestInterface, so the fields read as fields of the test.
//
// Also here, as plain data: what the driver offers the scenes
// (SceneCapabilities); the window values the shared keys change and the HUD
// shows are SceneView (framework/SceneView.h). Nothing in this header calls GL.

#include "framework/SceneView.h"
#include "framework/SubmissionMethod.h"
#include "shaders/ShaderProgramEnumerations.h"

#include <cstdint>

// What the driver offers the shaded scenes. detectSceneCapabilities()
// (framework/ScenePasses.h) fills it from the driver and GLEW; tests set the
// flags by hand.
struct SceneCapabilities
{
    bool tessellation = false;      // OpenGL 4.2 (GLSL 4.20) and GL_ARB_tessellation_shader
    bool geometryShader = false;    // OpenGL 3.3 (GLSL 3.30) and geometry shaders (core 3.2 or extension)
    bool frameBufferObject = false; // GL_EXT_framebuffer_object
    bool depthStencil = false;      // GL_EXT_packed_depth_stencil
    bool amdati = false;            // an ATI/AMD driver: no accumulation buffer, lighting states per pass
    bool nvidia = false;            // passed to the quality switches
    // Mesa's software draw module overruns its tessellation output when it draws tessellated
    // patches as lines with smoothing, or for a fragment stage that reads gl_FrontFacing
    // (tessellatedLinesFault): such lines are drawn unsmoothed, the side taken from the normal.
    bool tessellatedLinesFault = false;

    // The double-size target of the high-quality outline can exist.
    bool highQualityOutline() const { return frameBufferObject && depthStencil; }
};

struct ShadedSceneSettings
{
    VBOTestMode currentVBOTest;
    Tessaloom::LightingModel currentLightingModel = Tessaloom::PHONG;
    Tessaloom::GeometryShaderMode currentGeometryShader = Tessaloom::NO_USE;
    Tessaloom::LODModel currentLODModel = Tessaloom::PN_TRIANGLES;
    bool useTessellationLOD = false; // "with LOD turned on"
    float tessellationAlpha = 1.0f;  // 0 to 1
    float tessellationLevel = 32.0f; // 1 to 64
    bool useAdaptiveTessellation = true;
    bool useTrianglePositionAdaptiveTessellationMetric = true;
    bool useLightAdaptiveTessellationMetric = false;
    bool useContourAdaptiveTessellationMetric = false;
    int32_t useFog = 0;
    int32_t useTexturing = 0;
    int32_t useSphericalMapping = 0;
    int32_t useOutline = 0;            // stencil outline, 5 pixels
    int32_t useHighQualityOutline = 0; // stencil outline, 10 pixels, drawn at double size
    int32_t usePositionalLights = 0;   // light w = 1 instead of 0
    int32_t useOrenNayarDiffuseModel = 0;
    int32_t useColoredObjects = 1;   // colours, colour material and specular highlights
    int32_t useGouraudShading = 1;   // GL_SMOOTH instead of GL_FLAT
    int32_t memoryAtLastRebuild = 0; // video memory in megabytes, taken by the last cache rebuild
    int32_t framesSinceRebuild = 2;  // the memory report comes when this reaches 2

    explicit ShadedSceneSettings(VBOTestMode initialMethod) : currentVBOTest(initialMethod) {}

    // Patches are drawn through the tessellation programs: the driver can
    // tessellate, LOD is on and a shader lighting model is chosen.
    bool isTessellationActive(const SceneCapabilities& capabilities) const
    {
        return capabilities.tessellation && useTessellationLOD &&
               currentLightingModel != Tessaloom::FIXED_PIPELINE;
    }
};
