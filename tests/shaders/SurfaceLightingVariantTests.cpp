// Which program variant a set of uniform values asks for, and the defines that
// specialise it: plain data, no GL.

#include "shaders/ShaderProgramEnumerations.h"
#include "shaders/SurfaceLightingUniforms.h"
#include "shaders/SurfaceLightingVariant.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessaloom;

namespace
{
// Every uniform except the ones passed in is fixed here, so two calls differ only in the settings
// a test names; the test at 34 varies the fixed ones to show they leave the variant alone.
UniformValueList surfaceValues(int lightingModel, bool orenNayar, bool texturing, bool sphericalMapping,
                               bool environmentMapping, bool enforceColor, bool fog)
{
    UniformValueList values;
    appendSurfaceLightingUniforms(values, lightingModel, orenNayar, 2.0f, false, false, texturing,
                                  sphericalMapping, environmentMapping, enforceColor, true, fog, 0.5f, 3.0f);
    return values;
}
// The only builder that passes the trailing true argument, which the cases below treat as
// switching gamma correction on; every other setting is off.
UniformValueList gammaCorrected(int lightingModel, bool enforceColor)
{
    UniformValueList values;
    appendSurfaceLightingUniforms(values, lightingModel, false, 2.0f, false, false, false, false, false,
                                  enforceColor, true, false, 0.5f, 3.0f, true);
    return values;
}
} // namespace

TEST(SurfaceLightingVariant, CodeShapingSettingsMakeTheVariantValuesDoNot)
{
    // The second argument is a bit mask of directional lights: with mask 3 and two lights, both
    // lights are directional.
    const SurfaceLightingVariant phong =
        surfaceLightingVariantOf(surfaceValues(PHONG, false, false, false, false, false, false), 3);
    EXPECT_EQ(PHONG, phong.lightingModel);
    EXPECT_EQ(2, phong.numberOfLights);
    EXPECT_EQ(3, phong.directionalLights);
    // An untessellated variant keeps lodModel at -1 and patchCorners at 0; only
    // surfaceLightingLODVariantOf sets them.
    EXPECT_EQ(-1, phong.lodModel);
    EXPECT_EQ(0, phong.patchCorners);

    // Opacity, timer, scale factor and background only change values.
    UniformValueList other;
    // This changes every argument that surfaceValues fixes, yet the variant must still equal
    // phong.
    appendSurfaceLightingUniforms(other, PHONG, false, 7.0f, true, true, false, false, false, false, false,
                                  false, 1.0f, 99.0f);
    EXPECT_EQ(phong, surfaceLightingVariantOf(other, 3));

    // differs is the expected result of comparing a variant with phong: true when the setting
    // becomes part of the variant key.
    struct Case
    {
        const char* name;
        SurfaceLightingVariant variant;
        bool differs;
    };
    // In the fifth case, mask 1 makes light 2 positional, so the key changes. In the sixth, 3 | 8
    // = 11 sets bit 3 as well, but only the low two bits count for two lights, giving 3 and a
    // variant equal to phong.
    const Case cases[] = {
        {"toon", surfaceLightingVariantOf(surfaceValues(TOON, false, false, false, false, false, false), 3),
         true},
        {"oren-nayar",
         surfaceLightingVariantOf(surfaceValues(PHONG, true, false, false, false, false, false), 3), true},
        {"fog", surfaceLightingVariantOf(surfaceValues(PHONG, false, false, false, false, false, true), 3),
         true},
        {"gamma correction", surfaceLightingVariantOf(gammaCorrected(PHONG, false), 3), true},
        {"positional light 1",
         surfaceLightingVariantOf(surfaceValues(PHONG, false, false, false, false, false, false), 1), true},
        {"lights beyond numberOfLights",
         surfaceLightingVariantOf(surfaceValues(PHONG, false, false, false, false, false, false), 3 | 8),
         false},
        // Without texturing its mode and mapping flags are not part of the variant.
        {"mapping flags without texturing",
         surfaceLightingVariantOf(surfaceValues(PHONG, false, false, true, true, false, false), 3), false},
    };
    // The comparison goes through operator== alone, so this checks equality in both directions of
    // the expectation.
    for (const Case& c : cases)
        EXPECT_EQ(c.differs, !(c.variant == phong)) << c.name;
}

