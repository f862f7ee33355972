#pragma once
// Test 1: one cube in vertex buffer objects, drawn with glDrawArrays,
// glDrawElements or glDrawRangeElements (F1 to F3) to compare the three calls.

#include "framework/TestInterface.h"
#include "vbotest/VBOTestsControls.h"

#include <cstdint>

// The cube's arrays: 24 vertices (6 faces of 4 corners), 36 indices.
struct CubeArrays
{
    float vertices[72];
    float normals[72];
    float texCoords[48];
    float colours[72];
    uint8_t indices[36];
};
void buildCubeArrays(CubeArrays& cube);

class VBOTests : public TestInterface
{
  public:
    DrawMode currentVBOTest = DRAW_ARRAYS;
    GLuint vertexBuffer = 0;
    GLuint normalBuffer = 0;
    GLuint texCoordBuffer = 0;
    GLuint colourBuffer = 0;
    GLuint indexBuffer = 0;
    float* vertices = nullptr;
    float* normals = nullptr;
    float* texCoords = nullptr;
    float* colours = nullptr;
    uint8_t* indices = nullptr;

    VBOTests(int screenWidth, int screenHeight, bool useMultiSample);
    ~VBOTests() override;

    void renderScene() override;
    void changeSize(int width, int height) override;
    KeyOutcome keyboard(unsigned char key, int x, int y) override;
    KeyOutcome specialKeys(int key, int x, int y) override;
    void close() override;

    std::vector<HUDLine> hudLines() const override;
    SceneFigures sceneFigures() const override;

  protected:
    // Red on the white background, yellow on the black one.
    const float* frameRateColour() const override;

  private:
    void freeArrays();
    // The fields the key table changes and the HUD reads, in place. hudLines()
    // only reads through it.
    VBOTestsKeyState keyState() const;
    // Prints the log line and does what a key asked for; every key marks the HUD for rebuilding.
    KeyOutcome applyKeyResult(const KeyResult& result);
};
