/*
 * Checks the picture comparison on synthetic flat pictures of 122 x 30 pixels: how many pixels
 * count as different, that the top-right corner is left out, the colours of the difference
 * picture, the summary texts, and how validation results show up in text lines and in the results
 * JSON. Each case copies a reference, changes a few channel bytes with setPixel, and checks the
 * outcome against fixed counts.
 */
#include "JsonReader.h"
#include "benchmark/BenchmarkResults.h"
#include "benchmark/PictureComparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// 122 x 30 pixels: 3660, of which 108 x 20 = 2160 are in the masked corner, so 1500 are compared and
// 3 differing pixels are exactly the allowed 0.2 %.
constexpr int width = 122;
constexpr int height = 30;

// Builds a uniform picture stored row by row, three bytes per pixel in r, g, b order.
RgbPicture flat(uint8_t r, uint8_t g, uint8_t b)
{
    RgbPicture picture;
    picture.width = width;
    picture.height = height;
    for (int i = 0; i < width * height; ++i)
        picture.rgb.insert(picture.rgb.end(), {r, g, b});
    return picture;
}

void setPixel(RgbPicture& picture, int x, int y, int channel, int value)
{
    // Byte offset of one channel: for (5, 29, 2) it is (29 * 122 + 5) * 3 + 2 = 10631, in the last
    // row.
    picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3 + channel] = static_cast<uint8_t>(value);
}

struct Change
{
    int x;
    int y;
    int channel;
    int value; // the reference holds 100 in every channel
};

// One table row: a label printed on failure, the channel bytes to change, the expected count of
// differing pixels and whether the pictures should still match.
struct ComparisonCase
{
    const char* what;
    std::vector<Change> changes;
    long long differing;
    bool matches;
};
} // namespace

TEST(PictureComparison, CountsPixelsBeyondTheChannelThresholdOutsideTheMaskedCorner)
{
    // Thresholds traced: 124 and 76 are 24 away from 100 and do not count, while 125 and 75 do.
    // The corner cases fix its bounds: x 14 to 121 and y 0 to 19 are masked, x 13 and y 20 are
    // compared. Four changed pixels give 4 / 1500, above 0.2 %, so only the last row is a
    // mismatch.
    const std::vector<ComparisonCase> cases = {
        {"identical", {}, 0, true},
        {"one channel 24 away is no difference", {{0, 0, 0, 124}, {5, 29, 2, 76}}, 0, true},
        {"25 away differs, up or down, in any channel", {{0, 0, 0, 125}, {5, 29, 1, 75}}, 2, true},
        {"two channels of one pixel count once", {{3, 3, 0, 200}, {3, 3, 2, 0}}, 1, true},
        {"the frame-rate corner is not compared", {{121, 0, 0, 0}, {14, 19, 1, 0}, {14, 0, 2, 255}}, 0, true},
        {"just outside the corner is compared", {{13, 0, 0, 0}, {121, 20, 0, 0}}, 2, true},
        {"exactly 0.2 % matches", {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}}, 3, true},
        {"above 0.2 % is a mismatch", {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}}, 4, false},
    };
    const RgbPicture reference = flat(100, 100, 100);
    for (const ComparisonCase& c : cases)
    {
        RgbPicture fresh = reference;
        for (const Change& change : c.changes)
            setPixel(fresh, change.x, change.y, change.channel, change.value);
        const PictureComparison result = comparePictures(reference, fresh);
        EXPECT_TRUE(result.sameSize) << c.what;
        // comparedPixels is 1500 in every case, because only the masked corner is excluded and
        // changed pixels are still compared.
        EXPECT_EQ(result.comparedPixels, 1500) << c.what;
        EXPECT_EQ(result.differingPixels, c.differing) << c.what;
        EXPECT_DOUBLE_EQ(result.differingShare, static_cast<double>(c.differing) / 1500.0) << c.what;
        EXPECT_EQ(result.matches, c.matches) << c.what;
    }
}

TEST(PictureComparison, PicturesOfDifferentSizesNeverMatch)
{
    RgbPicture smaller = flat(100, 100, 100);
    // Height and buffer shrink together, so the picture is one row shorter with a matching byte
    // count.
    smaller.height = height - 1;
    smaller.rgb.resize(static_cast<size_t>(width) * (height - 1) * 3);
    const PictureComparison result = comparePictures(flat(100, 100, 100), smaller);
    EXPECT_FALSE(result.sameSize);
    EXPECT_FALSE(result.matches);
    // With different sizes no pixel is compared, so the list of differing pixels stays empty, and
    // the text names both sizes with the compared picture first.
    EXPECT_TRUE(result.differing.empty());
    EXPECT_EQ(comparisonText(flat(100, 100, 100), smaller, result), "size 122x29, reference 122x30");
}

