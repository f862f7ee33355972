// Writing a picture file: a failure of any kind leaves the file that was there,
// no temporary file, and a one-line reason. Each case runs in a child process, so
// a file size limit or another user applies to the save alone.
#include "app/Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <random>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Written into the existing file before each save, then compared afterwards to show that the old
// file survived byte for byte.
const std::string oldPicture = "the picture saved before";

// Reads the whole file as bytes. A missing file gives an empty string, because the failed stream
// yields an empty range.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Leaves out "." and "..", then sorts the names so that two listings compare equal whatever order
// readdir returns. A folder that cannot be opened gives an empty list.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Noise compresses badly: the PNG is larger than the pixels' 12 KiB.
FramePixels noise(int width, int height)
{
    FramePixels pixels;
    pixels.width = width;
    pixels.height = height;
    // A fixed seed gives the same bytes on every run. 64 × 48 × 4 = 12288 bytes of RGBA.
    std::mt19937 random(7);
    for (int i = 0; i < width * height * 4; ++i)
        pixels.rgba.push_back(static_cast<unsigned char>(random()));
    return pixels;
}

enum class Limit
{
    NONE,
    FILE_SIZE_4K, // the file system full after 4 KiB
    OTHER_USER,   // a user who may not write into the folder
};

struct SaveOutcome
{
    bool saved = false;
    std::string error;
};

// Forks a child that sets the limit, saves, writes the error text into the pipe and exits with 0
// on success or 1 on failure. The parent reads until end of file, which comes when the child
// exits, and then reaps it. Any other exit, such as 3 or a signal, fails the test. The limits
// therefore never touch the test process.
SaveOutcome saveInChild(const FramePixels& pixels, const std::string& path, Limit limit)
{
    int channel[2];
    EXPECT_EQ(0, pipe(channel));
    const pid_t child = fork();
    if (child == 0)
    {
        close(channel[0]);
        // With SIGXFSZ ignored and a 4096-byte size limit, a write past 4 KiB fails with EFBIG.
        // The noise picture is over 12 KiB, so it always crosses the limit.
        if (limit == Limit::FILE_SIZE_4K)
        {
            // A write past the limit fails with EFBIG instead of ending the process.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit size{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &size);
        }
        // Root ignores folder permissions, so a root child switches to user and group 65534 first.
        // A non-root child already cannot write into a folder with mode 0555. Exit code 3 marks a
        // failed switch.
        if (limit == Limit::OTHER_USER && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        std::string error;
        const bool saved = savePixelsAsPNG(pixels, path, error);
        const ssize_t written = write(channel[1], error.data(), error.size());
        (void)written;
        // _exit skips atexit handlers and stdio flushing, so the forked copy of the test framework
        // does nothing more.
        _exit(saved ? 0 : 1);
    }
    // The parent must close its copy of the write end. Otherwise read would never see end of file
    // and the loop would block.
    close(channel[1]);
    SaveOutcome outcome;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0)
        outcome.error.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "child status " << status;
    outcome.saved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

class ScreenshotFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp fills in the six X's and creates the folder with mode 0700.
        char name[] = "/tmp/tessaloom-shot-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(name));
        folder = name;
        // Open to the other user of the read-only case.
        chmod(folder.c_str(), 0755);
    }
    void TearDown() override
    {
        // Removes each case folder and anything a failed save left behind. The mkdtemp name
        // contains no quote, so the single quotes hold.
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }
    std::string folder;
};

