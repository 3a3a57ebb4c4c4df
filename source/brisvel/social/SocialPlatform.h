// Services the social layer takes from the rest of the engine and the operating
// system: a reference-counted byte buffer, the per-user save-data folder, whole
// file reads, crash-safe whole file writes, folder listings, file deletion and
// the account's user name.
//
// They are kept together here, behind a small surface, so that they can be
// bound to the engine's file module (brisvel::Data, File_GetSaveDataDirectory,
// Directory, File_DeleteLocalFile) and the os layer in one place.
#pragma once

#include <string>
#include <vector>

#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

namespace social_local {

// A reference-counted byte buffer: a block of `capacity` bytes of which the
// first `size` are in use. Created with a reference count of 1; release() frees
// it at the last reference. Same surface as the engine's brisvel::Data for the
// parts used here (CreateEmpty, createDuplicate, bytes, size, capacity).
class Data : public ReferencedObject {
public:
    Data() = default;
    ~Data() override;

    // An empty buffer (size 0) with room for `capacity` bytes.
    static Data* CreateEmpty(unsigned capacity);
    // A new buffer with the same capacity and a copy of the bytes in use.
    Data* createDuplicate() const;

    u8* bytes = nullptr;
    u32 size = 0;
    u32 capacity = 0;
};

}  // namespace social_local

using social_local::Data;

namespace socialfs {

// A new buffer holding a copy of the bytes (an empty one for size 0).
Data* CreateDataWithCopy(const void* bytes, u32 size);

// The per-user save-data folder ("<local application data>/velmorack"),
// created when missing. Empty when no such folder can be found or made.
std::string GetSaveDataDirectory();

enum ReadResult { kReadOk = 0, kReadMissing, kReadTooLarge, kReadFailed };

// Reads a whole regular file of at most maxSize bytes into a new buffer.
ReadResult ReadWholeFile(const char* path, u32 maxSize, Data** out);

// Writes the bytes to a temporary file next to the path, flushes it to the
// disk and renames it over the path, so the file is either the old one or the
// new one whole, never torn. False (and the old file untouched) on any error.
bool WriteFileAtomically(const char* path, const void* bytes, u32 size);

// The size of a regular file; false when it is missing or not a regular file.
bool GetFileSize(const char* path, u64* size);

// Deletes a file. True when it is gone afterwards; *wasMissing tells whether
// there was nothing to delete.
bool DeleteFile(const char* path, bool* wasMissing);

// Renames a file (replacing the target).
bool RenameFile(const char* from, const char* to);

// The names of the regular files in a folder, in byte order.
bool ListFiles(const char* folder, std::vector<std::string>* names);

// The current account's user name (getpwuid_r). False with the system error
// in *error when it cannot be found.
bool GetOsUserName(char* out, int size, int* error);

}  // namespace socialfs

}  // namespace brisvel
