// Reading the model loader descriptor, and loading the models it lists (or the single model) into the store.

#include "ModelImportFixtures.h"
#include "modelloader/ModelGeometryStore.h"
#include "modelloader/ModelLoaderDescriptor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// Only a '#' in the first column makes a comment. Empty lines are skipped, spaces are kept and a
// CR before the LF is dropped. A line longer than the limit ends the list, dropping it and every
// line after it.
TEST(ModelLoaderDescriptor, ReadsEntriesInFileOrderAndSkipsCommentsAndEmptyLines)
{
    struct Case
    {
        const char* name;
        std::string content;
        std::vector<std::string> entries; // without the models folder
    };
    // One line exactly at the limit, which is kept, and one a character over, which ends the list.
    const std::string longest(MODEL_LOADER_DESCRIPTOR_MAX_LINE_LENGTH, 'm');
    const std::string tooLong(MODEL_LOADER_DESCRIPTOR_MAX_LINE_LENGTH + 1, 'm');
    const Case cases[] = {
        {"comment, empty line, entry", "#a\n\nx.ply\n", {"x.ply"}},
        {"entries in order", "b.obj\na.ply\nc.3ds\n", {"b.obj", "a.ply", "c.3ds"}},
        {"leading space is part of the entry", " y.ply\n", {" y.ply"}},
        {"trailing spaces are kept", "y.ply  \n", {"y.ply  "}},
        {"hash after the first character", "a#b.ply\n#c.ply\n", {"a#b.ply"}},
        {"last line without line feed", "x.ply\nz.ply", {"x.ply", "z.ply"}},
        {"CR-LF line ends", "#note\r\na.ply\r\n\r\nsub dir/b.ply\r\n", {"a.ply", "sub dir/b.ply"}},
        {"only comments and empty lines", "# one\n\n#two\n\n", {}},
        {"empty file", "", {}},
        {"longest line is kept", "a.ply\n" + longest + "\nb.ply\n", {"a.ply", longest, "b.ply"}},
        {"longer line ends the list", "a.ply\n" + tooLong + "\nb.ply\n", {"a.ply"}},
        {"longer last line without line feed", "a.ply\n" + tooLong, {"a.ply"}},
    };
    // One folder serves every case; each case overwrites the same descriptor file.
    TemporaryFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write("descriptor.tsr", c.content);
        std::vector<std::string> expected;
        for (const std::string& entry : c.entries)
        {
            // Each entry comes back with the models folder prefixed as given.
            expected.push_back("Models/" + entry);
        }

        StdoutCapture capture;
        const std::vector<std::string> paths = readModelLoaderDescriptor(path, "Models/");

        EXPECT_THAT(paths, ElementsAreArray(expected));
        // A descriptor that opens prints nothing, whatever its content.
        EXPECT_EQ(capture.text(), "");
    }
}

TEST(ModelLoaderDescriptor, MissingFileIsReportedAndGivesNoEntries)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "absent.tsr";
    StdoutCapture capture;

    EXPECT_TRUE(readModelLoaderDescriptor(path, "Models/").empty());
    // A missing descriptor prints the path on its own line and yields an empty list.
    EXPECT_EQ(capture.text(), "Could not open file:\n" + path + "\n");
}

TEST(ModelLoaderDescriptor, WithoutDescriptorTheSingleModelIsImportedUnannounced)
{
    TemporaryFolder folder;
    folder.write("one.ply", plyText(boxOfQuads({0, 0, 0}, {1, 1, 1})));
    ModelGeometryStore store;
    StdoutCapture capture;

    // Even a descriptor beside it is not read.
    folder.write("ModelLoaderDescriptor.tsr", "two.ply\n");
    // An empty descriptor name loads only the named model, with no "Now loading file"
    // announcement. The box gives 6 faces.
    store.loadModels(folder.path(), "one.ply", "");

    EXPECT_THAT(capture.text(), HasSubstr("\nloadModel('" + folder.path() + "one.ply') initialized ok.\n"));
    EXPECT_THAT(capture.text(), Not(HasSubstr("Now loading file: ")));
    EXPECT_EQ(store.totalFaces, 6);
}

TEST(ModelLoaderDescriptor, EveryListedModelIsAnnouncedAndImportedAndFailuresAreSkipped)
{
    TemporaryFolder folder;
    folder.write("a.ply", plyText(boxOfQuads({0, 0, 0}, {1, 1, 1})));
    folder.write("b.obj", objText(triangleGrid(2, 2)));
    folder.write("list.tsr", "# two models and a missing one\na.ply\n\nmissing.ply\nb.obj");
    const std::string dir = folder.path();
    ModelGeometryStore store;
    StdoutCapture capture;

    // The second argument is ignored once a descriptor is named; the models come from the list in
    // its order.
    store.loadModels(dir, "a.ply", "list.tsr");

    const std::string output = capture.text();
    const std::size_t announceA = output.find("Now loading file: " + dir + "a.ply\n\n");
    const std::size_t loadedA = output.find("\nloadModel('" + dir + "a.ply') initialized ok.\n");
    const std::size_t announceMissing = output.find("Now loading file: " + dir + "missing.ply\n\n");
    const std::size_t failedMissing = output.find(
        "Error occurred with loadModel().\nNow aborting loading model '" + dir + "missing.ply'.\n");
    const std::size_t announceB = output.find("Now loading file: " + dir + "b.obj\n\n");
    const std::size_t loadedB = output.find("\nloadModel('" + dir + "b.obj') initialized ok.\n");
    // Asserting only the last message means a missing earlier one shows up in the ordering checks
    // below, since npos is the largest size_t.
    ASSERT_NE(loadedB, std::string::npos) << output;
    EXPECT_LT(announceA, loadedA);
    // The missing file is announced, reported and skipped, and loading goes on with the next
    // entry.
    EXPECT_LT(loadedA, announceMissing);
    EXPECT_LT(announceMissing, failedMissing);
    EXPECT_LT(failedMissing, announceB);
    EXPECT_LT(announceB, loadedB);
    // Both files add to one store: 6 faces from the box and 8 from the grid.
    EXPECT_EQ(store.totalFaces, 6 + 8);
    // The scene maximum is the largest corner over both models.
    EXPECT_THAT(store.sceneMax, ElementsAre(2.0f, 2.0f, 1.0f));
}

TEST(ModelLoaderDescriptor, MissingDescriptorLoadsNothingNotEvenTheSingleModel)
{
    TemporaryFolder folder;
    folder.write("dragon.ply", plyText(boxOfQuads({0, 0, 0}, {1, 1, 1})));
    ModelGeometryStore store;
    StdoutCapture capture;

    // A named descriptor that cannot be opened loads nothing, not even the single model, so the
    // store stays empty and the model scale stays 0.
    store.loadModels(folder.path(), "dragon.ply", "ModelLoaderDescriptor.tsr");

    EXPECT_EQ(capture.text(), "Could not open file:\n" + folder.path() + "ModelLoaderDescriptor.tsr\n");
    EXPECT_TRUE(store.verticesByFaceSize.empty());
    EXPECT_EQ(store.modelScale, 0.0f);
}
