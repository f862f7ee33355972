#pragma once
// Collects what the code under test writes to std::cout while it is alive.

#include <iostream>
#include <sstream>
#include <string>

class CoutCapture
{
  public:
    CoutCapture() : previous(std::cout.rdbuf(captured.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(previous); }

    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

    std::string text() const { return captured.str(); }

    // Everything written so far, and starts afresh.
    std::string take()
    {
        std::string text = captured.str();
        captured.str(std::string());
        return text;
    }

  private:
    std::ostringstream captured;
    std::streambuf* previous;
};
