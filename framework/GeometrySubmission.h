#pragma once
// The five geometry-submission methods of the shaded scenes (tests 2 and 3), written once: immediate
// mode with scalar arguments (F1) or pointers (F2), client-side vertex arrays (F3), display lists (F4)
// and vertex buffer objects (F5).
//
// A test describes its geometry as attribute arrays (AttributeArrays: positions, normals, colours and
// texture coordinates, all of one scalar type, GL_FLOAT or GL_DOUBLE, in client memory or in buffers)
// and runs of primitives (PrimitiveRun: a shape of test 2, a face-size group of test 3). It keeps its own
// loop over the runs, with its own state changes between them (transforms, colours, program switches,
// patch sizes), and hands each run to GeometrySubmission::draw inside beginPass / endPass.
//
// Display lists hold geometry only: one list per run, holding its glBegin/glEnd and vertex calls and
// nothing else. Arrays with colours get a second list without them, replayed when a pass sends no
// colours (the outline pass). Everything a pass sets between runs therefore acts on F4 exactly as on
// the other methods.
// A run longer than maxCornersPerList (when the owner sets it) is compiled as several lists of whole
// primitives (pieces), in order, and its own list calls them in that order. An F4 draw of such a run
// calls the pieces itself, with a fence after each and at most PIECES_IN_FLIGHT of them queued in the
// driver: the same vertices reach the driver in the same order, so the picture is the same, but a
// software driver, which bins every triangle it is sent before rasterising it, never holds more than
// two pieces of binned triangles (docs/performance-notes.md). The compile
// itself holds one piece at a time as well.
//
// Supports: indexed draws from buffers (an index buffer in the arrays), polygon runs drawn face by face,
// absent attributes (left out of every method). Does not: own the arrays or the buffers, decide when the
// caches are rebuilt (SubmissionCaches, framework/SubmissionCaches.h, does both), or test GL errors (the
// frame's error check reports them).

#include "framework/SubmissionMethod.h"

#include <GL/glew.h>

#include <cstddef>
#include <utility>
#include <vector>

// One attribute: a client address (buffer 0), or a byte offset into a buffer object.
struct AttributeArray
{
    GLuint buffer = 0;
    const void* pointer = nullptr;

    bool present() const { return buffer != 0 || pointer != nullptr; }
};

// A view of one set of attribute arrays, all of one scalar type. Absent attributes are not sent.
struct AttributeArrays
{
    GLenum type = GL_FLOAT;  // GL_FLOAT or GL_DOUBLE
    AttributeArray positions; // 3 values a vertex
    AttributeArray normals;   // 3 values a vertex
    AttributeArray colours;   // 4 values a vertex
    AttributeArray texCoords; // 2 values a vertex, on texture unit 0
    // Indexed draws (buffers only): the runs count indices into indexBuffer, of indexType, whose
    // largest value is lastVertex. 0: the runs count vertices.
    GLuint indexBuffer = 0;
    GLenum indexType = GL_UNSIGNED_INT;
    GLuint lastVertex = 0;
};

// The bytes of one index of indexType (GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT or GL_UNSIGNED_INT).
std::size_t indexTypeBytes(GLenum indexType);

// One run of primitives: `corners` vertices (or indices) from `first`, as one primitive list, or as
// one primitive per face of faceSize corners (polygons, triangle fans) when faceSize is above 0.
struct PrimitiveRun
{
    GLenum primitive = GL_TRIANGLES;
    GLint first = 0;
    GLsizei corners = 0;
    GLsizei faceSize = 0;
};

// The corners of one whole primitive of the run (a face when faceSize is above 0; patchVertices for
// GL_PATCHES), or 0 when the run is one connected primitive (strips, fans, loops, one polygon) that
// cannot be cut.
GLsizei cornersPerPrimitive(const PrimitiveRun& primitives, GLsizei patchVertices);

// The pieces a run is compiled in: consecutive runs of whole primitives of at most maxCorners corners
// each (at least one primitive each), covering the run's whole primitives in order. One piece, the run
// itself, when maxCorners is 0, the run fits, or it cannot be cut.
std::vector<PrimitiveRun> displayListPieces(const PrimitiveRun& primitives, GLsizei patchVertices,
                                            GLsizei maxCorners);

