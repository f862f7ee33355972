#pragma once
// The per-method caches of the shaded scenes' geometry, and the rule for rebuilding them: the buffer
// objects of F5 (one buffer per attribute and block, and an index buffer for a block with indices) and the
// display lists of F4 (GeometrySubmission's lists and list pieces). Immediate mode and client arrays
// (F1-F3) keep no cache: they read the test's client arrays every frame.
//
// A test describes its geometry (SubmissionGeometry): blocks of attribute arrays in client memory, what
// the buffers of a block hold (by default the client arrays as they are; test 3 supplies its merged
// vertices and their indices), and the runs its display lists hold. It keeps its own loop over blocks and
// runs, with its own state changes between runs, inside beginPass / endPass.
//
// The rule: a key marks the caches out of date (markOutOfDate); the next draw (rebuildIfDue) frees every
// cache, lets the test remake its arrays, and builds the one cache its method needs. F5 also rebuilds
// when its buffers are missing (a rebuild under another method freed them). A block whose upload was
// incomplete (the driver ran out of video memory) is never drawn from, and its upload is not tried again
// until the next rebuild.

#include "framework/GeometrySubmission.h"
#include "framework/SubmissionMethod.h"

#include <GL/glew.h>

#include <cstddef>
#include <functional>
#include <vector>

// One block of geometry: attribute arrays in client memory and the vertices each holds. For the buffers
// only, a block may list its corners by index (indices, of arrays.indexType): the runs then count indices.
struct GeometryBlock
{
    AttributeArrays arrays;
    std::size_t vertices = 0;
    const void* indices = nullptr;
    std::size_t indexCount = 0;
};

// What a test hands the caches: its blocks, what their buffers hold and its display-list runs.
class SubmissionGeometry
{
  public:
    virtual ~SubmissionGeometry() = default;

    virtual std::size_t blockCount() const = 0;
    // The block's arrays as F1-F4 read them.
    virtual GeometryBlock clientBlock(std::size_t block) const = 0;
    // Calls upload once with what the block's buffers hold: the client block, unless overridden. The data
    // need only live through the call.
    virtual void bufferBlock(std::size_t block,
                             const std::function<void(const GeometryBlock&)>& upload) const;
    // The display-list runs (the `run` numbers the draws give), and whether each run also gets a list
    // without colours (for passes that send none).
    virtual std::size_t displayListRuns() const = 0;
    virtual bool runsWithoutColours() const { return false; }
    // Called by a rebuild of marked caches, after the old caches are freed and before the new one is built:
    // a test that remakes its arrays on a rebuild does it here, so old caches and new arrays never coexist.
    virtual void remakeArrays() {}
};

// Whether a draw by method must rebuild the caches first: when they are marked out of date, and for F5
// also when its buffers are missing.
bool cacheRebuildDue(VBOTestMode method, bool outOfDate, bool buffersMissing);

class SubmissionCaches : public GeometrySubmission
{
  public:
    // The buffers of one block (0: not made).
    struct BlockBuffers
    {
        GLenum type = GL_FLOAT;
        GLuint positions = 0;
        GLuint normals = 0;
        GLuint colours = 0;
        GLuint texCoords = 0;
        GLuint indices = 0;
        GLenum indexType = GL_UNSIGNED_INT;
        std::size_t vertices = 0;
        std::size_t indexCount = 0;
        bool complete = false; // every store was allocated whole
    };

    // What rebuildIfDue did.
    struct Rebuild
    {
        bool rebuilt = false;
        bool buffersIncomplete = false; // it uploaded buffers and some block's upload was incomplete
    };

    SubmissionCaches() = default;

    void markOutOfDate() { cachesOutOfDate = true; }
    // Out of date until the first rebuild.
    bool outOfDate() const { return cachesOutOfDate; }

    bool rebuildDue(VBOTestMode method, const SubmissionGeometry& geometry) const;
    // When due: frees every cache, calls geometry.remakeArrays() if the caches were marked, builds the
    // cache of method (uploads the buffers, or names the display lists that the first draws compile).
    Rebuild rebuildIfDue(VBOTestMode method, SubmissionGeometry& geometry);
    // Frees every display list, list piece and buffer.
    void freeCaches();

    // The buffers of a block, or null when none were uploaded for it.
    const BlockBuffers* buffersOf(std::size_t block) const;

    // A pass over geometry by method: the draws of GeometrySubmission, with useBlock choosing the arrays.
    void beginPass(VBOTestMode method, bool sendColours, const SubmissionGeometry& geometry);
    // Whether the pass's method can draw the block (F5: its buffers exist and are complete).
    bool blockDrawable(std::size_t block) const;
    // The arrays the following draws read: the block's client arrays, or its buffers for F5 (none when it
    // is not drawable, so nothing is drawn).
    void useBlock(std::size_t block);
    // Draws one run of the current block; an F5 run past the end of the block's buffers is not drawn.
    void draw(const PrimitiveRun& primitives, std::size_t run);

  private:
    Rebuild build(VBOTestMode method, const SubmissionGeometry& geometry);
    bool uploadBuffers(const SubmissionGeometry& geometry);
    AttributeArrays bufferArrays(const BlockBuffers& block) const;

    bool cachesOutOfDate = true;
    bool buffersUploaded = false;
    std::vector<BlockBuffers> blockBuffers;

    const SubmissionGeometry* passGeometry = nullptr;
    const BlockBuffers* passBuffers = nullptr; // the current block's buffers in an F5 pass
};
