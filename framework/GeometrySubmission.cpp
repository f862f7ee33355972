/*
 * Sends geometry to OpenGL in one of five ways, chosen per pass: immediate calls with scalar
 * arguments or pointers, client vertex arrays, display lists, or buffer objects. beginPass fixes
 * the method and whether colours are sent, useArrays swaps in the attribute arrays and, for the
 * array methods, enables their client state, draw sends one run, and endPass turns the arrays off
 * again. For display lists, prepareDisplayLists must reserve the names first. Each run is then
 * compiled by its first draw, and a long run is compiled as piece lists that are replayed with
 * fences between them. The arrays, the enabled flag and the per-run compile records are shared
 * between these calls, so the order of the calls matters.
 */
#include "framework/GeometrySubmission.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The immediate-mode calls of one scalar type: scalar arguments or pointers.
void sendColour(const float* c, bool scalar)
{
    // Both forms send the same four components; only how they are passed differs, which is the
    // difference the two immediate methods compare.
    if (scalar)
        glColor4f(c[0], c[1], c[2], c[3]);
    else
        glColor4fv(c);
}
void sendColour(const double* c, bool scalar)
{
    if (scalar)
        glColor4d(c[0], c[1], c[2], c[3]);
    else
        glColor4dv(c);
}
void sendNormal(const float* n, bool scalar)
{
    if (scalar)
        glNormal3f(n[0], n[1], n[2]);
    else
        glNormal3fv(n);
}
void sendNormal(const double* n, bool scalar)
{
    if (scalar)
        glNormal3d(n[0], n[1], n[2]);
    else
        glNormal3dv(n);
}
void sendTexCoord(const float* t, bool scalar)
{
    if (scalar)
        glMultiTexCoord2f(GL_TEXTURE0, t[0], t[1]);
    else
        glMultiTexCoord2fv(GL_TEXTURE0, t);
}
void sendTexCoord(const double* t, bool scalar)
{
    if (scalar)
        glMultiTexCoord2d(GL_TEXTURE0, t[0], t[1]);
    else
        glMultiTexCoord2dv(GL_TEXTURE0, t);
}
void sendPosition(const float* p, bool scalar)
{
    if (scalar)
        glVertex3f(p[0], p[1], p[2]);
    else
        glVertex3fv(p);
}
void sendPosition(const double* p, bool scalar)
{
    if (scalar)
        glVertex3d(p[0], p[1], p[2]);
    else
        glVertex3dv(p);
}

// T must match arrays.type, because the pointers are read as tightly packed arrays of T: 4 colour,
// 3 normal, 2 texture and 3 position values for each vertex, indexed by the vertex number k.
template <typename T>
void submitImmediateOf(const AttributeArrays& arrays, const PrimitiveRun& primitives, bool scalar,
                       bool sendColours)
{
    const T* colours = sendColours ? static_cast<const T*>(arrays.colours.pointer) : nullptr;
    const T* normals = static_cast<const T*>(arrays.normals.pointer);
    const T* texCoords = static_cast<const T*>(arrays.texCoords.pointer);
    const T* positions = static_cast<const T*>(arrays.positions.pointer);
    // This guard also keeps cornersPerBegin below above zero, so the division cannot be by zero.
    if (positions == nullptr || primitives.corners <= 0)
        return;

    // A run of faces is one glBegin/glEnd a face; any other run is one primitive list.
    const GLsizei cornersPerBegin = primitives.faceSize > 0 ? primitives.faceSize : primitives.corners;
    // Integer division drops trailing corners that do not fill a face: 10 corners with faceSize 4
    // give 2 begins and 8 vertices. Without a face size, there is exactly one begin.
    const GLsizei begins = primitives.corners / cornersPerBegin;
    // k is not reset between begins, so each face starts at the corner after the previous face's
    // last one.
    std::size_t k = static_cast<std::size_t>(primitives.first);
    for (GLsizei b = 0; b < begins; ++b)
    {
        glBegin(primitives.primitive);
        for (const std::size_t end = k + static_cast<std::size_t>(cornersPerBegin); k < end; ++k)
        {
            if (colours != nullptr)
                sendColour(colours + 4 * k, scalar);
            if (normals != nullptr)
                sendNormal(normals + 3 * k, scalar);
            if (texCoords != nullptr)
                sendTexCoord(texCoords + 2 * k, scalar);
            // Position goes last because glVertex emits the vertex with the colour, normal and
            // texture coordinate set just before it. With colours left out, the caller's current
            // colour applies.
            sendPosition(positions + 3 * k, scalar);
        }
        glEnd();
    }
}

} // namespace

