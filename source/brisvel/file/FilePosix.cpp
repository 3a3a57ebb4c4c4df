// The platform side of the file module on POSIX: the save folder, status
// queries, folders, copies, deletes, temporary files, and the asynchronous read
// of a queued file (one POSIX AIO request per file, read in chunks of 16 MiB).
#include <cerrno>

#include "brisvel/file/Data.h"
#include "brisvel/file/File.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/String.h"
#include "platform/os/AsyncRead.h"
#include "platform/os/Filesystem.h"
#include "platform/os/Os.h"

namespace brisvel {

namespace {

// Capacity of the save-folder buffer; File_BeginPlatform formats "folder/applicationName" into a
// buffer of this size.
enum { kSaveDirectorySize = 256 };
const u32 kReadChunkSize = 0x1000000;  // 16 MiB

// Stays empty when no application name or per-user folder is available. File_GetSaveDataDirectory
// and File_GetConfigDirectory both return it.
char sSaveDataDirectory[kSaveDirectorySize] = "";

// A local file read by one asynchronous request at a time.
class InputFilePosix : public InputFile {
public:
    // The request is initialised here, so the destructor and cancelPlatformRead can act on it even
    // if no read was ever started.
    InputFilePosix(const char* filePath, u32 fileSize) : InputFile(filePath, fileSize) { os::AsyncRead_Init(&request); }

    ~InputFilePosix() override {
        // The system may still be writing into the buffer: stop it before the
        // buffer (released by the base destructor) and the descriptor go.
        os::AsyncRead_CancelAndWait(&request);
        os::CloseFileDescriptor(fd);
    }

protected:
    void startPlatformRead() override {
        // The descriptor is opened only when none is held yet, so a read started again on the same
        // object reuses it.
        if (fd < 0) fd = os::OpenFileForReading(path.path);
        if (fd < 0) Kernel_Panic("ERROR file: could not open file %s", path.path);
        // The buffer is chosen before any size check. A zero-byte file still gets a (shared or
        // new) buffer and is marked done at once, with no request issued.
        initDataAligned(4, size);
        if (size == 0) {
            done = 1;
            return;
        }
        readChunkAsync();
    }

    void pollPlatformRead() override {
        size_t bytes = 0;
        int error = 0;
        switch (os::AsyncRead_Poll(&request, &bytes, &error)) {
            case os::kAsyncReadIdle:
            case os::kAsyncReadPending:
                return;
            case os::kAsyncReadFailed:
                Kernel_Log("file: reading %s failed (error %d)", path.path, error);
                Kernel_Panic("file: failed to read file");
            case os::kAsyncReadFinished:
                break;
        }
        // A finished request that delivered nothing means end of file was reached short of the
        // expected size.
        if (bytes == 0) {
            // The file ended before the size it had when it was opened.
            Kernel_Log("file: %s ended after %u of %u bytes", path.path, data->size, size);
            Kernel_Panic("file: failed to read file");
        }
        // The sum is widened to 64 bits so data->size plus bytes cannot wrap. Example for 40 MiB:
        // chunks finish at 16 and 32 MiB and start new reads; the 8 MiB third chunk reaches 40,
        // which is not below size, so done is set.
        if (u64(data->size) + bytes < size) {
            data->size += u32(bytes);
            readChunkAsync();
        } else {
            data->size = size;
            done = 1;
        }
    }

    void cancelPlatformRead() override { os::AsyncRead_CancelAndWait(&request); }

    void waitForPlatformRead() override { os::AsyncRead_Wait(&request); }

private:
    void readChunkAsync() {
        // The chunk is the rest of the file, capped at 16 MiB. A short completion only moves
        // data->size, and the next chunk resumes from there.
        u32 missing = size - data->size;
        u32 chunk = missing < kReadChunkSize ? missing : kReadChunkSize;
        int error = 0;
        // The buffer offset and the file offset are both data->size, so byte n of the file lands
        // at data->bytes[n].
        if (!os::AsyncRead_Start(&request, fd, data->bytes + data->size, chunk, i64(data->size), &error))
            Kernel_Panic("file: failed to start loading %s (0x%x, %d)", path.path, unsigned(error), int(chunk));
    }