TEST(SurfaceLightingVariant, TexturingModeAndSphereMapCoordinates)
{
    // The texturing mode is 1 unless environment mapping is on, which gives 0.
    // sphereMapCoordinates follows the spherical mapping flag on its own.
    const SurfaceLightingVariant decal =
        surfaceLightingVariantOf(surfaceValues(PHONG, false, true, false, false, false, false), 3);
    EXPECT_TRUE(decal.texturing);
    EXPECT_EQ(1, decal.texturingMode);
    EXPECT_FALSE(decal.sphereMapCoordinates);
    const SurfaceLightingVariant sphere =
        surfaceLightingVariantOf(surfaceValues(PHONG, false, true, true, false, false, false), 3);
    EXPECT_EQ(1, sphere.texturingMode);
    EXPECT_TRUE(sphere.sphereMapCoordinates);
    const SurfaceLightingVariant modulate =
        surfaceLightingVariantOf(surfaceValues(PHONG, false, true, true, true, false, false), 3);
    EXPECT_EQ(0, modulate.texturingMode);
    EXPECT_TRUE(modulate.sphereMapCoordinates);
}

TEST(SurfaceLightingVariant, ForcedColourServesEveryLightingModelWithOneVariant)
{
    // Forced colour drops the lighting model, Oren-Nayar, texturing and the light mask from the
    // key. A Toon variant with all of these set, on mask 1, therefore equals a plain Gooch variant
    // on mask 3.
    const SurfaceLightingVariant a =
        surfaceLightingVariantOf(surfaceValues(TOON, true, true, true, false, true, false), 1);
    const SurfaceLightingVariant b =
        surfaceLightingVariantOf(surfaceValues(GOOCH, false, false, false, false, true, false), 3);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.enforceColor);
    // Fog and gamma correction still apply to forced colour.
    EXPECT_FALSE(a ==
                 surfaceLightingVariantOf(surfaceValues(TOON, false, false, false, false, true, true), 3));
    EXPECT_FALSE(a == surfaceLightingVariantOf(gammaCorrected(TOON, true), 3));
}

TEST(SurfaceLightingVariant, TessellatedVariantsBySurfaceModelAndPatchSize)
{
    // Only the uniforms from both append calls together select the tessellated model: lodModel
    // comes from the LOD uniforms, not the surface ones.
    UniformValueList values;
    appendTessellationLODUniforms(values, PHONG_TESSELLATION, 0.5f, 16.0f, true, true, false, false);
    appendSurfaceLightingUniforms(values, PHONG, false, 1.0f, false, false, false, false, false, false, false,
                                  false, 1.0f, 0.0f);
    const struct
    {
        int patchVertices;
        int corners;
    } cases[] = {{3, 3}, {4, 4}, {8, 8}, {12, 8}, {1, 1}, {0, 1}};
    for (const auto& c : cases)
    {
        const SurfaceLightingVariant variant = surfaceLightingLODVariantOf(values, 3, c.patchVertices);
        EXPECT_EQ(PHONG_TESSELLATION, variant.lodModel);
        EXPECT_EQ(c.corners, variant.patchCorners) << c.patchVertices;
    }
}

TEST(SurfaceLightingVariant, DefinesGoBeforeTheClosingLineDirective)
{
    // The header starts from nullptr and is filled by hand, so the expected text below is exactly
    // what was appended plus the defines.
    ShaderSourceHeader header(nullptr);
    header.append("#version 430 compatibility\n#define VS_VARYING out\n");
    header.writeLineDirective();
    SurfaceLightingVariant variant;
    variant.lightingModel = GOOCH;
    variant.fog = true;
    variant.directionalLights = 2;
    variant.lodModel = 1;
    variant.patchCorners = 4;
    writeVariantDefines(header, variant);
    // Every field is written, including those left at their defaults. numberOfLights was not set
    // here and shows its default of 2.
    EXPECT_EQ("#version 430 compatibility\n#define VS_VARYING out\n"
              "#define SPECIALISED_LIGHTING_MODEL 5\n"
              "#define SPECIALISED_OREN_NAYAR 0\n"
              "#define SPECIALISED_TEXTURING 0\n"
              "#define SPECIALISED_TEXTURING_MODE 0\n"
              "#define SPECIALISED_SPHERE_MAP_COORDINATES 0\n"
              "#define SPECIALISED_FOG 1\n"
              "#define SPECIALISED_ENFORCE_COLOR 0\n"
              "#define SPECIALISED_GAMMA_CORRECTION 0\n"
              "#define SPECIALISED_NUMBER_OF_LIGHTS 2\n"
              "#define SPECIALISED_DIRECTIONAL_LIGHTS 2\n"
              "#define SPECIALISED_LOD_MODEL 1\n"
              "#define SPECIALISED_PATCH_CORNERS 4\n"
              "#line 1\n",
              header.text());
}

