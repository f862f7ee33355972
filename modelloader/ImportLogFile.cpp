/*
 * Chooses where an import's Assimp log goes and opens that file. The log sits beside the model
 * when the model's resolved folder lies within the resolved models folder; otherwise it goes in
 * the models folder under the model's base name. ImportLogFile opens the file without following
 * links and empties it only once it is known to be a regular file. It then attaches an Assimp log
 * stream whose callback writes each message in full. The destructor detaches the stream before
 * closing the descriptor.
 */
#include "modelloader/ImportLogFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The folder part of path ("." when it has none) and its last part.
void splitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    // "a/b.obj" gives folder "a" and name "b.obj", "/b.obj" gives "/" and "b.obj", and "b.obj"
    // gives "." and "b.obj".
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder with every link and "." or ".." resolved; empty when it does not exist.
std::string resolvedFolder(const std::string& folder)
{
    // With a null buffer realpath allocates the result, which is freed once copied; it returns
    // null when any part is missing.
    char* resolved = realpath(folder.c_str(), nullptr);
    if (resolved == nullptr)
        return "";
    const std::string text = resolved;
    std::free(resolved);
    return text;
}
} // namespace

std::string importLogPath(const std::string& modelsDirectory, const std::string& modelPath)
{
    std::string folder;
    std::string name;
    splitPath(modelPath, folder, name);
    const std::string models = resolvedFolder(modelsDirectory.empty() ? "." : modelsDirectory);
    const std::string model = resolvedFolder(folder);
    // Matching models + "/" rather than a bare prefix keeps "/data/models2" from counting as
    // inside "/data/models".
    const bool inside = !models.empty() && !model.empty() &&
                        (model == models || model.compare(0, models.size() + 1, models + "/") == 0);
    if (inside)
        return modelPath + "_log.txt";
    // The name is empty when modelPath ends in a slash.
    if (name.empty() || name == "." || name == "..")
        name = "model";
    std::string logFolder = modelsDirectory;
    if (!logFolder.empty() && logFolder.back() != '/')
        logFolder += '/';
    return logFolder + name + "_log.txt";
}

bool fileNameTooLong(const std::string& path)
{
    // PATH_MAX includes the terminating null, so a path of exactly PATH_MAX characters is already
    // too long.
    if (path.size() >= PATH_MAX)
        return true;
    size_t start = 0;
    // The "<=" lets the part after the last slash be checked. For "a/b" the parts run 0–1 and 2–3,
    // then start becomes 4 and the loop ends.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end - start > NAME_MAX)
            return true;
        start = end + 1;
    }
    return false;
}

ImportLogFile::ImportLogFile(const std::string& path)
{
    // No link is followed, and a FIFO or device of that name is not waited on or written.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        // ENXIO: a FIFO without a reader (O_NONBLOCK) or a device without its driver.
        openError = errno == ELOOP ? "it is a symbolic link" : errno == ENXIO ? "it is not a regular file" : std::strerror(errno);
        return;
    }
    struct stat info
    {
    };
    // Truncating here instead of with O_TRUNC in open means only a file confirmed as regular is
    // ever emptied.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd, 0) != 0)
    {
        openError = "it is not a regular file";
        close(fd);
        fd = -1;
        return;
    }
    stream.callback = &ImportLogFile::write;
    // The static callback gets this object back through the user pointer, so the object must stay
    // at one address while attached; copying is deleted.
    stream.user = reinterpret_cast<char*>(this);
    aiAttachLogStream(&stream);
}

ImportLogFile::~ImportLogFile()
{
    if (fd < 0)
        return;
    // Detaching first means no message arrives after the descriptor is closed.
    aiDetachLogStream(&stream);
    close(fd);
}

void ImportLogFile::write(const char* message, char* user)
{
    const ImportLogFile* log = reinterpret_cast<const ImportLogFile*>(user);
    if (log->fd < 0)
        return;
    const size_t length = std::strlen(message);
    size_t done = 0;
    while (done < length)
    {
        const ssize_t written = ::write(log->fd, message + done, length - done);
        // An interrupted write is retried; any other error, or a write of zero bytes, drops the
        // rest of the message.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += static_cast<size_t>(written);
    }
}
