#include "framework/TestFactory.h"

#include "modelloader/ModelLoaderTests.h"
#include "superquadrics/SuperQuadricsTests.h"
#include "vbotest/VBOTests.h"

TestInterface* createTest(int testNumber, int screenWidth, int screenHeight, std::string texturesDirectory,
                          std::string textureFileName, std::string modelsDirectory, std::string modelFileName,
                          std::string modelLoaderDescriptorFileName, bool useMultiSample)
{
    switch (testNumber)
    {
    case 2:
        return new SuperQuadricsTests(screenWidth, screenHeight, std::move(texturesDirectory),
                                      std::move(textureFileName), useMultiSample);
    case 3:
        return new ModelLoaderTests(screenWidth, screenHeight, std::move(texturesDirectory),
                                    std::move(textureFileName), std::move(modelsDirectory), std::move(modelFileName),
                                    std::move(modelLoaderDescriptorFileName), useMultiSample);
    case 1:
    default:
        return new VBOTests(screenWidth, screenHeight, useMultiSample);
    }
}
