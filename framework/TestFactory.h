#pragma once
// Builds the one test object the entry point asks for.

#include "framework/TestInterface.h"

#include <string>

// 1: VBOTests, 2: SuperQuadricsTests, 3: ModelLoaderTests, anything else: VBOTests.
// The caller owns the returned object.
TestInterface* createTest(int testNumber, int screenWidth, int screenHeight, std::string texturesDirectory,
                          std::string textureFileName, std::string modelsDirectory, std::string modelFileName,
                          std::string modelLoaderDescriptorFileName, bool useMultiSample);
