// The byte buffer that images are encoded into: a reference-counted block with
// a used size and a capacity, written to a file in one piece.
//
// It carries the members of the engine's data buffer that the image code uses
// (CreateEmpty, bytes, size, capacity, release, writeToFile), with the same
// names and log lines, so that the image code can move onto that buffer by
// renaming the type.
#pragma once

#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

class ImageData : public ReferencedObject {
public:
    ImageData() = default;
    ~ImageData() override;

    // A new owned buffer of the given capacity, size 0.
    static ImageData* CreateEmpty(unsigned capacity);

    // Writes the used bytes to the file (created or truncated). Logs and
    // returns false when the file cannot be created or not all bytes reach it.
    bool writeToFile(const char* path) const;

    u8* bytes = nullptr;  // the block
    u32 size = 0;         // bytes in use
    u32 capacity = 0;     // bytes allocated
};

}  // namespace brisvel
