/*
 * Keeps the per-method geometry caches and draws from them. rebuildIfDue asks cacheRebuildDue
 * whether a rebuild is needed, then frees every cache. It lets the geometry remake its arrays only
 * when the caches were marked. build then uploads one buffer set per block for USE_VBOS or names
 * display lists for USE_DISPLAY_LISTS. In a pass, beginPass records the geometry and useBlock
 * points the base draws at a block's buffers or its client arrays. draw then skips VBO runs that
 * would read past the block's stored elements. blockBuffers and buffersUploaded carry the state
 * from rebuild to pass.
 */
#include "framework/SubmissionCaches.h"

namespace
{
// Bytes per attribute value: GL_DOUBLE arrays count as double, every other type is sized as float.
std::size_t scalarBytes(GLenum type)
{
    return type == GL_DOUBLE ? sizeof(GLdouble) : sizeof(GLfloat);
}

// Deletes only a name the driver still knows as a buffer; zeroing the reference marks the slot as
// not made either way.
void deleteBuffer(GLuint& buffer)
{
    if (buffer != 0 && glIsBuffer(buffer))
        glDeleteBuffers(1, &buffer);
    buffer = 0;
}
} // namespace

void SubmissionGeometry::bufferBlock(std::size_t block,
                                     const std::function<void(const GeometryBlock&)>& upload) const
{
    // The default hands over the client block unchanged, so buffers and client arrays hold the
    // same data.
    upload(clientBlock(block));
}

bool cacheRebuildDue(VBOTestMode method, bool outOfDate, bool buffersMissing)
{
    // Only USE_VBOS reacts to missing buffers: after a display-list rebuild freed them, switching
    // to USE_VBOS with outOfDate false still returns true, while the other methods return false.
    switch (method)
    {
    case USE_VBOS:
        return outOfDate || buffersMissing;
    case USE_NO_CACHING_METHOD_1:
    case USE_NO_CACHING_METHOD_2:
    case USE_VERTEX_ARRAYS:
    case USE_DISPLAY_LISTS:
        return outOfDate;
    }
    // A value outside the enumeration falls back to the mark alone.
    return outOfDate;
}

bool SubmissionCaches::rebuildDue(VBOTestMode method, const SubmissionGeometry& geometry) const
{
    // Buffers count as missing only when there are blocks to upload, so a geometry with zero
    // blocks never triggers a rebuild for lack of buffers.
    return cacheRebuildDue(method, cachesOutOfDate, !buffersUploaded && geometry.blockCount() > 0);
}

SubmissionCaches::Rebuild SubmissionCaches::rebuildIfDue(VBOTestMode method, SubmissionGeometry& geometry)
{
    if (!rebuildDue(method, geometry))
        return {};
    // Freeing comes before remakeArrays, so no old cache outlives the arrays it was built from.
    freeCaches();
    // Arrays are remade only for a marked rebuild; a rebuild caused by missing buffers reuses the
    // current arrays.
    if (cachesOutOfDate)
        geometry.remakeArrays();
    // Cleared before building, so an incomplete upload does not leave the caches marked; its
    // blocks wait for the next markOutOfDate.
    cachesOutOfDate = false;
    return build(method, geometry);
}

SubmissionCaches::Rebuild SubmissionCaches::build(VBOTestMode method, const SubmissionGeometry& geometry)
{
    Rebuild rebuild;
    rebuild.rebuilt = true;
    switch (method)
    {
    case USE_VBOS:
        rebuild.buffersIncomplete = !uploadBuffers(geometry);
        break;
    case USE_DISPLAY_LISTS:
        // Named now, compiled by the first draw of each run.
        prepareDisplayLists(geometry.displayListRuns(), geometry.runsWithoutColours());
        break;
    case USE_NO_CACHING_METHOD_1:
    case USE_NO_CACHING_METHOD_2:
    case USE_VERTEX_ARRAYS:
        break;
    }
    return rebuild;
}

void SubmissionCaches::freeCaches()
{
    freeDisplayLists();
    for (BlockBuffers& block : blockBuffers)
    {
        for (GLuint* buffer :
             {&block.positions, &block.normals, &block.colours, &block.texCoords, &block.indices})
            deleteBuffer(*buffer);
    }
    blockBuffers.clear();
    buffersUploaded = false;
}

