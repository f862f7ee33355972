#include "modelloader/ModelLoaderDescriptor.h"

#include <fstream>
#include <iostream>

std::vector<std::string> readModelLoaderDescriptor(const std::string& descriptorPath,
                                                   const std::string& modelsDirectory)
{
    std::vector<std::string> modelPaths;
    std::ifstream file(descriptorPath);
    if (!file.is_open())
    {
        std::cout << "Could not open file:\n" << descriptorPath << std::endl;
        return modelPaths;
    }

    // getline into a fixed buffer fails (and so ends the list) on a line longer than the buffer holds,
    // and at the end of the file; a last line without a line feed only sets end-of-file and is kept.
    char line[MODEL_LOADER_DESCRIPTOR_MAX_LINE_LENGTH + 1];
    while (file.getline(line, sizeof(line)))
    {
        std::string entry(line);
        if (!entry.empty() && entry.back() == '\r')
        {
            entry.pop_back();
        }
        if (entry.empty() || entry.front() == '#')
        {
            continue;
        }
        modelPaths.push_back(modelsDirectory + entry);
    }
    return modelPaths;
}
