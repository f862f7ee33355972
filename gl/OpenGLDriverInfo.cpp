/*
 * Gathers what the current GL context reports about its driver and turns the results into text.
 * detect reads the identification strings, passes them to the DriverStrings parsers to get vendor
 * families, GLSL levels and features, and then queries limits, guarding those that exist only on
 * some drivers with the flags it has just derived. queryMemory fills the NVIDIA or ATI memory
 * fields. The report builders format those fields together with a DriverExtensionFlags value, and
 * print and printMemory supply that value from GLEW at the moment of printing.
 */
#include "gl/OpenGLDriverInfo.h"

#include "gl/DriverStrings.h"

#include <GL/glew.h>

#include <sstream>

namespace
{
// glGetString as a std::string; false when the driver returns nothing.
bool readGLString(GLenum name, std::string& into)
{
    // Returns false on a null string and leaves into unchanged, so a field that was already filled
    // keeps its earlier text.
    const GLubyte* text = glGetString(name);
    if (text == nullptr)
        return false;
    into = trimSpacesAndTabs(reinterpret_cast<const char*>(text));
    return true;
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

int32_t megabytes(int32_t kilobytes)
{
    // Shifting by 10 divides by 1024 and rounds down for non-negative input, so 8388608 KB gives
    // 8192 Mb and 1023 KB gives 0.
    return kilobytes >> 10;
}

// The 70-character rule that opens and closes the memory block.
const std::string equalsLine70(70, '=');
} // namespace

DriverExtensionFlags DriverExtensionFlags::fromGLEW()
{
    // The GLEW_ macros report availability for the current context, so this must run after GLEW
    // has been initialised for that context.
    DriverExtensionFlags flags;
    flags.textureRectangle = GLEW_ARB_texture_rectangle;
    flags.textureBufferObject = GLEW_ARB_texture_buffer_object;
    flags.framebufferObject = GLEW_EXT_framebuffer_object;
    flags.packedDepthStencil = GLEW_EXT_packed_depth_stencil;
    flags.gpuShader4 = GLEW_EXT_gpu_shader4;
    flags.geometryShader4 = GLEW_ARB_geometry_shader4;
    flags.tessellationShader = GLEW_ARB_tessellation_shader;
    flags.computeShader = GLEW_ARB_compute_shader;
    flags.gpuShader5 = GLEW_ARB_gpu_shader5;
    flags.gpuShaderFp64 = GLEW_ARB_gpu_shader_fp64;
    flags.vertexType2101010Rev = GLEW_ARB_vertex_type_2_10_10_10_rev;
    flags.nvxGpuMemoryInfo = GLEW_NVX_gpu_memory_info;
    flags.atiMeminfo = GLEW_ATI_meminfo;
    return flags;
}

OpenGLDriverInfo::OpenGLDriverInfo()
{
    // A failed detection leaves detected false, so detect can be called again once the context is
    // ready.
    detect();
}

bool OpenGLDriverInfo::detect()
{
    // The first success sets detected, which stops a second call from appending the extension list
    // again.
    if (detected)
        return true;

    // Checks run in order vendor, renderer, version, and stop at the first missing string, so the
    // strings after it are left unread.
    if (!readGLString(GL_VENDOR, vendor) || !readGLString(GL_RENDERER, renderer) ||
        !readGLString(GL_VERSION, version))
        return false;

    const GLubyte* extensionText = glGetString(GL_EXTENSIONS);
    if (extensionText == nullptr)
        return false;
    // parseExtensionList trims, splits and sorts in one go.
    std::vector<std::string> names = parseExtensionList(reinterpret_cast<const char*>(extensionText));
    // Appends rather than assigns; detect reaches this line at most once, because every failure
    // path returns before it and success sets detected.
    extensions.insert(extensions.end(), names.begin(), names.end());

    // The vendor, GLSL and feature flags are all derived from strings read above, so this block
    // must come after the string reads.
    const DriverVendorFlags vendorFlags = parseVendorFlags(vendor);
    isNvidia = vendorFlags.isNvidia;
    isAMDATI = vendorFlags.isAMDATI;
    isIntel = vendorFlags.isIntel;
    isMesa = vendorFlags.isMesa;

    const DriverGLSLLevels levels = parseGLSLLevels(version);
    supportsGLSL120 = levels.supportsGLSL120;
    supportsGLSL330 = levels.supportsGLSL330;
    supportsGLSL400 = levels.supportsGLSL400;
    supportsGLSL420 = levels.supportsGLSL420;
    supportsGLSL430 = levels.supportsGLSL430;

    // A GL 1.x driver has no shading-language string: that is no failure.
    if (!readGLString(GL_SHADING_LANGUAGE_VERSION, shadingLanguageVersion))
        shadingLanguageVersion.clear();
    // Receives the shading-language string, which may be empty on GL 1.x drivers, together with
    // the full extension list.
    const DriverFeatures features = parseDriverFeatures(version, shadingLanguageVersion, extensions);
    supportsGeometryShaders = features.geometryShaders;
    hasGeometryShaderExtension = features.geometryShaderExtension;
    supportsTextureBuffers = features.textureBuffers;

    // These queries have no guard, so each value reflects whatever the current context's default
    // framebuffer and limits report.
    glGetIntegerv(GL_RED_BITS, &redBits);
    glGetIntegerv(GL_GREEN_BITS, &greenBits);
    glGetIntegerv(GL_BLUE_BITS, &blueBits);
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    glGetIntegerv(GL_ACCUM_RED_BITS, &accumRedBits);
    glGetIntegerv(GL_ACCUM_GREEN_BITS, &accumGreenBits);
    glGetIntegerv(GL_ACCUM_BLUE_BITS, &accumBlueBits);
    glGetIntegerv(GL_ACCUM_ALPHA_BITS, &accumAlphaBits);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glGetIntegerv(GL_SAMPLES, &samples);
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    // The limit exists only where texture buffers do: elsewhere the query is
    // GL_INVALID_ENUM, which the first frame would report as a fault.
    if (supportsTextureBuffers)
        glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &maxTextureBufferSize);
    glGetIntegerv(GL_MAX_CLIP_PLANES, &maxClipPlanes);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxModelViewStackDepth);
    glGetIntegerv(GL_MAX_PROJECTION_STACK_DEPTH, &maxProjectionStackDepth);
    glGetIntegerv(GL_MAX_ATTRIB_STACK_DEPTH, &maxAttribStackDepth);
    glGetIntegerv(GL_MAX_TEXTURE_STACK_DEPTH, &maxTextureStackDepth);
    // Queried when GLSL 3.30 or geometry shaders are available; on other drivers the field stays
    // 0.
    if (supportsGLSL330 || supportsGeometryShaders)
        glGetIntegerv(GL_MAX_GEOMETRY_OUTPUT_VERTICES, &maxGeometryOutputVertices);
    // The three tessellation limits are read only when GLSL 4.20 is supported; otherwise they stay
    // 0.
    if (supportsGLSL420)
    {
        glGetIntegerv(GL_MAX_PATCH_VERTICES, &maxPatchVertices);
        glGetIntegerv(GL_MAX_TESS_CONTROL_OUTPUT_COMPONENTS, &maxTessControlOutputComponents);
        glGetIntegerv(GL_MAX_TESS_GEN_LEVEL, &maxTessGenLevel);
    }

    // Memory is read last, after isNvidia and isAMDATI have been set, because queryMemory selects
    // its branch from those flags.
    queryMemory();

    detected = true;
    return true;
}

