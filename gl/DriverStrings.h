#pragma once
// Pure parsing of the driver's identification strings: no GL calls here, so the
// vendor, version and extension rules can be checked with plain strings.

#include <string>
#include <vector>

// Vendor families, independent of each other: more than one may be set.
struct DriverVendorFlags
{
    bool isNvidia = false;
    bool isAMDATI = false;
    bool isIntel = false;
    bool isMesa = false;
};

// GLSL levels derived from the GL version string (not from the shading-language string).
struct DriverGLSLLevels
{
    bool supportsGLSL120 = false;
    bool supportsGLSL330 = false;
    bool supportsGLSL400 = false;
    bool supportsGLSL420 = false;
    bool supportsGLSL430 = false;
};

// Removes leading and trailing spaces and tabs (only those two characters).
std::string trimSpacesAndTabs(const std::string& text);

// Upper-cases the vendor byte by byte and looks for the family patterns.
DriverVendorFlags parseVendorFlags(const std::string& vendor);

// The number the GLSL levels are compared against: the version prefix up to one
// character after the first '.', read like atof and narrowed to float.
float parseGLVersionNumber(const std::string& version);

DriverGLSLLevels parseGLSLLevels(const std::string& version);

// Trims, splits at spaces (runs of spaces give no empty names) and sorts byte-wise.
std::vector<std::string> parseExtensionList(const std::string& extensions);

// Whether a byte-wise sorted extension list (parseExtensionList) holds name.
bool hasExtension(const std::vector<std::string>& sortedExtensions, const std::string& name);

// Pipeline features that exist either in core GL from some version on or
// through an extension on older drivers.
struct DriverFeatures
{
    // Geometry shaders: core since GL 3.2 with GLSL 1.50, or
    // GL_ARB_geometry_shader4 / GL_EXT_geometry_shader4.
    bool geometryShaders = false;
    // One of those two extensions: only then do the geometry parameters of
    // glProgramParameteri (GL_GEOMETRY_INPUT_TYPE_EXT, ...) exist; core GL
    // rejects them with GL_INVALID_ENUM and takes the layouts from the GLSL.
    bool geometryShaderExtension = false;
    // Texture buffer objects (and with them GL_MAX_TEXTURE_BUFFER_SIZE): core
    // since GL 3.1, or GL_ARB_texture_buffer_object / GL_EXT_texture_buffer_object.
    bool textureBuffers = false;
};

// glVersion is the GL_VERSION string and glslVersion the
// GL_SHADING_LANGUAGE_VERSION string (empty where the driver has none); both
// are read like parseGLVersionNumber.
DriverFeatures parseDriverFeatures(const std::string& glVersion, const std::string& glslVersion,
                                   const std::vector<std::string>& sortedExtensions);
