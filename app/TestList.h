#pragma once
// The tests the program can run, one entry each: the number that "-test" takes,
// the name (window title, option summary of a benchmark, Escape line), the
// constructor, the key list and the built-in benchmark sets. To add a test: add
// its entry in app/TestList.cpp and link its library into tl_testlist.

#include "benchmark/BuiltInSets.h"
#include "framework/KeyTable.h"
#include "framework/TestInterface.h"

#include <cstddef>
#include <string>
#include <vector>

// What the constructor of a test is given.
struct TestSetup
{
    int screenWidth;
    int screenHeight;
    std::string texturesDirectory;
    std::string textureFileName;
    std::string modelsDirectory;
    std::string modelFileName;
    std::string modelLoaderDescriptorFileName;
    bool useMultiSample;
    // What an earlier test of the same number imported; null: import from the files.
    std::unique_ptr<ImportedTestData> imported;
};

struct TestListEntry
{
    int number;
    const char* name;
    // Needs the window's GL context; the caller owns the test.
    TestInterface* (*create)(TestSetup&);
    // Every row of the test's key tables, pressed once from the start state.
    std::vector<KeyListing> (*keys)();
    // The test's built-in benchmark sets.
    BuiltInSetsDescription (*benchmarkSets)();
};

// The entries, by number.
const std::vector<TestListEntry>& testList();

// The numbers by which the tests are known elsewhere.
inline constexpr int vboTestsNumber = 1;
inline constexpr int superQuadricsTestsNumber = 2;
inline constexpr int modelLoaderTestsNumber = 3;

// The test that runs when the command line names none.
inline constexpr int defaultTestNumber = modelLoaderTestsNumber;

// The entry of a test number; any number that names no test gives the first
// entry (test 1), as "-test" does.
const TestListEntry& testListEntry(int number);

const char* testName(int number);

// The test of testList whose number is testNumber (test 1 for a number that
// names no test). The caller owns the returned object.
TestInterface* createTest(int testNumber, int screenWidth, int screenHeight, std::string texturesDirectory,
                          std::string textureFileName, std::string modelsDirectory, std::string modelFileName,
                          std::string modelLoaderDescriptorFileName, bool useMultiSample,
                          std::unique_ptr<ImportedTestData> imported = nullptr);
