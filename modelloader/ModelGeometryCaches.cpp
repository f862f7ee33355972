#include "modelloader/ModelGeometryCaches.h"

#include "modelloader/CornerIndexing.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"

#include <cstdint>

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
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(values.size() * sizeof(T)), values.data(), GL_STATIC_DRAW);
    return buffer;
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
        return cachesNeedRebuild;
    case USE_VBOS:
    default:
        return cachesNeedRebuild || buffersMissing;
    }
}

ModelGeometryCaches::ModelGeometryCaches(const ModelGeometryStore& store) : store(store) {}

void ModelGeometryCaches::generateDisplayListName()
{
    modelDisplayList = glGenLists(1);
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
    // The name stays reserved and is reused by the next compile.
    if (glIsList(modelDisplayList))
        glDeleteLists(modelDisplayList, 1);
    deleteModelVBOs();
}

bool ModelGeometryCaches::drawModel(const ModelDrawSettings& settings)
{
    switch (settings.method)
    {
    case USE_NO_CACHING_METHOD_1:
    case USE_NO_CACHING_METHOD_2:
        return drawModelImmediate(settings, false);
    case USE_VERTEX_ARRAYS:
        return drawModelVertexArrays(settings);
    case USE_DISPLAY_LISTS:
        return drawModelDisplayList(settings);
    case USE_VBOS:
    default:
        return drawModelVBOs(settings);
    }
}

bool ModelGeometryCaches::drawModelImmediate(const ModelDrawSettings& settings, bool compiling)
{
    const bool rebuild = drawNeedsRebuild(settings.method, cachesNeedRebuild, false, compiling);
    if (rebuild)
    {
        beginRebuild();
        cachesNeedRebuild = false;
    }

    // Only the first method passes values as scalars; the second and the display-list compile use pointers.
    const bool scalarCalls = settings.method == USE_NO_CACHING_METHOD_1 && !compiling;
    for (const auto& group : store.verticesByFaceSize)
    {
        const GroupDrawPlan plan = planFor(group.first, settings);
        if (!plan.drawable)
            continue;
        const float* positions = group.second.data();
        const float* normals = plan.useNormals ? store.normalsByFaceSize.at(group.first).data() : nullptr;
        const float* colours = plan.useColours ? store.colorsByFaceSize.at(group.first).data() : nullptr;

        preparePrimitive(plan);
        // A polygon group is one GL_POLYGON (or fan) per face; every other group is one primitive run.
        const std::size_t cornersPerRun =
            plan.faceByFace ? static_cast<std::size_t>(plan.faceSize) : plan.corners;
        const std::size_t runs = plan.faceByFace ? plan.faces : 1;
        std::size_t k = 0;
        for (std::size_t run = 0; run < runs; ++run)
        {
            glBegin(plan.primitive);
            for (const std::size_t end = k + cornersPerRun; k < end; ++k)
            {
                const float* colour = colours + COLOUR_FLOATS * k;
                const float* normal = normals + NORMAL_FLOATS * k;
                const float* position = positions + POSITION_FLOATS * k;
                if (scalarCalls)
                {
                    if (colours != nullptr)
                        glColor4f(colour[0], colour[1], colour[2], colour[3]);
                    if (normals != nullptr)
                        glNormal3f(normal[0], normal[1], normal[2]);
                    glVertex3f(position[0], position[1], position[2]);
                }
                else
                {
                    if (colours != nullptr)
                        glColor4fv(colour);
                    if (normals != nullptr)
                        glNormal3fv(normal);
                    glVertex3fv(position);
                }
            }
            glEnd();
        }
    }
    return rebuild;
}

void ModelGeometryCaches::preparePrimitive(const GroupDrawPlan& plan)
{
    if (plan.primitive == GL_PATCHES)
    {
        glPatchParameteri(GL_PATCH_VERTICES, plan.faceSize);
        // The tessellated program outputs as many control points as the patch has.
        Tessaloom::OpenGLShaderSurfaceLightingLODModels::matchPatchSize(plan.faceSize);
    }
}

void ModelGeometryCaches::drawArrays(const GroupDrawPlan& plan)
{
    if (!plan.faceByFace)
    {
        glDrawArrays(plan.primitive, 0, static_cast<GLsizei>(plan.corners));
        return;
    }
    faceFirsts.resize(plan.faces);
    faceCounts.assign(plan.faces, static_cast<GLsizei>(plan.faceSize));
    for (std::size_t f = 0; f < plan.faces; ++f)
        faceFirsts[f] = static_cast<GLint>(f * static_cast<std::size_t>(plan.faceSize));
    glMultiDrawArrays(plan.primitive, faceFirsts.data(), faceCounts.data(), static_cast<GLsizei>(plan.faces));
}

void ModelGeometryCaches::drawElements(const GroupDrawPlan& plan, const GroupIndexing& indexing)
{
    if (!plan.faceByFace)
    {
        glDrawRangeElements(plan.primitive, 0, static_cast<GLuint>(indexing.vertexCount - 1),
                            static_cast<GLsizei>(plan.corners), indexing.indexType, nullptr);
        return;
    }
    const std::size_t indexBytes =
        indexing.indexType == GL_UNSIGNED_SHORT ? sizeof(std::uint16_t) : sizeof(std::uint32_t);
    const std::size_t faceSize = static_cast<std::size_t>(plan.faceSize);
    faceIndexOffsets.resize(plan.faces);
    faceCounts.assign(plan.faces, static_cast<GLsizei>(plan.faceSize));
    for (std::size_t f = 0; f < plan.faces; ++f)
        faceIndexOffsets[f] = reinterpret_cast<const void*>(f * faceSize * indexBytes);
    glMultiDrawElements(plan.primitive, faceCounts.data(), indexing.indexType, faceIndexOffsets.data(),
                        static_cast<GLsizei>(plan.faces));
}

