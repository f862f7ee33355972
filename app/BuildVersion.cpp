/*
 * Defines the build constants from the macros in the generated header and formats the version
 * strings that --version, the window title and the results use.
 */
#include "app/BuildVersion.h"

#include "BuildVersionGenerated.h"

const char projectVersion[] = TL_PROJECT_VERSION;
const char buildCommit[] = TL_BUILD_COMMIT;
const bool buildTreeModified = TL_BUILD_TREE_MODIFIED != 0;
const char buildType[] = TL_BUILD_TYPE;
const char buildCompiler[] = TL_BUILD_COMPILER;

std::string versionText(const std::string& version, const std::string& commit, bool modified)
{
    // An empty commit means the build came from outside a git checkout, and the modified flag is
    // ignored then.
    const std::string origin = commit.empty() ? "not built from a git checkout"
                                              : "commit " + commit + (modified ? ", modified" : "");
    return "tessaloom " + version + " (" + origin + ")";
}

std::string buildVersionText()
{
    return versionText(projectVersion, buildCommit, buildTreeModified);
}

std::string titleVersion()
{
    return std::string(projectVersion) + ".0";
}
