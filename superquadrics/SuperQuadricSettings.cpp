/*
 * Holds the table of the twelve preset solids, turns one row of it into a full parameter set, and
 * derives the step sizes per row and per segment from that set. createSuperQuadricSettings comes
 * first, because superQuadricSteps reads the ranges and the slice and segment counts that it
 * stores.
 */
#include "superquadrics/SuperQuadricSettings.h"

namespace
{
struct Preset
{
    int32_t type;
    double scale; // a1 = a2 = a3
    double toroidOffset;
    double exponentU;
    double exponentV;
    double uStart;
    double uEnd;
    double vStart;
    double vEnd;
};

constexpr double halfPi = superQuadricHalfPi;
constexpr double pi = superQuadricPi;

// The fields follow the order of Preset: type, scale, ring offset, e1, e2, then the u and v
// ranges. Toroid rows sweep u over a full turn. The two-sheet row limits v to -pi/2 ... pi/2,
// because v goes to cosh and sinh for that family.
constexpr Preset presets[superQuadricPresetCount] = {
    {SUPER_ELLIPSOID, 1.2, 2.0, 1.0, 1.0, -halfPi, halfPi, -pi, pi},
    {SUPER_ELLIPSOID, 1.0, 2.0, 0.0, 1.0, -halfPi, halfPi, -pi, pi},
    {SUPER_ELLIPSOID, 1.0, 2.0, 4.0, 4.0, -halfPi, halfPi, -pi, pi},
    {SUPER_ELLIPSOID, 1.0, 2.0, 2.0, 2.0, -halfPi, halfPi, -pi, pi},
    {SUPER_TOROID, 0.25, 1.5, 1.0, 1.0, -pi, pi, -pi, pi},
    {SUPER_TOROID, 1.0, 1.0, 0.0, 1.0, -pi, pi, -pi, pi},
    {SUPER_ELLIPSOID, 1.0, 2.0, 1.0, 0.0, -halfPi, halfPi, -pi, pi},
    {SUPER_TOROID, 1.0, 1.0, 0.2, 0.2, -pi, pi, -pi, pi},
    {SUPER_TOROID, 1.0, 1.0, 1.0, 4.0, -pi, pi, -pi, pi},
    {SUPER_ELLIPSOID, 1.0, 2.0, 0.2, 0.2, -halfPi, halfPi, -pi, pi},
    {SUPER_HYPERBOLOID_ONE_SHEET, 0.45, 2.0, 1.0, 1.0, -halfPi, halfPi, -pi, pi},
    {SUPER_HYPERBOLOID_TWO_SHEETS, 0.25, 2.0, 1.0, 1.0, -halfPi, halfPi, -halfPi, halfPi},
};
} // namespace

SuperQuadricSettings createSuperQuadricSettings(int presetIndex, int slices, int segments)
{
    const bool known = presetIndex >= 0 && presetIndex < superQuadricPresetCount;
    const Preset& preset = presets[known ? presetIndex : 0];

    SuperQuadricSettings settings;
    settings.type = preset.type;
    settings.scaleX = preset.scale;
    settings.scaleY = preset.scale;
    settings.scaleZ = preset.scale;
    settings.toroidOffset = preset.toroidOffset;
    settings.exponentU = preset.exponentU;
    settings.exponentV = preset.exponentV;
    settings.uStart = preset.uStart;
    settings.uEnd = preset.uEnd;
    settings.vStart = preset.vStart;
    settings.vEnd = preset.vEnd;
    settings.slices = slices;
    settings.segments = segments;
    settings.sStart = 0.0;
    settings.sEnd = 1.0;
    settings.tStart = 0.0;
    settings.tEnd = 1.0;
    return settings;
}

SuperQuadricSteps superQuadricSteps(const SuperQuadricSettings& settings)
{
    const double slices = static_cast<double>(settings.slices);
    const double segments = static_cast<double>(settings.segments);
    // Example: preset 0 with 8 slices and 8 segments gives du = pi / 8, dv = 2pi / 8 = pi / 4 and
    // ds = dt = 0.125. Zero slices or segments would divide by zero. The producers in this
    // document reject both cases before they get here.
    return {(settings.uEnd - settings.uStart) / slices, (settings.vEnd - settings.vStart) / segments,
            (settings.sEnd - settings.sStart) / slices, (settings.tEnd - settings.tStart) / segments};
}