class GeometrySubmission
{
  public:
    GeometrySubmission() = default;
    GeometrySubmission(const GeometrySubmission&) = delete;
    GeometrySubmission& operator=(const GeometrySubmission&) = delete;

    // The first name of the display lists (0 before any); the owner may reserve one name ahead
    // (reserveDisplayListName) so that it exists from the start.
    GLuint firstDisplayList = 0;
    // The most corners one compiled list holds (0: no limit); longer runs are compiled in pieces.
    GLsizei maxCornersPerList = 0;

    // One display-list name, kept until the first compile (the start of every test).
    void reserveDisplayListName();
    // Frees every display list; the first name is kept (a later glIsList on it is false).
    void freeDisplayLists();
    // Frees the lists and reserves names for `runs` runs; each is compiled by its first F4 draw.
    // withoutColourForms: each run gets a second list without colours.
    void prepareDisplayLists(std::size_t runs, bool withoutColourForms);
    // Whether the display list of a run has been compiled.
    bool displayListCompiled(std::size_t run) const;
    // The lists a compiled run was compiled in: 1 when it is one list, 0 before its compile.
    std::size_t compiledPieces(std::size_t run) const;

    // A pass: every draw between beginPass and endPass uses `method`. sendColours false leaves the
    // colour arrays out, so the current colour (set by the caller) colours every vertex.
    void beginPass(VBOTestMode method, bool sendColours);
    // The arrays the following draws read (client memory for F1-F4, buffers for F5).
    void useArrays(const AttributeArrays& arrays);
    // Draws one run; `run` numbers it for its display list (F4).
    void draw(const PrimitiveRun& primitives, std::size_t run);
    void endPass();

  protected:
    // The method of the current pass.
    VBOTestMode passMethod() const { return method; }

  private:
    void enableArrays();
    void disableArrays();
    void drawArrays(const PrimitiveRun& primitives);
    void drawElements(const PrimitiveRun& primitives);
    void compileDisplayList(const PrimitiveRun& primitives, std::size_t run);

    VBOTestMode method = USE_VBOS;
    bool sendColours = true;
    AttributeArrays arrays;
    bool arraysEnabled = false;

    GLsizei displayListCount = 0;
    bool colourForms = false;
    std::vector<bool> compiled;
    // The names of the piece lists of runs compiled in pieces: first name and count of each block.
    std::vector<std::pair<GLuint, GLsizei>> pieceLists;
    // For each run compiled in pieces: the first piece list and the number of pieces (0: one list).
    std::vector<std::pair<GLuint, GLsizei>> piecesByRun;
    const std::pair<GLuint, GLsizei>* runPieces(std::size_t run) const;
    // Calls a run's piece lists in order (form 1: the lists without colours), keeping at most
    // PIECES_IN_FLIGHT pieces queued in the driver.
    void drawPieces(const std::pair<GLuint, GLsizei>& pieces, GLuint form);
    static constexpr int PIECES_IN_FLIGHT = 2;

    // Per-face firsts, counts and index offsets for glMultiDrawArrays / glMultiDrawElements.
    std::vector<GLint> faceFirsts;
    std::vector<GLsizei> faceCounts;
    std::vector<const void*> faceOffsets;
};

// Immediate mode: one glBegin/glEnd a face (or one for the whole run), and for every vertex its colour,
// normal, texture coordinate and position, as scalar arguments or through pointers into the arrays
// (client memory). Inside glNewList this records the run's geometry and nothing else.
void submitImmediate(const AttributeArrays& arrays, const PrimitiveRun& primitives, bool scalarArguments,
                     bool sendColours);

// A new buffer object bound to target and filled once (GL_STATIC_DRAW); it stays bound. complete is
// false when the driver could not allocate the whole store (the buffer must then not be drawn from).
struct UploadedBuffer
{
    GLuint name = 0;
    bool complete = false;
};
UploadedBuffer uploadStaticBuffer(GLenum target, std::size_t bytes, const void* data);
