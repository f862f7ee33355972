// tessaloom-compare-pictures REFERENCE PICTURE [DIFF]: compares two pictures with
// the tolerance of the reference pictures and of -validate (benchmark/PictureComparison.h);
// on a mismatch of two pictures of one size, writes the difference picture to DIFF.
// Exit status 0 when they match, 1 when not, 2 when a picture could not be read.

#include "app/Screenshot.h"
#include "benchmark/PictureComparison.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::cout << "Usage: " << argv[0] << " REFERENCE PICTURE [DIFF]" << std::endl;
        return 2;
    }
    RgbPicture reference;
    RgbPicture picture;
    std::string error;
    if (!loadPicture(argv[1], reference, error) || !loadPicture(argv[2], picture, error))
    {
        std::cout << "error: " << error << std::endl;
        return 2;
    }
    const PictureComparison comparison = comparePictures(reference, picture);
    char figures[96] = "";
    if (comparison.sameSize)
        std::snprintf(figures, sizeof figures, "%lld of %lld pixels differ (%.3f %%)",
                      comparison.differingPixels, comparison.comparedPixels,
                      100.0 * comparison.differingShare);
    if (comparison.matches)
    {
        std::cout << "match: " << figures << std::endl;
        return 0;
    }
    std::cout << "mismatch: " << comparisonText(reference, picture, comparison)
              << (comparison.sameSize ? std::string("; ") + figures : std::string()) << std::endl;
    if (argc == 4 && comparison.sameSize &&
        !savePictureAsPNG(differencePicture(reference, comparison), argv[3], error))
    {
        std::cout << "error: the difference picture could not be saved to '" << argv[3] << "': " << error
                  << std::endl;
        return 2;
    }
    return 1;
}
