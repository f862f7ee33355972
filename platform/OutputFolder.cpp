/*
 * Splits a path at its last '/' and checks a folder with stat and access before anything is
 * written into it.
 */
#include "platform/OutputFolder.h"

#include <sys/stat.h>
#include <unistd.h>

std::string folderOfPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOfPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool checkWritableFolder(const std::string& folder, std::string& error)
{
    struct stat info
    {
    };
    // A failed stat and a path that is not a folder both give the "does not exist" message.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        error = "the folder '" + folder + "' does not exist";
        return false;
    }
    if (access(folder.c_str(), W_OK) != 0)
    {
        error = "the folder '" + folder + "' is not writable";
        return false;
    }
    return true;
}
