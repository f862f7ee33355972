#include "app/ExitStatus.h"

#include "framework/TestInterface.h"
#include "modelloader/ModelLoaderTests.h"

int loadFailureStatus(const TestInterface& test)
{
    if (const auto* modelLoader = dynamic_cast<const ModelLoaderTests*>(&test))
        if (modelLoader->model.failedImports > 0)
            return exitstatus::modelNotLoaded;
    if (test.textureLoadFailed)
        return exitstatus::textureNotLoaded;
    return exitstatus::ok;
}
