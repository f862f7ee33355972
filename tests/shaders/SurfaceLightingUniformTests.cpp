// The uniform lists the surface lighting programs send each frame: names, order,
// value kinds, the texturing rule, and the enumerations that feed them.

#include "shaders/ShaderProgramEnumerations.h"
#include "shaders/SurfaceLightingUniforms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessaloom;

namespace
{
// Gathers each uniform's name in list order, so one EXPECT_EQ on the result checks both how many
// uniforms were sent and their order.
std::vector<std::string> names(const UniformValueList& list)
{
    std::vector<std::string> result;
    for (const UniformValue& value : list)
        result.push_back(value.name);
    return result;
}

// Scans in list order and returns a pointer to the first uniform with that name, or nullptr when
// there is none; the pointer lives only as long as the list passed in.
const UniformValue* find(const UniformValueList& list, const std::string& name)
{
    for (const UniformValue& value : list)
        if (name == value.name)
            return &value;
    return nullptr;
}

// Fixed arguments for TOON, with only texturing and the two mapping flags left open. The expected
// values in ValuesAndKinds are read against these arguments, for example 2.5 for sceneScaleFactor,
// 0.5 for opacity and 42.25 for timer.
UniformValueList lighting(bool texturing, bool sphericalMapping = false, bool environmentMapping = false)
{
    UniformValueList list;
    appendSurfaceLightingUniforms(list, TOON, true, 2.5f, true, false, texturing, sphericalMapping,
                                  environmentMapping, true, false, true, 0.5f, 42.25f);
    return list;
}

// The thirteen names, in the order they are sent when texturing is off.
const std::vector<std::string> withoutTexturing = {"numberOfLights",
                                                   "lightingModel",
                                                   "useOrenNayarDiffuseModel",
                                                   "sceneScaleFactor",
                                                   "shrinkTriangles",
                                                   "normals",
                                                   "texturing",
                                                   "enforceColor",
                                                   "blackOrWhite",
                                                   "fog",
                                                   "gammaCorrection",
                                                   "opacity",
                                                   "timer"};
// Texturing adds four names right after "texturing" (texture, sphericalMapping, texturingMode,
// environmentMapping), so 13 becomes 17 and the later names keep their order.
const std::vector<std::string> withTexturing = {"numberOfLights",
                                                "lightingModel",
                                                "useOrenNayarDiffuseModel",
                                                "sceneScaleFactor",
                                                "shrinkTriangles",
                                                "normals",
                                                "texturing",
                                                "texture",
                                                "sphericalMapping",
                                                "texturingMode",
                                                "environmentMapping",
                                                "enforceColor",
                                                "blackOrWhite",
                                                "fog",
                                                "gammaCorrection",
                                                "opacity",
                                                "timer"};
// The seven tessellation names, which come before every lighting name when both lists are
// appended.
const std::vector<std::string> tessellation = {"LODModel",
                                               "tessellationAlpha",
                                               "tessellationLevel",
                                               "useAdaptiveTessellation",
                                               "useTrianglePositionAdaptiveTessellationMetric",
                                               "useLightAdaptiveTessellationMetric",
                                               "useContourAdaptiveTessellationMetric"};
} // namespace

// Whole vectors are compared, so an extra, missing or reordered name fails here.
TEST(SurfaceLightingUniforms, ThirteenWithoutTexturingSeventeenWithItInOrder)
{
    EXPECT_EQ(withoutTexturing, names(lighting(false)));
    EXPECT_EQ(withTexturing, names(lighting(true)));
}

TEST(SurfaceLightingUniforms, ValuesAndKinds)
{
    // Texturing and sphericalMapping on, environmentMapping off: with this mix texturingMode reads
    // 1, as the table below expects.
    const UniformValueList list = lighting(true, true, false);
    // Each row names the kind it expects, and only the field of that kind is compared; the other
    // value in the row is filler.
    const struct
    {
        const char* name;
        bool isFloat;
        int intValue;
        float floatValue;
    } expected[] = {
        {"numberOfLights", false, 2, 0},
        {"lightingModel", false, TOON, 0},
        {"useOrenNayarDiffuseModel", false, 1, 0},
        {"sceneScaleFactor", true, 0, 2.5f},
        {"shrinkTriangles", false, 1, 0},
        {"normals", false, 0, 0},
        {"texturing", false, 1, 0},
        {"texture", false, 0, 0},
        {"sphericalMapping", false, 1, 0},
        {"texturingMode", false, 1, 0},
        {"environmentMapping", false, 0, 0},
        {"enforceColor", false, 1, 0},
        {"blackOrWhite", false, 0, 0},
        {"fog", false, 1, 0},
        {"gammaCorrection", false, 0, 0},
        {"opacity", true, 0, 0.5f},
        {"timer", true, 0, 42.25f},
    };
    for (const auto& e : expected)
    {
        const UniformValue* value = find(list, e.name);
        // ASSERT rather than EXPECT, because the lines below dereference value and must not run
        // when the name is missing.
        ASSERT_NE(nullptr, value) << e.name;
        EXPECT_EQ(e.isFloat, value->isFloat) << e.name;
        // Floats are compared exactly. The argument values 2.5, 0.5 and 42.25 are exact in binary,
        // so a value passed straight through matches bit for bit.
        if (e.isFloat)
            EXPECT_EQ(e.floatValue, value->floatValue) << e.name;
        else
            EXPECT_EQ(e.intValue, value->intValue) << e.name;
    }
}

