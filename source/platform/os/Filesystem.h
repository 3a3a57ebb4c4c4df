// POSIX file-system services for the engine's file module: status queries,
// folders, copying, deleting, temporary files and folder listings.
//
// Every function accepts '/' and '\\' as separators; '\\' is turned into '/'
// before the path reaches the system.
#pragma once

#include <cstdint>
#include <cstdio>

namespace os {

enum { kNativePathMax = 4096 };

// Copies path into out with every '\\' turned into '/'. False when it does not
// fit (out then holds an empty string).
bool ToNativePath(char* out, int size, const char* path);

struct FileStatus {
    uint64_t size;
    int64_t modifiedTime;  // seconds since the epoch
    bool isDirectory;
    bool isRegularFile;
};

// stat(); false when the path cannot be queried.
bool GetFileStatus(const char* path, FileStatus* status);

// fopen() on the native path; null when it fails (errno is kept).
FILE* OpenFile(const char* path, const char* mode);
// open(O_RDONLY | O_CLOEXEC) on the native path; -1 when it fails.
int OpenFileForReading(const char* path);
void CloseFileDescriptor(int fd);

// mkdir(); *error gets errno on failure (0 on success).
bool MakeDirectory(const char* path, int* error);
// Removes a folder and everything in it without a shell. False when the path is
// not a folder or something could not be removed.
bool RemoveDirectoryTree(const char* path);
// Copies a regular file, replacing the target.
bool CopyRegularFile(const char* from, const char* to);
// unlink(): false when it fails.
bool DeleteFile(const char* path);
// rename(): replaces the target in one step on the same file system.
bool RenameFile(const char* from, const char* to);
// Gives the target the permission bits of the source.
bool CopyFileMode(const char* from, const char* to);
// Flushes a stream and its file to the disk.
bool FlushFileToDisk(FILE* file);

// Creates a new empty file with a unique name "<dir>/<prefix>XXXXXX" and puts
// its path in out. dir null: $TMPDIR, else /tmp. False when it cannot be
// created or its path does not fit (nothing is left behind then).
bool CreateTemporaryFile(char* out, int size, const char* dir, const char* prefix);

// getcwd(); false when it fails or does not fit.
bool GetWorkingDirectory(char* out, int size);

// Lists the entries of a folder (without "." and ".."), sorted by name. The
// callback gets each name and whether it is a folder (symbolic links are
// followed). Returns false when the folder cannot be opened; *error gets errno.
typedef void (*ListDirectoryCallback)(void* user, const char* name, bool isDirectory);
bool ListDirectory(const char* path, ListDirectoryCallback callback, void* user, int* error);

// The device and inode of a path (following links): the identity of a folder.
bool GetFileIdentity(const char* path, uint64_t* device, uint64_t* inode);

}  // namespace os