// Any type other than the two listed, including an unexpected enum, is sized as a 4-byte index.
std::size_t indexTypeBytes(GLenum indexType)
{
    switch (indexType)
    {
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_UNSIGNED_SHORT:
        return sizeof(std::uint16_t);
    default:
        return sizeof(std::uint32_t);
    }
}

void submitImmediate(const AttributeArrays& arrays, const PrimitiveRun& primitives, bool scalarArguments,
                     bool sendColours)
{
    // Anything other than GL_DOUBLE is read as float.
    if (arrays.type == GL_DOUBLE)
        submitImmediateOf<double>(arrays, primitives, scalarArguments, sendColours);
    else
        submitImmediateOf<float>(arrays, primitives, scalarArguments, sendColours);
}

UploadedBuffer uploadStaticBuffer(GLenum target, std::size_t bytes, const void* data)
{
    UploadedBuffer buffer;
    glGenBuffers(1, &buffer.name);
    glBindBuffer(target, buffer.name);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    // A store the driver could not allocate is left empty: never draw from it.
    GLint size = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    // An empty request (bytes 0) reports size 0 and therefore counts as complete.
    buffer.complete = static_cast<std::size_t>(size) == bytes;
    return buffer;
}

// A positive faceSize takes precedence over the primitive type, so a polygon run with faceSize 5
// cuts every 5 corners.
GLsizei cornersPerPrimitive(const PrimitiveRun& primitives, GLsizei patchVertices)
{
    if (primitives.faceSize > 0)
        return primitives.faceSize;
    switch (primitives.primitive)
    {
    case GL_POINTS:
        return 1;
    case GL_LINES:
        return 2;
    case GL_TRIANGLES:
        return 3;
    case GL_QUADS:
    case GL_LINES_ADJACENCY:
        return 4;
    case GL_TRIANGLES_ADJACENCY:
        return 6;
    case GL_PATCHES:
        // With no known patch size, the run is treated as uncuttable.
        return patchVertices > 0 ? patchVertices : 0;
    default:
        return 0;
    }
}

std::vector<PrimitiveRun> displayListPieces(const PrimitiveRun& primitives, GLsizei patchVertices,
                                            GLsizei maxCorners)
{
    const GLsizei perPrimitive = cornersPerPrimitive(primitives, patchVertices);
    // In the uncut case, the run is returned as it is, including any trailing partial primitive.
    if (maxCorners <= 0 || primitives.corners <= maxCorners || perPrimitive <= 0)
        return {primitives};
    const GLsizei wholePrimitives = primitives.corners / perPrimitive;
    // Each piece is a multiple of whole primitives, and at least one. For triangles with
    // maxCorners 4 this gives 4/3=1 triangle, so 3 corners. With maxCorners 2, it is still 3.
    const GLsizei perPiece = std::max<GLsizei>(1, maxCorners / perPrimitive) * perPrimitive;
    const GLsizei wholeCorners = wholePrimitives * perPrimitive;
    std::vector<PrimitiveRun> pieces;
    for (GLsizei done = 0; done < wholeCorners; done += perPiece)
    {
        PrimitiveRun piece = primitives;
        piece.first = primitives.first + done;
        // The last piece may be shorter. For 20 triangle corners with maxCorners 12: wholeCorners
        // is 18, perPiece is 12, and the pieces are 12 and 6 corners. For 10 corners with
        // maxCorners 4, the pieces are 3, 3 and 3, and the tenth corner is dropped.
        piece.corners = std::min(perPiece, wholeCorners - done);
        pieces.push_back(piece);
    }
    return pieces;
}

// ---- Display lists ----

void GeometrySubmission::reserveDisplayListName()
{
    firstDisplayList = glGenLists(1);
    // glGenLists returns 0 on failure, and the count then stays 0. Clearing compiled makes F4
    // draws skip every run until prepareDisplayLists runs.
    displayListCount = firstDisplayList != 0 ? 1 : 0;
    compiled.clear();
}

void GeometrySubmission::freeDisplayLists()
{
    // After a free, the count is 0 but the first name is kept. glIsList then decides whether a
    // single list still exists there to delete.
    if (firstDisplayList != 0 && (displayListCount > 0 || glIsList(firstDisplayList)))
        glDeleteLists(firstDisplayList, displayListCount > 0 ? displayListCount : 1);
    // Each piece block came from its own glGenLists call, so each is deleted as its own range.
    for (const auto& block : pieceLists)
        glDeleteLists(block.first, block.second);
    pieceLists.clear();
    piecesByRun.clear();
    displayListCount = 0;
    compiled.clear();
}

