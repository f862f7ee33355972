// The log and HUD names of the scenes' enumerations: every enumerator's own names, and
// the HUD's text for any other value (-1, the enumerator count, large numbers), which
// the HUD functions take as a plain int. No display.
#include "framework/SceneNames.h"
#include "framework/SubmissionMethod.h"
#include "modelloader/ModelLoaderControls.h"
#include "vbotest/VBOTestsControls.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace Tessaloom;

namespace
{
// The names of one enumeration: one row per enumerator, in value order from 0.
struct Names
{
    std::vector<std::string> log;
    std::vector<std::string> hud;
    const char* (*logName)(int);
    const char* (*hudName)(int);
    std::string otherHUD; // the HUD's text for a value outside the enumeration
    // The log name of a value outside it (only for enumerations whose every int is a value).
    std::string otherLog;
};

void expectNames(const Names& names)
{
    ASSERT_EQ(names.log.size(), names.hud.size());
    const int count = static_cast<int>(names.log.size());
    for (int value = 0; value < count; ++value)
    {
        EXPECT_EQ(names.log[value], names.logName(value)) << value;
        EXPECT_EQ(names.hud[value], names.hudName(value)) << value;
    }
    for (int value : {-1, count, count + 1, 1000, INT_MAX, INT_MIN})
    {
        EXPECT_EQ(names.otherHUD, names.hudName(value)) << value;
        if (!names.otherLog.empty())
        {
            EXPECT_EQ(names.otherLog, names.logName(value)) << value;
        }
    }
}
} // namespace

TEST(EnumNames, SubmissionMethods)
{
    EXPECT_EQ(4, USE_VBOS);
    expectNames({{"USE_NO_CACHING_METHOD_1", "USE_NO_CACHING_METHOD_2", "USE_VERTEX_ARRAYS", "USE_DISPLAY_LISTS",
                  "USE_VBOS"},
                 {"USE NO CACHING METHOD 1", "USE NO CACHING METHOD 2", "USE VERTEX ARRAYS", "USE DISPLAY LISTS",
                  "USE VBOS"},
                 [](int v) { return vboTestModeLogName(static_cast<VBOTestMode>(v)); },
                 vboTestModeHUDName,
                 "USE VBOS",
                 ""});
}

TEST(EnumNames, LightingModels)
{
    EXPECT_EQ(5, GOOCH);
    expectNames({{"FIXED_PIPELINE", "PHONG", "BLINN_PHONG", "GAUSSIAN", "TOON", "GOOCH"},
                 {"FIXED PIPELINE", "PHONG", "BLINN_PHONG", "GAUSSIAN", "TOON", "GOOCH"},
                 [](int v) { return lightingModelLogName(static_cast<LightingModel>(v)); },
                 lightingModelHUDName,
                 "GOOCH",
                 "GOOCH"});
}

TEST(EnumNames, GeometryShaderModes)
{
    EXPECT_EQ(geometryShaderModeCount, CREATE_NORMAL_GEOMETRY + 1);
    expectNames({{"NO_USE", "PASS_THRU", "CREATE_NORMAL_GEOMETRY"},
                 {"NO USE", "PASS THRU", "CREATE NORMAL GEOMETRY"},
                 [](int v) { return geometryShaderLogName(static_cast<GeometryShaderMode>(v)); },
                 geometryShaderHUDName,
                 "CREATE NORMAL GEOMETRY",
                 "CREATE_NORMAL_GEOMETRY"});
}

TEST(EnumNames, LODModels)
{
    EXPECT_EQ(1, PHONG_TESSELLATION);
    expectNames({{"PN_TRIANGLES", "PHONG_TESSELLATION"},
                 {"PN TRIANGLES", "PHONG TESSELLATION"},
                 [](int v) { return lodModelLogName(static_cast<LODModel>(v)); },
                 [](int v) { return lodModelHUDName(static_cast<LODModel>(v)); },
                 "PHONG TESSELLATION",
                 "PHONG_TESSELLATION"});
}

TEST(EnumNames, AdaptiveTessellationModes)
{
    // The HUD names the metric: the plain mode and the triangle-position metric share one name.
    EXPECT_EQ(4, ADAPTIVE_TESSELLATION_ALL_METRICS);
    expectNames({{"NO_ADAPTIVE_TESSELLATION", "ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC",
                  "ADAPTIVE_TESSELLATION_LIGHT_METRIC", "ADAPTIVE_TESSELLATION_CONTOUR_METRIC",
                  "ADAPTIVE_TESSELLATION_ALL_METRICS"},
                 {"Triangle Position", "Triangle Position", "Light", "Contour", "All"},
                 [](int v) { return adaptiveTesselationModeName(static_cast<AdaptiveTesselationMode>(v)); },
                 adaptiveMetricName,
                 "Triangle Position",
                 "ADAPTIVE_TESSELLATION_ALL_METRICS"});
}

TEST(EnumNames, DrawModes)
{
    const std::vector<std::string> names = {"DRAW_ARRAYS", "DRAW_ELEMENTS", "DRAW_RANGE_ELEMENTS"};
    EXPECT_EQ(2, DRAW_RANGE_ELEMENTS);
    for (int value = 0; value < static_cast<int>(names.size()); ++value)
        EXPECT_EQ(names[value], drawModeName(static_cast<DrawMode>(value))) << value;
}
