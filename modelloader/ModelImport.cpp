// ModelGeometryStore's import: Assimp's log streams around one import, the import itself (after the PLY
// header check, under the import's memory bound) and the imports a descriptor names.

#include "modelloader/ModelGeometryStore.h"

#include "modelloader/ImportLogFile.h"
#include "modelloader/ImportMemoryLimit.h"
#include "modelloader/LargeBlockReuseScope.h"
#include "modelloader/ModelLoaderDescriptor.h"
#include "modelloader/PlyHeaderCheck.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>

#include <iostream>

static_assert(ModelGeometryStore::IMPORT_FLAGS ==
                  (aiProcess_ValidateDataStructure | aiProcess_FindInvalidData),
              "import flags");

void ModelGeometryStore::importModelFile(const std::string& path)
{
    importModelFile(path, IMPORT_FLAGS);
}

void ModelGeometryStore::importModelFile(const std::string& path, unsigned int importFlags)
{
    importModelFile(path, importFlags, path + "_log.txt");
}

void ModelGeometryStore::importModelFile(const std::string& path, unsigned int importFlags,
                                         const std::string& logPath)
{
    // The importer's and the flattening's large blocks are reused while the import runs, and what they
    // leave free goes back to the system at the end.
    const LargeBlockReuseScope reuse;
    const bool tooLong = fileNameTooLong(path);
    if (tooLong)
        std::cout << "Model file name too long (" << path.size() << " characters): '" << path.substr(0, 60)
                  << "...'" << std::endl;
    // Assimp's own messages go to standard output and to the log file.
    aiLogStream standardOutputStream = aiGetPredefinedLogStream(aiDefaultLogStream_STDOUT, nullptr);
    aiAttachLogStream(&standardOutputStream);
    const ImportLogFile logFile(logPath);
    if (!logFile.isOpen() && !tooLong)
        std::cout << "Import log not written to '" << logPath << "': " << logFile.error() << std::endl;

    if (loadModel(path, importFlags) && importedScene->mRootNode != nullptr)
    {
        std::cout << "\nloadModel('" << path << "') initialized ok.\n" << std::endl;
        flattenNodeGeometry(importedScene, importedScene->mRootNode);
        // Nothing reads the scene after the flattening: give its memory back before anything else runs.
        aiReleaseImport(importedScene);
        importedScene = nullptr;
        reportPrimitives();
    }
    else
    {
        std::cout << "Error occurred with loadModel().\nNow aborting loading model '" << path << "'."
                  << std::endl;
        ++failedImports;
    }

    aiReleaseImport(importedScene);
    importedScene = nullptr;
    aiDetachAllLogStreams();
}

void ModelGeometryStore::loadModels(const std::string& modelsDirectory, const std::string& modelFileName,
                                    const std::string& modelLoaderDescriptorFileName)
{
    if (modelLoaderDescriptorFileName.empty())
    {
        const std::string path = modelsDirectory + modelFileName;
        importModelFile(path, IMPORT_FLAGS, importLogPath(modelsDirectory, path));
        return;
    }

    const std::vector<std::string> modelPaths =
        readModelLoaderDescriptor(modelsDirectory + modelLoaderDescriptorFileName, modelsDirectory);
    for (const std::string& modelPath : modelPaths)
    {
        std::cout << "Now loading file: " << modelPath << std::endl << std::endl;
        importModelFile(modelPath, IMPORT_FLAGS, importLogPath(modelsDirectory, modelPath));
    }
}

bool ModelGeometryStore::loadModel(const std::string& path)
{
    return loadModel(path, IMPORT_FLAGS);
}

bool ModelGeometryStore::loadModel(const std::string& path, unsigned int importFlags)
{
    if (!plyFileHeaderEnds(path))
    {
        // Assimp's PLY reader would never return from this header, or would corrupt the heap reading it:
        // refused like a file it can't read.
        importedScene = nullptr;
        return false;
    }
    {
        // A broken file must not take the whole machine: past the bound the
        // import fails like any other.
        const ImportMemoryLimit memoryLimit;
        importedScene = aiImportFile(path.c_str(), importFlags);
    }
    if (importedScene == nullptr)
    {
        return false;
    }

    mergeSceneBoundingBox();
    return true;
}
