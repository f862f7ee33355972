#pragma once
// The per-shape decisions of the super quadrics scene's draw, as plain
// functions: where each of the twelve solids stands in the 4 x 3 grid, its
// colour, and which primitive it is drawn with while tessellation is active.
// SuperQuadricsTests runs the GL calls from these answers.

#include "framework/SubmissionMethod.h"

// The solids of one layer: preset p stands in column p / 3 (0 to 3) and row
// p % 3 (0 to 2).
struct SuperQuadricGridCell
{
    int column;
    int row;
};
SuperQuadricGridCell superQuadricGridCell(int preset);

// The shape's translation, in single precision: (3 (column - 1.5), 3 (1 - row), 0),
// so columns stand at x = -4.5, -1.5, 1.5, 4.5 and rows at y = 3, 0, -3. Every
// layer stands at the same place: the shrunken copies nest in the full one.
void superQuadricGridTranslation(int preset, float translation[3]);

// The shape's colour: (0.25 column, row / 3, 0.5, 1) with coloured objects,
// white otherwise.
void superQuadricShapeColour(int preset, bool coloredObjects, float colour[4]);

// How one shape is submitted.
enum class SuperQuadricPrimitive
{
    TRIANGLES,                       // tessellation is not active
    PATCHES,                         // through the tessellation program bound by the pass
    TRIANGLES_WITH_LIGHTING_PROGRAM, // untessellated: the plain lighting program for this shape only
};

// Shape `preset` of any layer. With tessellation active, presets 2, 8 and 11
// of every layer (the 3rd, 9th and 12th shape, counted afresh in each layer)
// are drawn untessellated, whatever the submission method: every method
// submits the same geometry.
SuperQuadricPrimitive superQuadricShapePrimitive(bool tessellationActive, int preset);

// The counts of the geometry held in the arrays, 0 when they are empty (never
// built, or their memory could not be had): the draw loops follow these, not
// the settings, so a draw never reads past the arrays.
struct SuperQuadricGeometryLayout
{
    int slices = 0;
    int segments = 0;
    int repetition = 0;

    bool isEmpty() const { return slices <= 0 || segments <= 0 || repetition <= 0; }
};
