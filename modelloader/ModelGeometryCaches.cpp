#include "modelloader/ModelGeometryCaches.h"

#include "modelloader/CornerIndexing.h"
#include "modelloader/LargeBlockReuseScope.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"

#include <cstdint>
#include <optional>

namespace
{
constexpr std::size_t POSITION_FLOATS = ModelGeometryStore::POSITION_COMPONENTS;
constexpr std::size_t NORMAL_FLOATS = ModelGeometryStore::NORMAL_COMPONENTS;
constexpr std::size_t COLOUR_FLOATS = ModelGeometryStore::COLOR_COMPONENTS;

// The group's array for faceSize in one of the store's maps, or null.
const std::vector<float>* findArray(const ModelGeometryStore::FloatArraysByFaceSize& arrays, int faceSize)
{
    const auto found = arrays.find(faceSize);
    return found == arrays.end() ? nullptr : &found->second;
}

// An attribute array is used only when it holds a value for every corner; a shorter one (some meshes of
// the group lacked the attribute) cannot be matched to the corners.
bool coversCorners(const std::vector<float>* values, std::size_t corners, std::size_t components)
{
    return values != nullptr && !values->empty() && values->size() >= corners * components;
}

// A new buffer bound to target, filled once (GL_STATIC_DRAW); it stays bound.
template <typename T>
GLuint uploadBuffer(GLenum target, const std::vector<T>& values)
{
    return uploadStaticBuffer(target, values.size() * sizeof(T), values.data()).name;
}

GLuint uploadArrayBuffer(const std::vector<float>& values)
{
    return uploadBuffer(GL_ARRAY_BUFFER, values);
}

void deleteBuffers(ModelGeometryCaches::BufferNamesByFaceSize& buffers)
{
    for (auto& entry : buffers)
    {
        if (glIsBuffer(entry.second))
            glDeleteBuffers(1, &entry.second);
    }
    buffers.clear();
}
} // namespace

GroupDrawPlan planGroupDraw(int faceSize, const std::vector<float>& positions,
                            const std::vector<float>* normals, const std::vector<float>* colours,
                            bool tessellationActive, int maxPatchVertices, bool geometryStageActive)
{
    GroupDrawPlan plan;
    plan.faceSize = faceSize;
    plan.corners = positions.size() / POSITION_FLOATS;
    plan.useColours = coversCorners(colours, plan.corners, COLOUR_FLOATS);
    plan.useNormals = coversCorners(normals, plan.corners, NORMAL_FLOATS);
    plan.faces = faceSize > 0 ? plan.corners / static_cast<std::size_t>(faceSize) : 0;
    plan.drawable = plan.corners > 0 && faceSize > 0;

    if (tessellationActive)
    {
        plan.primitive = GL_PATCHES;
        if (faceSize > maxPatchVertices)
            plan.drawable = false;
        return plan;
    }
    switch (faceSize)
    {
    case 1:
        plan.primitive = GL_POINTS;
        break;
    case 2:
        plan.primitive = GL_LINES;
        break;
    case 3:
        plan.primitive = GL_TRIANGLES;
        break;
    default:
        plan.primitive = geometryStageActive ? GL_TRIANGLE_FAN : GL_POLYGON;
        plan.faceByFace = true;
        break;
    }
    return plan;
}

bool drawNeedsRebuild(VBOTestMode method, bool cachesNeedRebuild, bool buffersMissing, bool compiling)
{
    switch (method)
    {
    case USE_NO_CACHING_METHOD_1:
    case USE_NO_CACHING_METHOD_2:
        return cachesNeedRebuild && !compiling;
    case USE_VERTEX_ARRAYS:
    case USE_DISPLAY_LISTS:
        return cachesNeedRebuild && !compiling;
    case USE_VBOS:
    default:
        return (cachesNeedRebuild || buffersMissing) && !compiling;
    }
}

