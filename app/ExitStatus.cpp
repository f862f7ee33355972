/*
 * Maps a test's load failures to an exit status, and a failed model takes precedence over a failed
 * texture.
 */
#include "app/ExitStatus.h"

#include "framework/TestInterface.h"

int loadFailureStatus(const TestInterface& test)
{
    if (test.modelLoadFailed)
        return exitstatus::modelNotLoaded;
    if (test.textureLoadFailed)
        return exitstatus::textureNotLoaded;
    return exitstatus::ok;
}