void GeometrySubmission::prepareDisplayLists(std::size_t runs, bool withoutColourForms)
{
    freeDisplayLists();
    colourForms = withoutColourForms;
    // Names are laid out run by run: run r uses first + r (single form), or first + 2r with
    // colours and first + 2r + 1 without. For example, 3 runs with colour forms need 6 names, and
    // run 2 uses first+4 and first+5.
    const GLsizei names = static_cast<GLsizei>(runs * (withoutColourForms ? 2 : 1));
    if (names == 0)
        return;
    const GLuint first = glGenLists(names);
    // On failure, compiled stays empty, so every F4 draw of this pass skips its run.
    if (first == 0)
        return;
    firstDisplayList = first;
    displayListCount = names;
    compiled.assign(runs, false);
}

bool GeometrySubmission::displayListCompiled(std::size_t run) const
{
    return run < compiled.size() && compiled[run];
}

std::size_t GeometrySubmission::compiledPieces(std::size_t run) const
{
    if (!displayListCompiled(run))
        return 0;
    const std::pair<GLuint, GLsizei>* pieces = runPieces(run);
    // A run compiled in pieces reports its piece count. A run compiled as one list reports 1.
    return pieces != nullptr ? static_cast<std::size_t>(pieces->second) : 1;
}

void GeometrySubmission::compileDisplayList(const PrimitiveRun& primitives, std::size_t run)
{
    // The caller has already checked that run is below compiled.size(), so this name lies inside
    // the reserved block.
    const GLuint name = firstDisplayList + static_cast<GLuint>(run * (colourForms ? 2 : 1));
    GLint patchVertices = 0;
    // The current patch size decides where a patch run may be cut, so the state set before this
    // draw shapes the pieces.
    if (primitives.primitive == GL_PATCHES)
        glGetIntegerv(GL_PATCH_VERTICES, &patchVertices);
    const std::vector<PrimitiveRun> pieces = displayListPieces(primitives, patchVertices, maxCornersPerList);
    const GLsizei forms = colourForms ? 2 : 1;
    const GLsizei pieceNames = pieces.size() > 1 ? static_cast<GLsizei>(pieces.size()) * forms : 0;
    // A run that fits gets no piece names. If glGenLists fails for the pieces, the run also falls
    // back to the single-list path below.
    const GLuint firstPiece = pieceNames > 0 ? glGenLists(pieceNames) : 0;
    if (firstPiece == 0)
    {
        // Geometry only: the immediate calls through pointers, nothing that sets state.
        glNewList(name, GL_COMPILE);
        submitImmediate(arrays, primitives, false, true);
        glEndList();
        if (colourForms)
        {
            glNewList(name + 1, GL_COMPILE);
            submitImmediate(arrays, primitives, false, false);
            glEndList();
        }
    }
    else
    {
        pieceLists.emplace_back(firstPiece, pieceNames);
        if (piecesByRun.size() <= run)
            piecesByRun.resize(run + 1);
        piecesByRun[run] = {firstPiece, static_cast<GLsizei>(pieces.size())};
        // Each piece's lists are compiled before the next piece starts, so the driver's compile store
        // never holds more than one piece; the run's lists then call the pieces in order.
        for (std::size_t p = 0; p < pieces.size(); ++p)
        {
            // Piece p, form f lives at firstPiece + p*forms + f. With 3 pieces and two forms, the
            // colourless form of piece 2 is firstPiece+5.
            const GLuint pieceName = firstPiece + static_cast<GLuint>(p) * static_cast<GLuint>(forms);
            glNewList(pieceName, GL_COMPILE);
            submitImmediate(arrays, pieces[p], false, true);
            glEndList();
            if (colourForms)
            {
                glNewList(pieceName + 1, GL_COMPILE);
                submitImmediate(arrays, pieces[p], false, false);
                glEndList();
            }
        }
        // Each run list calls the matching form of every piece in order. Calling the run's name
        // therefore replays the same vertices as the single-list path.
        for (GLsizei form = 0; form < forms; ++form)
        {
            glNewList(name + static_cast<GLuint>(form), GL_COMPILE);
            for (std::size_t p = 0; p < pieces.size(); ++p)
                glCallList(firstPiece + static_cast<GLuint>(p) * static_cast<GLuint>(forms) +
                           static_cast<GLuint>(form));
            glEndList();
        }
    }
    compiled[run] = true;
}

