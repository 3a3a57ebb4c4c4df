// Shared pieces of the readers of animation and effects sets: records copied
// out of a blob of file data (so they may lie at any byte), the bookkeeping of
// a check that walks the blob before anything is built, and a typed load.
#pragma once

#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/resource/Resource.h"

namespace brisvel {

// A record copied from p.
template <class T>
T Blob_Read(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// The state of a check over `size` bytes at `base`. A failure makes the blob
// unsafe to read and ends the check; a stop notes what the reader answers by
// stopping the program, and the check goes on.
class BlobChecker {
public:
    BlobChecker(const unsigned char* b, u32 s) : base(b), size(b ? s : 0) {}

    bool fail(const char* text) {
        reason = text;
        return false;
    }
    void stops(const char* text) {
        if (!stopReason) stopReason = text;
    }
    // count records of `recordSize` bytes at `offset` lie inside the blob.
    bool fits(u64 offset, u64 count, u64 recordSize) const {
        if (offset > size) return false;
        return count * recordSize <= u64(size) - offset;
    }
    // 0 valid, 1 valid but holding a stop, 2 invalid; the matching text in *why.
    int result(bool passed, const char** why) const {
        const int r = !passed ? 2 : stopReason ? 1 : 0;
        if (why) *why = r == 2 ? reason : r == 1 ? stopReason : nullptr;
        return r;
    }

    const unsigned char* base;
    u32 size;
    const char* reason = nullptr;
    const char* stopReason = nullptr;
};

// The resource of a file when it is of the type, else null (logged, released).
template <class T>
T* Blob_LoadResourceOfType(const char* path, ResourceType type, const char* what) {
    Resource* r = Resource_LoadFromFileAsync(path);
    if (r && r->getType() != type) {
        Kernel_Log("%s is not %s", path, what);
        r->release();
        return nullptr;
    }
    return static_cast<T*>(r);
}

}  // namespace brisvel
