// Where the import log goes and how it is opened: beside a model in the models folder, inside the
// models folder for one outside it, never through a symbolic link or into a FIFO.
#include "ModelImportFixtures.h"
#include "modelloader/ImportLogFile.h"
#include "modelloader/ModelGeometryStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Returns the whole file as bytes, or an empty string when the file cannot be opened.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ImportLogPath, BesideModelsInsideTheModelsFolderOtherwiseInsideItByBaseName)
{
    TemporaryFolder folder;
    const std::string models = folder.path() + "Models/";
    ASSERT_EQ(0, mkdir(models.c_str(), 0755));
    ASSERT_EQ(0, mkdir((models + "sub").c_str(), 0755));
    ASSERT_EQ(0, mkdir((folder.path() + "elsewhere").c_str(), 0755));
    // The layout is Models/, Models/sub, a sibling folder elsewhere, and Models/link as a symbolic
    // link to elsewhere.
    ASSERT_EQ(0, symlink((folder.path() + "elsewhere").c_str(), (models + "link").c_str()));
    struct Case
    {
        std::string model; // as the program joins it: the models folder and the name given
        std::string log;
    };
    // A model that stays inside the models folder through real folders gets its log beside it,
    // with the joined path kept as written (sub/.. is not collapsed). A path that leaves the
    // folder by .., goes through the link or names a missing folder gets "<base name>_log.txt"
    // inside the models folder. A path with an empty base name ends up as model_log.txt.
    const Case cases[] = {
        {models + "dragon.ply", models + "dragon.ply_log.txt"},
        {models + "sub/a.obj", models + "sub/a.obj_log.txt"},
        {models + "sub/../b.obj", models + "sub/../b.obj_log.txt"},
        {models + "../elsewhere/x.obj", models + "x.obj_log.txt"},
        {models + "../../../../../../../../etc/passwd", models + "passwd_log.txt"},
        {models + "../../../../../../../../dev/zero", models + "zero_log.txt"},
        {models + "link/y.obj", models + "y.obj_log.txt"},
        {models + "missing-folder/z.obj", models + "z.obj_log.txt"},
        {models + "../", models + "model_log.txt"},
        {models + "..", models + ".._log.txt"}, // a file of that name inside the models folder
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.log, importLogPath(models, c.model)) << c.model;
}

TEST(ImportLogFile, IsNeverOpenedThroughALinkOrIntoAFifo)
{
    TemporaryFolder folder;
    const std::string model = folder.write("grid.ply", plyText(triangleGrid(1, 1)));
    const std::string target = folder.write("kept.txt", "not a log");
    struct Case
    {
        const char* name;
        bool link; // a link to target, or a FIFO
        const char* line;
    };
    const Case cases[] = {
        {"link", true, "Import log not written to '%s': it is a symbolic link\n"},
        {"fifo", false, "Import log not written to '%s': it is not a regular file\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string log = model + "_log.txt";
        // Removes whatever the previous case left at the log path, so symlink and mkfifo can
        // create it.
        unlink(log.c_str());
        // The log path becomes either a link to target or a FIFO before the import runs.
        ASSERT_EQ(0, c.link ? symlink(target.c_str(), log.c_str()) : mkfifo(log.c_str(), 0644));
        ModelGeometryStore store;
        StdoutCapture capture;
        store.importModelFile(model);
        char line[512];
        std::snprintf(line, sizeof line, c.line, log.c_str());
        EXPECT_THAT(capture.text(), ::testing::HasSubstr(line));
        // The import itself still succeeds and counts no failure when only the log cannot be
        // written.
        EXPECT_THAT(capture.text(), ::testing::HasSubstr("initialized ok."));
        EXPECT_EQ(0, store.failedImports);
        // The target keeps its text, so the log was not written through the link.
        EXPECT_EQ("not a log", fileText(target));
    }
}

TEST(ImportLogFile, FailedImportsAndOverLongNamesAreCounted)
{
    TemporaryFolder folder;
    ModelGeometryStore store;
    StdoutCapture capture;
    // A file that does not exist counts as one failed import.
    store.importModelFile(folder.path() + "missing.ply");
    const std::string longName = folder.path() + std::string(3000, 'a') + ".obj";
    store.importModelFile(longName);
    EXPECT_EQ(2, store.failedImports);
    // The message gives the full length and only the first 60 characters of the name, followed by
    // "...".
    EXPECT_THAT(capture.text(), ::testing::HasSubstr("Model file name too long (" +
                                                     std::to_string(longName.size()) + " characters): '" +
                                                     longName.substr(0, 60) + "...'\n"));
    EXPECT_TRUE(fileNameTooLong(longName));
    // The limit falls between these two: a final name component of 255 characters passes and one
    // of 256 is too long.
    EXPECT_FALSE(fileNameTooLong(folder.path() + std::string(255, 'b')));
    EXPECT_TRUE(fileNameTooLong(folder.path() + std::string(256, 'b')));
}
} // namespace
