/*
 * Builds the table of runnable tests and maps a test number to its entry, giving the first entry
 * for any number it does not find. createTest packs its arguments into one TestSetup and hands it
 * to that entry's create function. The create function moves the strings and the imported data out
 * of the setup into the test's constructor. Each constructor takes only the setup fields it uses.
 */
#include "app/TestList.h"

#include "modelloader/ModelLoaderControls.h"
#include "modelloader/ModelLoaderTests.h"
#include "superquadrics/SuperQuadricsControls.h"
#include "superquadrics/SuperQuadricsTests.h"
#include "vbotest/VBOTests.h"
#include "vbotest/VBOTestsControls.h"

#include <utility>

const std::vector<TestListEntry>& testList()
{
    // A function-local static, built once on the first call. Its order (1, 2, 3) makes front()
    // test 1.
    static const std::vector<TestListEntry> entries = {
        {vboTestsNumber, vboTestsName,
         [](TestSetup& s) -> TestInterface* { return new VBOTests(s.screenWidth, s.screenHeight, s.useMultiSample); },
         vboTestsKeyListing, vboTestsBuiltInSets},
        {superQuadricsTestsNumber, superQuadricsTestsName,
         [](TestSetup& s) -> TestInterface*
         {
             // Moves out of s, so a TestSetup feeds exactly one create call.
             return new SuperQuadricsTests(s.screenWidth, s.screenHeight, std::move(s.texturesDirectory),
                                           std::move(s.textureFileName), s.useMultiSample);
         },
         superQuadricsKeyListing, superQuadricsBuiltInSets},
        {modelLoaderTestsNumber, modelLoaderTestsName,
         [](TestSetup& s) -> TestInterface*
         {
             return new ModelLoaderTests(s.screenWidth, s.screenHeight, std::move(s.texturesDirectory),
                                         std::move(s.textureFileName), std::move(s.modelsDirectory),
                                         std::move(s.modelFileName), std::move(s.modelLoaderDescriptorFileName),
                                         s.useMultiSample, std::move(s.imported));
         },
         modelLoaderKeyListing, modelLoaderBuiltInSets},
    };
    return entries;
}

const TestListEntry& testListEntry(int number)
{
    for (const TestListEntry& entry : testList())
        if (entry.number == number)
            return entry;
    // The fallback for an unknown number, for example 0 or 7, gives the VBO tests entry.
    return testList().front();
}

const char* testName(int number)
{
    return testListEntry(number).name;
}

TestInterface* createTest(int testNumber, int screenWidth, int screenHeight, std::string texturesDirectory,
                          std::string textureFileName, std::string modelsDirectory, std::string modelFileName,
                          std::string modelLoaderDescriptorFileName, bool useMultiSample,
                          std::unique_ptr<ImportedTestData> imported)
{
    // The values follow TestSetup's field order, since brace initialisation assigns them by
    // position.
    TestSetup setup{screenWidth,
                    screenHeight,
                    std::move(texturesDirectory),
                    std::move(textureFileName),
                    std::move(modelsDirectory),
                    std::move(modelFileName),
                    std::move(modelLoaderDescriptorFileName),
                    useMultiSample,
                    std::move(imported)};
    // The setup lives only for this call. The test it creates is owned by the caller.
    return testListEntry(testNumber).create(setup);
}
