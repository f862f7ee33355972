// The log and HUD names of the scenes' enumerations: every enumerator's own name, and
// the HUD's text for any other value (-1, the enumerator count, a large number), which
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
struct NameRow
{
    int value;
    std::string log;
    std::string hud;
};

// Values that name no enumerator of an enumeration with `count` enumerators.
std::vector<int> outsideValues(int count)
{
    return {-1, count, count + 1, 1000, INT_MAX, INT_MIN};
}

// The rows are in enumerator order, one per enumerator from 0 on.
void expectRowsInOrder(const std::vector<NameRow>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(static_cast<int>(i), rows[i].value) << rows[i].log;
}
} // namespace

TEST(EnumNames, SubmissionMethods)
{
    const std::vector<NameRow> rows = {
        {USE_NO_CACHING_METHOD_1, "USE_NO_CACHING_METHOD_1", "USE NO CACHING METHOD 1"},
        {USE_NO_CACHING_METHOD_2, "USE_NO_CACHING_METHOD_2", "USE NO CACHING METHOD 2"},
        {USE_VERTEX_ARRAYS, "USE_VERTEX_ARRAYS", "USE VERTEX ARRAYS"},
        {USE_DISPLAY_LISTS, "USE_DISPLAY_LISTS", "USE DISPLAY LISTS"},
        {USE_VBOS, "USE_VBOS", "USE VBOS"},
    };
    expectRowsInOrder(rows);
    for (const NameRow& row : rows)
    {
        EXPECT_EQ(row.log, vboTestModeLogName(static_cast<VBOTestMode>(row.value)));
        EXPECT_EQ(row.hud, vboTestModeHUDName(row.value));
    }
    for (int value : outsideValues(static_cast<int>(rows.size())))
        EXPECT_STREQ("USE VBOS", vboTestModeHUDName(value)) << value;
}

TEST(EnumNames, LightingModels)
{
    const std::vector<NameRow> rows = {
        {FIXED_PIPELINE, "FIXED_PIPELINE", "FIXED PIPELINE"}, {PHONG, "PHONG", "PHONG"},
        {BLINN_PHONG, "BLINN_PHONG", "BLINN_PHONG"},          {GAUSSIAN, "GAUSSIAN", "GAUSSIAN"},
        {TOON, "TOON", "TOON"},                               {GOOCH, "GOOCH", "GOOCH"},
    };
    expectRowsInOrder(rows);
    for (const NameRow& row : rows)
    {
        EXPECT_EQ(row.log, lightingModelLogName(static_cast<LightingModel>(row.value)));
        EXPECT_EQ(row.hud, lightingModelHUDName(row.value));
    }
    for (int value : outsideValues(static_cast<int>(rows.size())))
    {
        EXPECT_STREQ("GOOCH", lightingModelHUDName(value)) << value;
        EXPECT_STREQ("GOOCH", lightingModelLogName(static_cast<LightingModel>(value))) << value;
    }
}

TEST(EnumNames, GeometryShaderModes)
{
    const std::vector<NameRow> rows = {
        {NO_USE, "NO_USE", "NO USE"},
        {PASS_THRU, "PASS_THRU", "PASS THRU"},
        {CREATE_NORMAL_GEOMETRY, "CREATE_NORMAL_GEOMETRY", "CREATE NORMAL GEOMETRY"},
    };
    expectRowsInOrder(rows);
    EXPECT_EQ(geometryShaderModeCount, static_cast<int>(rows.size()));
    for (const NameRow& row : rows)
    {
        EXPECT_EQ(row.log, geometryShaderLogName(static_cast<GeometryShaderMode>(row.value)));
        EXPECT_EQ(row.hud, geometryShaderHUDName(row.value));
    }
    for (int value : outsideValues(static_cast<int>(rows.size())))
    {
        EXPECT_STREQ("CREATE NORMAL GEOMETRY", geometryShaderHUDName(value)) << value;
        EXPECT_STREQ("CREATE_NORMAL_GEOMETRY", geometryShaderLogName(static_cast<GeometryShaderMode>(value))) << value;
    }
}

TEST(EnumNames, LODModels)
{
    const std::vector<NameRow> rows = {
        {PN_TRIANGLES, "PN_TRIANGLES", "PN TRIANGLES"},
        {PHONG_TESSELLATION, "PHONG_TESSELLATION", "PHONG TESSELLATION"},
    };
    expectRowsInOrder(rows);
    for (const NameRow& row : rows)
    {
        EXPECT_EQ(row.log, lodModelLogName(static_cast<LODModel>(row.value)));
        EXPECT_EQ(row.hud, lodModelHUDName(static_cast<LODModel>(row.value)));
    }
    for (int value : outsideValues(static_cast<int>(rows.size())))
    {
        EXPECT_STREQ("PHONG_TESSELLATION", lodModelLogName(static_cast<LODModel>(value))) << value;
        EXPECT_STREQ("PHONG TESSELLATION", lodModelHUDName(static_cast<LODModel>(value))) << value;
    }
}

TEST(EnumNames, AdaptiveTessellationModes)
{
    // The HUD names the metric: the plain mode and the triangle-position metric share one name.
    const std::vector<NameRow> rows = {
        {NO_ADAPTIVE_TESSELLATION, "NO_ADAPTIVE_TESSELLATION", "Triangle Position"},
        {ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC, "ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC",
         "Triangle Position"},
        {ADAPTIVE_TESSELLATION_LIGHT_METRIC, "ADAPTIVE_TESSELLATION_LIGHT_METRIC", "Light"},
        {ADAPTIVE_TESSELLATION_CONTOUR_METRIC, "ADAPTIVE_TESSELLATION_CONTOUR_METRIC", "Contour"},
        {ADAPTIVE_TESSELLATION_ALL_METRICS, "ADAPTIVE_TESSELLATION_ALL_METRICS", "All"},
    };
    expectRowsInOrder(rows);
    for (const NameRow& row : rows)
    {
        EXPECT_EQ(row.log, adaptiveTesselationModeName(static_cast<AdaptiveTesselationMode>(row.value)));
        EXPECT_EQ(row.hud, adaptiveMetricName(row.value));
    }
    for (int value : outsideValues(static_cast<int>(rows.size())))
    {
        EXPECT_STREQ("Triangle Position", adaptiveMetricName(value)) << value;
        EXPECT_STREQ("ADAPTIVE_TESSELLATION_ALL_METRICS",
                     adaptiveTesselationModeName(static_cast<AdaptiveTesselationMode>(value)))
            << value;
    }
}

TEST(EnumNames, DrawModes)
{
    const std::vector<NameRow> rows = {
        {DRAW_ARRAYS, "DRAW_ARRAYS", ""},
        {DRAW_ELEMENTS, "DRAW_ELEMENTS", ""},
        {DRAW_RANGE_ELEMENTS, "DRAW_RANGE_ELEMENTS", ""},
    };
    expectRowsInOrder(rows);
    for (const NameRow& row : rows)
        EXPECT_EQ(row.log, drawModeName(static_cast<DrawMode>(row.value)));
}
