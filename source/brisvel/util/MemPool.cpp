#include "brisvel/util/MemPool.h"

#include "brisvel/kernel/Kernel.h"

namespace brisvel {

MemPool::MemPool(unsigned blockSize) : block(new u8[blockSize ? blockSize : 1]), size(blockSize), used(0), owns(true) {}

MemPool::MemPool(unsigned char* adopted, unsigned blockSize, bool ownsBlock)
    : block(adopted), size(blockSize), used(0), owns(ownsBlock) {}

MemPool::~MemPool() {
    if (owns) delete[] block;
}

void* MemPool::alloc(unsigned bytes, unsigned alignment) {
    u64 a = alignment ? alignment : 1;
    // 64-bit arithmetic: the rounding and the end must not wrap for large requests.
    u64 start = (u64(used) + a - 1) / a * a;
    if (start + bytes > size) Kernel_Panic("MemPool: out of space!");
    used = u32(start + bytes);
    return block + start;
}

}  // namespace brisvel
