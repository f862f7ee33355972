#pragma once
// Where Textures/ and Models/ are read from: the working directory when it holds
// either folder (the folders are then named relative to it, as always), else the
// folder in $TESSALOOM_DATA_DIR, else the data installed beside the program
// (<prefix>/share/tessaloom/ for <prefix>/bin/tessaloom).

#include <functional>
#include <string>

struct DataFolders
{
    std::string textures = "Textures/";
    std::string models = "Models/";
    // The line that says where the data came from; empty for the working directory,
    // whose runs print what they always printed.
    std::string logLine;
};

// The choice, given a test for folders, the value of $TESSALOOM_DATA_DIR (null when
// unset) and the installed data folder (empty when unknown). Pure.
DataFolders chooseDataFolders(const std::function<bool(const std::string&)>& isFolder,
                              const char* dataDirectory, const std::string& installedFolder);

// The choice for this process: the real file system, environment and executable.
DataFolders findDataFolders();
