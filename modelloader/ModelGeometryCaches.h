#pragma once

// The model loader test's geometry as the submission caches see it, and its loop over the groups of the
// flattened model geometry. The five submission methods, their caches (display lists, and vertex buffer
// objects: one buffer per attribute and face size) and the rule for rebuilding them are
// framework/SubmissionCaches'; this class describes each face-size group as one block and one run, and
// draws each with the group's patch size set outside any display list.
//
// Supports: groups of points, lines, triangles and polygons of any corner count (a polygon group is
// submitted face by face, so its faces stay separate), patches of n corners when tessellation is active,
// and groups whose normal or colour array is shorter than the group (a key fed by meshes with and without
// that attribute): such an array cannot be matched to the corners, so the group is drawn without it and
// nothing past its end is ever read.
// Display lists hold geometry only, one list per group, and a second one without the colours when a group
// has colours: the outline pass (sendColours false) draws every method in the current colour. A group of
// more than DISPLAY_LIST_PIECE_CORNERS corners is compiled and drawn in pieces of whole faces
// (GeometrySubmission), which bounds the driver's memory while it compiles and draws a large model.
// The VBO method draws indexed: when its buffers are built, the identical corners of each group (bitwise
// equal position, normal and colour) are merged into one vertex, and an index buffer lists the corners in
// their original order, so the same primitives are rasterised while each shared vertex is sent and
// transformed once. The other methods send every corner, in order.
// Does not: update a buffer after creating it, or test GL errors (the frame's error check reports them).
//
// The caches are rebuilt lazily: a key marks them out of date (submission.markOutOfDate()) and the next
// draw frees them all, then builds the one its method needs. The planning is a plain function, so it can
// be checked without a GL context.

#include "framework/SubmissionCaches.h"
#include "framework/SubmissionMethod.h"
#include "modelloader/ModelGeometryStore.h"

#include <GL/glew.h>

#include <cstddef>
#include <vector>

namespace Tessaloom
{
class OpenGLShaderSurfaceLightingLODModels;
}

// How one group (one face size) is submitted.
struct GroupDrawPlan
{
    int faceSize = 0;
    std::size_t corners = 0; // vertices to send: position floats / 3
    bool useColours = false; // the colour array covers every corner
    bool useNormals = false; // the normal array covers every corner
    GLenum primitive = 0;    // GL_POINTS, GL_LINES, GL_TRIANGLES, GL_POLYGON, GL_TRIANGLE_FAN or GL_PATCHES
    bool faceByFace = false; // GL_POLYGON / GL_TRIANGLE_FAN: one primitive per face of faceSize corners
    std::size_t faces = 0;   // whole faces in the group (corners / faceSize)
    bool drawable = false;   // false: the group submits nothing (no corners, or a patch too large)
};

// The plan for one group. normals and colours are the group's arrays, or null when the store has none
// for this face size. With tessellation active the group is drawn as patches of faceSize corners;
// a face size above maxPatchVertices cannot be a patch, and such a group is not drawn.
// With a geometry stage taking triangles (geometryStageActive), faces of more than three corners are
// drawn as one GL_TRIANGLE_FAN each: a geometry shader accepts no GL_POLYGON, and the driver would
// draw nothing of them.
GroupDrawPlan planGroupDraw(int faceSize, const std::vector<float>& positions,
                            const std::vector<float>* normals, const std::vector<float>* colours,
                            bool tessellationActive, int maxPatchVertices, bool geometryStageActive = false);

// What a draw needs to know about the test's state.
struct ModelDrawSettings
{
    VBOTestMode method = USE_DISPLAY_LISTS;
    bool tessellationActive = false;
    int maxPatchVertices = 32;
    bool geometryStageActive = false; // the program in use has a geometry stage (taking triangles)
    bool sendColours = true;          // false in the outline pass: the current colour colours every vertex
    // The colour every group starts from (null: the current colour is left alone). Immediate mode leaves
    // the last vertex colour of a coloured group current; setting this before each group keeps it from
    // colouring the groups after it, the same way for every method.
    const float* groupColour = nullptr;
    // The tessellated program in use, moved to the variant of each group's patch size; null: none.
    Tessaloom::OpenGLShaderSurfaceLightingLODModels* patchProgram = nullptr;
};

class ModelGeometryCaches
{
  public:
    // The most corners one display list compiles; a longer group is compiled in pieces of whole faces,
    // which keeps the driver's peak memory of a large model's first frame low (docs/performance-notes.md).
    static constexpr GLsizei DISPLAY_LIST_PIECE_CORNERS = 3 * 8192;

    // Draws from the arrays of store, which must outlive the caches.
    explicit ModelGeometryCaches(const ModelGeometryStore& store);

    // Memory only; GL objects are freed by release() while the context exists.
    ~ModelGeometryCaches() = default;
    ModelGeometryCaches(const ModelGeometryCaches&) = delete;
    ModelGeometryCaches& operator=(const ModelGeometryCaches&) = delete;

    // The passes of every method and their caches: one block and one display-list run a group, in the
    // store's order of groups.
    SubmissionCaches submission;

    // Reserves the display-list name (the lists themselves are compiled by the first display-list draw).
    void generateDisplayListName();

    // Draws every group with settings.method, rebuilding the method's cache first when it is out of date.
    // Returns whether it rebuilt: the caller then records its video memory figure and restarts its count
    // of frames since the rebuild.
    bool drawModel(const ModelDrawSettings& settings);

    // The face size of the first group drawn as patches, or 0 when none is.
    int firstPatchSize(const ModelDrawSettings& settings) const;

    // The buffers of the group of faceSize, or null when it has none.
    const SubmissionCaches::BlockBuffers* buffersOf(int faceSize) const;

    // At close: deletes the display lists and every buffer.
    void release();

  private:
    GroupDrawPlan planFor(int faceSize, const ModelDrawSettings& settings) const;
    // The patch size of a patch group, set before the group is drawn by any method.
    static void preparePrimitive(const GroupDrawPlan& plan,
                                 Tessaloom::OpenGLShaderSurfaceLightingLODModels* patchProgram);

    const ModelGeometryStore& store;
};