// Each of the four cases gets its own numbered folder, holding shot.png with the old content and
// an empty folder named "taken". The entries are listed before the save so that any stray
// temporary file shows up as a difference.
TEST_F(ScreenshotFile, FailuresKeepTheOldFileAndLeaveNoTemporaryFile)
{
    struct Case
    {
        const char* name;
        Limit limit;
        const char* target; // relative to the folder
        bool readOnlyFolder;
        const char* reason;
    };
    const Case cases[] = {
        {"full file system", Limit::FILE_SIZE_4K, "shot.png", false, "File too large"},
        {"missing folder", Limit::NONE, "missing/shot.png", false, "No such file or directory"},
        {"read-only folder", Limit::OTHER_USER, "shot.png", true, "Permission denied"},
        {"a folder in the way", Limit::NONE, "taken", false, "Is a directory"},
    };
    const FramePixels pixels = noise(64, 48);
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string caseFolder = folder + "/" + std::to_string(++index);
        ASSERT_EQ(0, mkdir(caseFolder.c_str(), 0755));
        const std::string old = caseFolder + "/shot.png";
        std::ofstream(old, std::ios::binary) << oldPicture;
        // "taken" exists in every case. In the last case it is the target, so replacing it must
        // fail with "Is a directory" and leave it empty.
        ASSERT_EQ(0, mkdir((caseFolder + "/taken").c_str(), 0755));
        const std::vector<std::string> before = folderEntries(caseFolder);
        // The read-only case removes write permission for everyone. The other cases open the
        // folder fully, and the mode is set back to 0755 right after the save so the checks and
        // TearDown can work.
        chmod(caseFolder.c_str(), c.readOnlyFolder ? 0555 : 0777);

        const SaveOutcome outcome = saveInChild(pixels, caseFolder + "/" + c.target, c.limit);
        chmod(caseFolder.c_str(), 0755);
        EXPECT_FALSE(outcome.saved);
        // The error must be exactly the system's reason text, with no prefix and no path.
        EXPECT_EQ(c.reason, outcome.error);
        EXPECT_EQ(oldPicture, fileText(old));
        EXPECT_EQ(before, folderEntries(caseFolder));
        EXPECT_TRUE(folderEntries(caseFolder + "/taken").empty());
    }
}

// A successful save replaces the old file, leaves no other file and writes a complete PNG.
TEST_F(ScreenshotFile, ReplacesTheOldFileWithTheWholePicture)
{
    const std::string path = folder + "/shot.png";
    std::ofstream(path, std::ios::binary) << oldPicture;
    const SaveOutcome outcome = saveInChild(noise(64, 48), path, Limit::NONE);
    EXPECT_TRUE(outcome.saved) << outcome.error;
    EXPECT_EQ(std::vector<std::string>{"shot.png"}, folderEntries(folder));
    const std::string png = fileText(path);
    // Noise compresses badly, so a complete file is larger than the 12288 raw bytes.
    ASSERT_GT(png.size(), 64u * 48u * 4u);
    // Offset 16 skips the 8-byte signature and the header chunk's length and type. The next 8
    // bytes are the width 64 and height 48.
    EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
    // The header chunk: width and height, big-endian.
    EXPECT_EQ(std::string("\0\0\0\x40\0\0\0\x30", 8), png.substr(16, 8));
    EXPECT_EQ(std::string("IEND\xae\x42\x60\x82", 8), png.substr(png.size() - 8));
    struct stat info
    {
    };
    ASSERT_EQ(0, stat(path.c_str(), &info));
    // umask can only be read by setting it, so it is set to 0 and then put back. With a umask of
    // 022, a new file gets mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(0666 & ~mask, info.st_mode & 0777);
}

TEST(ScreenshotFolder, IsCheckedBeforeTheRun)
{
    std::string error;
    // A bare file name passes: it is taken to be in the current folder. A missing folder is named
    // without the file name. A trailing slash is refused as naming a folder.
    EXPECT_TRUE(checkScreenshotFolder("shot.png", error)) << error;
    EXPECT_TRUE(checkScreenshotFolder("/tmp/shot.png", error)) << error;
    EXPECT_FALSE(checkScreenshotFolder("/no/such/folder/shot.png", error));
    EXPECT_EQ("the folder '/no/such/folder' does not exist", error);
    EXPECT_FALSE(checkScreenshotFolder("/tmp/", error));
    EXPECT_EQ("'/tmp/' names a folder, not a file", error);
}
} // namespace