    int fd = -1;
    os::AsyncRead request;
};

}  // namespace

InputFile* File_OpenLocalFile(const char* path) {
    os::FileStatus status;
    if (!path || !os::GetFileStatus(path, &status)) {
        Kernel_Log("file: could not stat file %s", path ? path : "(null)");
        return nullptr;
    }
    if (!status.isRegularFile) {
        Kernel_Log("file: %s is not a regular file", path);
        return nullptr;
    }
    // InputFile keeps its size as u32, so larger files are refused here rather than truncated.
    if (status.size > 0xFFFFFFFFull) {
        Kernel_Log("file: %s is too large to read", path);
        return nullptr;
    }
    return new InputFilePosix(path, u32(status.size));
}

void File_BeginPlatform(const KernelConfig& config) {
    // Cleared first, so a begin that fails on either check leaves no folder from an earlier begin.
    sSaveDataDirectory[0] = '\0';
    if (!config.applicationName) {
        Kernel_Log("file: no save directory!");
        return;
    }
    char folder[kSaveDirectorySize];
    if (!os::GetLocalAppDataFolder(folder, sizeof(folder))) {
        Kernel_Log("file: no per-user folder; no save directory!");
        return;
    }
    String_MustPrintf(sSaveDataDirectory, kSaveDirectorySize, "%s/%s", folder, config.applicationName);
    File_CreateDirectoryChain(sSaveDataDirectory);
    Kernel_Log("file: save data directory is %s", sSaveDataDirectory);
}

const char* File_GetSaveDataDirectory() { return sSaveDataDirectory; }

const char* File_GetConfigDirectory() { return sSaveDataDirectory; }

void File_GetWorkingDirectory(char* out) {
    // The caller's buffer must hold kFilePathMax characters.
    if (!os::GetWorkingDirectory(out, kFilePathMax))
        Kernel_Panic("file: failed to get working directory (0:0x%x)", unsigned(errno));
}

// Only existence is asked, so no status structure is passed.
bool File_DoesLocalFileExist(const char* path) { return os::GetFileStatus(path, nullptr); }

u32 File_GetSize(const char* path) {
    os::FileStatus status;
    if (!os::GetFileStatus(path, &status)) return 0;
    // Sizes above the u32 range are clamped to its maximum. A failed query returns 0, which reads
    // the same as an empty file.
    return status.size > 0xFFFFFFFFull ? 0xFFFFFFFFu : u32(status.size);
}

i64 File_GetModifiedTime(const char* path) {
    os::FileStatus status;
    // -1 marks a failed query.
    if (!os::GetFileStatus(path, &status)) return -1;
    return status.modifiedTime;
}

bool File_DoesDirectoryExist(const char* path) {
    os::FileStatus status;
    return os::GetFileStatus(path, &status) && status.isDirectory;
}

bool File_CreateDirectoryChain(const char* path) { return os::CreateFolderTree(path); }

bool File_DeleteLocalDirectory(const char* path) {
    if (!os::RemoveDirectoryTree(path)) {
        Kernel_Log("file: failed to delete directory %s", path ? path : "(null)");
        return false;
    }
    return true;
}

bool File_CopyLocalFile(const char* from, const char* to) {
    if (!os::CopyRegularFile(from, to)) {
        Kernel_Log("file: error copying %s to %s", from ? from : "(null)", to ? to : "(null)");
        return false;
    }
    return true;
}

bool File_DeleteLocalFile(const char* path) {
    if (!os::DeleteFile(path)) {
        Kernel_Log("file: failed to delete file at %s", path ? path : "(null)");
        return false;
    }
    return true;
}

bool File_GetTempFilePath(char* out, unsigned size) {
    if (!out || size == 0) return false;
    // The unsigned size is clamped to the largest int before it is passed on.
    return os::CreateTemporaryFile(out, int(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), nullptr, "foo");
}

}  // namespace brisvel
