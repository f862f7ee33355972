#pragma once
// The settings a surface lighting program is specialised for at compile time.
// Each uniform that switches code paths on or off (lighting model, Oren-Nayar,
// texturing and its mode, sphere-map coordinates, fog, forced colour, gamma
// correction, number of lights, and for the tessellated program the surface model and the patch
// size) becomes a constant of one program variant, so the compiler drops the
// code it switches off; the programs build a variant the first time its
// settings are used and keep it. Plain data, no GL calls.

#include "shaders/ShaderSourceHeader.h"
#include "shaders/UniformValueList.h"

#include <string>
#include <tuple>

namespace Tessaloom
{
struct SurfaceLightingVariant
{
    int lightingModel = 1;
    bool orenNayar = false;
    bool texturing = false;
    int texturingMode = 0;             // only with texturing, else 0
    bool sphereMapCoordinates = false; // sphericalMapping or environmentMapping; only with texturing
    bool fog = false;
    bool enforceColor = false;
    bool gammaCorrection = false;
    int numberOfLights = 2;
    // Bit i set: light i is directional. Not a uniform: read from the light
    // positions of the GL state, which decide the code of the light term.
    int directionalLights = 0;
    // Front and back faces have the same emission, specular colour and shininess (read from the GL
    // state, as directionalLights): the variant reads gl_FrontMaterial alone. Not a uniform either.
    bool frontMaterialOnly = false;
    // Colours of the GL state the variant has as constants instead of reading them per fragment (read
    // from the GL state, as directionalLights; none of them a uniform). Bit i of lightsWithoutAmbient:
    // light i's ambient colour is black; bit i of whiteLights: its diffuse and specular colours are
    // white. noEmission, noSpecular: both sides have a black emission or specular colour.
    int lightsWithoutAmbient = 0;
    int whiteLights = 0;
    bool noEmission = false;
    bool noSpecular = false;
    // The fragment stage tells the side of a surface from its normal and the view instead of
    // gl_FrontFacing: for polygons drawn as lines on a driver that fails to pass the facing to
    // lines of tessellated patches (set by the caller, not a uniform).
    bool facingFromNormal = false;
    // Tessellated program only; -1 in the surface program.
    int lodModel = -1;
    int patchCorners = 0; // control points the tessellation control stage outputs

    auto tie() const
    {
        return std::tie(lightingModel, orenNayar, texturing, texturingMode, sphereMapCoordinates, fog,
                        enforceColor, gammaCorrection, numberOfLights, directionalLights, frontMaterialOnly,
                        lightsWithoutAmbient, whiteLights, noEmission, noSpecular, facingFromNormal, lodModel,
                        patchCorners);
    }
};

inline bool operator<(const SurfaceLightingVariant& a, const SurfaceLightingVariant& b)
{
    return a.tie() < b.tie();
}

inline bool operator==(const SurfaceLightingVariant& a, const SurfaceLightingVariant& b)
{
    return a.tie() == b.tie();
}

// The largest patch a tessellation control stage takes corners from; larger
// polygons keep evenly picked corners.
constexpr int maxPatchCorners = 8;

// The variant for the uniform values a program's setUniforms is about to send
// (the list of appendSurfaceLightingUniforms, optionally after the tessellation
// ones), with the lights whose positions are directional (bit i for light i). Values the list lacks keep the
// defaults above. With no lighting at all (enforceColor) the lighting settings are left at their defaults:
// one variant serves every outline pass.
SurfaceLightingVariant surfaceLightingVariantOf(const UniformValueList& values, int directionalLights);

// The same for the tessellated program, drawing patches of patchVertices
// vertices (clamped to 1 .. maxPatchCorners).
SurfaceLightingVariant surfaceLightingLODVariantOf(const UniformValueList& values, int directionalLights,
                                                   int patchVertices);

// Puts the variant's SPECIALISED_... defines into a program header written for
// the general program, before its closing "#line 1".
void writeVariantDefines(ShaderSourceHeader& header, const SurfaceLightingVariant& variant);
} // namespace Tessaloom