bool ModelGeometryCaches::drawModelVertexArrays(const ModelDrawSettings& settings)
{
    const bool rebuild = drawNeedsRebuild(settings.method, cachesNeedRebuild, false, false);
    if (rebuild)
    {
        beginRebuild();
        cachesNeedRebuild = false;
    }

    for (const auto& group : store.verticesByFaceSize)
    {
        const GroupDrawPlan plan = planFor(group.first, settings);
        if (!plan.drawable)
            continue;
        if (plan.useColours)
            glEnableClientState(GL_COLOR_ARRAY);
        if (plan.useNormals)
            glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        preparePrimitive(plan);
        if (plan.useColours)
            glColorPointer(4, GL_FLOAT, 0, store.colorsByFaceSize.at(group.first).data());
        if (plan.useNormals)
            glNormalPointer(GL_FLOAT, 0, store.normalsByFaceSize.at(group.first).data());
        glVertexPointer(3, GL_FLOAT, 0, group.second.data());

        drawArrays(plan);

        if (plan.useColours)
            glDisableClientState(GL_COLOR_ARRAY);
        if (plan.useNormals)
            glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    return rebuild;
}

int ModelGeometryCaches::listPatchSize(const ModelDrawSettings& settings) const
{
    int size = 0;
    for (const auto& group : store.verticesByFaceSize)
    {
        const GroupDrawPlan plan = planFor(group.first, settings);
        if (!plan.drawable || plan.primitive != GL_PATCHES)
            continue;
        if (size != 0 && size != plan.faceSize)
            return Tessaloom::maxPatchCorners;
        size = plan.faceSize;
    }
    return size == 0 ? 3 : size;
}

bool ModelGeometryCaches::drawModelDisplayList(const ModelDrawSettings& settings)
{
    const bool rebuild = drawNeedsRebuild(settings.method, cachesNeedRebuild, false, false);
    if (rebuild)
    {
        beginRebuild();
        // The primitive choice (patches or not) is recorded in the list.
        glNewList(modelDisplayList, GL_COMPILE);
        drawModelImmediate(settings, true);
        glEndList();
        cachesNeedRebuild = false;
    }
    // A list can't switch programs between its groups, so the tessellated program is matched to
    // the list as a whole before each replay: the one patch size of its groups, or the widest
    // variant, which takes patches of any size.
    if (settings.tessellationActive)
        Tessaloom::OpenGLShaderSurfaceLightingLODModels::matchPatchSize(listPatchSize(settings));
    glCallList(modelDisplayList);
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

bool ModelGeometryCaches::drawModelVBOs(const ModelDrawSettings& settings)
{
    const bool buffersMissing = vertexBuffersByFaceSize.empty() && !store.verticesByFaceSize.empty();
    const bool rebuild = drawNeedsRebuild(settings.method, cachesNeedRebuild, buffersMissing, false);
    if (rebuild)
    {
        beginRebuild();
        createModelVBOs(settings);
        cachesNeedRebuild = false;
    }

    for (const auto& group : store.verticesByFaceSize)
    {
        const GroupDrawPlan plan = planFor(group.first, settings);
        const auto vertexBuffer = vertexBuffersByFaceSize.find(group.first);
        const auto indexBuffer = indexBuffersByFaceSize.find(group.first);
        const auto indexing = indexingByFaceSize.find(group.first);
        if (!plan.drawable || vertexBuffer == vertexBuffersByFaceSize.end() ||
            indexBuffer == indexBuffersByFaceSize.end() || indexing == indexingByFaceSize.end() ||
            indexing->second.indexCount != plan.corners)
            continue;
        // Attributes whose buffer was not made (the array did not cover the group) are left out.
        const auto colourBuffer = colorBuffersByFaceSize.find(group.first);
        const auto normalBuffer = normalBuffersByFaceSize.find(group.first);
        const bool useColours = plan.useColours && colourBuffer != colorBuffersByFaceSize.end();
        const bool useNormals = plan.useNormals && normalBuffer != normalBuffersByFaceSize.end();

        if (useColours)
            glEnableClientState(GL_COLOR_ARRAY);
        if (useNormals)
            glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        preparePrimitive(plan);
        if (useColours)
        {
            glBindBuffer(GL_ARRAY_BUFFER, colourBuffer->second);
            glColorPointer(4, GL_FLOAT, 0, nullptr);
        }
        if (useNormals)
        {
            glBindBuffer(GL_ARRAY_BUFFER, normalBuffer->second);
            glNormalPointer(GL_FLOAT, 0, nullptr);
        }
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer->second);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->second);

        drawElements(plan, indexing->second);

        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (useColours)
            glDisableClientState(GL_COLOR_ARRAY);
        if (useNormals)
            glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    return rebuild;
}

void ModelGeometryCaches::release()
{
    if (glIsList(modelDisplayList))
        glDeleteLists(modelDisplayList, 1);
    deleteModelVBOs();
}
