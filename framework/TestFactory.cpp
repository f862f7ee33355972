#include "framework/TestFactory.h"

#include "vbotest/VBOTests.h"

TestInterface* createTest(int testNumber, int screenWidth, int screenHeight, std::string texturesDirectory,
                          std::string textureFileName, std::string modelsDirectory, std::string modelFileName,
                          std::string modelLoaderDescriptorFileName, bool useMultiSample)
{
    (void)texturesDirectory;
    (void)textureFileName;
    (void)modelsDirectory;
    (void)modelFileName;
    (void)modelLoaderDescriptorFileName;
    switch (testNumber)
    {
    // Tests 2 and 3 are not built yet: until they are, every number gives test 1.
    case 1:
    default:
        return new VBOTests(screenWidth, screenHeight, useMultiSample);
    }
}
