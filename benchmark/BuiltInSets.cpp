#include "benchmark/BuiltInSets.h"

#include <utility>

namespace
{
using Lines = std::vector<std::pair<std::string, std::string>>; // name, keys

std::string repeated(const std::string& key, int count)
{
    std::string keys;
    for (int i = 0; i < count; ++i)
        keys += (keys.empty() ? "" : " ") + key;
    return keys;
}

std::string joined(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a + " " + b;
}

Lines methods(int test)
{
    if (test == 1)
        return {{"draw-arrays", "F1"}, {"draw-elements", "F2"}, {"draw-range-elements", "F3"}};
    return {{"immediate-scalar", "F1"},
            {"immediate-pointer", "F2"},
            {"vertex-arrays", "F3"},
            {"display-list", "F4"},
            {"vbo", "F5"}};
}

Lines lighting(int test)
{
    if (test == 1)
        return {{"unlit", ""}};
    return {{"fixed", "1"},    {"phong", "2"}, {"blinn-phong", "3"},
            {"gaussian", "4"}, {"toon", "5"},  {"gooch", "6"}};
}

Lines effects(int test)
{
    if (test == 1)
        return {{"wireframe", "w"},
                {"black-background", "b"},
                {"hud", "u"},
                {"vsync", "v"},
                {"auto-rotate", "a"}};

    Lines lines = {{"fog", "f"}, {"texturing", "t"}, {"sphere-mapping", "s"}};
    if (test == 3)
        lines.push_back({"environment-mapping", "e"});
    lines.push_back({"outline", "j"});
    lines.push_back({"hq-outline", "k"});
    lines.push_back({"motion-blur", "F6"});

    // F10 switches tessellation on at level 32; 'n' and 'm' step the level by one.
    // On a software driver such as llvmpipe the tessellated scenes cost too much
    // for the higher levels (test 2 at level 8 on its start mesh of 38 steps took
    // over 100 s a frame, and every scenario measures at least 30 frames), so the
    // sweep is capped: test 2 tessellates a mesh of 10 steps ('z' 28 times) at
    // levels 1 to 16; test 3's model is the user's, and its default model runs at
    // about 0.1 FPS already at level 1, so its sweep stays at level 1. Higher
    // levels are for a scenario file (see docs/benchmark-tessellation.txt).
    const std::string base = test == 2 ? repeated("z", 28) : "";
    std::vector<std::pair<int, std::string>> levels = {{1, repeated("n", 31)}};
    if (test == 2)
        levels = {{1, repeated("n", 31)}, {4, repeated("n", 28)}, {8, repeated("n", 24)}, {16, repeated("n", 16)}};
    // Test 3 starts at the triangle-position metric and the space key steps through
    // light, contour, all and none; test 2 has the position metric, switched off by space.
    Lines metrics;
    if (test == 3)
        metrics = {{"none", repeated("space", 4)},
                   {"position", ""},
                   {"light", "space"},
                   {"contour", repeated("space", 2)},
                   {"all", repeated("space", 3)}};
    else
        metrics = {{"none", "space"}, {"position", ""}};
    for (const auto& level : levels)
        for (const auto& metric : metrics)
            lines.push_back({"tess-" + std::to_string(level.first) + "-" + metric.first,
                             joined(joined(joined(base, "F10"), level.second), metric.second)});

    // The geometry stage on its own, and after the tessellator at the sweep's top level.
    const auto& top = levels.back();
    lines.push_back({"gs-shrink", "F8"});
    lines.push_back({"gs-normals", "F9"});
    lines.push_back({"tess-" + std::to_string(top.first) + "-gs-shrink", joined(joined(base, "F11"), top.second)});
    lines.push_back({"tess-" + std::to_string(top.first) + "-gs-normals", joined(joined(base, "F12"), top.second)});
    return lines;
}

Lines all(int test)
{
    Lines lines;
    for (const auto& method : methods(test))
        for (const auto& light : lighting(test))
        {
            // A keyless lighting scenario (test 1) adds nothing to the method's name.
            const std::string name = light.second.empty() ? method.first : method.first + "-" + light.first;
            lines.push_back({name, joined(method.second, light.second)});
        }
    for (const auto& effect : effects(test))
        lines.push_back(effect);
    return lines;
}

Lines production()
{
    // Steps start at 38 ('z' one fewer, 'x' one more), layers at 1 ('p' one more).
    const std::pair<int, std::string> steps[] = {
        {10, repeated("z", 28)}, {20, repeated("z", 18)}, {38, ""}, {50, repeated("x", 12)}};
    const std::pair<int, std::string> layers[] = {{1, ""}, {4, repeated("p", 3)}, {16, repeated("p", 15)}};
    Lines lines;
    for (const auto& layer : layers)
        for (const auto& step : steps)
            lines.push_back({"steps-" + std::to_string(step.first) + "-layers-" + std::to_string(layer.first),
                             joined(step.second, layer.second)});
    return lines;
}

std::string asText(const Lines& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line.first + ":" + (line.second.empty() ? "" : " " + line.second) + "\n";
    return text;
}
} // namespace

std::vector<std::string> builtInSetNames(int test)
{
    std::vector<std::string> names = {"methods", "lighting", "effects", "all"};
    if (test == 2)
        names.push_back("production");
    return names;
}

bool isBuiltInSetName(const std::string& name)
{
    for (const std::string& known : builtInSetNames(2))
        if (known == name)
            return true;
    return false;
}

bool builtInSetText(int test, const std::string& name, std::string& text)
{
    if (name == "methods")
        text = asText(methods(test));
    else if (name == "lighting")
        text = asText(lighting(test));
    else if (name == "effects")
        text = asText(effects(test));
    else if (name == "all")
        text = asText(all(test));
    else if (name == "production" && test == 2)
        text = asText(production());
    else
        return false;
    return true;
}
