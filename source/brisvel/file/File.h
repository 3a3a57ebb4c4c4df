// The file module: the asynchronous file queue (File_Begin/End/Update/Sync),
// the per-user save folder and the local file services.
//
// Paths are written with '/'; '/' and '\\' are both accepted on input.
#pragma once

#include "brisvel/file/FilePath.h"
#include "brisvel/file/InputFile.h"
#include "brisvel/kernel/Kernel.h"

namespace brisvel {

void File_Begin(const KernelConfig& config);
void File_End();
// Polls the file being read, hands a finished file to its delegate and starts
// the next one. Called by Kernel_Update.
void File_Update();
// Reads every queued file, including the one being read, before it returns.
void File_Sync();

// The save folder: "<per-user folder>/<application name>", created at start.
void File_BeginPlatform(const KernelConfig& config);
const char* File_GetSaveDataDirectory();
const char* File_GetConfigDirectory();

// The working directory (kFilePathMax bytes); stops the program when it cannot
// be read.
void File_GetWorkingDirectory(char* out);
bool File_DoesLocalFileExist(const char* path);
// The size in bytes, 0 when the file cannot be queried.
u32 File_GetSize(const char* path);
// Seconds since the epoch, -1 when the file cannot be queried.
i64 File_GetModifiedTime(const char* path);
bool File_DoesDirectoryExist(const char* path);
// Creates the folder and every missing parent.
bool File_CreateDirectoryChain(const char* path);
// Removes a folder and all it holds (no shell is involved).
bool File_DeleteLocalDirectory(const char* path);
// Copies a file, replacing the target.
bool File_CopyLocalFile(const char* from, const char* to);
bool File_DeleteLocalFile(const char* path);
// Creates a new empty temporary file and gives its path.
bool File_GetTempFilePath(char* out, unsigned size);

}  // namespace brisvel