TEST(SurfaceLightingUniforms, TexturingModeModulatesOnlySphereMappedEnvironments)
{
    const struct
    {
        bool sphericalMapping, environmentMapping;
        int mode;
    } cases[] = {{false, false, 1}, {true, false, 1}, {false, true, 1}, {true, true, 0}};
    // The list returned by lighting lives until the end of the full expression, so the pointer
    // from find is still valid when intValue is read.
    for (const auto& c : cases)
        EXPECT_EQ(c.mode,
                  find(lighting(true, c.sphericalMapping, c.environmentMapping), "texturingMode")->intValue)
            << c.sphericalMapping << c.environmentMapping;
}

TEST(SurfaceLightingUniforms, TexturingModeOfEachTextureEnvironment)
{
    // The six texture environment modes map to 0 through 5 in this order. GL_TEXTURE_2D and 0,
    // which are not among them, fall back to 0, the same value as GL_MODULATE.
    EXPECT_EQ(0, texturingModeFromTextureEnvMode(GL_MODULATE));
    EXPECT_EQ(1, texturingModeFromTextureEnvMode(GL_DECAL));
    EXPECT_EQ(2, texturingModeFromTextureEnvMode(GL_BLEND));
    EXPECT_EQ(3, texturingModeFromTextureEnvMode(GL_REPLACE));
    EXPECT_EQ(4, texturingModeFromTextureEnvMode(GL_ADD));
    EXPECT_EQ(5, texturingModeFromTextureEnvMode(GL_COMBINE));
    EXPECT_EQ(0, texturingModeFromTextureEnvMode(GL_TEXTURE_2D));
    EXPECT_EQ(0, texturingModeFromTextureEnvMode(0));
}

TEST(SurfaceLightingLODUniforms, TwentyOrTwentyFourWithTheTessellationSevenFirst)
{
    for (bool texturing : {false, true})
    {
        // Both append calls write into the same list, so the lighting uniforms land after the
        // tessellation ones. That gives 7 + 13 = 20 without texturing and 7 + 17 = 24 with it.
        UniformValueList list;
        appendTessellationLODUniforms(list, PHONG_TESSELLATION, 0.75f, 32.0f, true, false, true, false);
        appendSurfaceLightingUniforms(list, PHONG, false, 1.0f, false, false, texturing, false, false, false,
                                      false, false, 1.0f, 0.0f);
        std::vector<std::string> expected = tessellation;
        const std::vector<std::string>& rest = texturing ? withTexturing : withoutTexturing;
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(expected, names(list));
        EXPECT_EQ(texturing ? 24u : 20u, list.size());

        // Entries 0 to 6 hold the tessellation arguments in the order they were passed: mode,
        // alpha 0.75, level 32, then the four switches true, false, true, false, sent as 1, 0, 1,
        // 0.
        EXPECT_EQ(PHONG_TESSELLATION, list[0].intValue);
        EXPECT_TRUE(list[1].isFloat);
        EXPECT_EQ(0.75f, list[1].floatValue);
        EXPECT_TRUE(list[2].isFloat);
        EXPECT_EQ(32.0f, list[2].floatValue);
        EXPECT_EQ(1, list[3].intValue);
        EXPECT_EQ(0, list[4].intValue);
        EXPECT_EQ(1, list[5].intValue);
        EXPECT_EQ(0, list[6].intValue);
    }
}

TEST(ShaderProgramEnumerations, ValuesAndAdaptiveSwitches)
{
    // Pins the numbers these enumerations carry, since they are sent to the shaders as plain ints.
    EXPECT_EQ(0, FIXED_PIPELINE);
    EXPECT_EQ(5, GOOCH);
    EXPECT_EQ(2, CREATE_NORMAL_GEOMETRY);
    EXPECT_EQ(1, PHONG_TESSELLATION);

    // Every mode other than NO_ADAPTIVE_TESSELLATION turns on useAdaptiveTessellation. Each
    // single-metric mode turns on only its own metric, and ALL_METRICS turns on all three.
    const struct
    {
        AdaptiveTesselationMode mode;
        bool adaptive, position, light, contour;
    } modes[] = {
        {NO_ADAPTIVE_TESSELLATION, false, false, false, false},
        {ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC, true, true, false, false},
        {ADAPTIVE_TESSELLATION_LIGHT_METRIC, true, false, true, false},
        {ADAPTIVE_TESSELLATION_CONTOUR_METRIC, true, false, false, true},
        {ADAPTIVE_TESSELLATION_ALL_METRICS, true, true, true, true},
    };
    for (const auto& m : modes)
    {
        // The switches are computed from the mode alone, so each row checks one mode on its own
        // with no state carried between rows.
        const AdaptiveTessellationSwitches s = adaptiveTessellationSwitches(m.mode);
        EXPECT_EQ(m.adaptive, s.useAdaptiveTessellation) << m.mode;
        EXPECT_EQ(m.position, s.useTrianglePositionAdaptiveTessellationMetric) << m.mode;
        EXPECT_EQ(m.light, s.useLightAdaptiveTessellationMetric) << m.mode;
        EXPECT_EQ(m.contour, s.useContourAdaptiveTessellationMetric) << m.mode;
    }
}
