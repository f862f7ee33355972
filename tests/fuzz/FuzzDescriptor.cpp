// The model loader descriptor reader on arbitrary bytes: every entry it returns
// is the models folder followed by one non-empty line that does not start with
// '#' and holds no line feed, at most 1023 characters long.
#include "modelloader/ModelLoaderDescriptor.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
const std::string& descriptorPath()
{
    static const std::string path = "/tmp/tl_fuzz_descriptor_" + std::to_string(getpid()) + ".tsr";
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream file(descriptorPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string folder = "Models/";
    const std::vector<std::string> entries = readModelLoaderDescriptor(descriptorPath(), folder);
    for (const std::string& entry : entries)
    {
        const std::string line = entry.substr(folder.size());
        if (entry.compare(0, folder.size(), folder) != 0 || line.empty() || line[0] == '#' ||
            line.find('\n') != std::string::npos || line.size() > MODEL_LOADER_DESCRIPTOR_MAX_LINE_LENGTH)
        {
            std::abort();
        }
    }
    if (entries.size() > size)
        std::abort();
    return 0;
}
