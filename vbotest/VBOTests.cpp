/*
 * Draws a coloured cube from buffer objects in three ways: glDrawArrays with quads,
 * glDrawElements, and glDrawRangeElements on part of the cube. The constructor builds the cube
 * arrays, copies them to the heap and uploads each one into its own GL buffer, and renderScene
 * binds those buffers as client-state arrays on every frame. close() deletes the buffers, then the
 * arrays; the destructor frees the arrays again, which is harmless because freeArrays nulls each
 * pointer. Key handlers take a snapshot of the toggles, pass it to the shared key functions, and
 * apply the result those functions return.
 */
#include "vbotest/VBOTests.h"

#include "framework/PassTimer.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <iostream>

namespace
{
// Corner k of face f, and the face normals; edge length 2, centred on the origin.
const float cubeCorners[6][4][3] = {
    {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},     // top
    {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}}, // bottom
    {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},     // front
    {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}, // back
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}, // left
    {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}},     // right
};
// One normal per face, in the same face order as cubeCorners.
const float faceNormals[6][3] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
// Texture coordinate of corner k, shared by every face.
const float cornerTexCoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// Frame-rate text colours, chosen in frameRateColour by the background setting.
const float redColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float yellowColour[4] = {1.0f, 1.0f, 0.0f, 1.0f};
} // namespace

// Each face gets its own four vertices (v = 4f + k, 24 in all), so each corner carries its face's
// normal. Each face also gets two triangles over corners 0,1,2 and 2,3,0. For example, the front
// face (f = 2) uses vertices 8 to 11 and indices 8, 9, 10, 10, 11, 8.
void buildCubeArrays(CubeArrays& cube)
{
    for (int f = 0; f < 6; ++f)
    {
        for (int k = 0; k < 4; ++k)
        {
            const int v = 4 * f + k;
            for (int c = 0; c < 3; ++c)
            {
                cube.vertices[3 * v + c] = cubeCorners[f][k][c];
                cube.normals[3 * v + c] = faceNormals[f][c];
                // Each corner's colour is its position: the octant's colour after clamping.
                cube.colours[3 * v + c] = cubeCorners[f][k][c];
            }
            cube.texCoords[2 * v] = cornerTexCoords[k][0];
            cube.texCoords[2 * v + 1] = cornerTexCoords[k][1];
        }
        // The highest index is 23, so byte indices are enough.
        const uint8_t base = static_cast<uint8_t>(4 * f);
        const uint8_t faceIndices[6] = {
            base, uint8_t(base + 1), uint8_t(base + 2), uint8_t(base + 2), uint8_t(base + 3), base};
        std::copy(faceIndices, faceIndices + 6, cube.indices + 6 * f);
    }
}

VBOTests::VBOTests(int screenWidth, int screenHeight, bool useMultiSample)
    : TestInterface(screenWidth, screenHeight, "", "", "", "", "", useMultiSample)
{
    CubeArrays cube;
    buildCubeArrays(cube);
    // Sizes follow from 24 vertices: 24 x 3 = 72 floats, 24 x 2 = 48 texture floats, and 6 faces x
    // 6 = 36 indices.
    vertices = new float[72];
    normals = new float[72];
    texCoords = new float[48];
    colours = new float[72];
    indices = new uint8_t[36];
    std::copy(cube.vertices, cube.vertices + 72, vertices);
    std::copy(cube.normals, cube.normals + 72, normals);
    std::copy(cube.texCoords, cube.texCoords + 48, texCoords);
    std::copy(cube.colours, cube.colours + 72, colours);
    std::copy(cube.indices, cube.indices + 36, indices);

    // Each upload leaves its buffer bound to GL_ARRAY_BUFFER; both targets are unbound once all
    // uploads are done.
    auto upload = [](GLuint& buffer, GLsizeiptr size, const void* data)
    {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
    };
    upload(vertexBuffer, 72 * sizeof(float), vertices);
    upload(normalBuffer, 72 * sizeof(float), normals);
    upload(texCoordBuffer, 48 * sizeof(float), texCoords);
    upload(colourBuffer, 72 * sizeof(float), colours);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // The size is 36 bytes because each index is one byte.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 36, indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearStencil(0);
}

VBOTests::~VBOTests()
{
    freeArrays();
}

void VBOTests::freeArrays()
{
    delete[] indices;
    indices = nullptr;
    delete[] colours;
    colours = nullptr;
    delete[] texCoords;
    texCoords = nullptr;
    delete[] normals;
    normals = nullptr;
    delete[] vertices;
    vertices = nullptr;
}

void VBOTests::changeSize(int width, int height)
{
    beginChangeSize(width, height);
    gluLookAt(0.0, 0.0, 5.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);
    endChangeSize();
}

