/*
 * Checks how driver messages are counted and reported. countDriverMessage tallies each type and
 * severity pair and keeps the first five texts, driverMessagesLine prints the tally, and
 * mergeDriverMessages adds a later run's counts. resultsJson writes driverMessages only for
 * scenarios marked as counted, and a debugContext object only when the run asked for one.
 */
#include "JsonReader.h"
#include "benchmark/BenchmarkResults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DriverMessageCounts, CountedByTypeAndSeverityWithTheFirstTextsKept)
{
    struct Message
    {
        const char* type;
        const char* severity;
    };
    // Seven messages with four distinct pairs. The expected order in the line matches both first
    // appearance and falling count, so this test does not tell the two orders apart.
    const std::vector<Message> messages = {
        {"error", "high"}, {"performance", "medium"}, {"error", "high"},        {"other", "notification"},
        {"error", "high"}, {"error", "medium"},       {"performance", "medium"}};
    DriverMessageSummary summary;
    for (size_t i = 0; i < messages.size(); ++i)
        countDriverMessage(summary, messages[i].type, messages[i].severity, "text " + std::to_string(i));
    EXPECT_EQ(7, summary.total);
    // Texts 5 and 6 are dropped: only the first five are kept.
    EXPECT_EQ((std::vector<std::string>{"text 0", "text 1", "text 2", "text 3", "text 4"}),
              summary.firstTexts);
    EXPECT_EQ(
        "Driver messages: s 7 (error/high 3, performance/medium 2, other/notification 1, error/medium 1)",
        driverMessagesLine("s", summary));
    // An empty summary prints its total, 0, and no parentheses.
    EXPECT_EQ("Driver messages: none 0", driverMessagesLine("none", DriverMessageSummary()));

    // A second run of the scenario (-repeat) adds to the counts; the texts stay the first five.
    DriverMessageSummary second;
    countDriverMessage(second, "error", "high", "later");
    countDriverMessage(second, "portability", "low", "later");
    mergeDriverMessages(summary, second);
    EXPECT_EQ(9, summary.total);
    // error/high grows from 3 to 4 and stays first. The new portability pair is appended last.
    EXPECT_EQ(4, summary.counts[0].count);
    EXPECT_EQ("portability", summary.counts.back().type);
    EXPECT_EQ(5u, summary.firstTexts.size());

    ScenarioResult counted;
    counted.name = "a";
    counted.driverMessagesCounted = true;
    counted.driverMessages = second;
    ScenarioResult plain;
    plain.name = "b";
    BenchmarkRunInfo run;
    JsonValue json;
    ASSERT_TRUE(JsonReader::parse(resultsJson(run, {counted, plain}), json));
    // A default run has debugContext false, so the field is left out entirely rather than written
    // as false.
    EXPECT_FALSE(json.has("debugContext")) << "not asked for: no field";
    const JsonValue& messagesJson = json["scenarios"][0]["driverMessages"];
    EXPECT_EQ(2, messagesJson["total"].number);
    EXPECT_EQ("portability", messagesJson["counts"][1]["type"].text);
    EXPECT_EQ("low", messagesJson["counts"][1]["severity"].text);
    EXPECT_EQ(1, messagesJson["counts"][1]["count"].number);
    EXPECT_EQ("later", messagesJson["firstTexts"][0].text);
    // A scenario without driverMessagesCounted gets no field, even though its summary is empty and
    // valid.
    EXPECT_FALSE(json["scenarios"][1].has("driverMessages"));

    run.debugContext = true;
    run.driverMessagesUnavailableReason = "the driver has no debug output (GL 4.3 or GL_KHR_debug)";
    ASSERT_TRUE(JsonReader::parse(resultsJson(run, {plain}), json));
    // Asked for but not granted: the object reports false together with the reason text.
    EXPECT_FALSE(json["debugContext"]["granted"].boolean);
    EXPECT_EQ(run.driverMessagesUnavailableReason,
              json["debugContext"]["driverMessagesUnavailableReason"].text);
}
