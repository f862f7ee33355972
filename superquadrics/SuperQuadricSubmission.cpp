/*
 * Answers the draw's per-shape questions from the preset number alone. The grid cell gives the
 * translation and the colour, and the tessellation state together with the preset gives the
 * primitive.
 */
#include "superquadrics/SuperQuadricSubmission.h"

#include "superquadrics/SuperQuadricSettings.h"

SuperQuadricGridCell superQuadricGridCell(int preset)
{
    // Column-major over the 4 x 3 grid. For example, preset 7 gives column 2 and row 1, so its
    // translation is (1.5, 0, 0) and its coloured value is (0.5, 1/3, 0.5, 1).
    return {preset / 3, preset % 3};
}

void superQuadricGridTranslation(int preset, float translation[3])
{
    const SuperQuadricGridCell cell = superQuadricGridCell(preset);
    translation[0] = 3.0f * (static_cast<float>(cell.column) - 1.5f);
    translation[1] = 3.0f * static_cast<float>(1 - cell.row);
    translation[2] = 0.0f;
}

void superQuadricShapeColour(int preset, bool coloredObjects, float colour[4])
{
    const SuperQuadricGridCell cell = superQuadricGridCell(preset);
    colour[0] = coloredObjects ? 0.25f * static_cast<float>(cell.column) : 1.0f;
    colour[1] = coloredObjects ? static_cast<float>(cell.row) / 3.0f : 1.0f;
    colour[2] = coloredObjects ? 0.5f : 1.0f;
    colour[3] = 1.0f;
}

SuperQuadricPrimitive superQuadricShapePrimitive(bool tessellationActive, int preset)
{
    if (!tessellationActive)
        return SuperQuadricPrimitive::TRIANGLES;
    // Only these three presets leave the patch path. Every other preset is drawn as patches while
    // tessellation is active.
    if (preset == 2 || preset == 8 || preset == 11)
        return SuperQuadricPrimitive::TRIANGLES_WITH_LIGHTING_PROGRAM;
    return SuperQuadricPrimitive::PATCHES;
}
