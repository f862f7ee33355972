#pragma once
// Where Assimp's log of one import goes, and the file it is written to.
//
// A model under the models folder has its log beside it (the model path + "_log.txt").
// A model whose folder lies outside the models folder (a path that climbs out with
// "..", or a folder that is a link to elsewhere) has its log inside the models folder,
// named after the model's base name, so an import never creates or replaces a file
// outside the program's data folders. The log file is opened without following a
// symbolic link and only when it is a regular file.

#include <assimp/cimport.h>

#include <string>

// The log file name for modelPath (modelsDirectory + the name as given).
std::string importLogPath(const std::string& modelsDirectory, const std::string& modelPath);

// Whether some part of path is longer than the file system allows, or the whole is.
bool fileNameTooLong(const std::string& path);

// Assimp's messages written to one file for the length of an import: attached on
// construction (after any other stream), closed on destruction. When the file can't
// be opened, error says why and nothing is attached.
class ImportLogFile
{
  public:
    explicit ImportLogFile(const std::string& path);
    ~ImportLogFile();

    ImportLogFile(const ImportLogFile&) = delete;
    ImportLogFile& operator=(const ImportLogFile&) = delete;

    bool isOpen() const { return fd >= 0; }
    const std::string& error() const { return openError; }

  private:
    static void write(const char* message, char* user);

    int fd = -1;
    std::string openError;
    aiLogStream stream{};
};
