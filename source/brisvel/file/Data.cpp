/*
 * Keeps a byte block that is either allocated here (owns set) or wrapped from the caller. Only
 * owned blocks are freed, which happens in the destructor, createBuffer, expand and Decompress.
 * writeToFileCompressed stores a 4-byte little-endian size followed by one zlib stream, and
 * Decompress reads that form back. It checks the stated size, then runs InitDecompress,
 * DecompressToBuffer and EndDecompress in that order, with stream holding the inflate state
 * between them, and swaps in the inflated block only on success.
 */
#include "brisvel/file/Data.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/util/LittleEndian.h"
#include "platform/os/Filesystem.h"

namespace brisvel {

namespace {

// The zlib version the engine asks for; zlib accepts any 1.x here.
const char* const kZlibVersion = "1.2.3";
// Size of the output chunk (256 KiB) that deflate fills before each fwrite.
const unsigned kCompressWindow = 262144;
// Deflate never packs more than 1032 bytes into one byte of its stream.
const u64 kMaxDeflateRatio = 1032;

u8* AllocateBlock(unsigned capacity, unsigned alignment) {
    // A block of at least one byte, so a buffer of capacity 0 still has a valid
    // pointer to hand to memcpy and zlib.
    size_t bytes = capacity > 0 ? capacity : 1;
    return static_cast<u8*>(Memory_AllocAligned(alignment, bytes, __FILE__, __LINE__));
}

}  // namespace

Data::Data() = default;

// Ends any inflate left open. A wrapped block (owns 0) is left to its caller.
Data::~Data() {
    EndDecompress();
    if (owns && bytes) Memory_Free(bytes);
    bytes = nullptr;
}

Data* Data::CreateEmpty(unsigned capacity) { return CreateAligned(4, capacity); }

Data* Data::CreateAligned(unsigned alignment, unsigned capacity) {
    Data* data = new Data();
    data->createBuffer(capacity, alignment);
    return data;
}

Data* Data::CreateFromFile(const char* path) {
    os::FileStatus status;
    if (!os::GetFileStatus(path, &status)) {
        Kernel_Log("data: file does not exist: '%s'", path);
        return nullptr;
    }
    // The size fields are 32-bit, so a file larger than 0xFFFFFFFF bytes is refused before it is
    // opened.
    if (status.isDirectory || status.size > 0xFFFFFFFFull) {
        Kernel_Log("data: could not read file '%s'", path);
        return nullptr;
    }
    FILE* file = os::OpenFile(path, "rb");
    if (!file) {
        Kernel_Log("data: could not open file '%s'", path);
        return nullptr;
    }
    unsigned size = unsigned(status.size);
    Data* data = CreateEmpty(size);
    // A zero-length file skips fread and yields an empty buffer.
    size_t read = size > 0 ? std::fread(data->bytes, 1, size, file) : 0;
    std::fclose(file);
    if (read != size) {
        Kernel_Log("data: read %u of %u bytes of '%s'", unsigned(read), size, path);
        data->release();
        return nullptr;
    }
    data->size = size;
    return data;
}

Data* Data::CreateFromMemoryWithoutCopying(const void* bytes, unsigned size) {
    Data* data = new Data();
    data->bytes = static_cast<u8*>(const_cast<void*>(bytes));
    data->size = size;
    data->capacity = size;
    // With owns 0 the destructor never frees the caller's memory; expand later copies it into an
    // owned block.
    data->owns = 0;
    return data;
}

Data* Data::CreateWithCopy(const void* bytes, unsigned size) {
    Data* data = CreateEmpty(size);
    if (size > 0 && bytes) {
        std::memcpy(data->bytes, bytes, size);
        data->size = size;
    }
    return data;
}

void Data::createBuffer(unsigned newCapacity, unsigned newAlignment) {
    if (owns && bytes) Memory_Free(bytes);
    // An alignment of 0 falls back to 4. The old owned block is freed and its contents are lost.
    alignment = newAlignment ? newAlignment : 4;
    bytes = AllocateBlock(newCapacity, alignment);
    size = 0;
    capacity = newCapacity;
    owns = 1;
}

void Data::expand(unsigned newCapacity) {
    // Never shrinks. A Data without a block gets one even when the capacity already suffices.
    // Example: a wrapped 100-byte buffer expanded to 200 gets a new owned 200-byte block holding
    // the 100 bytes, and the caller's memory is left alone.
    if (newCapacity <= capacity && bytes) return;
    u8* block = AllocateBlock(newCapacity, alignment);
    if (size > 0) std::memcpy(block, bytes, size);
    if (owns && bytes) Memory_Free(bytes);
    bytes = block;
    capacity = newCapacity;
    owns = 1;
}

Data* Data::createDuplicate() const {
    Data* copy = CreateAligned(alignment, capacity > size ? capacity : size);
    if (size > 0) std::memcpy(copy->bytes, bytes, size);
    copy->size = size;
    return copy;
}

bool Data::writeToFile(const char* path) const {
    FILE* file = os::OpenFile(path, "wb");
    if (!file) {
        Kernel_Log("data: could not create file %s", path);
        return false;
    }
    size_t written = size > 0 ? std::fwrite(bytes, 1, size, file) : 0;
    // The fclose result is checked because buffered bytes are only flushed there.
    bool closed = std::fclose(file) == 0;
    if (written != size || !closed) {
        Kernel_Log("data: failed to write %u bytes to %s (%u)", size, path, unsigned(written));
        return false;
    }
    return true;
}

bool Data::writeToFileCompressed(const char* path) const {
    FILE* file = os::OpenFile(path, "wb");
    if (!file) {
        Kernel_Log("data: could not create file %s", path);
        return false;
    }
    u8 word[4];
    LittleEndian_WriteU32(word, size);
    if (std::fwrite(word, 1, 4, file) != 4) {
        Kernel_Log("data: Error writing compressed data\n");
        std::fclose(file);
        return false;
    }
    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    if (deflateInit_(&zs, Z_DEFAULT_COMPRESSION, kZlibVersion, int(sizeof(z_stream))) != Z_OK) {
        Kernel_Log("data: unable to init zlib\n");
        std::fclose(file);
        return false;
    }
    u8* window = static_cast<u8*>(Memory_Alloc(kCompressWindow, __FILE__, __LINE__));
    // zlib gets a valid input pointer even for an empty buffer, with avail_in 0.
    static u8 sEmpty = 0;
    zs.next_in = size > 0 ? bytes : &sEmpty;
    zs.avail_in = size;
    bool ok = true;
    for (;;) {
        zs.next_out = window;
        zs.avail_out = kCompressWindow;
        // All input is available from the start, so each call passes Z_FINISH. Z_BUF_ERROR only
        // means that the window filled or that nothing could move.
        int result = deflate(&zs, Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            ok = false;
            break;
        }
        size_t produced = kCompressWindow - zs.avail_out;
        if (std::fwrite(window, 1, produced, file) != produced || std::ferror(file)) {
            ok = false;
            break;
        }
        if (result == Z_STREAM_END) break;
        if (result == Z_BUF_ERROR && produced == 0) {
            ok = false;  // no progress possible
            break;
        }
    }
    deflateEnd(&zs);
    Memory_Free(window);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) Kernel_Log("data: Error writing compressed data\n");
    return ok;
}