ModelGeometryCaches::ModelGeometryCaches(const ModelGeometryStore& store) : store(store)
{
    submission.maxCornersPerList = DISPLAY_LIST_PIECE_CORNERS;
}

void ModelGeometryCaches::generateDisplayListName()
{
    submission.reserveDisplayListName();
}

GroupDrawPlan ModelGeometryCaches::planFor(int faceSize, const ModelDrawSettings& settings) const
{
    return planGroupDraw(
        faceSize, store.verticesByFaceSize.at(faceSize), findArray(store.normalsByFaceSize, faceSize),
        findArray(store.colorsByFaceSize, faceSize), settings.tessellationActive, settings.maxPatchVertices,
        settings.geometryStageActive);
}

void ModelGeometryCaches::beginRebuild()
{
    submission.freeDisplayLists();
    deleteModelVBOs();
}

void ModelGeometryCaches::preparePrimitive(const GroupDrawPlan& plan,
                                           Tessaloom::OpenGLShaderSurfaceLightingLODModels* patchProgram)
{
    if (plan.primitive == GL_PATCHES)
    {
        glPatchParameteri(GL_PATCH_VERTICES, plan.faceSize);
        // The tessellated program outputs as many control points as the patch has.
        if (patchProgram != nullptr)
            patchProgram->matchPatchSize(plan.faceSize);
    }
}

int ModelGeometryCaches::firstPatchSize(const ModelDrawSettings& settings) const
{
    for (const auto& group : store.verticesByFaceSize)
    {
        const GroupDrawPlan plan = planFor(group.first, settings);
        if (plan.drawable && plan.primitive == GL_PATCHES)
            return plan.faceSize;
    }
    return 0;
}

bool ModelGeometryCaches::groupArrays(int faceSize, const GroupDrawPlan& plan, VBOTestMode method,
                                      AttributeArrays& arrays) const
{
    arrays = AttributeArrays();
    arrays.type = GL_FLOAT;
    if (method != USE_VBOS)
    {
        arrays.positions.pointer = store.verticesByFaceSize.at(faceSize).data();
        if (plan.useNormals)
            arrays.normals.pointer = store.normalsByFaceSize.at(faceSize).data();
        if (plan.useColours)
            arrays.colours.pointer = store.colorsByFaceSize.at(faceSize).data();
        return true;
    }
    const auto vertexBuffer = vertexBuffersByFaceSize.find(faceSize);
    const auto indexBuffer = indexBuffersByFaceSize.find(faceSize);
    const auto indexing = indexingByFaceSize.find(faceSize);
    if (vertexBuffer == vertexBuffersByFaceSize.end() || indexBuffer == indexBuffersByFaceSize.end() ||
        indexing == indexingByFaceSize.end() || indexing->second.indexCount != plan.corners)
        return false;
    arrays.positions.buffer = vertexBuffer->second;
    // Attributes whose buffer was not made (the array did not cover the group) are left out.
    const auto normalBuffer = normalBuffersByFaceSize.find(faceSize);
    if (plan.useNormals && normalBuffer != normalBuffersByFaceSize.end())
        arrays.normals.buffer = normalBuffer->second;
    const auto colourBuffer = colorBuffersByFaceSize.find(faceSize);
    if (plan.useColours && colourBuffer != colorBuffersByFaceSize.end())
        arrays.colours.buffer = colourBuffer->second;
    arrays.indexBuffer = indexBuffer->second;
    arrays.indexType = indexing->second.indexType;
    arrays.lastVertex = static_cast<GLuint>(indexing->second.vertexCount - 1);
    return true;
}

