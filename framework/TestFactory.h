#pragma once
// Builds the one test object the entry point asks for, from the entries of
// framework/TestList.h.

#include "framework/TestInterface.h"

#include <string>

// The test of testList whose number is testNumber (test 1 for a number that
// names no test). The caller owns the returned object.
TestInterface* createTest(int testNumber, int screenWidth, int screenHeight, std::string texturesDirectory,
                          std::string textureFileName, std::string modelsDirectory, std::string modelFileName,
                          std::string modelLoaderDescriptorFileName, bool useMultiSample);
