#pragma once
// Checks made before the program writes a file the user named (a screenshot, benchmark results): that
// the folder it goes into exists and may be written, so a bad path is one clear line before any work.
// Does not: create folders, or check the file itself (an existing file is replaced atomically).

#include <string>

// The folder of a file path: "." for a bare name, "/" for a name at the root, otherwise everything
// before the last '/'.
std::string folderOfPath(const std::string& path);

// The name after the last '/' of a path (empty when the path ends in '/').
std::string nameOfPath(const std::string& path);

// Whether folder is an existing folder this process may write into. On false, error is
// "the folder '<folder>' does not exist" or "the folder '<folder>' is not writable".
bool checkWritableFolder(const std::string& folder, std::string& error);
