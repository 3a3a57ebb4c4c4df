/*
 * Reads and writes the save container laid out in the header: a fixed header holding a version, a
 * title, a description and an offset and size for an icon blob and a data blob, followed by the
 * blob bytes. writeToMemory fills a zeroed header and appends the icon, then the data.
 * readFromMemory checks the version, identifier, sizes and offsets before it changes anything, so
 * refused bytes leave the object as it was. writeToFile and readFromFile wrap these two, and the
 * object holds one reference to each blob it keeps.
 */
#include "brisvel/social/MetaSaveFile.h"

#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/LittleEndian.h"
#include "brisvel/util/String.h"
#include "platform/os/Filesystem.h"

namespace brisvel {

namespace {

// Byte offsets of the header fields: the title spans bytes 4 to 35 and the description bytes 36 to
// 99, the same widths as the class's arrays.
enum {
    kOffsetVersion = 0,
    kOffsetTitle = 4,
    kOffsetDescription = 36,
    kOffsetIconOffset = 100,
    kOffsetIconSize = 104,
    kOffsetDataOffset = 108,
    kOffsetDataSize = 112,
    kOffsetIdentifier = 116,
};

// Copies a fixed-size text field of the file, which need not hold its NUL.
void CopyField(char* out, int outSize, const unsigned char* field, int fieldSize) {
    // Stops at the first NUL, at the field's end, or one byte short of the output so the
    // terminator fits; a 32-byte title with no NUL copied into a 32-byte array keeps 31
    // characters.
    int length = 0;
    while (length < fieldSize && length < outSize - 1 && field[length]) ++length;
    std::memcpy(out, field, size_t(length));
    out[length] = 0;
}

// A missing blob counts as size 0, which both writer and reader treat as no blob.
u32 BlobSize(const Data* blob) { return blob ? blob->size : 0; }

// True when a blob of the given size at the given offset lies in the bytes.
bool BlobFits(u32 offset, u32 size, unsigned total) { return size == 0 || u64(offset) + u64(size) <= u64(total); }

}  // namespace

// Empty texts, so the getters return valid strings before any set or read.
MetaSaveFile::MetaSaveFile() {
    title[0] = 0;
    description[0] = 0;
}

MetaSaveFile::MetaSaveFile(const char* titleText, const char* descriptionText, Data* iconBlob, Data* dataBlob)
    : MetaSaveFile() {
    setTitle(titleText);
    setDescription(descriptionText);
    setIconData(iconBlob);
    setSaveData(dataBlob);
}

MetaSaveFile::~MetaSaveFile() {
    SafeRelease(icon);
    SafeRelease(data);
}

// A null text is stored as empty.
void MetaSaveFile::setTitle(const char* text) { String_Copy(title, text ? text : "", int(sizeof(title))); }

void MetaSaveFile::setDescription(const char* text) {
    String_Copy(description, text ? text : "", int(sizeof(description)));
}

// The new reference is taken before the old one is released, so passing the blob already held
// never frees it in between.
void MetaSaveFile::setIconData(Data* blob) {
    if (blob) blob->addReference();
    SafeRelease(icon);
    icon = blob;
}

void MetaSaveFile::setSaveData(Data* blob) {
    if (blob) blob->addReference();
    SafeRelease(data);
    data = blob;
}

Data* MetaSaveFile::writeToMemory() const {
    u32 iconSize = BlobSize(icon);
    u32 dataSize = BlobSize(data);
    // Refused before anything is allocated, because readFromMemory would reject these sizes.
    if (iconSize > kMaxIconSize || dataSize > kMaxDataSize) {
        Kernel_Log("SaveFile: invalid data size");
        return nullptr;
    }
    u32 total = kHeaderSize + iconSize + dataSize;
    Data* out = Data::CreateEmpty(total);
    u8* bytes = out->bytes;
    // Zeroing the header leaves unused text bytes as terminators and the offset of an absent blob
    // at 0; the bytes after the header are all overwritten by the blobs.
    std::memset(bytes, 0, kHeaderSize);
    LittleEndian_WriteU32(bytes + kOffsetVersion, kVersion);
    std::memcpy(bytes + kOffsetTitle, title, std::strlen(title));
    std::memcpy(bytes + kOffsetDescription, description, std::strlen(description));
    if (iconSize > 0) {
        LittleEndian_WriteU32(bytes + kOffsetIconOffset, kHeaderSize);
        LittleEndian_WriteU32(bytes + kOffsetIconSize, iconSize);
        std::memcpy(bytes + kHeaderSize, icon->bytes, iconSize);
    }
    if (dataSize > 0) {
        // The data follows the icon: a 500-byte icon puts the data at 620.
        LittleEndian_WriteU32(bytes + kOffsetDataOffset, kHeaderSize + iconSize);
        LittleEndian_WriteU32(bytes + kOffsetDataSize, dataSize);
        std::memcpy(bytes + kHeaderSize + iconSize, data->bytes, dataSize);
    }
    LittleEndian_WriteU32(bytes + kOffsetIdentifier, kIdentifier);
    out->size = total;
    return out;
}

bool MetaSaveFile::readFromMemory(const unsigned char* bytes, unsigned size) {
    if (!bytes || size < kHeaderSize) return false;
    u32 version = LittleEndian_ReadU32(bytes + kOffsetVersion);
    u32 iconOffset = LittleEndian_ReadU32(bytes + kOffsetIconOffset);
    u32 iconSize = LittleEndian_ReadU32(bytes + kOffsetIconSize);
    u32 dataOffset = LittleEndian_ReadU32(bytes + kOffsetDataOffset);
    u32 dataSize = LittleEndian_ReadU32(bytes + kOffsetDataSize);
    // Version 1 files carry no identifier, so the identifier is checked only for version 2.
    if (version != 1 && version != 2) {
        Kernel_Log("SaveFile: invalid version");
        return false;
    }
    if (version == 2 && LittleEndian_ReadU32(bytes + kOffsetIdentifier) != kIdentifier) {
        Kernel_Log("SaveFile: invalid identifier");
        return false;
    }
    if (iconSize > kMaxIconSize || dataSize > kMaxDataSize) {
        Kernel_Log("SaveFile: invalid data size");
        return false;
    }
    // BlobFits sums in 64 bits, so an offset near the top of the u32 range cannot wrap into the
    // buffer; a size of 0 passes whatever its offset.
    if (!BlobFits(iconOffset, iconSize, size) || !BlobFits(dataOffset, dataSize, size)) {
        Kernel_Log("SaveFile: invalid data offset");
        return false;
    }
    Kernel_Log("MSF %x %x %x %x %x", version, iconOffset, iconSize, dataOffset, dataSize);

    CopyField(title, int(sizeof(title)), bytes + kOffsetTitle, 32);
    CopyField(description, int(sizeof(description)), bytes + kOffsetDescription, 64);
    // Both blobs are dropped first, so a size of 0 leaves that member null.
    SafeRelease(icon);
    SafeRelease(data);
    if (iconSize > 0) icon = Data::CreateWithCopy(bytes + iconOffset, iconSize);
    if (dataSize > 0) data = Data::CreateWithCopy(bytes + dataOffset, dataSize);
    return true;
}

bool MetaSaveFile::writeToFile(const char* path) const {
    Data* buffer = writeToMemory();
    if (!buffer) return false;
    bool ok = os::WriteFileAtomically(path, buffer->bytes, buffer->size);
    if (!ok) Kernel_Log("SaveFile: failed to write %s", path);
    buffer->release();
    return ok;
}

bool MetaSaveFile::readFromFile(const char* path) {
    // Only a regular file no larger than the largest container is read.
    os::FileStatus status;
    bool isFile = os::GetFileStatus(path, &status) && status.isRegularFile;
    // Larger files are refused before reading; a path that is not a regular file reaches the
    // read-failure log instead.
    if (isFile && status.size > kMaxFileSize) {
        Kernel_Log("SaveFile: file too large %s", path);
        return false;
    }
    Data* buffer = isFile ? Data::CreateFromFile(path) : nullptr;
    if (!buffer) {
        Kernel_Log("SaveFile: failed to read %s", path);
        return false;
    }
    bool ok = buffer->size >= kHeaderSize && readFromMemory(buffer->bytes, buffer->size);
    buffer->release();
    return ok;
}

}  // namespace brisvel
