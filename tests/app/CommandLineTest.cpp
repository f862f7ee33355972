/*
 * Tests the command-line parser through its public functions. A table of word lists is checked
 * against the action and settings each one yields, and further tests cover the usage and extended
 * help texts, the scripting and benchmark options with their error texts, the default window
 * geometry and the display mode value. Every case goes through a local helper that puts a program
 * name in front, so the parser gets an argv-like array and the words start after the first entry.
 * Cases whose action is not RUN skip the settings comparison.
 */
#include "app/CommandLine.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// The vector is taken by value, so the inserted program name never reaches the caller's list.
// size() gives the argc and data() the argv, so an empty case becomes argc 1 holding only the
// program name.
CommandLineResult parse(std::vector<const char*> words)
{
    words.insert(words.begin(), "tessaloom");
    return parseCommandLine(static_cast<int>(words.size()), words.data());
}

// One row of the parameter table: name becomes the instance's suffix, words are the arguments
// after the program name, and the other fields are the expected action and settings.
struct ParseCase
{
    const char* name;
    std::vector<const char*> words;
    CommandLineAction action;
    int test;
    const char* testName;
    bool fullscreen;
    bool multiSample;
    const char* texture;
    const char* model;
    const char* descriptor;
};

// Empty fixture: TEST_P needs a class derived from TestWithParam so that GetParam is available.
class CommandLineCases : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(CommandLineCases, ParsesIntoSettings)
{
    const ParseCase& c = GetParam();
    const CommandLineResult r = parse(c.words);
    // ASSERT stops the test on a wrong action, so the field checks below never run against the
    // settings of an outcome that was not expected.
    ASSERT_EQ(c.action, r.action);
    // For USAGE rows the remaining fields (test 0, empty strings) are not compared.
    if (c.action != CommandLineAction::RUN)
        return;
    EXPECT_EQ(c.test, r.settings.currentTest);
    EXPECT_EQ(c.testName, r.settings.testName);
    EXPECT_EQ(c.fullscreen, r.settings.fullscreen);
    EXPECT_EQ(c.multiSample, r.settings.useMultiSample);
    EXPECT_EQ(c.texture, r.settings.textureFileName);
    EXPECT_EQ(c.model, r.settings.modelFileName);
    EXPECT_EQ(c.descriptor, r.settings.modelLoaderDescriptorFileName);
}

// Short names that keep the table rows below compact.
const CommandLineAction RUN = CommandLineAction::RUN;
const CommandLineAction USAGE = CommandLineAction::USAGE;