TEST(PictureComparison, DifferencePictureShowsTheReferenceInGreyDifferencesRedAndTheMaskBlue)
{
    RgbPicture reference = flat(10, 20, 31); // grey: (61 / 3) / 2 + 96 = 106
    setPixel(reference, 50, 25, 0, 250);     // (250 + 20 + 31) / 3 / 2 + 96 = 146
    RgbPicture fresh = reference;
    setPixel(fresh, 7, 8, 1, 200);
    setPixel(fresh, 120, 1, 1, 200); // in the corner: blue, not red
    const PictureComparison comparison = comparePictures(reference, fresh);
    const RgbPicture diff = differencePicture(reference, comparison);
    ASSERT_EQ(diff.rgb.size(), reference.rgb.size());
    auto at = [&diff](int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * diff.width + x) * 3;
        return std::vector<int>{diff.rgb[i], diff.rgb[i + 1], diff.rgb[i + 2]};
    };
    // (0, 29) is unchanged and outside the corner, so it is grey. (7, 8) had its green channel
    // raised by 180, above the threshold, so it is red. (13, 19) and (14, 20) sit just beside the
    // corner and stay grey, which pins its left and lower edges.
    EXPECT_EQ(at(0, 29), (std::vector<int>{106, 106, 106}));
    EXPECT_EQ(at(50, 25), (std::vector<int>{146, 146, 146}));
    EXPECT_EQ(at(7, 8), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(120, 1), (std::vector<int>{0, 0, 160}));
    EXPECT_EQ(at(14, 19), (std::vector<int>{0, 0, 160}));
    EXPECT_EQ(at(13, 19), (std::vector<int>{106, 106, 106}));
    EXPECT_EQ(at(14, 20), (std::vector<int>{106, 106, 106}));
    // One differing pixel of 1500 is 0.0667 %, printed with three decimals as 0.067.
    EXPECT_EQ(comparisonText(reference, fresh, comparison),
              "0.067 % of the pixels differ by more than 24 (allowed 0.200 %)");
}

TEST(PictureComparison, ValidationFiguresInTheResultsAndTheLines)
{
    ScenarioResult ok;
    ok.name = "cube";
    // The aggregate is filled by position; the JSON checks below read the values back as status,
    // reference, differingPixels, comparedPixels, differingFraction and diffPicture.
    ok.validation = {"ok", "refs/cube.png", 2, 1500, 2.0 / 1500.0, "", ""};
    ScenarioResult mismatch;
    mismatch.name = "tex";
    mismatch.validation = {"mismatch",
                           "refs/tex.png",
                           30,
                           1500,
                           0.02,
                           "refs/tex.diff.png",
                           "2.000 % of the pixels differ by more than 24 (allowed 0.200 %)"};
    ScenarioResult missing;
    missing.name = "fog";
    // -1 stands for counts a missing reference cannot have; differingPixels comes back from the
    // JSON as null.
    missing.validation = {"missing", "refs/fog.png", -1, -1, -1.0, "", "no reference picture refs/fog.png"};
    ScenarioResult unchecked;
    unchecked.name = "none";

    EXPECT_EQ(validationLine(ok.name, ok.validation),
              "Validation: cube ok (2 of 1500 pixels differ, 0.133 %)");
    EXPECT_EQ(validationLine(mismatch.name, mismatch.validation),
              "Validation: tex mismatch: 2.000 % of the pixels differ by more than 24 (allowed 0.200 %) "
              "(30 of 1500 pixels); difference picture: refs/tex.diff.png");
    EXPECT_EQ(validationLine(missing.name, missing.validation),
              "Validation: fog missing: no reference picture refs/fog.png");
    // A scenario left with a default validation gives no line and is also left out of the summary.
    EXPECT_EQ(validationLine(unchecked.name, unchecked.validation), "");

    const std::vector<ScenarioResult> all = {ok, mismatch, missing, unchecked};
    EXPECT_EQ(validationSummaryLine(all), "Validation: 1 ok, 1 mismatch, 1 missing");
    EXPECT_EQ(validationSummaryLine({unchecked}), "");
    // Only a mismatch status makes this true; a missing reference alone does not.
    EXPECT_TRUE(anyValidationMismatch(all));
    EXPECT_FALSE(anyValidationMismatch({ok, missing, unchecked}));

    JsonValue json;
    ASSERT_TRUE(JsonReader::parse(resultsJson(BenchmarkRunInfo(), all), json));
    const JsonValue& scenarios = json["scenarios"];
    ASSERT_EQ(scenarios.items.size(), 4u);
    EXPECT_EQ(scenarios.items[0]["validation"]["status"].text, "ok");
    EXPECT_EQ(scenarios.items[0]["validation"]["differingPixels"].number, 2);
    EXPECT_EQ(scenarios.items[0]["validation"]["comparedPixels"].number, 1500);
    // An empty difference picture path is written as null, not as an empty string.
    EXPECT_EQ(scenarios.items[0]["validation"]["diffPicture"].kind, JsonValue::NUL);
    EXPECT_EQ(scenarios.items[1]["validation"]["status"].text, "mismatch");
    EXPECT_DOUBLE_EQ(scenarios.items[1]["validation"]["differingFraction"].number, 0.02);
    EXPECT_EQ(scenarios.items[1]["validation"]["diffPicture"].text, "refs/tex.diff.png");
    EXPECT_EQ(scenarios.items[2]["validation"]["status"].text, "missing");
    EXPECT_EQ(scenarios.items[2]["validation"]["differingPixels"].kind, JsonValue::NUL);
    EXPECT_EQ(scenarios.items[2]["validation"]["reference"].text, "refs/fog.png");
    // A scenario without validation gets no validation key at all.
    EXPECT_FALSE(scenarios.items[3].has("validation"));
}
