// The command-line parts of an installed tool: -size, -repeat, --version, the
// version text and where the data folders are found.
#include "app/BuildVersion.h"
#include "app/CommandLine.h"
#include "app/DataFolders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// Puts a program name in front of the words, so the parser gets an argv-like array whose first
// entry it skips.
CommandLineResult parse(std::vector<const char*> words)
{
    words.insert(words.begin(), "tessaloom");
    return parseCommandLine(static_cast<int>(words.size()), words.data());
}

// parseWindowSize accepts only digits, a lower-case x, then digits. Leading zeros are allowed and
// each side must be from 1 to 100000. Signs, spaces, an upper-case X, exponents, a third part and
// an empty text are all refused.
TEST(WindowSize, ParsesWxHOnly)
{
    struct Case
    {
        const char* text;
        bool accepted;
        int width;
        int height;
    } cases[] = {
        {"800x600", true, 800, 600},
        {"1x1", true, 1, 1},
        {"1920x1080", true, 1920, 1080},
        {"0800x0600", true, 800, 600},
        {"100000x1", true, 100000, 1},
        {"0x600", false, 0, 0},
        {"800x0", false, 0, 0},
        {"800", false, 0, 0},
        {"800x", false, 0, 0},
        {"x600", false, 0, 0},
        {"800X600", false, 0, 0},
        {"-800x600", false, 0, 0},
        {"+800x600", false, 0, 0},
        {"800x600x2", false, 0, 0},
        {"800 x600", false, 0, 0},
        {"8e2x600", false, 0, 0},
        {"", false, 0, 0},
        {"100001x1", false, 0, 0},
        {"99999999999x1", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Both start at -1, so a refusal can be shown to leave them untouched, even when one side
        // was valid, as in 800x0.
        int width = -1;
        int height = -1;
        EXPECT_EQ(c.accepted, parseWindowSize(c.text, width, height)) << c.text;
        if (c.accepted)
        {
            EXPECT_EQ(c.width, width) << c.text;
            EXPECT_EQ(c.height, height) << c.text;
        }
        else
        {
            EXPECT_EQ(-1, width) << c.text; // nothing is changed on a refusal
            EXPECT_EQ(-1, height) << c.text;
        }
    }
}

// checkWindowSize refuses a width or height larger than the screen's and fills in the error text.
// A size equal to the screen passes.
TEST(WindowSize, MustFitTheScreenAndIsCentred)
{
    std::string error;
    EXPECT_TRUE(checkWindowSize(1920, 1080, 1920, 1080, error));
    EXPECT_TRUE(checkWindowSize(640, 480, 1920, 1080, error));
    EXPECT_FALSE(checkWindowSize(1921, 1080, 1920, 1080, error));
    EXPECT_EQ("-size 1921x1080: larger than the screen (1920x1080)", error);
    EXPECT_FALSE(checkWindowSize(800, 1081, 1920, 1080, error));
    EXPECT_EQ("-size 800x1081: larger than the screen (1920x1080)", error);

    // Centring halves the spare space: (1920 - 640) / 2 = 640 and (1080 - 480) / 2 = 300.
    const WindowGeometry g = centredWindowGeometry(640, 480, 1920, 1080);
    EXPECT_EQ(640, g.width);
    EXPECT_EQ(480, g.height);
    EXPECT_EQ(640, g.x);
    EXPECT_EQ(300, g.y);
    // Integer division, as for the default size: one spare pixel stays on the right.
    EXPECT_EQ(0, centredWindowGeometry(799, 600, 800, 600).x);
    // 797 on 800 leaves 3 spare pixels; 3 / 2 = 1, so 2 stay on the right.
    EXPECT_EQ(1, centredWindowGeometry(797, 600, 800, 600).x);
}

// -size and -f override each other, and whichever comes last wins. -f before -size gives a 640 x
// 480 window; -size before -f gives full screen with the size back at 0 x 0. A malformed value
// alone gives USAGE, a bad value followed by a good one is accepted, and 0x10 with -benchmark
// gives BAD_OPTION with a message.
TEST(WindowSize, CommandLineLastOfSizeAndFullScreenWins)
{
    struct Case
    {
        std::vector<const char*> words;
        CommandLineAction action;
        bool fullscreen;
        int width;
        int height;
        const char* error;
    } cases[] = {
        {{}, CommandLineAction::RUN, false, 0, 0, ""},
        {{"-size", "640x480"}, CommandLineAction::RUN, false, 640, 480, ""},
        {{"-f", "-size", "640x480"}, CommandLineAction::RUN, false, 640, 480, ""},
        {{"-size", "640x480", "-f"}, CommandLineAction::RUN, true, 0, 0, ""},
        {{"-size", "640x480", "-size", "800x600"}, CommandLineAction::RUN, false, 800, 600, ""},
        {{"-size", "big"}, CommandLineAction::USAGE, false, 0, 0, ""},
        {{"-size"}, CommandLineAction::USAGE, false, 0, 0, ""},
        {{"-size", "0x10", "-benchmark", "all"},
         CommandLineAction::BAD_OPTION,
         false,
         0,
         0,
         "-size 0x10: expected WxH, the window's width and height in pixels"},
        // A bad value followed by a good one: the last one wins.
        {{"-size", "bad", "-size", "320x200"}, CommandLineAction::RUN, false, 320, 200, ""},
    };
    for (const Case& c : cases)
    {
        const CommandLineResult r = parse(c.words);
        // An empty word list has no back(), so a fixed label is used for that row.
        const std::string shown = c.words.empty() ? "(none)" : c.words.back();
        ASSERT_EQ(c.action, r.action) << shown;
        EXPECT_EQ(c.error, r.error) << shown;
        // Window settings are compared only for rows expected to run.
        if (c.action != CommandLineAction::RUN)
            continue;
        EXPECT_EQ(c.fullscreen, r.settings.fullscreen) << shown;
        EXPECT_EQ(c.width, r.settings.windowWidth) << shown;
        EXPECT_EQ(c.height, r.settings.windowHeight) << shown;
    }
}

// -repeat defaults to 1 and accepts whole numbers from 1 to 100. Anything else, including an empty
// word, gives BAD_OPTION with the word repeated in the message; -repeat as the last word gives
// USAGE.
TEST(Repeat, CountsFromOneToTheLimit)
{
    EXPECT_EQ(1, parse({"-benchmark", "all"}).settings.repeat);
    EXPECT_EQ(3, parse({"-benchmark", "all", "-repeat", "3"}).settings.repeat);
    EXPECT_EQ(100, parse({"-benchmark", "all", "-repeat", "100"}).settings.repeat);
    for (const char* bad : {"0", "101", "-1", "2.5", "x", "", "1000"})
    {
        const CommandLineResult r = parse({"-benchmark", "all", "-repeat", bad});
        EXPECT_EQ(CommandLineAction::BAD_OPTION, r.action) << bad;
        EXPECT_EQ(std::string("-repeat ") + bad + ": expected a whole number from 1 to 100", r.error);
    }
    EXPECT_EQ(CommandLineAction::USAGE, parse({"-repeat"}).action);
}

TEST(Version, TextAndOption)
{
    // versionText joins the version and the commit, adds ", modified" when the third argument is
    // true, and reports no git checkout when the commit is empty.
    EXPECT_EQ("tessaloom 7.0.0 (commit abc1234)", versionText("7.0.0", "abc1234", false));
    EXPECT_EQ("tessaloom 7.0.0 (commit abc1234, modified)", versionText("7.0.0", "abc1234", true));
    EXPECT_EQ("tessaloom 7.0.0 (not built from a git checkout)", versionText("7.0.0", "", false));
    EXPECT_EQ(CommandLineAction::VERSION, parse({"--version"}).action);
    // --version wins even after other options.
    EXPECT_EQ(CommandLineAction::VERSION, parse({"-test", "2", "--version"}).action);

    // One constant behind the title, the results and --version.
    EXPECT_EQ(std::string(projectVersion) + ".0", titleVersion());
    // The title prefix is built from titleVersion, which adds a fourth part ".0" to the project
    // version.
    EXPECT_EQ("Tessaloom Version " + titleVersion() + ": ", windowTitlePrefix);
    EXPECT_EQ("Tessaloom Version 7.0.0.0: ", windowTitlePrefix);
    // Only the start of buildVersionText is compared, so the test holds whatever commit the build
    // comes from.
    EXPECT_EQ(0u, buildVersionText().find(std::string("tessaloom ") + projectVersion + " ("));
}

// chooseDataFolders takes the folder check as a function, so each case describes the disk as a set
// of existing paths. The working directory is used when it has Textures or Models. Otherwise the
// environment folder is used when it has either, and after that the installed folder. When none
// has them, the working-directory paths are kept and the log line names every place searched. A
// trailing slash is added to the environment value when missing. The log line stays empty for the
// working directory.
TEST(DataFolders, WorkingDirectoryThenEnvironmentThenInstalled)
{
    struct Case
    {
        const char* name;
        std::set<std::string> folders; // the folders that exist
        const char* environment;
        std::string installed;
        std::string textures;
        std::string models;
        std::string logLine;
    } cases[] = {
        {"working directory with both",
         {"Textures", "Models", "/env/Models", "/usr/share/tessaloom/Models"},
         "/env",
         "/usr/share/tessaloom",
         "Textures/",
         "Models/",
         ""},
        {"working directory with Models only",
         {"Models", "/env/Models"},
         "/env",
         "/usr/share/tessaloom",
         "Textures/",
         "Models/",
         ""},
        {"environment",
         {"/env/Textures", "/usr/share/tessaloom/Models"},
         "/env/",
         "/usr/share/tessaloom",
         "/env/Textures/",
         "/env/Models/",
         "Data folder: /env/ (from TESSALOOM_DATA_DIR)"},
        {"environment without data",
         {"/usr/share/tessaloom/Models"},
         "/env",
         "/usr/share/tessaloom",
         "/usr/share/tessaloom/Textures/",
         "/usr/share/tessaloom/Models/",
         "Data folder: /usr/share/tessaloom/ (installed with the program)"},
        {"installed",
         {"/opt/t/share/tessaloom/Textures"},
         nullptr,
         "/opt/t/share/tessaloom",
         "/opt/t/share/tessaloom/Textures/",
         "/opt/t/share/tessaloom/Models/",
         "Data folder: /opt/t/share/tessaloom/ (installed with the program)"},
        {"nothing",
         {},
         "/env",
         "/usr/share/tessaloom",
         "Textures/",
         "Models/",
         "Data folder: none found (no Textures/ or Models/ in the working directory, in TESSALOOM_DATA_DIR "
         "/env/ or in /usr/share/tessaloom/)"},
        {"nothing, no environment, installed folder unknown",
         {},
         "",
         "",
         "Textures/",
         "Models/",
         "Data folder: none found (no Textures/ or Models/ in the working directory)"},
    };
    for (const Case& c : cases)
    {
        // The lambda answers from the case's set, so no real folder is examined.
        auto isFolder = [&c](const std::string& path) { return c.folders.count(path) > 0; };
        const DataFolders data = chooseDataFolders(isFolder, c.environment, c.installed);
        EXPECT_EQ(c.textures, data.textures) << c.name;
        EXPECT_EQ(c.models, data.models) << c.name;
        EXPECT_EQ(c.logLine, data.logLine) << c.name;
    }
}
} // namespace
