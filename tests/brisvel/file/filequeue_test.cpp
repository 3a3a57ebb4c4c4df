/*
 * Tests an asynchronous file-loading queue driven by File_Update. loadAsync queues a file by
 * priority, each update starts the head or advances the file being read, and the delegate gets a
 * notice when a file starts and when its data is complete. SetUp starts the kernel with a chosen
 * shared-buffer size, and TearDown ends it after each test. Recorder stores the path and contents
 * from each notice and closes the file in the finish notice. Loads flagged
 * kFileLoadUseSharedBuffer alternate between two fixed buffers and reuse one only while nothing
 * else holds it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "brisvel/file/Data.h"
#include "brisvel/file/File.h"
#include "brisvel/kernel/Log.h"

using namespace brisvel;

namespace {

// Records the notices of the files it receives and closes them.
class Recorder : public IFileDelegate {
public:
    // When the start notice arrives, File_GetLoadingFile already reports this file.
    void notifyFileWillStartLoading(InputFile* file) override {
        started.push_back(file->getPath());
        EXPECT_EQ(File_GetLoadingFile(), file);
    }
    void notifyFileDidFinishLoading(InputFile* file) override {
        finished.push_back(file->getPath());
        Data* d = file->getData();
        contents.push_back(std::string(reinterpret_cast<char*>(d->bytes), d->size));
        // With keep set, the buffer gets an extra reference before File_Close, so it outlives the
        // file for the shared-buffer checks; the destructor drops those references.
        if (keep) {
            kept.push_back(d);
            d->addReference();
        }
        File_Close(file);
    }
    ~Recorder() override {
        for (Data* d : kept) d->release();
    }
    std::vector<std::string> started, finished, contents;
    std::vector<Data*> kept;
    bool keep = false;
};

class FileQueue : public testing::Test {
protected:
    void SetUp() override {
        KernelConfig config;
        // The size must be set before Kernel_Begin. SharedBuffers sets sharedSize in its
        // constructor, which runs before SetUp, giving 64-byte shared buffers; the other tests use
        // 0.
        config.sharedFileBufferSize = sharedSize;
        Kernel_Begin(config);
        dir = testsupport::MakeTempDir("queue");
    }
    void TearDown() override { Kernel_End(); }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir + "/" + name;
        testsupport::WriteFile(path, bytes);
        return path;
    }

    // A single File_Update may only start the head, so updates repeat until nothing is loading and
    // nothing is pending.
    void RunUntilIdle() {
        while (File_GetLoadingFile() || File_GetNumPendingFiles() > 0) File_Update();
    }

    unsigned sharedSize = 0;
    std::string dir;
};

class SharedBuffers : public FileQueue {
protected:
    SharedBuffers() { sharedSize = 64; }
};

}  // namespace

// a is queued first and takes the head; c, at 1000, then goes ahead of b despite arriving later,
// so higher numbers load sooner.
TEST_F(FileQueue, PrioritiesZeroZeroThousandStartInThatOrder) {
    Recorder recorder;
    InputFile* a = File_OpenLocalFile(Write("a", "A").c_str());
    InputFile* b = File_OpenLocalFile(Write("b", "B").c_str());
    InputFile* c = File_OpenLocalFile(Write("c", "C").c_str());
    a->loadAsync(0, &recorder, 0);
    b->loadAsync(0, &recorder, 0);
    c->loadAsync(1000, &recorder, 0);
    ASSERT_EQ(File_GetNumPendingFiles(), 3);
    EXPECT_EQ(File_GetPendingFileAt(0), a);
    EXPECT_EQ(File_GetPendingFileAt(1), c);
    EXPECT_EQ(File_GetPendingFileAt(2), b);

    File_Update();  // starts a only
    EXPECT_EQ(File_GetLoadingFile(), a);
    EXPECT_EQ(File_GetNumPendingFiles(), 2);
    RunUntilIdle();
    // Start and finish notices come in queue order and the two lists are equal.
    EXPECT_EQ(recorder.started, (std::vector<std::string>{dir + "/a", dir + "/c", dir + "/b"}));
    EXPECT_EQ(recorder.finished, recorder.started);
    EXPECT_EQ(recorder.contents, (std::vector<std::string>{"A", "C", "B"}));
}

TEST_F(FileQueue, HeadIsNeverDisplacedAndEqualPrioritiesKeepArrivalOrder) {
    Recorder recorder;
    std::vector<InputFile*> files;
    // The first file takes the head as soon as it is queued, so its priority of 0 is never
    // compared with the later ones.
    int priorities[] = {0, 5, 5, 9, 5, 1};
    for (int i = 0; i < 6; ++i) {
        InputFile* f = File_OpenLocalFile(Write("f" + std::to_string(i), "x").c_str());
        f->loadAsync(priorities[i], &recorder, 0);
        files.push_back(f);
    }
    // head f0 (0), then 9, then the 5s in arrival order, then 1.
    std::vector<InputFile*> expected = {files[0], files[3], files[1], files[2], files[4], files[5]};
    ASSERT_EQ(File_GetNumPendingFiles(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(File_GetPendingFileAt(i), expected[size_t(i)]) << i;
    RunUntilIdle();
    EXPECT_EQ(recorder.finished.size(), 6u);
}

TEST_F(FileQueue, LargeFilesArriveWholeInChunks) {
    // The file is 16 MiB plus 12345 bytes, with a pattern that depends on both the position and
    // the 4 KB block, so a lost, repeated or misplaced chunk changes the contents.
    std::string big(0x1000000 + 12345, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * 7 + i / 4096) & 0xFF);
    Recorder recorder;
    InputFile* f = File_OpenLocalFile(Write("big", big).c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getSize(), big.size());
    f->loadAsync(0, &recorder, 0);
    RunUntilIdle();
    ASSERT_EQ(recorder.contents.size(), 1u);
    EXPECT_TRUE(recorder.contents[0] == big);
}

TEST_F(FileQueue, EmptyFileFinishesAtOnce) {
    Recorder recorder;
    // A zero-length file still produces both notices, with empty contents.
    File_OpenLocalFile(Write("empty", "").c_str())->loadAsync(0, &recorder, 0);
    RunUntilIdle();
    EXPECT_EQ(recorder.contents, std::vector<std::string>{""});
}

TEST_F(FileQueue, FileThatShrankBeforeItsReadIsAnErrorNotAnEndlessWait) {
    // Each round writes 100 bytes and opens the file, so its size is recorded as 100, then
    // truncates it to 0 or 10 bytes before queuing. The read must panic and log how many bytes
    // arrived, and no finish notice may fire.
    for (size_t keep : {size_t(0), size_t(10)}) {
        std::string path = Write("shrinks", std::string(100, 'x'));
        InputFile* f = File_OpenLocalFile(path.c_str());
        ASSERT_EQ(f->getSize(), 100u);
        ASSERT_EQ(truncate(path.c_str(), off_t(keep)), 0);
        Recorder recorder;
        f->loadAsync(0, &recorder, 0);
        std::string message;
        bool panicked = testsupport::CatchPanic([&] { RunUntilIdle(); }, &message);
        EXPECT_TRUE(panicked) << keep;
        EXPECT_EQ(message, "file: failed to read file");
        char recent[4096];
        gLogManager->getRecentActivity(recent, sizeof(recent));
        EXPECT_NE(std::string(recent).find(path + " ended after " + std::to_string(keep) + " of 100 bytes"), std::string::npos)
            << recent;
        EXPECT_TRUE(recorder.finished.empty());
        // After the panic the failed file is still the loading file, so it is closed here to clear
        // the slot for the next round.
        File_Close(File_GetLoadingFile());  // the broken file leaves the queue
        EXPECT_EQ(File_GetLoadingFile(), nullptr);
    }
}

TEST_F(FileQueue, SyncWaitsForTheFileBeingRead) {
    Recorder recorder;
    File_OpenLocalFile(Write("s1", "one").c_str())->loadAsync(0, &recorder, 0);
    // The second file is 3 MiB, large enough to need more updates than the two made here;
    // File_Sync must finish both and empty the queue.
    File_OpenLocalFile(Write("s2", std::string(3 << 20, 'z')).c_str())->loadAsync(0, &recorder, 0);
    File_Update();
    File_Update();
    File_Sync();
    EXPECT_EQ(recorder.finished.size(), 2u);
    EXPECT_EQ(File_GetLoadingFile(), nullptr);
    EXPECT_EQ(File_GetNumPendingFiles(), 0);
    File_Sync();  // nothing queued: returns at once
}

TEST_F(FileQueue, ClosingOrEndingWithFilesInFlightIsSafe) {
    Recorder recorder;
    // At 4 MiB this file is still in flight when a queued file is closed and when the module ends.
    InputFile* loading = File_OpenLocalFile(Write("l", std::string(4 << 20, 'l')).c_str());
    InputFile* pending = File_OpenLocalFile(Write("p", "p").c_str());
    InputFile* other = File_OpenLocalFile(Write("o", "o").c_str());
    loading->loadAsync(0, &recorder, 0);
    pending->loadAsync(0, &recorder, 0);
    other->loadAsync(0, &recorder, 0);
    File_Update();
    ASSERT_EQ(File_GetLoadingFile(), loading);
    // Closing a queued file takes it out of the queue.
    File_Close(pending);
    EXPECT_EQ(File_GetNumPendingFiles(), 1);
    // Ending the module cancels the read in flight (and waits for it) and
    // deletes the rest without notices.
    File_End();
    EXPECT_EQ(File_GetLoadingFile(), nullptr);
    EXPECT_EQ(File_GetNumPendingFiles(), 0);
    EXPECT_TRUE(recorder.finished.empty());
    // File_Close is also called with null after File_End and must not fail.
    File_Close(nullptr);
}

TEST_F(FileQueue, MissingOrUnreadableFilesAreNotOpened) {
    EXPECT_EQ(File_OpenLocalFile((dir + "/missing").c_str()), nullptr);
    EXPECT_EQ(File_OpenLocalFile(dir.c_str()), nullptr);  // a folder is not a file
}

TEST_F(SharedBuffers, AlternateAndAreNeverReusedWhileHeld) {
    Recorder recorder;
    recorder.keep = true;
    for (const char* name : {"s1", "s2", "s3", "s4"})
        File_OpenLocalFile(Write(name, name).c_str())->loadAsync(0, &recorder, kFileLoadUseSharedBuffer);
    // too large for the shared buffers: a buffer of its own
    File_OpenLocalFile(Write("s5", std::string(100, 'b')).c_str())->loadAsync(0, &recorder, kFileLoadUseSharedBuffer);
    RunUntilIdle();
    ASSERT_EQ(recorder.kept.size(), 5u);
    // The first two loads take the two shared buffers, both of capacity 64.
    Data* first = recorder.kept[0];
    Data* second = recorder.kept[1];
    EXPECT_NE(first, second);
    EXPECT_EQ(first->capacity, 64u);
    EXPECT_EQ(second->capacity, 64u);
    // Both shared buffers were still held, so the third and fourth got fresh ones.
    EXPECT_NE(recorder.kept[2], first);
    EXPECT_NE(recorder.kept[2], second);
    EXPECT_NE(recorder.kept[3], first);
    EXPECT_EQ(recorder.kept[4]->capacity, 100u);
    EXPECT_EQ(recorder.contents[0], "s1");
    EXPECT_EQ(recorder.contents[3], "s4");

    // Free the second only: the selected buffer (the first) is still held, so
    // a fresh buffer is used and the selection does not move on.
    second->release();
    recorder.kept[1] = nullptr;
    File_OpenLocalFile(Write("s6", "s6").c_str())->loadAsync(0, &recorder, kFileLoadUseSharedBuffer);
    RunUntilIdle();
    // The selected shared buffer, the first, is still held, so s6 gets a new buffer even though
    // the second is free.
    EXPECT_NE(recorder.kept[5], second);
    first->release();
    recorder.kept[0] = nullptr;
    File_OpenLocalFile(Write("s7", "s7").c_str())->loadAsync(0, &recorder, kFileLoadUseSharedBuffer);
    RunUntilIdle();
    // Once the first is released as well, s7 gets the selected buffer back.
    EXPECT_EQ(recorder.kept[6], first);
    // Both entries were released above, so they are removed to keep the destructor from releasing
    // them again.
    recorder.kept.erase(recorder.kept.begin(), recorder.kept.begin() + 2);
}