void VBOTests::renderScene()
{
    // Auto-rotation advances both camera angles by 1 on every frame.
    if (autoRotate == 1)
    {
        cameraAngleX += 1.0;
        cameraAngleY += 1.0;
    }
    requestVSync();

    PassTimer& timer = PassTimer::instance();
    if (timer.marksPasses())
        timer.beginPass("scene");
    const float* clear = backgroundColour();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (wireframe == 1)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // Culling is off only in the range test, so the back faces of the partly drawn cube also show.
    if (currentVBOTest == DRAW_RANGE_ELEMENTS)
        glDisable(GL_CULL_FACE);
    else
    {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }

    glPushMatrix();
    applyCameraTransform();

    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);

    // Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, so each bind
    // must come right before its pointer call; nullptr means offset 0 in that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, texCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, colourBuffer);
    glColorPointer(3, GL_FLOAT, 0, nullptr);

    // The element buffer is bound only for the indexed draws, where the nullptr index argument is
    // then an offset into it.
    if (currentVBOTest != DRAW_ARRAYS)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);

    switch (currentVBOTest)
    {
    case DRAW_ARRAYS:
        // Draws 24 vertices as 6 quads, using each face's corners in order.
        glDrawArrays(GL_QUADS, 0, 24);
        break;
    case DRAW_ELEMENTS:
        glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, nullptr);
        break;
    case DRAW_RANGE_ELEMENTS:
        // Draws the first 12 indices, which refer only to vertices 0 to 7 (the top and bottom
        // faces, 4 triangles); 12 is an upper bound on those vertex numbers.
        glDrawRangeElements(GL_TRIANGLES, 0, 12, 12, GL_UNSIGNED_BYTE, nullptr);
        break;
    }

    if (currentVBOTest != DRAW_ARRAYS)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    // Restores fill mode, so later drawing is not left in line mode.
    if (wireframe == 1)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPopMatrix();
    if (timer.marksPasses())
        timer.endPass();

    {
        // The block limits the pass scope to the HUD and frame-rate drawing.
        const PassScope pass("hud");
        if (showUIInformation == 1)
            drawHUD();
        showFrameRate();
    }

    finishFrame();
}

const float* VBOTests::frameRateColour() const
{
    return blackOrWhiteBackground ? redColour : yellowColour;
}

VBOTestsKeyState VBOTests::keyState() const
{
    // The cast only removes const so the members can be read; nothing is written through self.
    VBOTests& self = const_cast<VBOTests&>(*this);
    return {self.useVSynch, self.autoRotate,        self.blackOrWhiteBackground,
            self.wireframe, self.showUIInformation, self.currentVBOTest};
}

std::vector<HUDLine> VBOTests::hudLines() const
{
    return vboTestsHUDLines(keyState(), screenHeight);
}

KeyOutcome VBOTests::applyKeyResult(const KeyResult& result)
{
    if (result.resetCamera)
        resetCamera();
    if (!result.logLine.empty())
        std::cout << result.logLine << std::endl;
    if (result.leaveMainLoop)
        glutLeaveMainLoop();
    // The HUD is marked for update after every key, whatever the outcome.
    updateHUD = true;
    return result.outcome;
}

KeyOutcome VBOTests::keyboard(unsigned char key, int, int)
{
    VBOTestsKeyState state = keyState();
    return applyKeyResult(applyVBOTestsKey(key, state));
}

KeyOutcome VBOTests::specialKeys(int key, int, int)
{
    VBOTestsKeyState state = keyState();
    return applyKeyResult(applyVBOTestsSpecialKey(key, state));
}

SceneFigures VBOTests::sceneFigures() const
{
    // Per draw call: 6 quads of 4 corners, 12 triangles of 36 indices, or the first 12 indices.
    switch (currentVBOTest)
    {
    case DRAW_ARRAYS:
        return {12, 24, false};
    case DRAW_ELEMENTS:
        return {12, 36, false};
    case DRAW_RANGE_ELEMENTS:
        break;
    }
    // The range test, and any other value of currentVBOTest, arrive here: 4 triangles from 12
    // indices.
    return {4, 12, false};
}

void VBOTests::close()
{
    // The GL buffers go first, then the heap arrays, then the base resources; the destructor's
    // later freeArrays call then finds only null pointers.
    glDeleteBuffers(1, &indexBuffer);
    glDeleteBuffers(1, &colourBuffer);
    glDeleteBuffers(1, &texCoordBuffer);
    glDeleteBuffers(1, &normalBuffer);
    glDeleteBuffers(1, &vertexBuffer);
    freeArrays();
    releaseBaseResources();
}
