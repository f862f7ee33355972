#pragma once
// The program's version and the build it came from, fixed when it was built
// (the one generated header behind these is written by cmake/WriteBuildVersion.cmake).

#include <string>

extern const char projectVersion[];  // "7.0.0", CMake's project version
extern const char buildCommit[];     // "abc1234"; empty for a build outside a git checkout
extern const bool buildTreeModified; // tracked files differed from the commit
extern const char buildType[];       // "Release", "Debug", ...
extern const char buildCompiler[];   // "GNU 12.2.0"

// "tessaloom 7.0.0 (commit abc1234)", "tessaloom 7.0.0 (commit abc1234, modified)",
// or "tessaloom 7.0.0 (not built from a git checkout)".
std::string versionText(const std::string& version, const std::string& commit, bool modified);
// versionText of this build: what --version prints.
std::string buildVersionText();
// The version the window title and the results' toolVersion show: "7.0.0.0".
std::string titleVersion();
