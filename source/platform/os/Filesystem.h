// POSIX file-system services for the engine's file module: status queries,
// folders, copying, deleting, crash-safe file replacement, temporary files and
// folder listings.
//
// Every function accepts '/' and '\\' as separators; '\\' is turned into '/'
// before the path reaches the system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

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
// Moves a file or folder aside to the first name that nothing holds among
// "<to>", "<to>.1", "<to>.2", ... "<to>.99", never replacing what is there.
// chosen (size bytes; may be null) receives the name used. False (errno set:
// EEXIST when every name is taken) when it stays where it is.
//
// The move is renameat2() with RENAME_NOREPLACE. Where the file system, the
// kernel or a system-call filter refuses that call, a file is linked to the new name and unlinked from the old one,
// and a folder is renamed once the name is seen to be free.
bool MoveToFreeName(const char* from, const char* to, char* chosen, int size);
// Tests take the way of a system that refuses RENAME_NOREPLACE with this errno
// (EINVAL, ENOSYS or EPERM); 0 gives the real call back.
void SetNoReplaceRenameRefused(int error);
// Gives the target the permission bits of the source.
bool CopyFileMode(const char* from, const char* to);

// Crash-safe replacement of a whole file. The new contents are written to a
// temporary file in the target's folder; the commit flushes it to the disk,
// renames it over the target in one step and syncs the folder, so that the
// rename itself survives a crash. Until the rename the target is untouched, and
// after a commit or an abort (successful or not) no temporary file is left.
//
//     FileReplacement r;
//     if (!FileReplacement_Begin(&r, path, nullptr, false)) ... r.error
//     ... write to r.file ...
//     if (!FileReplacement_Commit(&r)) ... r.error
struct FileReplacement {
    FILE* file;      // the temporary file, open for writing; null once closed
    int error;       // errno of the first failure; 0 while none
    bool keepMode;   // the new file takes the permission bits of the one it replaces
    bool finished;   // the temporary file is flushed, synced and closed
    char path[kNativePathMax];      // the target (native)
    char tempPath[kNativePathMax];  // the temporary file ("" when there is none)
};

// Creates the temporary file and opens it for writing. tempPrefix null: it is
// "<path>.tmp" (one left behind by an earlier crash is overwritten), created
// with mode 0666 less the umask; otherwise a new file with a unique name
// "<folder of path>/<tempPrefix>XXXXXX" and mode 0600. keepMode: at the commit
// the new file takes the permission bits of the file it replaces, when there is
// one. False (error set, nothing left behind) when it cannot be created.
bool FileReplacement_Begin(FileReplacement* r, const char* path, const char* tempPrefix, bool keepMode);
// Writes bytes to the temporary file; false (error set) on a short write.
bool FileReplacement_Write(FileReplacement* r, const void* bytes, size_t size);
// Flushes the temporary file to the disk and closes it. False (error set) when
// the stream saw a write error or the flush fails; the temporary file is then
// removed. Lets a caller act between the finished file and the rename.
bool FileReplacement_Finish(FileReplacement* r);
// Finishes the temporary file (when not yet done), renames it over the target
// and syncs the folder. False (error set, target untouched, temporary file
// removed) on any failure.
bool FileReplacement_Commit(FileReplacement* r);
// Closes and removes the temporary file; nothing happens when there is none.
void FileReplacement_Abort(FileReplacement* r);

// Replaces a whole file with the bytes through a FileReplacement whose
// temporary file is "<path>.tmp". False (*error gets errno when given) on any
// failure, the old file then untouched.
bool WriteFileAtomically(const char* path, const void* bytes, size_t size, int* error = nullptr);

// Creates a new empty file with a unique name "<dir>/<prefix>XXXXXX" and puts
// its path in out. dir null: $TMPDIR, else /tmp. False when it cannot be
// created or its path does not fit (nothing is left behind then).
bool CreateTemporaryFile(char* out, int size, const char* dir, const char* prefix);

// Reads a whole file into *out (emptied first), following links. False (errno
// set; EFBIG when it holds more than maxBytes) when it cannot be opened or read
// to its end: a read error is never taken for the end of the file.
bool ReadWholeFile(const char* path, size_t maxBytes, std::vector<unsigned char>* out);

// An anonymous in-memory file holding the bytes, for a reader that takes only
// a path: returns its descriptor (close it when done; the file goes with it)
// and puts a path that opens it ("/proc/self/fd/N") in path. -1 (errno set)
// when none can be made or that path does not open.
int MakeMemoryFile(const char* name, const void* bytes, size_t size, char* path, int pathSize);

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