// The rows show the parser's rules. With no words, test 3 runs with the default texture and model
// and multisampling on. A test number of 0 or 9, or one that is not a number, gives test 1. A
// later option of the same kind replaces an earlier one. A value option as the last word, or -h
// anywhere (even as a value), gives USAGE. Words that differ from an option in case or dashes are
// ignored. A word taken as a value is also read again as an option, so -texture -f sets the
// texture to "-f" and turns on full screen.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineCases,
    ::testing::Values(
        ParseCase{
            "NoArguments", {}, RUN, 3, "Model Loader Tests", false, true, "texture.png", "dragon.ply", ""},
        ParseCase{"Test2",
                  {"-test", "2"},
                  RUN,
                  2,
                  "Super Quadrics Tests",
                  false,
                  true,
                  "texture.png",
                  "dragon.ply",
                  ""},
        ParseCase{"Test9IsTest1",
                  {"-test", "9"},
                  RUN,
                  1,
                  "VBO Tests",
                  false,
                  true,
                  "texture.png",
                  "dragon.ply",
                  ""},
        ParseCase{"Test0IsTest1",
                  {"-test", "0"},
                  RUN,
                  1,
                  "VBO Tests",
                  false,
                  true,
                  "texture.png",
                  "dragon.ply",
                  ""},
        ParseCase{"TestAbcIsTest1",
                  {"-test", "abc"},
                  RUN,
                  1,
                  "VBO Tests",
                  false,
                  true,
                  "texture.png",
                  "dragon.ply",
                  ""},
        ParseCase{"LastTestWins",
                  {"-test", "2", "-test", "3"},
                  RUN,
                  3,
                  "Model Loader Tests",
                  false,
                  true,
                  "texture.png",
                  "dragon.ply",
                  ""},
        ParseCase{"TestAsLastWord", {"-test"}, USAGE, 0, "", false, true, "", "", ""},
        ParseCase{"TextureAsLastWord", {"-f", "-texture"}, USAGE, 0, "", false, true, "", "", ""},
        ParseCase{"ModelAsLastWord", {"-model"}, USAGE, 0, "", false, true, "", "", ""},
        ParseCase{
            "HelpAnywhere", {"-test", "2", "-f", "-h", "-test", "3"}, USAGE, 0, "", false, true, "", "", ""},
        ParseCase{"HelpAsTextureValue", {"-texture", "-h"}, USAGE, 0, "", false, true, "", "", ""},
        ParseCase{"NoExactMatchIgnored",
                  {"-F", "--f", "-fullscreen", "-test2", "-H", "model"},
                  RUN,
                  3,
                  "Model Loader Tests",
                  false,
                  true,
                  "texture.png",
                  "dragon.ply",
                  ""},
        ParseCase{"TextureValueIsExaminedAgain",
                  {"-texture", "-f"},
                  RUN,
                  3,
                  "Model Loader Tests",
                  true,
                  true,
                  "-f",
                  "dragon.ply",
                  ""},
        ParseCase{"ModelValueIsExaminedAgain",
                  {"-model", "-disableMultiSample"},
                  RUN,
                  3,
                  "Model Loader Tests",
                  false,
                  false,
                  "texture.png",
                  "-disableMultiSample",
                  ""},
        ParseCase{"AllOptions",
                  {"-f", "-disableMultiSample", "-test", "1", "-texture", "t.jpg", "-model", "m.obj",
                   "-useModelLoaderDescriptor"},
                  RUN,
                  1,
                  "VBO Tests",
                  true,
                  false,
                  "t.jpg",
                  "m.obj",
                  "ModelLoaderDescriptor.tsr"},
        ParseCase{"LastTextureWins",
                  {"-texture", "a.png", "-texture", "b.png"},
                  RUN,
                  3,
                  "Model Loader Tests",
                  false,
                  true,
                  "b.png",
                  "dragon.ply",
                  ""}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Pins the usage text byte for byte, so any change of spacing or wording fails here. The program
// name passed in appears after "Usage: ".
TEST(CommandLine, UsageTextIsByteForByte)
{
    const std::string expected =
        "\nUsage: ./prog\n"
        "[-h][-f][-test #][-texture #][-model #][-useModelLoaderDescriptor]\n"
        "------------------------------------------------------------------\n"
        "   -h                             this text\n"
        "   -f                             full screen mode\n"
        "   -disableMultiSample            disable MultiSample (FSAA) mode (for Intel)\n"
        "   -test #                        start with test  #\n"
        "   -texture #                     use texture file #\n"
        "   -model #                       use model file   #\n"
        "   -useModelLoaderDescriptor      use model loader descriptor file\n";
    EXPECT_EQ(expected, usageText("./prog"));
    // Every description starts at the 35th character of its line.
    const std::string line = "   -test #                        start with test  #";
    // find returns a zero-based index, so 34 is the 35th character. The check runs on a copy of
    // one line and not on usageText's result, so it only pins the column that the literal above
    // was written with.
    EXPECT_EQ(34u, line.find("start"));
}

// The extended help is the usage followed by extra lines. find returning 0 proves the usage is its
// prefix, and substr past that prefix keeps only the added part. The -frames and -screenshot lines
// must appear there, padded to the same description column.
TEST(CommandLine, ExtendedHelpAddsScriptingOptionsAfterTheUsage)
{
    const std::string help = extendedHelpText("tessaloom");
    ASSERT_EQ(0u, help.find(usageText("tessaloom")));
    const std::string added = help.substr(usageText("tessaloom").size());
    EXPECT_NE(std::string::npos, added.find("   -frames #                      "));
    EXPECT_NE(std::string::npos, added.find("   -screenshot #                  "));
    // Two dashes ask for the extended help; -h gives USAGE instead, as the table above shows.
    EXPECT_EQ(CommandLineAction::EXTENDED_HELP, parse({"--help"}).action);
}

// -frames and -screenshot parse into the settings alongside -test.
TEST(CommandLine, ScriptingOptions)
{
    CommandLineResult r = parse({"-test", "1", "-frames", "120", "-screenshot", "out.png"});
    ASSERT_EQ(CommandLineAction::RUN, r.action);
    EXPECT_EQ(120, r.settings.frames);
    EXPECT_EQ("out.png", r.settings.screenshotFile);
    EXPECT_EQ(1, r.settings.currentTest);

    // Without them the frame count is 0 and the screenshot name is empty.
    EXPECT_EQ(0, parse({}).settings.frames);
    EXPECT_EQ("", parse({}).settings.screenshotFile);
    // A frame count must be a positive number, and both need a value.
    EXPECT_EQ(CommandLineAction::USAGE, parse({"-frames", "0"}).action);
    // A frame count that is not a number is refused like zero: the result is USAGE, not BAD_OPTION
    // with an error text as the benchmark options below use.
    EXPECT_EQ(CommandLineAction::USAGE, parse({"-frames", "many"}).action);
    EXPECT_EQ(CommandLineAction::USAGE, parse({"-frames"}).action);
    EXPECT_EQ(CommandLineAction::USAGE, parse({"-screenshot"}).action);
}

// Without -size the window is 80 percent of the screen in each direction, rounded down, and is
// centred by halving the spare space with integer division. For example, 1920 x 0.8 = 1536,
// leaving 384 spare, so x = 192. In the other row, 1366 x 0.8 = 1092.8 becomes 1092, leaving 274
// spare, so x = 137; and 768 x 0.8 = 614.4 becomes 614, leaving 154 spare, so y = 77. A 1 x 1
// screen gives a 0 x 0 window at 0, 0.
TEST(CommandLine, WindowIsEightyPercentOfTheScreenCentred)
{
    struct
    {
        int screenWidth, screenHeight, width, height, x, y;
    } cases[] = {
        {1920, 1080, 1536, 864, 192, 108},
        {1366, 768, 1092, 614, 137, 77},
        {1, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const WindowGeometry g = computeWindowGeometry(c.screenWidth, c.screenHeight);
        // The streamed screen size shows which row failed.
        EXPECT_EQ(c.width, g.width) << c.screenWidth;
        EXPECT_EQ(c.height, g.height) << c.screenHeight;
        EXPECT_EQ(c.x, g.x) << c.screenWidth;
        EXPECT_EQ(c.y, g.y) << c.screenHeight;
    }
}

// Pins the exact display mode value for each multisampling choice; the value for true is the value
// for false plus 128.
TEST(CommandLine, DisplayModeValues)
{
    EXPECT_EQ(62u, displayModeFor(false));
    EXPECT_EQ(190u, displayModeFor(true));
}
} // namespace

namespace
{
// -benchmark names the scenarios, -results gives a prefix, -seconds and -warmup take decimal
// seconds (0 is allowed for the warm-up), and -screenshot still works next to them.
TEST(CommandLineBenchmark, OptionsAndBadValues)
{
    const CommandLineResult run = parse({"-test", "2", "-benchmark", "methods", "-results", "out/run", "-seconds",
                                         "0.5", "-warmup", "0", "-screenshot", "shots"});
    ASSERT_EQ(CommandLineAction::RUN, run.action);
    EXPECT_EQ("methods", run.settings.benchmarkScenarios);
    EXPECT_EQ("out/run", run.settings.resultsPrefix);
    EXPECT_EQ(0.5, run.settings.benchmarkSeconds);
    EXPECT_EQ(0.0, run.settings.warmupSeconds);
    EXPECT_EQ("shots", run.settings.screenshotFile);

    // Defaults with only -benchmark: 5 seconds per scenario, at least 5 frames, 2 seconds of
    // warm-up, and passes off.
    const CommandLineResult defaults = parse({"-benchmark", "all"});
    EXPECT_EQ(5.0, defaults.settings.benchmarkSeconds);
    EXPECT_EQ(5, defaults.settings.minimumFrames);
    EXPECT_FALSE(defaults.settings.passes);
    // -passes may appear before -benchmark and may appear twice. The error text is streamed so
    // that a failure shows the parser's reason.
    const CommandLineResult passes = parse({"-passes", "-benchmark", "all", "-min-frames", "12", "-passes"});
    ASSERT_EQ(CommandLineAction::RUN, passes.action) << passes.error;
    EXPECT_TRUE(passes.settings.passes);
    EXPECT_EQ(12, passes.settings.minimumFrames);
    EXPECT_EQ("", passes.settings.validateFolder);
    EXPECT_FALSE(passes.settings.debugContext);
    // -debug-context and -graph are independent flags; turning one on leaves the other off.
    EXPECT_TRUE(parse({"-debug-context", "-test", "2"}).settings.debugContext);
    EXPECT_FALSE(passes.settings.graph);
    const CommandLineResult graph = parse({"-graph", "-test", "2"});
    EXPECT_TRUE(graph.settings.graph);
    EXPECT_FALSE(graph.settings.debugContext);
    EXPECT_EQ("refs", parse({"-validate", "refs", "-benchmark", "all"}).settings.validateFolder);
    EXPECT_EQ(2.0, defaults.settings.warmupSeconds);

    // Bad numbers give BAD_OPTION with a message that repeats the option and the word as typed. An
    // option left without its value gives USAGE with an empty error. -results, -validate and
    // -frames are refused by how they relate to -benchmark. The flag options refuse a following
    // word that is not an option.
    struct Case
    {
        std::vector<const char*> words;
        CommandLineAction action;
        const char* error;
    } cases[] = {
        {{"-benchmark", "all", "-seconds", "0"}, CommandLineAction::BAD_OPTION,
         "-seconds 0: expected a number of seconds above 0"},
        {{"-benchmark", "all", "-seconds", "-2"}, CommandLineAction::BAD_OPTION,
         "-seconds -2: expected a number of seconds above 0"},
        {{"-benchmark", "all", "-seconds", "five"}, CommandLineAction::BAD_OPTION,
         "-seconds five: expected a number of seconds above 0"},
        {{"-benchmark", "all", "-warmup", "-1"}, CommandLineAction::BAD_OPTION,
         "-warmup -1: expected a number of seconds (0 or more)"},
        {{"-results", "x"}, CommandLineAction::BAD_OPTION, "-results needs -benchmark"},
        {{"-validate", "refs"}, CommandLineAction::BAD_OPTION, "-validate needs -benchmark"},
        {{"-benchmark", "all", "-validate"}, CommandLineAction::USAGE, ""},
        {{"-benchmark", "all", "-frames", "10"}, CommandLineAction::BAD_OPTION,
         "-frames can't be used with -benchmark (each scenario runs for -seconds)"},
        {{"-benchmark", "all", "-min-frames", "0"}, CommandLineAction::BAD_OPTION,
         "-min-frames 0: expected a whole number of frames above 0"},
        {{"-benchmark", "all", "-min-frames", "-3"}, CommandLineAction::BAD_OPTION,
         "-min-frames -3: expected a whole number of frames above 0"},
        {{"-benchmark", "all", "-min-frames", "2x"}, CommandLineAction::BAD_OPTION,
         "-min-frames 2x: expected a whole number of frames above 0"},
        {{"-passes", "on"}, CommandLineAction::BAD_OPTION, "-passes takes no value (got 'on')"},
        {{"-debug-context", "yes"}, CommandLineAction::BAD_OPTION, "-debug-context takes no value (got 'yes')"},
        {{"-graph", "1"}, CommandLineAction::BAD_OPTION, "-graph takes no value (got '1')"},
        {{"-benchmark"}, CommandLineAction::USAGE, ""},
        {{"-benchmark", "all", "-min-frames"}, CommandLineAction::USAGE, ""},
        {{"-benchmark", "all", "-seconds"}, CommandLineAction::USAGE, ""},
    };
    for (const Case& c : cases)
    {
        const CommandLineResult result = parse(c.words);
        // The last word labels each failure, because several rows share the same option.
        EXPECT_EQ(c.action, result.action) << c.words.back();
        EXPECT_EQ(c.error, result.error) << c.words.back();
    }
}
} // namespace