const std::pair<GLuint, GLsizei>* GeometrySubmission::runPieces(std::size_t run) const
{
    // Null means the run was never compiled in pieces, so draw uses the run's own list.
    if (run >= piecesByRun.size() || piecesByRun[run].second == 0)
        return nullptr;
    return &piecesByRun[run];
}

void GeometrySubmission::drawPieces(const std::pair<GLuint, GLsizei>& pieces, GLuint form)
{
    const GLuint forms = colourForms ? 2 : 1;
    // A fence after each piece; before a piece is sent, the piece PIECES_IN_FLIGHT back must have been
    // drawn. A software driver bins every triangle sent before it rasterises them, and it takes new
    // triangles while earlier ones are still being rasterised: without the wait a whole run of a large
    // model is binned at once.
    const bool fences = GLEW_VERSION_3_2 || GLEW_ARB_sync;
    GLsync inFlight[PIECES_IN_FLIGHT] = {};
    for (GLsizei p = 0; p < pieces.second; ++p)
    {
        // Slots are reused in a ring: before piece p is sent, the fence placed after piece p-2 is
        // waited on and deleted. For example, piece 2 waits on piece 0.
        GLsync& slot = inFlight[p % PIECES_IN_FLIGHT];
        if (slot != nullptr)
        {
            // The flush bit makes sure the fence has reached the driver, so the wait can end. With
            // an ignored timeout, the call blocks until the fence signals.
            glClientWaitSync(slot, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
            glDeleteSync(slot);
            slot = nullptr;
        }
        glCallList(pieces.first + static_cast<GLuint>(p) * forms + form);
        // Without sync support, no fence is created; slots stay null, and the pieces are simply
        // called in order.
        if (fences)
            slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    // The last fences (at most two) are deleted without being waited on.
    for (GLsync& slot : inFlight)
    {
        if (slot != nullptr)
            glDeleteSync(slot);
    }
}

// ---- Passes ----

void GeometrySubmission::beginPass(VBOTestMode passMethod, bool passSendsColours)
{
    method = passMethod;
    sendColours = passSendsColours;
    arrays = AttributeArrays();
    // The flag is cleared without touching GL, so the previous pass must have ended with endPass
    // for its client state to be switched off.
    arraysEnabled = false;
}

void GeometrySubmission::useArrays(const AttributeArrays& newArrays)
{
    // This must run before arrays is replaced, because disableArrays decides which client states
    // to turn off from the current arrays.
    if (arraysEnabled)
        disableArrays();
    arrays = newArrays;
    switch (method)
    {
    case USE_VERTEX_ARRAYS:
    case USE_VBOS:
        enableArrays();
        break;
    case USE_NO_CACHING_METHOD_1:
    case USE_NO_CACHING_METHOD_2:
    case USE_DISPLAY_LISTS:
        break; // they read the arrays through pointers, one vertex at a time
    }
}

void GeometrySubmission::endPass()
{
    if (arraysEnabled)
        disableArrays();
}

void GeometrySubmission::draw(const PrimitiveRun& primitives, std::size_t run)
{
    switch (method)
    {
    case USE_NO_CACHING_METHOD_1:
    case USE_NO_CACHING_METHOD_2:
        // USE_NO_CACHING_METHOD_1 passes scalar arguments, and method 2 passes pointers.
        submitImmediate(arrays, primitives, method == USE_NO_CACHING_METHOD_1, sendColours);
        break;
    case USE_DISPLAY_LISTS:
        if (run >= compiled.size())
            break; // no list was prepared for this run
        // Compilation happens on the first draw of the run, using the arrays and colourForms
        // current at that moment.
        if (!compiled[run])
            compileDisplayList(primitives, run);
        if (runPieces(run) != nullptr)
        {
            // Form 1, the colourless lists, is used only when colourless forms exist and this pass
            // sends no colours.
            drawPieces(*runPieces(run), colourForms && !sendColours ? 1 : 0);
            break;
        }
        glCallList(firstDisplayList + static_cast<GLuint>(run * (colourForms ? 2 : 1)) +
                   (colourForms && !sendColours ? 1 : 0));
        break;
    case USE_VERTEX_ARRAYS:
    case USE_VBOS:
        // The arrays are not enabled when useArrays was not called or the arrays have no
        // positions, and then nothing is drawn.
        if (!arraysEnabled)
            break;
        if (arrays.indexBuffer != 0)
            drawElements(primitives);
        else
            drawArrays(primitives);
        break;
    }
}

// Set-up of the array methods, one attribute at a time: its client state on, its buffer bound (0 for
// client memory) and its pointer. disableArrays undoes it in the same order and unbinds the buffers.
void GeometrySubmission::enableArrays()
{
    // Without positions, nothing is enabled and arraysEnabled stays false.
    if (!arrays.positions.present())
        return;
    // The same test is used in disableArrays, so the colour array is disabled exactly when it was
    // enabled.
    const bool colours = sendColours && arrays.colours.present();
    if (arrays.texCoords.present())
    {
        // Unit 0 matches the GL_TEXTURE0 used by the immediate path.
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // The buffer is bound before each pointer call. With buffer 0, the pointer is a client
        // address; otherwise it is a byte offset into the buffer bound at that moment.
        glBindBuffer(GL_ARRAY_BUFFER, arrays.texCoords.buffer);
        glTexCoordPointer(2, arrays.type, 0, arrays.texCoords.pointer);
    }
    if (colours)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, arrays.colours.buffer);
        glColorPointer(4, arrays.type, 0, arrays.colours.pointer);
    }
    if (arrays.normals.present())
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, arrays.normals.buffer);
        glNormalPointer(arrays.type, 0, arrays.normals.pointer);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, arrays.positions.buffer);
    glVertexPointer(3, arrays.type, 0, arrays.positions.pointer);
    // The element buffer stays bound, and drawElements' offsets are read against it.
    if (arrays.indexBuffer != 0)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, arrays.indexBuffer);
    arraysEnabled = true;
}