// The flags and masks read from the GL state (shared material, facing from the normal, the light
// and material colours taken as constants) are keys of their own and each adds only its define; a
// variant without them has the header text it always had.
TEST(SurfaceLightingVariant, FlagsSetByTheCallerAreTheirOwnVariantsAndDefines)
{
    // No line directive is written here, so the defines are the whole text and can be compared by
    // plain concatenation.
    auto definesOf = [](const SurfaceLightingVariant& variant)
    {
        ShaderSourceHeader header(nullptr);
        writeVariantDefines(header, variant);
        return header.text();
    };
    struct Case
    {
        // A pointer to member lets one loop switch on each flag in a fresh default variant,
        // leaving every other field as it was.
        bool SurfaceLightingVariant::*flag;
        const char* define;
    };
    const Case cases[] = {
        {&SurfaceLightingVariant::frontMaterialOnly, "SPECIALISED_FRONT_MATERIAL_ONLY"},
        {&SurfaceLightingVariant::facingFromNormal, "SPECIALISED_FACING_FROM_NORMAL"},
        {&SurfaceLightingVariant::noEmission, "SPECIALISED_NO_EMISSION"},
        {&SurfaceLightingVariant::noSpecular, "SPECIALISED_NO_SPECULAR"},
    };
    const SurfaceLightingVariant plain;
    for (const Case& c : cases)
    {
        SurfaceLightingVariant flagged;
        flagged.*c.flag = true;
        EXPECT_FALSE(plain == flagged) << c.define;
        // Besides operator==, operator< must also keep the two apart: one of the two directions
        // has to hold.
        EXPECT_TRUE(plain < flagged || flagged < plain) << c.define;
        EXPECT_EQ(std::string::npos, definesOf(plain).find(c.define));
        // A set flag only appends its own define with value 1 after the plain block. A variant
        // without it keeps its earlier text unchanged.
        EXPECT_EQ(definesOf(plain) + "#define " + c.define + " 1\n", definesOf(flagged));
    }
    // The light colour masks, the same way with their value.
    struct MaskCase
    {
        int SurfaceLightingVariant::*mask;
        const char* define;
    };
    const MaskCase masks[] = {
        {&SurfaceLightingVariant::lightsWithoutAmbient, "SPECIALISED_LIGHTS_WITHOUT_AMBIENT"},
        {&SurfaceLightingVariant::whiteLights, "SPECIALISED_WHITE_LIGHTS"},
    };
    for (const MaskCase& c : masks)
    {
        SurfaceLightingVariant one;
        one.*c.mask = 1;
        SurfaceLightingVariant both;
        // Mask 3 sets two bits. It must differ from mask 1, and its define carries the mask value
        // itself rather than 1.
        both.*c.mask = 3;
        EXPECT_FALSE(plain == one) << c.define;
        EXPECT_FALSE(one == both) << c.define;
        EXPECT_TRUE(one < both || both < one) << c.define;
        EXPECT_EQ(std::string::npos, definesOf(plain).find(c.define));
        EXPECT_EQ(definesOf(plain) + "#define " + c.define + " 3\n", definesOf(both));
    }
    SurfaceLightingVariant ambientFree;
    ambientFree.lightsWithoutAmbient = 1;
    SurfaceLightingVariant white;
    white.whiteLights = 1;
    // Equal mask values in different fields still give different variants.
    EXPECT_FALSE(ambientFree == white) << "the two masks are different keys";

    SurfaceLightingVariant both;
    both.frontMaterialOnly = true;
    both.facingFromNormal = true;
    SurfaceLightingVariant frontOnly;
    frontOnly.frontMaterialOnly = true;
    // A second flag set on top of the first still changes the key.
    EXPECT_FALSE(both == frontOnly);
}
