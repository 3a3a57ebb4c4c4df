// Files read through the asynchronous file queue.
//
// A file is created by File_OpenLocalFile, queued with loadAsync (priority,
// delegate, flags), read by the queue one file at a time, and handed to its
// delegate's notifyFileDidFinishLoading, which owns it from then on and closes
// it with File_Close. Files still queued when the file module ends are deleted
// without notices.
#pragma once

#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

class Data;
class InputFile;

// The receiver of a file's start and completion notices.
class IFileDelegate {
public:
    virtual ~IFileDelegate() = default;
    virtual void notifyFileWillStartLoading(InputFile*) {}
    virtual void notifyFileDidFinishLoading(InputFile*) {}
};

enum FileLoadFlags : u32 {
    kFileLoadNone = 0,
    kFileLoadUseSharedBuffer = 1,  // read into one of the shared read buffers when one is free
};

class InputFile {
public:
    InputFile(const char* path, u32 size);
    virtual ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Stores delegate and flags and puts the file in the load queue.
    void loadAsync(int priority, IFileDelegate* delegate, u32 flags);
    // Queue insertion: larger priorities are read earlier; the file at the head
    // of the queue is never displaced; equal priorities keep their order.
    void addToLoadQueue(int priority);
    // Tells the delegate, then starts the platform read.
    void startLoading();
    // Polls the platform read.
    void update();
    // Cancels the read (waiting until the system has let go of the buffer);
    // the delegate is cleared, so no notice follows.
    void abortLoading();
    // Hands the finished file to its delegate.
    void finishLoading();
    // Chooses the receiving buffer: a free shared buffer when the flags ask for
    // one and it is large enough, else a new buffer.
    void initDataAligned(unsigned alignment, unsigned size);

    const char* getPath() const { return path.path; }
    u32 getSize() const { return size; }
    Data* getData() const { return data; }
    bool isDone() const { return done != 0; }
    int getPriority() const { return priority; }
    IFileDelegate* getDelegate() const { return delegate; }

    FilePath path;
    u32 size;
    Data* data;
    IFileDelegate* delegate;
    i32 priority;
    u32 flags;
    u8 done;

protected:
    // The platform side of a read (InputFilePosix).
    virtual void startPlatformRead() = 0;
    virtual void pollPlatformRead() = 0;
    virtual void cancelPlatformRead() = 0;
    // Blocks until the platform read has made progress (used by File_Sync so
    // that it does not spin).
    virtual void waitForPlatformRead() {}

    friend void File_Sync();
};

// Opens a local file for reading: null (and a log line) when it cannot be
// queried or is not a regular file.
InputFile* File_OpenLocalFile(const char* path);
// Deletes the file; a file still queued or being read is taken out of the
// queue first. Null is ignored.
void File_Close(InputFile* file);

// Queue state, for diagnostics and tests.
int File_GetNumPendingFiles();
InputFile* File_GetPendingFileAt(int index);
InputFile* File_GetLoadingFile();

}  // namespace brisvel
