#pragma once
// The command line turned into start-up settings. Pure: no window, no GL, no exit.

#include "app/TestList.h"

#include <string>

// Process-wide names and paths.
extern const std::string windowTitlePrefix;
extern const std::string texturesDirectoryName;
extern const std::string defaultTextureFileName;
extern const std::string modelsDirectoryName;
extern const std::string defaultModelFileName;
extern const std::string modelLoaderDescriptorName;

struct StartupSettings
{
    int currentTest = defaultTestNumber;
    std::string testName = ::testName(defaultTestNumber);
    bool fullscreen = false;
    int windowWidth = 0;  // -size: the window's size in pixels; 0 = 80 % of the screen
    int windowHeight = 0; // (-f and -size: the last one given wins)
    bool useMultiSample = true;
    std::string textureFileName = "texture.png";
    std::string modelFileName = "dragon.ply";
    std::string modelLoaderDescriptorFileName;
    std::string texturesDirectory = texturesDirectoryName; // where the data was found (see DataFolders.h)
    std::string modelsDirectory = modelsDirectoryName;

    // Additions for scripting and machines without a screen.
    int frames = 0;             // leave the main loop after this many frames; 0 = run until closed
    std::string screenshotFile; // write the last frame here as PNG when the run ends
                                // (in benchmark mode: the folder of the scenario screenshots)

    // Benchmark mode: run scenarios unattended and write their figures.
    std::string benchmarkScenarios; // a built-in set name or a scenario file; empty: interactive run
    std::string resultsPrefix;      // PREFIX.json and PREFIX.csv
    double benchmarkSeconds = 5.0;
    double warmupSeconds = 2.0;
    int repeat = 1; // -repeat: runs of the whole scenario list, interleaved

    // What each pass costs: timed passes (HUD lines, log lines, results); a scenario's minimum of frames.
    bool passes = false;
    int minimumFrames = 5;
    std::string validateFolder; // -validate: compare each scenario's last frame with DIR/<name>.png
    // -debug-context: a debug context, the driver's messages counted, the passes as debug groups.
    bool debugContext = false;
    bool graph = false; // -graph: the last frame times as a strip in the bottom-right corner
};

enum class CommandLineAction
{
    RUN,
    USAGE,         // print the usage text to standard error and exit with status -1
    EXTENDED_HELP, // print the usage text and the additions to standard output and exit 0
    BAD_OPTION,    // print error (one line) and exit with status 2
    VERSION,       // print the version line to standard output and exit 0
    LIST,          // print every test's keys and built-in sets (JSON with "-list json") and exit 0
};

struct CommandLineResult
{
    CommandLineAction action = CommandLineAction::RUN;
    StartupSettings settings;
    std::string error; // for BAD_OPTION
    bool listJson = false; // for LIST
};

// Examines argv[1..argc-1] one word at a time. The word after a value-taking
// option is its value and is then examined again as an option of its own; the
// last occurrence of an option wins; words that are no option are ignored.
CommandLineResult parseCommandLine(int argc, const char* const* argv);

// A minimum number of frames: digits only, 1 to 9999999.
bool parseMinimumFrames(const std::string& text, int& frames);

// The usage text, exactly as printed for "-h" and a missing value.
std::string usageText(const std::string& programName);
// The usage text followed by the options added for scripting.
std::string extendedHelpText(const std::string& programName);

// Window geometry from the screen size: 80 % of each side (single precision,
// truncated), centred with integer division.
struct WindowGeometry
{
    int width;
    int height;
    int x;
    int y;
};
WindowGeometry computeWindowGeometry(int screenWidth, int screenHeight);

// "-size" values: "WxH" with W and H whole numbers from 1 to 100000 (no sign,
// blank or other text). The screen's limit is checked once the screen is known.
bool parseWindowSize(const std::string& text, int& width, int& height);
// Whether a requested window fits the screen; otherwise a one-line reason.
bool checkWindowSize(int width, int height, int screenWidth, int screenHeight, std::string& error);
// A requested size centred on the screen, with the same integer division as the default.
WindowGeometry centredWindowGeometry(int width, int height, int screenWidth, int screenHeight);

// The GLUT display mode: RGBA, double, accumulation, alpha, depth, stencil, and
// multisampling when requested.
unsigned int displayModeFor(bool useMultiSample);