// Built only from the fields and flags, so the same text can be produced from chosen values
// without a GL context.
std::string OpenGLDriverInfo::reportText(const DriverExtensionFlags& flags) const
{
    std::ostringstream s;
    s << "\n";
    s << "OpenGL Driver Info\n";
    s << "==================\n";
    s << "vendor:   " << vendor << "\n";
    s << "version:  " << version << "\n";
    s << "renderer: " << renderer << "\n";
    s << "\n";
    s << "isNvidia: " << boolText(isNvidia) << "\n";
    s << "isAMDATI: " << boolText(isAMDATI) << "\n";
    s << "isIntel:  " << boolText(isIntel) << "\n";
    s << "isMesa:   " << boolText(isMesa) << "\n";
    s << "\n";
    s << "120 GLSL Shaders: " << boolText(supportsGLSL120) << "\n";
    s << "330 GLSL Shaders: " << boolText(supportsGLSL330) << "\n";
    s << "400 GLSL Shaders: " << boolText(supportsGLSL400) << "\n";
    s << "420 GLSL Shaders: " << boolText(supportsGLSL420) << "\n";
    s << "430 GLSL Shaders: " << boolText(supportsGLSL430) << "\n";
    s << "\n";
    s << "GL_ARB_texture_rectangle:\t\t" << boolText(flags.textureRectangle) << "\n";
    s << "GL_ARB_texture_buffer_object:\t\t" << boolText(flags.textureBufferObject) << "\n";
    s << "GL_EXT_framebuffer_object:\t\t" << boolText(flags.framebufferObject) << "\n";
    s << "GL_EXT_packed_depth_stencil:\t\t" << boolText(flags.packedDepthStencil) << "\n";
    s << "GL_EXT_gpu_shader4:\t\t\t" << boolText(flags.gpuShader4) << "\n";
    s << "GL_ARB_geometry_shader4:\t\t" << boolText(flags.geometryShader4) << "\n";
    s << "GL_ARB_tessellation_shader:\t\t" << boolText(flags.tessellationShader) << "\n";
    s << "GL_ARB_compute_shader:\t\t\t" << boolText(flags.computeShader) << "\n";
    s << "GL_ARB_gpu_shader5:\t\t\t" << boolText(flags.gpuShader5) << "\n";
    s << "GL_ARB_gpu_shader_fp64:\t\t\t" << boolText(flags.gpuShaderFp64) << "\n";
    s << "GL_ARB_vertex_type_2_10_10_10_rev:\t" << boolText(flags.vertexType2101010Rev) << "\n";
    s << "GL_NVX_gpu_memory_info:\t\t\t" << boolText(flags.nvxGpuMemoryInfo) << "\n";
    s << "GL_ATI_meminfo:\t\t\t\t" << boolText(flags.atiMeminfo) << "\n";
    s << "\n";
    s << "Color Bits(R,G,B,A): (" << redBits << ", " << greenBits << ", " << blueBits << ", " << alphaBits
      << ")\n";
    s << "Depth Bits:   " << depthBits << "\n";
    s << "Stencil Bits: " << stencilBits << "\n";
    s << "Accumulator Color Bits(R,G,B,A): (" << accumRedBits << ", " << accumGreenBits << ", "
      << accumBlueBits << ", " << accumAlphaBits << ")\n";
    s << "\n";
    s << "Sample Buffers: " << sampleBuffers << "\n";
    s << "Samples:\t" << samples << "\n";
    s << "\n";
    // maxTextureSize is a single value and is printed as both dimensions; 16384 appears as
    // "16384x16384".
    s << "Max Texture Size:\t\t\t\t" << maxTextureSize << "x" << maxTextureSize << "\n";
    s << "Max Texture Buffer Size:\t\t\t" << maxTextureBufferSize << "\n";
    s << "Max Lights:\t\t\t\t\t" << maxLights << "\n";
    s << "Max Clip Planes:\t\t\t\t" << maxClipPlanes << "\n";
    s << "Max ModelView Matrix Stacks:\t\t\t" << maxModelViewStackDepth << "\n";
    s << "Max Projection Matrix Stacks:\t\t\t" << maxProjectionStackDepth << "\n";
    s << "Max Attribute Stacks:\t\t\t\t" << maxAttribStackDepth << "\n";
    s << "Max Texture Stacks:\t\t\t\t" << maxTextureStackDepth << "\n";
    if (supportsGLSL330)
        s << "Max Geometry Output Vertices:\t\t\t" << maxGeometryOutputVertices << "\n";
    if (supportsGLSL420)
    {
        s << "Max Tessellation Patch Vertices:\t\t" << maxPatchVertices << "\n";
        s << "Max Tessellation Control Output Vertices:\t" << maxTessControlOutputComponents << "\n";
        s << "Max Tessellation Generation Level:\t\t" << maxTessGenLevel << "\n";
    }
    s << "\n";
    // Extensions are listed in the order detect stored them.
    s << "Total Number of extensions: " << extensions.size() << "\n";
    s << std::string(30, '=') << "\n";
    for (const std::string& name : extensions)
        s << name << "\n";
    return s.str();
}

