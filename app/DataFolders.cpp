/*
 * Picks the folders that Textures/ and Models/ are read from. chooseDataFolders tries the working
 * directory, then the environment folder, then the installed folder, using a folder test it is
 * given. findDataFolders supplies the real test, the environment value and the folder found
 * relative to the executable.
 */
#include "app/DataFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
std::string withSlash(const std::string& folder)
{
    // Appends one slash unless the folder is empty or already ends in one. For example,
    // "/opt/data" becomes "/opt/data/", while "" stays empty so callers can test it for no folder.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

bool holdsData(const std::function<bool(const std::string&)>& isFolder, const std::string& folder)
{
    // Either folder is enough. With an empty folder the names are relative to the working
    // directory.
    return isFolder(folder + "Textures") || isFolder(folder + "Models");
}

DataFolders under(const std::string& folder, const std::string& origin)
{
    DataFolders data;
    data.textures = folder + "Textures/";
    data.models = folder + "Models/";
    data.logLine = "Data folder: " + folder + " (" + origin + ")";
    return data;
}
} // namespace

DataFolders chooseDataFolders(const std::function<bool(const std::string&)>& isFolder,
                              const char* dataDirectory, const std::string& installedFolder)
{
    // The working directory is tried first. A hit returns the default relative names with an empty
    // log line.
    if (holdsData(isFolder, ""))
        return DataFolders();
    // A null environment value is treated as empty, and that candidate is then skipped.
    const std::string fromEnvironment = withSlash(dataDirectory != nullptr ? dataDirectory : "");
    if (!fromEnvironment.empty() && holdsData(isFolder, fromEnvironment))
        return under(fromEnvironment, "from TESSALOOM_DATA_DIR");
    const std::string installed = withSlash(installedFolder);
    if (!installed.empty() && holdsData(isFolder, installed))
        return under(installed, "installed with the program");

    // Nothing found: the working directory as always, so a missing file gives the usual errors.
    DataFolders data;
    data.logLine = "Data folder: none found (no Textures/ or Models/ in the working directory";
    if (!fromEnvironment.empty())
        data.logLine += ", in TESSALOOM_DATA_DIR " + fromEnvironment;
    if (!installed.empty())
        data.logLine += " or in " + installed;
    data.logLine += ")";
    return data;
}

DataFolders findDataFolders()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string installed;
    if (!error)
    {
        // For an executable at /usr/bin/tessaloom this gives /usr/share/tessaloom. On any error,
        // installed stays empty and that candidate is skipped.
        const std::filesystem::path folder =
            std::filesystem::weakly_canonical(executable.parent_path() / ".." / "share" / "tessaloom", error);
        if (!error)
            installed = folder.string();
    }
    auto isFolder = [](const std::string& path)
    {
        std::error_code ignored;
        // Errors such as a missing or unreadable path count as not a folder.
        return std::filesystem::is_directory(path, ignored);
    };
    return chooseDataFolders(isFolder, std::getenv("TESSALOOM_DATA_DIR"), installed);
}
