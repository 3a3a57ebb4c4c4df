// The save container: a 120-byte header with a title and a description,
// followed by an optional icon blob and an optional data blob.
//
// File layout (little-endian):
//   0   u32 version (2; version 1 is read too)
//   4   char title[32]
//   36  char description[64]
//   100 u32 icon offset (0: none)     104 u32 icon size (at most 0xFFFFF)
//   108 u32 data offset (0: none)     112 u32 data size (at most 0x1FFFFFF)
//   116 u32 identifier 0x66736D61 ("amsf")
//   120 icon bytes, then data bytes
#pragma once

#include "brisvel/file/Data.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

class MetaSaveFile {
public:
    enum : u32 {
        kVersion = 2,
        kHeaderSize = 120,
        kIdentifier = 0x66736D61,
        kMaxIconSize = 0xFFFFF,
        kMaxDataSize = 0x1FFFFFF,
        // The largest container the writer makes.
        kMaxFileSize = kHeaderSize + kMaxIconSize + kMaxDataSize,
    };

    MetaSaveFile();
    // Copies the strings (31 and 63 characters at most) and takes a reference
    // to each non-null blob.
    MetaSaveFile(const char* title, const char* description, Data* icon, Data* data);
    ~MetaSaveFile();
    MetaSaveFile(const MetaSaveFile&) = delete;
    MetaSaveFile& operator=(const MetaSaveFile&) = delete;

    const char* getTitle() const { return title; }
    const char* getDescription() const { return description; }
    Data* getIconData() const { return icon; }
    Data* getSaveData() const { return data; }
    void setTitle(const char* text);
    void setDescription(const char* text);
    // Release the old blob and take a reference to the new one (null: none).
    void setIconData(Data* blob);
    void setSaveData(Data* blob);

    // A new buffer holding the container; null when a blob is larger than the
    // format allows (such a file could not be read back).
    Data* writeToMemory() const;
    // Reads a container. On failure nothing changes; on success the title,
    // description and both blobs are those of the bytes (a blob of size 0 is
    // none).
    bool readFromMemory(const unsigned char* bytes, unsigned size);
    // Writes the container whole (through a temporary file and a rename).
    bool writeToFile(const char* path) const;
    bool readFromFile(const char* path);

private:
    char title[32];
    char description[64];
    Data* icon = nullptr;
    Data* data = nullptr;
};

}  // namespace brisvel