void OpenGLDriverInfo::print(std::ostream& out) const
{
    // The extension flags are read from GLEW when print runs, not when detection ran.
    out << reportText(DriverExtensionFlags::fromGLEW()) << std::endl;
    printMemory(out);
}

void OpenGLDriverInfo::queryMemory()
{
    // NVIDIA is checked first, so a driver flagged as both vendors fills only the NVX fields; with
    // neither extension, all memory fields keep their previous values.
    if (isNvidia && GLEW_NVX_gpu_memory_info)
    {
        glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &dedicatedVideoMemory);
        glGetIntegerv(GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX, &totalAvailableMemory);
        glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, &currentAvailableVideoMemory);
        glGetIntegerv(GL_GPU_MEMORY_INFO_EVICTION_COUNT_NVX, &evictionCount);
        glGetIntegerv(GL_GPU_MEMORY_INFO_EVICTED_MEMORY_NVX, &evictedMemory);
    }
    else if (isAMDATI && GLEW_ATI_meminfo)
    {
        // Each ATI query writes four values into its array: total free, largest free block, total
        // auxiliary free and largest auxiliary block, in the order the labels below list them.
        glGetIntegerv(GL_VBO_FREE_MEMORY_ATI, vboFreeMemory);
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, textureFreeMemory);
        glGetIntegerv(GL_RENDERBUFFER_FREE_MEMORY_ATI, renderbufferFreeMemory);
    }
}

