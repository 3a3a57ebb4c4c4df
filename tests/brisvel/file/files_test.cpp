/*
 * Tests filesystem helpers: existence, size and time queries, directory chains, copying and
 * deleting, temporary paths, sorted directory listings, a locator that searches folders for a
 * name, and the per-user save folder set up once the kernel has started. Each test works in its
 * own folder from testsupport::MakeTempDir. In the cases shown, failures come back as false, 0,
 * -1, null or an empty string.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "brisvel/file/Directory.h"
#include "brisvel/file/File.h"

using namespace brisvel;
namespace fs = std::filesystem;

TEST(Files, StatusQueries) {
    std::string dir = testsupport::MakeTempDir("files");
    testsupport::WriteFile(dir + "/f.txt", "12345");
    EXPECT_TRUE(File_DoesLocalFileExist((dir + "/f.txt").c_str()));
    EXPECT_TRUE(File_DoesLocalFileExist((dir + "\\f.txt").c_str()));
    EXPECT_EQ(File_GetSize((dir + "/f.txt").c_str()), 5u);
    EXPECT_GT(File_GetModifiedTime((dir + "/f.txt").c_str()), 0);
    // A missing file gives size 0, the same as an empty file, so only the -1 time or the existence
    // check tells the two apart.
    EXPECT_EQ(File_GetSize((dir + "/none").c_str()), 0u);
    EXPECT_EQ(File_GetModifiedTime((dir + "/none").c_str()), -1);
    EXPECT_FALSE(File_DoesLocalFileExist((dir + "/none").c_str()));
    EXPECT_TRUE(File_DoesDirectoryExist(dir.c_str()));
    EXPECT_FALSE(File_DoesDirectoryExist((dir + "/f.txt").c_str()));

    char cwd[kFilePathMax];
    // The working directory is written into a kFilePathMax buffer and must be an absolute path.
    File_GetWorkingDirectory(cwd);
    EXPECT_TRUE(FilePath_IsAbsolute(cwd));
}

TEST(Files, DirectoryChainCopyDeleteAndTemp) {
    std::string dir = testsupport::MakeTempDir("chain");
    // The chain mixes '/' and '\\', and both act as separators when the folders are created.
    std::string chain = dir + "/a/b\\c";
    EXPECT_TRUE(File_CreateDirectoryChain(chain.c_str()));
    EXPECT_TRUE(fs::is_directory(dir + "/a/b/c"));
    EXPECT_TRUE(File_CreateDirectoryChain(chain.c_str()));  // already there
    testsupport::WriteFile(dir + "/file", "x");
    // A chain fails when one of its parts is an existing file.
    EXPECT_FALSE(File_CreateDirectoryChain((dir + "/file/sub").c_str()));

    EXPECT_TRUE(File_CopyLocalFile((dir + "/file").c_str(), (dir + "/a/copy").c_str()));
    testsupport::WriteFile(dir + "/file", "newer");
    // Copying over an existing destination replaces its contents.
    EXPECT_TRUE(File_CopyLocalFile((dir + "/file").c_str(), (dir + "/a/copy").c_str()));  // replaces
    EXPECT_EQ(testsupport::ReadFile(dir + "/a/copy"), "newer");
    EXPECT_FALSE(File_CopyLocalFile((dir + "/none").c_str(), (dir + "/x").c_str()));
    EXPECT_TRUE(File_DeleteLocalFile((dir + "/a/copy").c_str()));
    // Deleting a file that is already gone returns false.
    EXPECT_FALSE(File_DeleteLocalFile((dir + "/a/copy").c_str()));

    // Names a shell would read as commands are just names: no shell is involved.
    std::string odd = dir + "/odd name; touch " + dir + "/pwned & rm -rf x";
    // The folder name holds ';', '&' and spaces; deleting it must remove the whole tree, inner
    // file included, and no "pwned" file may appear.
    fs::create_directories(odd + "/inner");
    testsupport::WriteFile(odd + "/inner/f", "f");
    EXPECT_TRUE(File_DeleteLocalDirectory(odd.c_str()));
    EXPECT_FALSE(fs::exists(odd));
    EXPECT_FALSE(fs::exists(dir + "/pwned"));
    EXPECT_FALSE(File_DeleteLocalDirectory((dir + "/never").c_str()));
    // A path naming a regular file is not deleted as a directory, and the file stays.
    EXPECT_FALSE(File_DeleteLocalDirectory((dir + "/file").c_str()));  // not a folder
    EXPECT_TRUE(fs::exists(dir + "/file"));

    char temp[kFilePathMax];
    // Each call creates a new file with a distinct path; a 4-byte buffer is too small, so the call
    // fails.
    ASSERT_TRUE(File_GetTempFilePath(temp, sizeof(temp)));
    EXPECT_TRUE(File_DoesLocalFileExist(temp));
    char other[kFilePathMax];
    ASSERT_TRUE(File_GetTempFilePath(other, sizeof(other)));
    EXPECT_STRNE(temp, other);
    File_DeleteLocalFile(temp);
    File_DeleteLocalFile(other);
    char tiny[4];
    EXPECT_FALSE(File_GetTempFilePath(tiny, sizeof(tiny)));
}

TEST(Files, DirectoryListing) {
    std::string dir = testsupport::MakeTempDir("listing");
    // Listing an empty folder succeeds and finds nothing.
    Directory empty;
    EXPECT_TRUE(empty.getAllContents(dir.c_str()));
    EXPECT_EQ(empty.getNumFiles(), 0);
    EXPECT_EQ(empty.getNumSubdirectories(), 0);

    // Entries are created out of order so the listing shows that names are sorted. The ".hidden"
    // folder is left out of the subdirectories, while ".dotfile" is listed among the files.
    fs::create_directories(dir + "/sub2");
    fs::create_directories(dir + "/sub1");
    fs::create_directories(dir + "/.hidden");
    testsupport::WriteFile(dir + "/b.txt", "");
    testsupport::WriteFile(dir + "/a.txt", "");
    testsupport::WriteFile(dir + "/.dotfile", "");
    testsupport::WriteFile(dir + "/" + std::string(70, 'n'), "");
    Directory listing;
    ASSERT_TRUE(listing.getAllContents(dir.c_str()));
    EXPECT_STREQ(listing.getPath(), dir.c_str());
    ASSERT_EQ(listing.getNumSubdirectories(), 2);
    EXPECT_STREQ(listing.getSubdirectoryAt(0), "sub1");
    EXPECT_STREQ(listing.getSubdirectoryAt(1), "sub2");
    ASSERT_EQ(listing.getNumFiles(), 3);  // the 70-character name does not fit
    EXPECT_STREQ(listing.getFileAt(0), ".dotfile");
    EXPECT_STREQ(listing.getFileAt(1), "a.txt");
    EXPECT_STREQ(listing.getFileAt(2), "b.txt");

    Directory missing;
    // A failed listing returns false and leaves the stored path empty.
    EXPECT_FALSE(missing.getAllContents((dir + "/missing").c_str()));
    EXPECT_STREQ(missing.getPath(), "");
}

TEST(Files, LocatorFindsTheShallowestMatchAndSurvivesLinkLoops) {
    std::string dir = testsupport::MakeTempDir("locator");
    testsupport::WriteFile(dir + "/a/deep/target.txt", "deep");
    testsupport::WriteFile(dir + "/b/target.txt", "shallow");
    testsupport::WriteFile(dir + "/top.txt", "top");
    // The link inside "a" points back at dir, forming a loop that a recursive search must not
    // follow without end.
    fs::create_directory_symlink(dir, dir + "/a/loop");

    FileLocator recursive(dir.c_str(), true);
    FilePath out;
    // "b/target.txt" is one level below dir and "a/deep/target.txt" is two, and the shallower
    // match is returned.
    ASSERT_TRUE(recursive.getFilePath(&out, "target.txt"));
    EXPECT_EQ(std::string(out.c_str()), dir + "/b/target.txt");
    ASSERT_TRUE(recursive.getFilePath(&out, "top.txt"));
    EXPECT_EQ(std::string(out.c_str()), dir + "/top.txt");
    EXPECT_FALSE(recursive.getFilePath(&out, "TARGET.TXT"));  // names compare exactly
    EXPECT_FALSE(recursive.getFilePath(&out, "nowhere.txt"));
    ASSERT_TRUE(recursive.getFilePath(&out, "a/deep/target.txt"));  // a name with a folder is direct

    // Without recursion only files directly in dir are found.
    FileLocator flat(dir.c_str(), false);
    EXPECT_FALSE(flat.getFilePath(&out, "target.txt"));
    EXPECT_TRUE(flat.getFilePath(&out, "top.txt"));
}

TEST(Files, SaveDirectoryIsMadeUnderThePerUserFolder) {
    KernelConfig config;
    config.applicationName = "velmorack-files-test";
    Kernel_Begin(config);
    // With applicationName set, the save path is XDG_DATA_HOME plus that name, exists as a folder,
    // and is also the config path. XDG_DATA_HOME must be set, since the getenv result goes
    // straight into std::string.
    std::string expected = std::string(std::getenv("XDG_DATA_HOME")) + "/velmorack-files-test";
    EXPECT_EQ(std::string(File_GetSaveDataDirectory()), expected);
    EXPECT_STREQ(File_GetConfigDirectory(), File_GetSaveDataDirectory());
    EXPECT_TRUE(fs::is_directory(expected));
    Kernel_End();

    KernelConfig nameless;
    Kernel_Begin(nameless);
    // Without an application name no save folder is chosen and the path is empty.
    EXPECT_STREQ(File_GetSaveDataDirectory(), "");
    Kernel_End();
}