bool ModelGeometryCaches::drawModel(const ModelDrawSettings& settings)
{
    const bool buffersMissing = vertexBuffersByFaceSize.empty() && !store.verticesByFaceSize.empty();
    const bool rebuild = drawNeedsRebuild(settings.method, cachesNeedRebuild, buffersMissing, false);
    // A rebuild (and the display-list compile of the draw after it) allocates and frees large blocks in
    // bursts: they are reused while it runs, and what it leaves free goes back to the system.
    std::optional<LargeBlockReuseScope> reuse;
    if (rebuild)
    {
        reuse.emplace();
        beginRebuild();
        if (settings.method == USE_VBOS)
            createModelVBOs(settings);
        else if (settings.method == USE_DISPLAY_LISTS)
        {
            // One list a group, and one without colours for the groups that have them.
            bool anyColours = false;
            for (const auto& group : store.verticesByFaceSize)
                anyColours = anyColours || planFor(group.first, settings).useColours;
            submission.prepareDisplayLists(store.verticesByFaceSize.size(), anyColours);
        }
        cachesNeedRebuild = false;
    }

    submission.beginPass(settings.method, settings.sendColours);
    std::size_t run = 0;
    for (const auto& group : store.verticesByFaceSize)
    {
        const std::size_t groupRun = run++;
        const GroupDrawPlan plan = planFor(group.first, settings);
        AttributeArrays arrays;
        if (!plan.drawable || !groupArrays(group.first, plan, settings.method, arrays))
            continue;
        preparePrimitive(plan, settings.patchProgram);
        if (settings.groupColour != nullptr)
            glColor4fv(settings.groupColour);
        submission.useArrays(arrays);
        PrimitiveRun primitives;
        primitives.primitive = plan.primitive;
        primitives.corners = static_cast<GLsizei>(plan.corners);
        // A polygon group is one GL_POLYGON (or fan) per face; every other group is one primitive run.
        primitives.faceSize = plan.faceByFace ? plan.faceSize : 0;
        submission.draw(primitives, groupRun);
    }
    submission.endPass();
    return rebuild;
}

void ModelGeometryCaches::createModelVBOs(const ModelDrawSettings& settings)
{
    for (const auto& group : store.verticesByFaceSize)
    {
        const GroupDrawPlan plan = planFor(group.first, settings);
        if (plan.corners == 0)
        {
            // An empty group still gets a position buffer, of size 0, and draws nothing.
            vertexBuffersByFaceSize[group.first] = uploadArrayBuffer(group.second);
            continue;
        }
        // Only the attributes that cover every corner are merged and uploaded; a shorter array is left out.
        const IndexedCorners indexed = indexCorners(
            plan.corners, group.second.data(),
            plan.useNormals ? store.normalsByFaceSize.at(group.first).data() : nullptr,
            plan.useColours ? store.colorsByFaceSize.at(group.first).data() : nullptr);
        if (plan.useColours)
            colorBuffersByFaceSize[group.first] = uploadArrayBuffer(indexed.colours);
        if (plan.useNormals)
            normalBuffersByFaceSize[group.first] = uploadArrayBuffer(indexed.normals);
        vertexBuffersByFaceSize[group.first] = uploadArrayBuffer(indexed.positions);

        GroupIndexing indexing;
        indexing.vertexCount = indexed.vertexCount();
        indexing.indexCount = indexed.indices.size();
        if (fitsShortIndices(indexed))
        {
            indexing.indexType = GL_UNSIGNED_SHORT;
            indexBuffersByFaceSize[group.first] = uploadBuffer(GL_ELEMENT_ARRAY_BUFFER, shortIndices(indexed));
        }
        else
        {
            indexing.indexType = GL_UNSIGNED_INT;
            indexBuffersByFaceSize[group.first] = uploadBuffer(GL_ELEMENT_ARRAY_BUFFER, indexed.indices);
        }
        indexingByFaceSize[group.first] = indexing;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void ModelGeometryCaches::deleteModelVBOs()
{
    deleteBuffers(colorBuffersByFaceSize);
    deleteBuffers(normalBuffersByFaceSize);
    deleteBuffers(vertexBuffersByFaceSize);
    deleteBuffers(indexBuffersByFaceSize);
    indexingByFaceSize.clear();
}

void ModelGeometryCaches::release()
{
    submission.freeDisplayLists();
    deleteModelVBOs();
}