std::string OpenGLDriverInfo::memoryReportText(const DriverExtensionFlags& flags) const
{
    std::ostringstream s;
    s << "\n";
    s << equalsLine70 << "\n";
    // Uses the flags passed in rather than GLEW, so the block is empty apart from the opening rule
    // when neither vendor and extension pair matches.
    if (isNvidia && flags.nvxGpuMemoryInfo)
    {
        s << "NVX GPU Dedicated Video Memory: " << megabytes(dedicatedVideoMemory) << " Mb\n";
        s << "NVX GPU Total Available Memory: " << megabytes(totalAvailableMemory) << " Mb\n";
        s << "NVX GPU Currently Available Memory: " << megabytes(currentAvailableVideoMemory) << " Mb\n";
        s << "NVX GPU Eviction Count: " << evictionCount << "\n";
        s << "NVX GPU Evicted Memory: " << megabytes(evictedMemory) << " Mb\n";
        s << equalsLine70 << "\n";
    }
    else if (isAMDATI && flags.atiMeminfo)
    {
        const char* headings[3] = {"VBO_FREE_MEMORY_ATI report:", "TEXTURE_FREE_MEMORY_ATI report:",
                                   "RENDERBUFFER_FREE_MEMORY_ATI report:"};
        const int32_t* pools[3] = {vboFreeMemory, textureFreeMemory, renderbufferFreeMemory};
        const char* labels[4] = {
            "  Total memory free in the pool: ", "  Largest available free block in the pool: ",
            "  Total auxiliary memory free: ", "  Largest auxiliary free block: "};
        for (int pool = 0; pool < 3; ++pool)
        {
            s << headings[pool] << "\n";
            for (int i = 0; i < 4; ++i)
                s << labels[i] << megabytes(pools[pool][i]) << " Mb\n";
            // A blank line separates the three pools, with none after the last one.
            if (pool < 2)
                s << "\n";
        }
        s << equalsLine70 << "\n";
    }
    return s.str();
}

void OpenGLDriverInfo::printMemory(std::ostream& out) const
{
    out << memoryReportText(DriverExtensionFlags::fromGLEW()) << std::endl;
}

int32_t OpenGLDriverInfo::availableVideoMemoryMegabytes() const
{
    // The vendor flag alone selects the branch; with the extension absent the fields are still 0,
    // so the result is 0.
    if (isNvidia)
        return megabytes(currentAvailableVideoMemory);
    if (isAMDATI)
        return megabytes(vboFreeMemory[1]);
    return 0;
}

std::string OpenGLDriverInfo::videoMemoryText() const
{
    const int32_t available = availableVideoMemoryMegabytes();
    // A real reading of 0 Mb gives the same text as having no vendor information.
    if (available != 0)
        return std::to_string(available) + " Mb VRAM";
    return "No information available for this GL vendor";
}

bool OpenGLDriverInfo::tessellationSupported() const
{
    // Reads the GLEW flag at call time, while the GLSL level comes from the stored field.
    return supportsGLSL420 && GLEW_ARB_tessellation_shader;
}

bool OpenGLDriverInfo::geometryShaderProgramsSupported() const
{
    return supportsGLSL330 && supportsGeometryShaders;
}

bool OpenGLDriverInfo::frameBufferObjectsSupported() const
{
    return GLEW_EXT_framebuffer_object;
}

bool OpenGLDriverInfo::packedDepthStencilSupported() const
{
    return GLEW_EXT_packed_depth_stencil;
}