unsigned Data::GetDecompressedSize() const {
    // The word is returned as stated, without checks; Decompress validates it.
    if (!bytes || size < 4) return 0;
    return LittleEndian_ReadU32(bytes);
}

bool Data::InitDecompress() {
    EndDecompress();
    if (!bytes || size < 4) return false;
    z_stream* zs = new z_stream;
    std::memset(zs, 0, sizeof(*zs));
    if (inflateInit_(zs, kZlibVersion, int(sizeof(z_stream))) != Z_OK) {
        delete zs;
        return false;
    }
    // Input starts after the 4-byte size header. The stream belongs to this Data until
    // EndDecompress.
    zs->next_in = bytes + 4;
    zs->avail_in = size - 4;
    stream = zs;
    return true;
}

bool Data::DecompressToBuffer(unsigned char* out, unsigned outSize) {
    if (!stream || !out) return false;
    stream->next_out = out;
    stream->avail_out = outSize;
    for (;;) {
        int result = inflate(stream, Z_NO_FLUSH);
        // Success needs the stream to end after exactly outSize bytes. A shorter stream ends with
        // a smaller total_out; a longer one fills out and then stops with Z_BUF_ERROR.
        if (result == Z_STREAM_END) return stream->total_out == outSize;
        if (result != Z_OK) return false;  // broken stream, or no room / no input left
    }
}

void Data::EndDecompress() {
    if (!stream) return;
    inflateEnd(stream);
    delete stream;
    stream = nullptr;
}

bool Data::Decompress() {
    if (!bytes || size < 4) {
        Kernel_Log("data: compressed data too short (%u bytes)", size);
        return false;
    }
    unsigned stated = GetDecompressedSize();
    u64 packed = u64(size) - 4;
    // Example: a 14-byte buffer (10 packed bytes) may state at most 10*1032+4096 = 14416 bytes.
    // Anything larger cannot come from so short a stream and is refused before any allocation.
    if (stated > kDataMaxDecompressedSize || u64(stated) > packed * kMaxDeflateRatio + 4096) {
        Kernel_Log("data: compressed data states an impossible size %u (%u bytes packed)", stated, unsigned(packed));
        return false;
    }
    if (!InitDecompress()) return false;
    // Inflating into a new block leaves the current bytes untouched if the stream turns out
    // broken.
    u8* block = AllocateBlock(stated, alignment);
    bool ok = DecompressToBuffer(block, stated);
    EndDecompress();
    if (!ok) {
        Kernel_Log("data: compressed data is corrupt or not %u bytes long", stated);
        Memory_Free(block);
        return false;
    }
    // A wrapped block is replaced by the owned one and left to its caller.
    if (owns && bytes) Memory_Free(bytes);
    bytes = block;
    size = stated;
    capacity = stated;
    owns = 1;
    return true;
}

}  // namespace brisvel
