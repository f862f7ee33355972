/*
 * Turns the driver's identification strings into plain values without any GL calls. Vendor flags
 * come from a byte-wise upper-cased copy of the vendor string. Version numbers are cut to one
 * digit after the first dot. The extension list is split and sorted, which hasExtension's binary
 * search requires, so lists passed to it and to parseDriverFeatures must come from
 * parseExtensionList.
 */
#include "gl/DriverStrings.h"

#include <algorithm>
#include <cstdlib>

std::string trimSpacesAndTabs(const std::string& text)
{
    const char* blanks = " \t";
    const std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const std::string::size_type last = text.find_last_not_of(blanks);
    // first was found, so last exists and is not before it; "  4.6 \t" gives "4.6".
    return text.substr(first, last - first + 1);
}

DriverVendorFlags parseVendorFlags(const std::string& vendor)
{
    std::string upper = vendor;
    // ASCII letters only; other bytes are left as they are.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');

    auto contains = [&upper](const char* pattern) { return upper.find(pattern) != std::string::npos; };

    DriverVendorFlags flags;
    // The trailing space in "NVIDIA " and "ATI " needs a following word, as in "NVIDIA
    // Corporation"; "INTEL" matches anywhere.
    flags.isNvidia = contains("NVIDIA ");
    flags.isAMDATI = contains("ATI ") || contains("AMD ");
    flags.isIntel = contains("INTEL");
    // Classic Mesa drivers name the project's founder as vendor; today's Mesa
    // drivers report themselves as "Mesa" (for example "Mesa/X.org", "Mesa").
    flags.isMesa = contains("BRIAN PAUL") || contains("MESA");
    return flags;
}

float parseGLVersionNumber(const std::string& version)
{
    std::string prefix;
    const std::string::size_type dot = version.find('.');
    // "4.60 NVIDIA" gives "4.6", "10.2" gives "10.2", and "4" gives "4". An empty string gives "",
    // which atof reads as 0.
    if (dot == std::string::npos)
        prefix = version.substr(0, 1);
    else
        prefix = version.substr(0, dot + 2);
    return static_cast<float>(std::atof(prefix.c_str()));
}

DriverGLSLLevels parseGLSLLevels(const std::string& version)
{
    const float number = parseGLVersionNumber(version);
    DriverGLSLLevels levels;
    // Both sides are the same float rounding of the decimal, so "2.1" passes the 2.1f test
    // exactly.
    levels.supportsGLSL120 = number >= 2.1f;
    levels.supportsGLSL330 = number >= 3.3f;
    levels.supportsGLSL400 = number >= 4.0f;
    levels.supportsGLSL420 = number >= 4.2f;
    levels.supportsGLSL430 = number >= 4.3f;
    return levels;
}

std::vector<std::string> parseExtensionList(const std::string& extensions)
{
    std::vector<std::string> names;
    const std::string trimmed = trimSpacesAndTabs(extensions);
    std::string::size_type start = 0;
    while (start < trimmed.size())
    {
        std::string::size_type end = trimmed.find(' ', start);
        if (end == std::string::npos)
            end = trimmed.size();
        if (end > start)
            names.push_back(trimmed.substr(start, end - start));
        // A run of spaces yields end == start on the next pass, which pushes nothing.
        start = end + 1;
    }
    // Duplicates are kept; binary_search still finds them.
    std::sort(names.begin(), names.end());
    return names;
}

bool hasExtension(const std::vector<std::string>& sortedExtensions, const std::string& name)
{
    return std::binary_search(sortedExtensions.begin(), sortedExtensions.end(), name);
}

DriverFeatures parseDriverFeatures(const std::string& glVersion, const std::string& glslVersion,
                                   const std::vector<std::string>& sortedExtensions)
{
    const float gl = parseGLVersionNumber(glVersion);
    const float glsl = parseGLVersionNumber(glslVersion);
    DriverFeatures features;
    features.geometryShaderExtension = hasExtension(sortedExtensions, "GL_ARB_geometry_shader4") ||
                                       hasExtension(sortedExtensions, "GL_EXT_geometry_shader4");
    // An empty GLSL string reads as 0, so only the extension route can set this.
    features.geometryShaders = (gl >= 3.2f && glsl >= 1.5f) || features.geometryShaderExtension;
    features.textureBuffers = gl >= 3.1f || hasExtension(sortedExtensions, "GL_ARB_texture_buffer_object") ||
                              hasExtension(sortedExtensions, "GL_EXT_texture_buffer_object");
    return features;
}
