// The file queue: one file is read at a time (the loading file); the others
// wait in a list ordered by priority.
#include <cstring>

#include "brisvel/file/Data.h"
#include "brisvel/file/File.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Kernel.h"

namespace brisvel {

namespace {

FlexArray<InputFile*> sPendingFileList;
InputFile* sLoadingFile = nullptr;
Data* sSharedData[2] = {nullptr, nullptr};
int sSharedIndex = 0;

}  // namespace

// ---------------------------------------------------------------------------
// InputFile

InputFile::InputFile(const char* filePath, u32 fileSize)
    : path(filePath), size(fileSize), data(nullptr), delegate(nullptr), priority(0), flags(0), done(0) {}

// Deleting a file removes it from the pending list and drops it as the loading file. File_End,
// File_Close and File_Update can then delete or forget files in any order.
InputFile::~InputFile() {
    // A file deleted while queued or loading leaves the queue first, so the
    // queue never holds a dangling pointer.
    int index = sPendingFileList.indexOf(this);
    if (index >= 0) sPendingFileList.removeAt(index);
    if (sLoadingFile == this) sLoadingFile = nullptr;
    SafeRelease(data);
}

void InputFile::loadAsync(int newPriority, IFileDelegate* newDelegate, u32 newFlags) {
    delegate = newDelegate;
    flags = newFlags;
    addToLoadQueue(newPriority);
}

void InputFile::addToLoadQueue(int newPriority) {
    priority = newPriority;
    // With fewer than two entries the new file goes behind the head. Index 0 is the next file to
    // start, and insertion never reaches it.
    if (sPendingFileList.count < 2) {
        sPendingFileList.append(this);
        return;
    }
    if (newPriority > sPendingFileList[1]->priority) {
        sPendingFileList.insert(1, this);
        return;
    }
    // The file goes before the first entry with a strictly smaller priority. Example: with
    // priorities [5,3,1], a new 3 fails the test at index 1, then lands at index 2 before the 1,
    // giving [5,3,3,1] behind the older 3.
    for (i32 i = 2; i < sPendingFileList.count; ++i) {
        if (sPendingFileList[i]->priority < newPriority) {
            sPendingFileList.insert(i, this);
            return;
        }
    }
    sPendingFileList.append(this);
}

void InputFile::startLoading() {
    if (delegate) delegate->notifyFileWillStartLoading(this);
    startPlatformRead();
}

void InputFile::update() {
    if (!done) pollPlatformRead();
}

void InputFile::abortLoading() {
    Kernel_Log("file: cancelling active file read");
    // The delegate is cleared before cancelling, so finishLoading afterwards sends no notice.
    delegate = nullptr;
    cancelPlatformRead();
}

void InputFile::finishLoading() {
    if (delegate) delegate->notifyFileDidFinishLoading(this);
}

void InputFile::initDataAligned(unsigned alignment, unsigned bytes) {
    SafeRelease(data);
    if (flags & kFileLoadUseSharedBuffer) {
        Data* shared = sSharedData[sSharedIndex];
        // A shared buffer is taken only when the queue holds its sole reference and it is big
        // enough. Use flips the index, so the two buffers alternate. If the current one is busy,
        // the other is not tried and a new buffer is made.
        if (shared && shared->capacity >= bytes && shared->getReferenceCount() == 1) {
            sSharedIndex = 1 - sSharedIndex;
            shared->clear();
            shared->addReference();
            data = shared;
            return;
        }
    }
    data = Data::CreateAligned(alignment, bytes);
}

// ---------------------------------------------------------------------------
// The module

void File_Begin(const KernelConfig& config) {
    File_BeginPlatform(config);
    // Buffers from an earlier begin are released before new ones are made. A size of zero leaves
    // both slots null, so kFileLoadUseSharedBuffer falls back to new buffers.
    for (Data*& shared : sSharedData) SafeRelease(shared);
    if (config.sharedFileBufferSize != 0) {
        sSharedData[0] = Data::CreateAligned(4096, config.sharedFileBufferSize);
        sSharedData[1] = Data::CreateAligned(4096, config.sharedFileBufferSize);
    }
    sSharedIndex = 0;
    sLoadingFile = nullptr;
}

void File_End() {
    if (sPendingFileList.count > 0) {
        Kernel_Log("file: aborting load of %d pending files", sPendingFileList.count);
        while (sPendingFileList.count > 0) {
            // Each entry is removed from the list before deletion, so the destructor finds nothing
            // left to remove.
            InputFile* file = sPendingFileList[sPendingFileList.count - 1];
            sPendingFileList.removeAt(sPendingFileList.count - 1);
            delete file;
        }
    }
    if (sLoadingFile) {
        InputFile* file = sLoadingFile;
        // The read is cancelled and the delegate cleared before deletion, so the system lets go of
        // the buffer and no notice is sent.
        file->abortLoading();
        sLoadingFile = nullptr;
        delete file;
    }
    for (Data*& shared : sSharedData) SafeRelease(shared);
    sSharedIndex = 0;
}

void File_Update() {
    if (sLoadingFile) {
        InputFile* file = sLoadingFile;
        file->update();
        if (!file->isDone()) return;
        // The slot is cleared before the notice, so a delegate that closes the file there does not
        // trigger abortLoading.
        sLoadingFile = nullptr;
        file->finishLoading();
        // The notice may have loaded another file through a nested update.
        if (sLoadingFile) return;
    }
    // One pending file is started per call, taken from the head of the priority-ordered list.
    if (sPendingFileList.count > 0) {
        InputFile* file = sPendingFileList[0];
        sPendingFileList.removeAt(0);
        sLoadingFile = file;
        file->startLoading();
    }
}

void File_Sync() {
    Kernel_Log("file: SYNC");
    while (sPendingFileList.count > 0 || sLoadingFile) {
        InputFile* file = sLoadingFile;
        // Blocking on the platform read keeps the loop from spinning. A finished file is passed
        // straight to File_Update, which sends its notice and starts the next file.
        if (file && !file->isDone()) file->waitForPlatformRead();
        File_Update();
    }
}

int File_GetNumPendingFiles() { return sPendingFileList.count; }

InputFile* File_GetPendingFileAt(int index) {
    return (index >= 0 && index < sPendingFileList.count) ? sPendingFileList[index] : nullptr;
}

InputFile* File_GetLoadingFile() { return sLoadingFile; }

void File_Close(InputFile* file) {
    if (!file) return;
    // Only an unfinished current read needs cancelling; the destructor then takes the file out of
    // the queue.
    if (file == sLoadingFile && !file->isDone()) file->abortLoading();
    delete file;
}

}  // namespace brisvel
