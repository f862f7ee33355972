/*
 * Compares a scenario's rendered frame with its reference picture in the given folder and records
 * the outcome as missing, ok or mismatch. The record carries the pixel figures and, for a mismatch
 * between pictures of one size, the path of a saved difference picture.
 */
#include "app/FrameValidation.h"

#include <sys/stat.h>

ScenarioValidation validateFrame(const FramePixels& frame, const std::string& folder, const std::string& name)
{
    ScenarioValidation v;
    v.reference = folder + "/" + name + ".png";
    struct stat info
    {
    };
    // A reference that does not exist gets a reason naming its path. One that exists but cannot be
    // read carries the loader's message instead.
    if (stat(v.reference.c_str(), &info) != 0)
    {
        v.status = "missing";
        v.reason = "no reference picture " + v.reference;
        return v;
    }
    RgbPicture reference;
    std::string error;
    if (!loadPicture(v.reference, reference, error))
    {
        v.status = "missing";
        v.reason = error;
        return v;
    }
    const RgbPicture fresh = rgbPictureOf(frame);
    const PictureComparison comparison = comparePictures(reference, fresh);
    v.status = comparison.matches ? "ok" : "mismatch";
    // The pixel figures are copied only when both pictures share a size.
    if (comparison.sameSize)
    {
        v.differingPixels = comparison.differingPixels;
        v.comparedPixels = comparison.comparedPixels;
        v.differingShare = comparison.differingShare;
    }
    if (comparison.matches)
        return v;
    v.reason = comparisonText(reference, fresh, comparison);
    if (comparison.sameSize)
    {
        // If the difference picture cannot be saved, the status stays mismatch and the save error
        // is appended to the reason.
        const std::string diff = folder + "/" + name + ".diff.png";
        if (savePictureAsPNG(differencePicture(reference, comparison), diff, error))
            v.diffPicture = diff;
        else
            v.reason += "; the difference picture could not be saved to '" + diff + "': " + error;
    }
    return v;
}
