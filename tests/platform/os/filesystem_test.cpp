// Crash-safe file replacement in the os layer: the temporary file's name and
// mode, what a failure leaves behind, and the permissions a replaced file keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "platform/os/Filesystem.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

unsigned ModeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

}  // namespace

TEST(FileReplacement, WholeFilesReplaceTheOldOnesOrLeaveThemAlone) {
    std::string dir = testsupport::MakeTempDir("replace");
    std::string path = dir + "/scores.bin";
    ASSERT_TRUE(os::WriteFileAtomically(path.c_str(), "first", 5));
    EXPECT_EQ(ReadFile(path), "first");

    // What a crash left behind is overwritten, and nothing stays beside the file.
    WriteFile(path + ".tmp", "half written by a crash");
    struct stat st1;
    ASSERT_EQ(::stat(path.c_str(), &st1), 0);
    ASSERT_TRUE(os::WriteFileAtomically((dir + "\\scores.bin").c_str(), "second", 6));  // either separator
    struct stat st2;
    ASSERT_EQ(::stat(path.c_str(), &st2), 0);
    EXPECT_NE(st1.st_ino, st2.st_ino) << "the file is replaced, not rewritten in place";
    EXPECT_EQ(ReadFile(path), "second");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    ASSERT_TRUE(os::WriteFileAtomically(path.c_str(), "", 0));
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_TRUE(fs::exists(path));
    ASSERT_TRUE(os::WriteFileAtomically(path.c_str(), "third", 5));

    // The temporary file cannot be made: the old file stays, the error is told.
    fs::create_directory(path + ".tmp");
    int error = 0;
    EXPECT_FALSE(os::WriteFileAtomically(path.c_str(), "fourth", 6, &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(ReadFile(path), "third");
    EXPECT_TRUE(fs::is_directory(path + ".tmp")) << "a file that was not made here is not removed";
    fs::remove(path + ".tmp");

    // The rename fails (the target is a folder that is not empty): the target
    // stays, the temporary file goes.
    std::string folder = dir + "/taken";
    fs::create_directories(folder + "/inside");
    EXPECT_FALSE(os::WriteFileAtomically(folder.c_str(), "x", 1, &error));
    EXPECT_NE(error, 0);
    EXPECT_TRUE(fs::is_directory(folder + "/inside"));
    EXPECT_FALSE(fs::exists(folder + ".tmp"));

    EXPECT_FALSE(os::WriteFileAtomically((dir + "/no/such/folder/x").c_str(), "x", 1, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(os::WriteFileAtomically("", "x", 1, &error));
    EXPECT_EQ(testsupport::CountEntries(dir), 2) << "the file and the folder, nothing else";
}

TEST(FileReplacement, UniqueTemporaryFilesAndKeptPermissions) {
    std::string dir = testsupport::MakeTempDir("replace-unique");
    std::string path = dir + "/settings.cfg";
    WriteFile(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    os::FileReplacement r;
    ASSERT_TRUE(os::FileReplacement_Begin(&r, path.c_str(), ".config-", true));
    std::string temp = r.tempPath;
    EXPECT_EQ(temp.rfind(dir + "/.config-", 0), 0u) << temp;
    EXPECT_EQ(ModeOf(temp), 0600u);
    std::fputs("new\n", r.file);
    EXPECT_EQ(ReadFile(path), "old\n") << "nothing reaches the file before the commit";
    ASSERT_TRUE(os::FileReplacement_Commit(&r));
    EXPECT_EQ(ReadFile(path), "new\n");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_FALSE(fs::exists(temp));

    // Aborted: the file is untouched and the temporary file gone.
    ASSERT_TRUE(os::FileReplacement_Begin(&r, path.c_str(), ".config-", true));
    temp = r.tempPath;
    std::fputs("discarded\n", r.file);
    os::FileReplacement_Abort(&r);
    os::FileReplacement_Abort(&r);  // twice does nothing
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(ReadFile(path), "new\n");

    // A finished file can still be dropped; a commit after an abort fails.
    ASSERT_TRUE(os::FileReplacement_Begin(&r, path.c_str(), nullptr, false));
    ASSERT_TRUE(os::FileReplacement_Write(&r, "later", 5));
    ASSERT_TRUE(os::FileReplacement_Finish(&r));
    EXPECT_EQ(ReadFile(path + ".tmp"), "later");
    os::FileReplacement_Abort(&r);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_FALSE(os::FileReplacement_Commit(&r));
    EXPECT_EQ(ReadFile(path), "new\n");
    EXPECT_EQ(testsupport::CountEntries(dir), 1);
}
