// Data buffers: the reference-counted byte buffer into which every file is read
// and from which resources parse their records (u32 offsets counted from the
// first byte). A buffer can be written to a file plainly or compressed, and a
// compressed buffer can be inflated in place.
//
// Compressed form (written by writeToFileCompressed, read by Decompress):
//   bytes 0-3   u32 little-endian: size of the uncompressed data in bytes
//   bytes 4-    one zlib stream (RFC 1950: 2-byte header, deflate data,
//               4-byte Adler-32), default compression level
// The stream must end (Z_STREAM_END) after exactly the stated number of bytes;
// anything after the end of the stream is ignored.
#pragma once

#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"

struct z_stream_s;

namespace brisvel {

// The largest uncompressed size Decompress accepts (256 MiB).
enum : u32 { kDataMaxDecompressedSize = 0x10000000u };

class Data : public ReferencedObject {
public:
    Data();
    ~Data() override;

    // A new buffer of the given capacity, size 0, alignment 4.
    static Data* CreateEmpty(unsigned capacity);
    static Data* CreateAligned(unsigned alignment, unsigned capacity);
    // The whole file; null (and a log line) when it is missing or unreadable.
    static Data* CreateFromFile(const char* path);
    // Wraps caller memory (not owned, not freed): size = capacity = size.
    static Data* CreateFromMemoryWithoutCopying(const void* bytes, unsigned size);
    // A new owned buffer of the given capacity holding a copy of the bytes
    // (size = capacity; without bytes the buffer stays empty, size 0).
    static Data* CreateWithCopy(const void* bytes, unsigned size);

    // Allocates an owned block of the capacity; size 0.
    void createBuffer(unsigned capacity, unsigned alignment);
    // Grows the block to at least the capacity, keeping the used bytes.
    void expand(unsigned capacity);
    void clear() { size = 0; }
    Data* createDuplicate() const;

    bool writeToFile(const char* path) const;
    bool writeToFileCompressed(const char* path) const;

    // The stated uncompressed size (the first word); 0 when the buffer is
    // shorter than the word.
    unsigned GetDecompressedSize() const;
    // Inflates in place: on success the buffer holds exactly the stated number
    // of bytes. False, buffer unchanged, for a short buffer, a stated size above
    // kDataMaxDecompressedSize or beyond what the stream could hold, a broken
    // stream, or a stream whose length differs from the stated size.
    bool Decompress();
    // The steps of Decompress for callers that inflate into their own memory.
    bool InitDecompress();
    bool DecompressToBuffer(unsigned char* out, unsigned outSize);
    void EndDecompress();

    u8* bytes = nullptr;     // the block
    u32 size = 0;            // bytes in use
    u32 capacity = 0;        // bytes allocated
    u32 alignment = 4;       // alignment of the block
    u8 owns = 0;             // the block was allocated here
    z_stream_s* stream = nullptr;  // inflate state while decompressing
};

}  // namespace brisvel
