#pragma once
// What the OpenGL driver is and offers, detected once after the context exists:
// identification strings, vendor families, GLSL levels, sorted extensions,
// frame-buffer depths, implementation limits and the video-memory figures of the
// NVIDIA and ATI memory-information extensions. All fields are public: the tests
// and the shader code read them directly to choose their paths.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// GLEW's availability flags for the extensions the report lists, read at print
// time. Kept as plain data so the report text can be built from any values.
struct DriverExtensionFlags
{
    bool textureRectangle = false;
    bool textureBufferObject = false;
    bool framebufferObject = false;
    bool packedDepthStencil = false;
    bool gpuShader4 = false;
    bool geometryShader4 = false;
    bool tessellationShader = false;
    bool computeShader = false;
    bool gpuShader5 = false;
    bool gpuShaderFp64 = false;
    bool vertexType2101010Rev = false;
    bool nvxGpuMemoryInfo = false;
    bool atiMeminfo = false;

    // The flags as GLEW reports them for the current context.
    static DriverExtensionFlags fromGLEW();
};

class OpenGLDriverInfo
{
  public:
    std::string vendor;
    std::string renderer;
    std::string version;
    std::vector<std::string> extensions;
    // GL_SHADING_LANGUAGE_VERSION, trimmed; empty where the driver gives none.
    std::string shadingLanguageVersion;

    bool isNvidia = false;
    bool isAMDATI = false;
    bool isIntel = false;
    bool isMesa = false;

    bool supportsGLSL120 = false;
    bool supportsGLSL330 = false;
    bool supportsGLSL400 = false;
    bool supportsGLSL420 = false;
    bool supportsGLSL430 = false;

    // From the version strings and the extension list (parseDriverFeatures):
    // geometry shaders in core GL 3.2 / GLSL 1.50 or through an extension; the
    // extension itself (its glProgramParameteri geometry parameters); texture
    // buffer objects (GL 3.1 or an extension).
    bool supportsGeometryShaders = false;
    bool hasGeometryShaderExtension = false;
    bool supportsTextureBuffers = false;

    int32_t redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    int32_t depthBits = 0;
    int32_t stencilBits = 0;
    int32_t accumRedBits = 0, accumGreenBits = 0, accumBlueBits = 0, accumAlphaBits = 0;
    int32_t sampleBuffers = 0;
    int32_t samples = 0;
    int32_t maxTextureSize = 0;
    int32_t maxTextureBufferSize = 0;
    int32_t maxLights = 0;
    int32_t maxAttribStackDepth = 0;
    int32_t maxModelViewStackDepth = 0;
    int32_t maxProjectionStackDepth = 0;
    int32_t maxClipPlanes = 0;
    int32_t maxTextureStackDepth = 0;
    int32_t maxGeometryOutputVertices = 0;
    int32_t maxPatchVertices = 0;
    int32_t maxTessControlOutputComponents = 0;
    int32_t maxTessGenLevel = 0;

    // Video memory, in kilobytes as the extensions return them.
    int32_t dedicatedVideoMemory = 0;
    int32_t totalAvailableMemory = 0;
    int32_t currentAvailableVideoMemory = 0;
    int32_t evictionCount = 0;
    int32_t evictedMemory = 0;
    int32_t vboFreeMemory[4] = {0, 0, 0, 0};
    int32_t textureFreeMemory[4] = {0, 0, 0, 0};
    int32_t renderbufferFreeMemory[4] = {0, 0, 0, 0};

    bool detected = false;

    // Needs a current GL context with GLEW initialised; detects at once.
    OpenGLDriverInfo();

    // Fills the fields; a no-op returning true once detection has completed.
    // Returns false when the driver gives no vendor, renderer, version or
    // extension string (the strings read before that keep their values).
    bool detect();

    // Writes the "OpenGL Driver Info" report and then the memory block to out.
    void print(std::ostream& out) const;

    // What the driver offers the shaded scenes, worked out here only (from the fields above and GLEW's
    // extension flags): hardware tessellation (GLSL 4.20 and GL_ARB_tessellation_shader), the
    // geometry-stage programs (GLSL 3.30 and geometry shaders, core 3.2 or extension: the geometry GLSL
    // is written for the 3.30 headers), framebuffer objects (GL_EXT_framebuffer_object) and packed
    // depth-stencil (GL_EXT_packed_depth_stencil).
    bool tessellationSupported() const;
    bool geometryShaderProgramsSupported() const;
    bool frameBufferObjectsSupported() const;
    bool packedDepthStencilSupported() const;

    // Reads the current memory figures of the vendor's extension, if any.
    void queryMemory();

    // Writes the video-memory block to out.
    void printMemory(std::ostream& out) const;

    // Free video memory in megabytes for the HUD: NVIDIA's current figure, else
    // ATI's largest free buffer-object block, else 0.
    int32_t availableVideoMemoryMegabytes() const;

    // "<n> Mb VRAM", or "No information available for this GL vendor" when n is 0.
    std::string videoMemoryText() const;

    // Report texts, built from the fields and the given extension flags.
    std::string reportText(const DriverExtensionFlags& flags) const;
    std::string memoryReportText(const DriverExtensionFlags& flags) const;
};
