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
