/*
 * Builds the test object that was asked for. createTest packs its arguments into a TestSetup and
 * calls the constructor from testConstructors picked by testListIndex. That table must keep the
 * order of testList. Each constructor moves out of the setup the strings it needs, so a setup
 * serves exactly one construction.
 */
#include "framework/TestFactory.h"

#include "framework/TestList.h"
#include "modelloader/ModelLoaderTests.h"
#include "superquadrics/SuperQuadricsTests.h"
#include "vbotest/VBOTests.h"

#include <iterator>
#include <utility>

namespace
{
// What createTest was given, for the constructors below.
struct TestSetup
{
    int screenWidth;
    int screenHeight;
    std::string texturesDirectory;
    std::string textureFileName;
    std::string modelsDirectory;
    std::string modelFileName;
    std::string modelLoaderDescriptorFileName;
    // Passed on to every constructor, unlike the path strings.
    bool useMultiSample;
};

using TestConstructor = TestInterface* (*)(TestSetup&);

// The constructor of each entry of testList, in the same order.
const TestConstructor testConstructors[] = {
    // vboTestsNumber
    [](TestSetup& s) -> TestInterface*
    { return new VBOTests(s.screenWidth, s.screenHeight, s.useMultiSample); },
    // superQuadricsTestsNumber
    [](TestSetup& s) -> TestInterface*
    {
        // The VBO test takes no paths; this one moves out only the two texture strings and leaves
        // the model strings unused.
        return new SuperQuadricsTests(s.screenWidth, s.screenHeight, std::move(s.texturesDirectory),
                                      std::move(s.textureFileName), s.useMultiSample);
    },
    // modelLoaderTestsNumber
    [](TestSetup& s) -> TestInterface*
    {
        return new ModelLoaderTests(s.screenWidth, s.screenHeight, std::move(s.texturesDirectory),
                                    std::move(s.textureFileName), std::move(s.modelsDirectory),
                                    std::move(s.modelFileName), std::move(s.modelLoaderDescriptorFileName),
                                    s.useMultiSample);
    },
};
// Adding an entry to testList without a constructor here, or a constructor without an entry, fails
// the build.
static_assert(std::size(testConstructors) == testCount, "one constructor for every entry of testList");
} // namespace

TestInterface* createTest(int testNumber, int screenWidth, int screenHeight, std::string texturesDirectory,
                          std::string textureFileName, std::string modelsDirectory, std::string modelFileName,
                          std::string modelLoaderDescriptorFileName, bool useMultiSample)
{
    // The strings move from the parameters into the setup and then into the test, with no copies.
    TestSetup setup{screenWidth,
                    screenHeight,
                    std::move(texturesDirectory),
                    std::move(textureFileName),
                    std::move(modelsDirectory),
                    std::move(modelFileName),
                    std::move(modelLoaderDescriptorFileName),
                    useMultiSample};
    // The setup lives only for this call; the new object goes to the caller, who owns it and must
    // delete it.
    return testConstructors[testListIndex(testNumber)](setup);
}
