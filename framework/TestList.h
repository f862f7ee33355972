#pragma once
// The tests the program can run, one entry each: the number that "-test" takes and
// the name shown in the window title, the option summary of a benchmark and the
// Escape line. The factory (framework/TestFactory.cpp) holds the constructor of
// each entry, in the same order, and checks at compile time that it has one for
// every entry. To add a test: add its entry here and its constructor there.
//
// Plain constants, no GL: the command line and the key tables read it too.

#include <cstddef>

struct TestListEntry
{
    int number;
    const char* name;
};

inline constexpr TestListEntry testList[] = {
    {1, "VBO Tests"},
    {2, "Super Quadrics Tests"},
    {3, "Model Loader Tests"},
};
inline constexpr std::size_t testCount = sizeof(testList) / sizeof(testList[0]);

// The numbers by which the tests' own files name their entry.
inline constexpr int vboTestsNumber = 1;
inline constexpr int superQuadricsTestsNumber = 2;
inline constexpr int modelLoaderTestsNumber = 3;

// The test that runs when the command line names none.
inline constexpr int defaultTestNumber = modelLoaderTestsNumber;

// The entry of a test number; any number that names no test gives the first
// entry (test 1), as "-test" does.
constexpr const TestListEntry& testListEntry(int number)
{
    for (const TestListEntry& entry : testList)
        if (entry.number == number)
            return entry;
    return testList[0];
}

// The position of a test number's entry in testList (0 for a number that names no test).
constexpr std::size_t testListIndex(int number)
{
    for (std::size_t i = 0; i < testCount; ++i)
        if (testList[i].number == number)
            return i;
    return 0;
}

constexpr const char* testName(int number)
{
    return testListEntry(number).name;
}
