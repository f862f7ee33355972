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

// The groups of the store as the submission caches see them: one block a face size, in the store's order,
// each also one display-list run. The buffers of a group hold its merged vertices and an index a corner.
class ModelGroups final : public SubmissionGeometry
{
  public:
    explicit ModelGroups(const ModelGeometryStore& store) : store(store)
    {
        faceSizes.reserve(store.verticesByFaceSize.size());
        for (const auto& group : store.verticesByFaceSize)
            faceSizes.push_back(group.first);
    }

    std::size_t blockCount() const override { return faceSizes.size(); }

    // The positions, and the normals and colours when they cover every corner.
    GeometryBlock clientBlock(std::size_t block) const override
    {
        const int faceSize = faceSizes[block];
        const std::vector<float>& positions = store.verticesByFaceSize.at(faceSize);
        GeometryBlock arrays;
        arrays.arrays.type = GL_FLOAT;
        arrays.vertices = positions.size() / POSITION_FLOATS;
        arrays.arrays.positions.pointer = positions.data();
        const std::vector<float>* normals = findArray(store.normalsByFaceSize, faceSize);
        if (coversCorners(normals, arrays.vertices, NORMAL_FLOATS))
            arrays.arrays.normals.pointer = normals->data();
        const std::vector<float>* colours = findArray(store.colorsByFaceSize, faceSize);
        if (coversCorners(colours, arrays.vertices, COLOUR_FLOATS))
            arrays.arrays.colours.pointer = colours->data();
        return arrays;
    }

    void bufferBlock(std::size_t block,
                     const std::function<void(const GeometryBlock&)>& upload) const override
    {
        const GeometryBlock corners = clientBlock(block);
        if (corners.vertices == 0)
        {
            // Nothing to merge: an empty group draws nothing.
            upload(corners);
            return;
        }
        // Only the attributes that cover every corner are merged and uploaded; a shorter array is left out.
        const IndexedCorners indexed =
            indexCorners(corners.vertices, static_cast<const float*>(corners.arrays.positions.pointer),
                         static_cast<const float*>(corners.arrays.normals.pointer),
                         static_cast<const float*>(corners.arrays.colours.pointer));
        GeometryBlock merged;
        merged.arrays.type = GL_FLOAT;
        merged.vertices = indexed.vertexCount();
        merged.arrays.positions.pointer = indexed.positions.data();
        if (corners.arrays.normals.present())
            merged.arrays.normals.pointer = indexed.normals.data();
        if (corners.arrays.colours.present())
            merged.arrays.colours.pointer = indexed.colours.data();
        merged.indexCount = indexed.indices.size();
        std::vector<std::uint16_t> shorts;
        if (fitsShortIndices(indexed))
        {
            shorts = shortIndices(indexed);
            merged.arrays.indexType = GL_UNSIGNED_SHORT;
            merged.indices = shorts.data();
        }
        else
        {
            merged.arrays.indexType = GL_UNSIGNED_INT;
            merged.indices = indexed.indices.data();
        }
        upload(merged);
    }

    std::size_t displayListRuns() const override { return faceSizes.size(); }

    // A second list without colours for every group when any group has colours.
    bool runsWithoutColours() const override
    {
        for (std::size_t block = 0; block < faceSizes.size(); ++block)
        {
            if (clientBlock(block).arrays.colours.present())
                return true;
        }
        return false;
    }

  private:
    const ModelGeometryStore& store;
    std::vector<int> faceSizes;
};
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

const SubmissionCaches::BlockBuffers* ModelGeometryCaches::buffersOf(int faceSize) const
{
    std::size_t block = 0;
    for (const auto& group : store.verticesByFaceSize)
    {
        if (group.first == faceSize)
            return submission.buffersOf(block);
        ++block;
    }
    return nullptr;
}

bool ModelGeometryCaches::drawModel(const ModelDrawSettings& settings)
{
    ModelGroups groups(store);
    const bool rebuild = submission.rebuildDue(settings.method, groups);
    // A rebuild (and the display-list compile of the draw after it) allocates and frees large blocks in
    // bursts: they are reused while it runs, and what it leaves free goes back to the system.
    std::optional<LargeBlockReuseScope> reuse;
    if (rebuild)
        reuse.emplace();
    submission.rebuildIfDue(settings.method, groups);

    submission.beginPass(settings.method, settings.sendColours, groups);
    std::size_t block = 0;
    for (const auto& group : store.verticesByFaceSize)
    {
        const std::size_t groupBlock = block++;
        const GroupDrawPlan plan = planFor(group.first, settings);
        if (!plan.drawable || !submission.blockDrawable(groupBlock))
            continue;
        preparePrimitive(plan, settings.patchProgram);
        if (settings.groupColour != nullptr)
            glColor4fv(settings.groupColour);
        submission.useBlock(groupBlock);
        PrimitiveRun primitives;
        primitives.primitive = plan.primitive;
        primitives.corners = static_cast<GLsizei>(plan.corners);
        // A polygon group is one GL_POLYGON (or fan) per face; every other group is one primitive run.
        primitives.faceSize = plan.faceByFace ? plan.faceSize : 0;
        submission.draw(primitives, groupBlock);
    }
    submission.endPass();
    return rebuild;
}

void ModelGeometryCaches::release()
{
    submission.freeCaches();
}
