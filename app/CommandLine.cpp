/*
 * Turns argv into StartupSettings and an action, writes the usage and help texts, and computes the
 * window size, position and GLUT display mode. parseCommandLine reads the words left to right
 * without consuming option values. Each value is only looked at through argv[i + 1], and on the
 * next step it is treated as an ordinary word, which is ignored unless it is itself an option. -h,
 * --version, -list and --help return at once, as do a missing value and a badly formed value.
 * After the loop, the checks that involve more than one option run, and the first check that
 * applies sets the error.
 */
#include "app/CommandLine.h"

#include "app/BuildVersion.h"
#include "benchmark/BenchmarkPlan.h"

#include <GL/freeglut.h>

#include <string>

#include <cstdlib>
#include <cstring>

const std::string windowTitlePrefix = "Tessaloom Version " + titleVersion() + ": ";
const std::string texturesDirectoryName = "Textures/";
const std::string defaultTextureFileName = "texture.png";
const std::string modelsDirectoryName = "Models/";
const std::string defaultModelFileName = "dragon.ply";
const std::string modelLoaderDescriptorName = "ModelLoaderDescriptor.tsr";

// Accepts 1 to 7 digits, so atoi cannot overflow; "0" and "000" are refused by the value check,
// and frames is untouched on failure. For example "12" gives 12, while "1e3" and "-5" are refused.
bool parseMinimumFrames(const std::string& text, int& frames)
{
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int value = std::atoi(text.c_str());
    if (value <= 0)
        return false;
    frames = value;
    return true;
}

