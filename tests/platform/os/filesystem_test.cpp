// Crash-safe file replacement in the os layer: the temporary file's name and
// mode, what a failure leaves behind, and the permissions a replaced file keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// Moving aside to the first free numbered name: nothing already at any of the
// names is replaced (a file, an empty folder that rename() would take, a
// dangling link), whether the system has the no-replace rename or refuses it.
TEST(MoveToFreeName, TakesTheFirstFreeNumberAndReplacesNothing) {
    // The real call, then the refusals of a file system without the flag, a kernel
    // without the call and a sandbox's system-call filter.
    for (int refusal : {0, EINVAL, ENOSYS, EPERM}) {
        SCOPED_TRACE(refusal ? std::string("no-replace rename refused: ") + std::strerror(refusal)
                             : std::string("no-replace rename"));
        os::SetNoReplaceRenameRefused(refusal);
        std::string dir = testsupport::MakeTempDir("move-aside");
        std::string file = dir + "/save.dat";
        std::string bak = file + ".bak";
        char chosen[os::kNativePathMax];

        // A free first name.
        WriteFile(file, "first");
        ASSERT_TRUE(os::MoveToFreeName(file.c_str(), bak.c_str(), chosen, int(sizeof(chosen))));
        EXPECT_EQ(std::string(chosen), bak);
        EXPECT_EQ(ReadFile(bak), "first");
        EXPECT_FALSE(fs::exists(file));

        // A file: past a file, a folder and a dangling link.
        fs::create_directory(bak + ".1");
        fs::create_symlink(dir + "/nowhere", bak + ".2");
        WriteFile(file, "second");
        ASSERT_TRUE(os::MoveToFreeName((dir + "\\save.dat").c_str(), bak.c_str(), chosen, int(sizeof(chosen))));
        EXPECT_EQ(std::string(chosen), bak + ".3");
        EXPECT_EQ(ReadFile(bak + ".3"), "second");
        EXPECT_EQ(ReadFile(bak), "first");
        EXPECT_TRUE(fs::is_directory(bak + ".1"));
        EXPECT_TRUE(fs::is_symlink(bak + ".2"));

        // A folder: past an empty folder (which a plain rename would replace)
        // and a file.
        std::string folder = dir + "/config.ini";
        fs::create_directories(folder);
        WriteFile(folder + "/note", "mine");
        std::string kept = folder + ".bak";
        fs::create_directory(kept);
        WriteFile(kept + ".1", "older");
        ASSERT_TRUE(os::MoveToFreeName(folder.c_str(), kept.c_str(), chosen, int(sizeof(chosen))));
        EXPECT_EQ(std::string(chosen), kept + ".2");
        EXPECT_EQ(ReadFile(kept + ".2/note"), "mine");
        EXPECT_TRUE(fs::is_empty(kept));
        EXPECT_EQ(ReadFile(kept + ".1"), "older");
        EXPECT_FALSE(fs::exists(folder));

        // Nothing to move: nothing is made.
        errno = 0;
        EXPECT_FALSE(os::MoveToFreeName(file.c_str(), bak.c_str(), nullptr, 0));
        EXPECT_EQ(errno, ENOENT);
        EXPECT_EQ(testsupport::CountEntries(dir), 7);

        // Every name taken: the file stays, and so does every other one.
        std::string scores = dir + "/scores";
        WriteFile(scores, "scores");
        WriteFile(scores + ".bad", "0");
        for (int n = 1; n <= 99; n++) WriteFile(scores + ".bad." + std::to_string(n), std::to_string(n));
        errno = 0;
        EXPECT_FALSE(os::MoveToFreeName(scores.c_str(), (scores + ".bad").c_str(), chosen, int(sizeof(chosen))));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(std::string(chosen), "");
        EXPECT_EQ(ReadFile(scores), "scores");
        EXPECT_EQ(ReadFile(scores + ".bad"), "0");
        EXPECT_EQ(ReadFile(scores + ".bad.99"), "99");
    }
    os::SetNoReplaceRenameRefused(0);
}

// A whole file is read up to its limit, and a read that fails is never taken for
// the end of the file; an in-memory copy opens by its path as the bytes given.
TEST(ReadWholeFile, ReadsToTheEndOrFails) {
    std::string dir = testsupport::MakeTempDir("read-whole");
    std::string file = dir + "/ten";
    WriteFile(file, "0123456789");
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(os::ReadWholeFile(file.c_str(), 10, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
    errno = 0;
    EXPECT_FALSE(os::ReadWholeFile(file.c_str(), 9, &bytes));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_TRUE(bytes.empty());
    // Calls itself a regular file of size 0; its first read fails.
    errno = 0;
    EXPECT_FALSE(os::ReadWholeFile("/proc/self/mem", 1 << 20, &bytes));
    EXPECT_EQ(errno, EIO);
    errno = 0;
    EXPECT_FALSE(os::ReadWholeFile((dir + "/none").c_str(), 10, &bytes));
    EXPECT_EQ(errno, ENOENT);

    char path[64];
    const char text[] = "[menu]\nmusic_volume = 3\n";
    int fd = os::MakeMemoryFile("copy", text, sizeof(text) - 1, path, int(sizeof(path)));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadFile(path), text);
    EXPECT_EQ(ReadFile(path), text) << "every opening starts at the beginning";
    os::CloseFileDescriptor(fd);
    EXPECT_FALSE(fs::exists(path));
}
