/*
 * Derives a SurfaceLightingVariant from the uniform list a program is about to send, and writes it
 * into a program header as SPECIALISED_ defines. Lookups go by name through findValue; a missing
 * or float entry falls back to a default. Values that switch off code are left at their defaults,
 * so equal settings yield equal variants. writeVariantDefines rebuilds the header text so that the
 * defines come before any closing line directive.
 */
#include "shaders/SurfaceLightingVariant.h"

#include <algorithm>
#include <cstring>

namespace Tessaloom
{
namespace
{
const UniformValue* findValue(const UniformValueList& values, const char* name)
{
    // Linear search; with duplicate names the first entry wins.
    for (const UniformValue& value : values)
        if (std::strcmp(value.name, name) == 0)
            return &value;
    return nullptr;
}

int intValue(const UniformValueList& values, const char* name, int fallback)
{
    const UniformValue* value = findValue(values, name);
    // A float entry under the name counts as missing.
    return value != nullptr && !value->isFloat ? value->intValue : fallback;
}

bool flagValue(const UniformValueList& values, const char* name)
{
    return intValue(values, name, 0) != 0;
}
} // namespace

SurfaceLightingVariant surfaceLightingVariantOf(const UniformValueList& values, int directionalLights)
{
    SurfaceLightingVariant variant;
    variant.fog = flagValue(values, "fog");
    variant.enforceColor = flagValue(values, "enforceColor");
    variant.gammaCorrection = flagValue(values, "gammaCorrection");
    // Forced colour skips lighting, so every later field keeps its default and all outline passes
    // share one variant.
    if (variant.enforceColor)
        return variant;
    variant.lightingModel = intValue(values, "lightingModel", variant.lightingModel);
    variant.orenNayar = flagValue(values, "useOrenNayarDiffuseModel");
    variant.numberOfLights = std::clamp(intValue(values, "numberOfLights", variant.numberOfLights), 0, 8);
    // Only the bits of existing lights survive. With 2 lights the mask is 3, so 0b101 becomes
    // 0b001; with 0 lights every bit is cleared.
    variant.directionalLights = directionalLights & ((1 << variant.numberOfLights) - 1);
    variant.texturing = flagValue(values, "texturing");
    // Without texturing, the mode stays 0 and the sphere-map bit false, so untextured variants
    // never differ by leftover values.
    if (variant.texturing)
    {
        variant.texturingMode = intValue(values, "texturingMode", 0);
        variant.sphereMapCoordinates =
            flagValue(values, "sphericalMapping") || flagValue(values, "environmentMapping");
    }
    return variant;
}

SurfaceLightingVariant surfaceLightingLODVariantOf(const UniformValueList& values, int directionalLights,
                                                   int patchVertices)
{
    SurfaceLightingVariant variant = surfaceLightingVariantOf(values, directionalLights);
    // Any LODModel other than 1, including a missing one, gives 0.
    variant.lodModel = intValue(values, "LODModel", 0) == 1 ? 1 : 0;
    // For example, 12 vertices give 8 corners and 0 gives 1.
    variant.patchCorners = std::clamp(patchVertices, 1, maxPatchCorners);
    return variant;
}

void writeVariantDefines(ShaderSourceHeader& header, const SurfaceLightingVariant& variant)
{
    static const std::string lineDirective = "#line 1\n";
    // The text is copied because clear empties the string that text() refers to.
    std::string text = header.text();
    const bool closed =
        text.size() >= lineDirective.size() &&
        text.compare(text.size() - lineDirective.size(), lineDirective.size(), lineDirective) == 0;
    if (closed)
        text.erase(text.size() - lineDirective.size());
    header.clear();
    header.append(text);
    header.writeValueDefine("SPECIALISED_LIGHTING_MODEL", std::to_string(variant.lightingModel));
    header.writeFlagDefine("SPECIALISED_OREN_NAYAR", variant.orenNayar);
    header.writeFlagDefine("SPECIALISED_TEXTURING", variant.texturing);
    header.writeValueDefine("SPECIALISED_TEXTURING_MODE", std::to_string(variant.texturingMode));
    header.writeFlagDefine("SPECIALISED_SPHERE_MAP_COORDINATES", variant.sphereMapCoordinates);
    header.writeFlagDefine("SPECIALISED_FOG", variant.fog);
    header.writeFlagDefine("SPECIALISED_ENFORCE_COLOR", variant.enforceColor);
    header.writeFlagDefine("SPECIALISED_GAMMA_CORRECTION", variant.gammaCorrection);
    header.writeValueDefine("SPECIALISED_NUMBER_OF_LIGHTS", std::to_string(variant.numberOfLights));
    header.writeValueDefine("SPECIALISED_DIRECTIONAL_LIGHTS", std::to_string(variant.directionalLights));
    if (variant.frontMaterialOnly)
        header.writeFlagDefine("SPECIALISED_FRONT_MATERIAL_ONLY", true);
    // Written only where they take something out, so that other variants' headers stay as they were.
    if (variant.lightsWithoutAmbient != 0)
        header.writeValueDefine("SPECIALISED_LIGHTS_WITHOUT_AMBIENT", std::to_string(variant.lightsWithoutAmbient));
    if (variant.whiteLights != 0)
        header.writeValueDefine("SPECIALISED_WHITE_LIGHTS", std::to_string(variant.whiteLights));
    if (variant.noEmission)
        header.writeFlagDefine("SPECIALISED_NO_EMISSION", true);
    if (variant.noSpecular)
        header.writeFlagDefine("SPECIALISED_NO_SPECULAR", true);
    if (variant.facingFromNormal)
        header.writeFlagDefine("SPECIALISED_FACING_FROM_NORMAL", true);
    // lodModel stays -1 and patchCorners stays 0 outside surfaceLightingLODVariantOf, so these two
    // defines appear only in tessellated program headers.
    if (variant.lodModel >= 0)
        header.writeValueDefine("SPECIALISED_LOD_MODEL", std::to_string(variant.lodModel));
    if (variant.patchCorners > 0)
        header.writeValueDefine("SPECIALISED_PATCH_CORNERS", std::to_string(variant.patchCorners));
    if (closed)
        header.writeLineDirective();
}
} // namespace Tessaloom