CommandLineResult parseCommandLine(int argc, const char* const* argv)
{
    CommandLineResult result;
    StartupSettings& s = result.settings;
    std::string badSize; // the last -size value that was no WxH

    // Returns a copy of result with the USAGE action, so each caller can write "return usage();".
    auto usage = [&result]()
    {
        result.action = CommandLineAction::USAGE;
        return result;
    };

    for (int i = 1; i < argc; ++i)
    {
        const char* word = argv[i];
        // The value is only looked at here; it is not skipped, so on the next step the loop sees
        // it again as a word.
        const bool hasValue = i + 1 < argc;
        const char* value = hasValue ? argv[i + 1] : nullptr;

        if (std::strcmp(word, "-h") == 0)
            return usage();
        else if (std::strcmp(word, "-f") == 0)
        {
            s.fullscreen = true;
            // Full screen clears the window size; a -size after it turns full screen off again, so
            // the last of the two wins.
            s.windowWidth = s.windowHeight = 0;
        }
        else if (std::strcmp(word, "-disableMultiSample") == 0)
            s.useMultiSample = false;
        else if (std::strcmp(word, "-test") == 0)
        {
            if (!hasValue)
                return usage();
            // A number that names no test (also 0, atoi's answer for text) gives test 1.
            const TestListEntry& test = testListEntry(std::atoi(value));
            // The entry's number is stored, not the typed number, so text or an unknown number
            // ends up as test 1.
            s.currentTest = test.number;
            s.testName = test.name;
        }
        else if (std::strcmp(word, "-texture") == 0)
        {
            if (!hasValue)
                return usage();
            s.textureFileName = value;
        }
        else if (std::strcmp(word, "-model") == 0)
        {
            if (!hasValue)
                return usage();
            s.modelFileName = value;
        }
        else if (std::strcmp(word, "-useModelLoaderDescriptor") == 0)
            s.modelLoaderDescriptorFileName = modelLoaderDescriptorName;
        else if (std::strcmp(word, "-frames") == 0)
        {
            // atoi returns 0 for text, so "-frames abc" and "-frames 0" both give the usage.
            if (!hasValue || std::atoi(value) <= 0)
                return usage();
            s.frames = std::atoi(value);
        }
        else if (std::strcmp(word, "-screenshot") == 0)
        {
            if (!hasValue)
                return usage();
            s.screenshotFile = value;
        }
        else if (std::strcmp(word, "-benchmark") == 0)
        {
            if (!hasValue)
                return usage();
            s.benchmarkScenarios = value;
        }
        else if (std::strcmp(word, "-results") == 0)
        {
            if (!hasValue)
                return usage();
            s.resultsPrefix = value;
        }
        else if (std::strcmp(word, "-seconds") == 0 || std::strcmp(word, "-warmup") == 0)
        {
            if (!hasValue)
                return usage();
            // The second character tells "-warmup" apart from "-seconds"; warm-up accepts 0, while
            // the measured time must be above 0.
            const bool warmup = word[1] == 'w';
            double seconds = 0.0;
            if (!parseSeconds(value, warmup, seconds))
            {
                result.action = CommandLineAction::BAD_OPTION;
                result.error = std::string(word) + " " + value + ": expected a number of seconds" +
                               (warmup ? " (0 or more)" : " above 0");
                return result;
            }
            (warmup ? s.warmupSeconds : s.benchmarkSeconds) = seconds;
        }
        else if (std::strcmp(word, "-size") == 0)
        {
            if (!hasValue)
                return usage();
            int width = 0;
            int height = 0;
            // A bad size does not stop parsing; it is remembered and reported after the loop, and
            // a later valid -size clears it.
            if (parseWindowSize(value, width, height))
            {
                s.windowWidth = width;
                s.windowHeight = height;
                s.fullscreen = false;
                badSize.clear();
            }
            else
                badSize = value;
        }
        else if (std::strcmp(word, "-repeat") == 0)
        {
            if (!hasValue)
                return usage();
            // parseRepeatCount writes straight into s.repeat; a value outside 1 to
            // maximumRepeatCount is reported as a bad option.
            if (!parseRepeatCount(value, s.repeat))
            {
                result.action = CommandLineAction::BAD_OPTION;
                result.error = std::string("-repeat ") + value + ": expected a whole number from 1 to " +
                               std::to_string(maximumRepeatCount);
                return result;
            }
        }
        else if (std::strcmp(word, "--version") == 0)
        {
            result.action = CommandLineAction::VERSION;
            return result;
        }
        else if (std::strcmp(word, "-passes") == 0 || std::strcmp(word, "-debug-context") == 0 ||
                 std::strcmp(word, "-graph") == 0)
        {
            // A flag: a word after it that is no option is a value it does not take.
            if (hasValue && value[0] != '-')
            {
                // "-passes 3" is refused, while "-passes -graph" is accepted because the next word
                // starts with '-'.
                result.action = CommandLineAction::BAD_OPTION;
                result.error = std::string(word) + " takes no value (got '" + value + "')";
                return result;
            }
            (word[1] == 'p' ? s.passes : word[1] == 'd' ? s.debugContext : s.graph) = true;
        }
        else if (std::strcmp(word, "-validate") == 0)
        {
            if (!hasValue)
                return usage();
            s.validateFolder = value;
        }
        else if (std::strcmp(word, "-min-frames") == 0)
        {
            if (!hasValue)
                return usage();
            if (!parseMinimumFrames(value, s.minimumFrames))
            {
                result.action = CommandLineAction::BAD_OPTION;
                result.error =
                    std::string("-min-frames ") + value + ": expected a whole number of frames above 0";
                return result;
            }
        }
        else if (std::strcmp(word, "-list") == 0)
        {
            result.action = CommandLineAction::LIST;
            // Only the exact word "json" selects JSON output; any other following word gives the
            // plain list.
            result.listJson = hasValue && std::strcmp(value, "json") == 0;
            return result;
        }
        else if (std::strcmp(word, "--help") == 0)
        {
            result.action = CommandLineAction::EXTENDED_HELP;
            return result;
        }
        // Any other word is ignored; a value word falls through here too.
    }
    // The checks run in this order and only the first that applies is reported; a bad -size
    // outside benchmark mode gives the usage rather than a one-line error.
    if (!badSize.empty())
    {
        // Refused with one line in benchmark mode, with the usage otherwise.
        if (s.benchmarkScenarios.empty())
            return usage();
        result.action = CommandLineAction::BAD_OPTION;
        result.error = "-size " + badSize + ": expected WxH, the window's width and height in pixels";
    }
    else if (s.benchmarkScenarios.empty() && !s.resultsPrefix.empty())
    {
        result.action = CommandLineAction::BAD_OPTION;
        result.error = "-results needs -benchmark";
    }
    else if (s.benchmarkScenarios.empty() && !s.validateFolder.empty())
    {
        result.action = CommandLineAction::BAD_OPTION;
        result.error = "-validate needs -benchmark";
    }
    else if (!s.benchmarkScenarios.empty() && s.frames > 0)
    {
        result.action = CommandLineAction::BAD_OPTION;
        result.error = "-frames can't be used with -benchmark (each scenario runs for -seconds)";
    }
    return result;
}

