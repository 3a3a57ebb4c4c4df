// A bump allocator over one block: allocations only move a cursor forward and the
// owner resets the cursor as a whole. Nothing is freed singly.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

class MemPool {
public:
    u8* block = nullptr;
    u32 size = 0;   // bytes
    u32 used = 0;   // the cursor
    bool owns = false;

    // Allocates (and owns) a block of the size.
    explicit MemPool(unsigned size);
    // Adopts a block; it is deleted (delete[]) with the pool when owns is true.
    MemPool(unsigned char* block, unsigned size, bool owns);
    ~MemPool();
    MemPool(const MemPool&) = delete;
    MemPool& operator=(const MemPool&) = delete;

    // The cursor raised to a multiple of the alignment (a power of two; 0 counts as
    // 1), then size bytes. Running out stops the program with "MemPool: out of space!".
    void* alloc(unsigned size, unsigned alignment);
    // Everything handed out becomes free again.
    void reset() { used = 0; }
};

}  // namespace brisvel