void GeometrySubmission::disableArrays()
{
    if (arrays.indexBuffer != 0)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // One unbind covers every attribute, since each one rebound GL_ARRAY_BUFFER.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (arrays.texCoords.present())
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (sendColours && arrays.colours.present())
        glDisableClientState(GL_COLOR_ARRAY);
    if (arrays.normals.present())
        glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    arraysEnabled = false;
}

void GeometrySubmission::drawArrays(const PrimitiveRun& primitives)
{
    if (primitives.corners <= 0)
        return;
    if (primitives.faceSize <= 0)
    {
        glDrawArrays(primitives.primitive, primitives.first, primitives.corners);
        return;
    }
    // As in immediate mode, trailing corners that do not fill a face are dropped. For example,
    // first 6, 12 corners and faceSize 4 give firsts 6, 10, 14, each with count 4.
    const std::size_t faces = static_cast<std::size_t>(primitives.corners / primitives.faceSize);
    // These are member vectors, so repeated draws reuse their storage instead of allocating each
    // time.
    faceFirsts.resize(faces);
    faceCounts.assign(faces, primitives.faceSize);
    for (std::size_t f = 0; f < faces; ++f)
        faceFirsts[f] = primitives.first + static_cast<GLint>(f) * primitives.faceSize;
    glMultiDrawArrays(primitives.primitive, faceFirsts.data(), faceCounts.data(), static_cast<GLsizei>(faces));
}

void GeometrySubmission::drawElements(const PrimitiveRun& primitives)
{
    if (primitives.corners <= 0)
        return;
    // Index positions become byte offsets into the bound element buffer. With GL_UNSIGNED_SHORT,
    // first 10 gives offset 20.
    const std::size_t bytes = indexTypeBytes(arrays.indexType);
    const std::size_t first = static_cast<std::size_t>(primitives.first);
    if (primitives.faceSize <= 0)
    {
        // The vertex range is 0 to lastVertex, the largest index the arrays declare.
        glDrawRangeElements(primitives.primitive, 0, arrays.lastVertex, primitives.corners, arrays.indexType,
                            reinterpret_cast<const void*>(first * bytes));
        return;
    }
    const std::size_t faceSize = static_cast<std::size_t>(primitives.faceSize);
    const std::size_t faces = static_cast<std::size_t>(primitives.corners) / faceSize;
    faceOffsets.resize(faces);
    faceCounts.assign(faces, primitives.faceSize);
    for (std::size_t f = 0; f < faces; ++f)
        faceOffsets[f] = reinterpret_cast<const void*>((first + f * faceSize) * bytes);
    glMultiDrawElements(primitives.primitive, faceCounts.data(), arrays.indexType, faceOffsets.data(),
                        static_cast<GLsizei>(faces));
}