std::string usageText(const std::string& programName)
{
    std::string text;
    text += "\nUsage: ";
    text += programName;
    text += "\n[-h][-f][-test #][-texture #][-model #][-useModelLoaderDescriptor]\n";
    // A 66-dash rule under the options line.
    text += std::string(66, '-') + "\n";
    text += "   -h                             this text\n";
    text += "   -f                             full screen mode\n";
    text += "   -disableMultiSample            disable MultiSample (FSAA) mode (for Intel)\n";
    text += "   -test #                        start with test  #\n";
    text += "   -texture #                     use texture file #\n";
    text += "   -model #                       use model file   #\n";
    text += "   -useModelLoaderDescriptor      use model loader descriptor file\n";
    return text;
}

std::string extendedHelpText(const std::string& programName)
{
    std::string text = usageText(programName);
    text += "   -frames #                      leave after # rendered frames\n";
    text += "   -screenshot #                  save the last frame as PNG file #\n";
    text += "   --help                         this text with the scripting options\n";
    text += "   --version                      the version and the commit it was built from\n";
    text += "   -size WxH                      window of W x H pixels (default 80 % of the screen)\n";
    text += "   -list [json]                   every test's keys and built-in benchmark sets (as JSON)\n";
    text += "   -benchmark SCENARIOS           run a built-in scenario set (methods, lighting, effects,\n";
    text += "                                  all; production for test 2) or a scenario file, unattended\n";
    text +=
        "                                  (or one scenario inline: \"name: keys\"; n*KEY repeats a key)\n";
    text += "   -results PREFIX                benchmark: write PREFIX.json and PREFIX.csv\n";
    text += "   -seconds S                     benchmark: measured run per scenario (default 5)\n";
    text += "   -warmup S                      benchmark: warm-up per scenario (default 2)\n";
    text += "   -screenshot DIR                benchmark: each scenario's last measured frame as "
            "DIR/<name>.png\n";
    text += "   -repeat N                      benchmark: run the scenario list N times, interleaved\n";
    text += "   -min-frames N                  benchmark: at least N frames per scenario (default 5)\n";
    text += "   -passes                        time each pass on GPU and CPU (HUD, log, results)\n";
    text += "   -graph                         the last frame times as a strip (not in screenshots)\n";
    text += "   -debug-context                 a debug context: driver messages counted, passes as debug "
            "groups\n";
    text += "   -validate DIR                  benchmark: compare each scenario's last frame with "
            "DIR/<name>.png\n";
    return text;
}

// Splits at the first 'x', which is lowercase only. Each side must be 1 to 6 digits with a value
// from 1 to 100000, and width and height are written only when both sides pass. For example
// "1920x1080" gives 1920 and 1080, while "1920x", "x1080" and "1920X1080" fail.
bool parseWindowSize(const std::string& text, int& width, int& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    auto side = [](const std::string& digits, int& value)
    {
        if (digits.empty() || digits.size() > 6 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::atoi(digits.c_str());
        return value >= 1 && value <= 100000;
    };
    int w = 0;
    int h = 0;
    if (!side(text.substr(0, x), w) || !side(text.substr(x + 1), h))
        return false;
    width = w;
    height = h;
    return true;
}

bool checkWindowSize(int width, int height, int screenWidth, int screenHeight, std::string& error)
{
    // A size equal to the screen passes; either side above it fails, with an error naming both
    // sizes.
    if (width <= screenWidth && height <= screenHeight)
        return true;
    error = "-size " + std::to_string(width) + "x" + std::to_string(height) + ": larger than the screen (" +
            std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + ")";
    return false;
}

WindowGeometry centredWindowGeometry(int width, int height, int screenWidth, int screenHeight)
{
    // Integer division centres the window: 1000 wide on a 1920 screen gives x = 460. A window
    // larger than the screen gets a negative offset.
    return WindowGeometry{width, height, (screenWidth - width) / 2, (screenHeight - height) / 2};
}

WindowGeometry computeWindowGeometry(int screenWidth, int screenHeight)
{
    WindowGeometry g;
    // The window is 80 % of the screen, centred: 1920x1080 gives 1536x864 at 192, 108.
    g.width = static_cast<int>(static_cast<float>(screenWidth) * 0.8f);
    g.height = static_cast<int>(static_cast<float>(screenHeight) * 0.8f);
    g.x = (screenWidth - g.width) / 2;
    g.y = (screenHeight - g.height) / 2;
    return g;
}

unsigned int displayModeFor(bool useMultiSample)
{
    // Double buffering with alpha, depth, stencil and accumulation buffers is always requested;
    // multisampling is added only on request, which is what -disableMultiSample turns off.
    unsigned int mode = GLUT_RGBA | GLUT_DOUBLE | GLUT_ACCUM | GLUT_ALPHA | GLUT_DEPTH | GLUT_STENCIL;
    if (useMultiSample)
        mode |= GLUT_MULTISAMPLE;
    return mode;
}
