#include "app/CommandLine.h"

#include "benchmark/BenchmarkPlan.h"

#include <GL/freeglut.h>

#include <cstdlib>
#include <cstring>

const std::string windowTitlePrefix = "Tessaloom Version 7.0.0.0: ";
const std::string texturesDirectoryName = "Textures/";
const std::string defaultTextureFileName = "texture.png";
const std::string modelsDirectoryName = "Models/";
const std::string defaultModelFileName = "dragon.ply";
const std::string modelLoaderDescriptorName = "ModelLoaderDescriptor.tsr";

CommandLineResult parseCommandLine(int argc, const char* const* argv)
{
    CommandLineResult result;
    StartupSettings& s = result.settings;

    auto usage = [&result]()
    {
        result.action = CommandLineAction::USAGE;
        return result;
    };

    for (int i = 1; i < argc; ++i)
    {
        const char* word = argv[i];
        const bool hasValue = i + 1 < argc;
        const char* value = hasValue ? argv[i + 1] : nullptr;

        if (std::strcmp(word, "-h") == 0)
            return usage();
        else if (std::strcmp(word, "-f") == 0)
            s.fullscreen = true;
        else if (std::strcmp(word, "-disableMultiSample") == 0)
            s.useMultiSample = false;
        else if (std::strcmp(word, "-test") == 0)
        {
            if (!hasValue)
                return usage();
            // A number that names no test (also 0, atoi's answer for text) gives test 1.
            const TestListEntry& test = testListEntry(std::atoi(value));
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
        else if (std::strcmp(word, "-list") == 0)
        {
            result.action = CommandLineAction::LIST;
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
    if (s.benchmarkScenarios.empty() && !s.resultsPrefix.empty())
    {
        result.action = CommandLineAction::BAD_OPTION;
        result.error = "-results needs -benchmark";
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
    text += "   -list [json]                   every test's keys and built-in benchmark sets (as JSON)\n";
    text += "   -benchmark SCENARIOS           run a built-in scenario set (methods, lighting, effects,\n";
    text += "                                  all; production for test 2) or a scenario file, unattended\n";
    text += "   -results PREFIX                benchmark: write PREFIX.json and PREFIX.csv\n";
    text += "   -seconds S                     benchmark: measured run per scenario (default 5)\n";
    text += "   -warmup S                      benchmark: warm-up per scenario (default 2)\n";
    text += "   -screenshot DIR                benchmark: each scenario's last measured frame as "
            "DIR/<name>.png\n";
    return text;
}

WindowGeometry computeWindowGeometry(int screenWidth, int screenHeight)
{
    WindowGeometry g;
    g.width = static_cast<int>(static_cast<float>(screenWidth) * 0.8f);
    g.height = static_cast<int>(static_cast<float>(screenHeight) * 0.8f);
    g.x = (screenWidth - g.width) / 2;
    g.y = (screenHeight - g.height) / 2;
    return g;
}

unsigned int displayModeFor(bool useMultiSample)
{
    unsigned int mode = GLUT_RGBA | GLUT_DOUBLE | GLUT_ACCUM | GLUT_ALPHA | GLUT_DEPTH | GLUT_STENCIL;
    if (useMultiSample)
        mode |= GLUT_MULTISAMPLE;
    return mode;
}