bool SubmissionCaches::uploadBuffers(const SubmissionGeometry& geometry)
{
    bool allComplete = true;
    // One default entry per block, all names 0 and complete false, so buffersOf finds an entry for
    // every block index.
    blockBuffers.assign(geometry.blockCount(), BlockBuffers());
    for (std::size_t b = 0; b < blockBuffers.size(); ++b)
    {
        geometry.bufferBlock(
            b,
            [&](const GeometryBlock& data)
            {
                BlockBuffers& block = blockBuffers[b];
                block.type = data.arrays.type;
                block.vertices = data.vertices;
                block.complete = true;
                // Size example: a float block of 100 vertices gives positions 100*3*4 = 1200 bytes
                // and colours 100*4*4 = 1600 bytes.
                const std::size_t scalar = scalarBytes(data.arrays.type);
                // Each present attribute: a buffer of `components` values a vertex.
                auto upload = [&](const AttributeArray& array, std::size_t components, GLuint& name)
                {
                    // An absent attribute keeps its name 0 and leaves complete unchanged.
                    if (array.pointer == nullptr)
                        return;
                    const UploadedBuffer uploaded = uploadStaticBuffer(
                        GL_ARRAY_BUFFER, data.vertices * components * scalar, array.pointer);
                    name = uploaded.name;
                    // One incomplete store marks the whole block incomplete, so blockDrawable
                    // rejects it.
                    block.complete = block.complete && uploaded.complete;
                };
                upload(data.arrays.positions, 3, block.positions);
                upload(data.arrays.normals, 3, block.normals);
                upload(data.arrays.colours, 4, block.colours);
                upload(data.arrays.texCoords, 2, block.texCoords);
                if (data.indices != nullptr)
                {
                    const UploadedBuffer uploaded =
                        uploadStaticBuffer(GL_ELEMENT_ARRAY_BUFFER,
                                           data.indexCount * indexTypeBytes(data.arrays.indexType), data.indices);
                    block.indices = uploaded.name;
                    block.indexType = data.arrays.indexType;
                    block.indexCount = data.indexCount;
                    block.complete = block.complete && uploaded.complete;
                }
            });
        // Any incomplete block makes the Rebuild report buffersIncomplete.
        allComplete = allComplete && blockBuffers[b].complete;
    }
    // Leaves both buffer targets unbound after the uploads, so later draws start from 0 on each.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Set even when some blocks are incomplete, so rebuildDue does not retry them until the caches
    // are marked again.
    buffersUploaded = true;
    return allComplete;
}

const SubmissionCaches::BlockBuffers* SubmissionCaches::buffersOf(std::size_t block) const
{
    // An index past the last entry, or any index before the first upload, gives null.
    return block < blockBuffers.size() ? &blockBuffers[block] : nullptr;
}

// ---- Passes ----

void SubmissionCaches::beginPass(VBOTestMode method, bool sendColours, const SubmissionGeometry& geometry)
{
    GeometrySubmission::beginPass(method, sendColours);
    // The geometry must stay alive while useBlock runs in this pass, since it is read through this
    // pointer.
    passGeometry = &geometry;
    // Cleared so draw does not check runs against a block of an earlier pass before useBlock picks
    // one.
    passBuffers = nullptr;
}

bool SubmissionCaches::blockDrawable(std::size_t block) const
{
    switch (passMethod())
    {
    case USE_VBOS:
    {
        // Buffers left incomplete by an upload that ran out of memory are never drawn from.
        const BlockBuffers* buffers = buffersOf(block);
        // A block with no positions buffer is skipped as well.
        return buffers != nullptr && buffers->complete && buffers->positions != 0;
    }
    case USE_NO_CACHING_METHOD_1:
    case USE_NO_CACHING_METHOD_2:
    case USE_VERTEX_ARRAYS:
    case USE_DISPLAY_LISTS:
        return true;
    }
    return false;
}

void SubmissionCaches::useBlock(std::size_t block)
{
    switch (passMethod())
    {
    case USE_VBOS:
        passBuffers = blockDrawable(block) ? buffersOf(block) : nullptr;
        // A block that cannot be drawn gets empty arrays and a null passBuffers.
        useArrays(passBuffers != nullptr ? bufferArrays(*passBuffers) : AttributeArrays());
        break;
    case USE_NO_CACHING_METHOD_1:
    case USE_NO_CACHING_METHOD_2:
    case USE_VERTEX_ARRAYS:
    case USE_DISPLAY_LISTS:
        useArrays(passGeometry->clientBlock(block).arrays);
        break;
    }
}

AttributeArrays SubmissionCaches::bufferArrays(const BlockBuffers& block) const
{
    AttributeArrays arrays;
    arrays.type = block.type;
    arrays.positions.buffer = block.positions;
    arrays.normals.buffer = block.normals;
    arrays.colours.buffer = block.colours;
    arrays.texCoords.buffer = block.texCoords;
    if (block.indices != 0)
    {
        arrays.indexBuffer = block.indices;
        arrays.indexType = block.indexType;
        // Highest vertex the indices may name: 100 vertices gives 99, and an empty block gives 0.
        arrays.lastVertex = block.vertices > 0 ? static_cast<GLuint>(block.vertices - 1) : 0;
    }
    return arrays;
}

void SubmissionCaches::draw(const PrimitiveRun& primitives, std::size_t run)
{
    if (passMethod() == USE_VBOS && passBuffers != nullptr)
    {
        // The limit counts indices when the block has an index buffer, vertices otherwise.
        const std::size_t elements =
            passBuffers->indices != 0 ? passBuffers->indexCount : passBuffers->vertices;
        // With 36 indices, a run with first 30 and 6 corners is drawn, but first 31 and 6 corners
        // (37 > 36) is skipped.
        if (static_cast<std::size_t>(primitives.first) + static_cast<std::size_t>(primitives.corners) >
            elements)
            return;
    }
    GeometrySubmission::draw(primitives, run);
}
