// The engine's memory functions. Every allocation of the program goes through
// Memory_Alloc/Memory_Free (the global new/delete operators are replaced): small
// blocks from the C heap, blocks of 8 MiB and more straight from the system's
// virtual memory, aligned blocks from the aligned heap. Running out is fatal.
#pragma once

#include <cstddef>

#include "brisvel/kernel/Types.h"

namespace brisvel {

struct KernelConfig;

enum MemoryRegion { kMemoryRegionMain = 0, kMemoryRegionVideo = 1 };

// Counts kept by the allocator (bytes as size_t, counts of blocks).
struct MemoryStats {
    size_t allocationCount;     // live blocks
    size_t bytesInUse;          // bytes handed out and not yet freed
    size_t bytesAvailable;      // bytes reserved from the system (heap + virtual memory)
    size_t overheadBytes;       // bookkeeping: headers and tracker arrays
    size_t externalCount;       // live blocks from the system's virtual memory
};

enum : size_t { kMemoryLargeBlockSize = 0x800000 };  // 8 MiB and more: virtual memory

void Memory_Begin(const KernelConfig& config);
void Memory_End();
const MemoryStats* Memory_GetStats();
void* Memory_Alloc(size_t size, const char* file, int line);
void* Memory_AllocAligned(size_t alignment, size_t size, const char* file, int line);
void Memory_Free(void* p);
void Memory_ReportAlloc(void* p, size_t size, MemoryRegion region, const char* file, int line);
void Memory_ReportFree(void* p);
void Memory_PrintAllocs();
void Memory_PrintSummary();
void Memory_Zero(void* p, size_t size);
void Memory_Set(void* p, unsigned char value, size_t size);
void Memory_Copy(void* destination, const void* source, size_t size);

// Test and diagnostic queries: whether a live block is tracked as a large
// (virtual-memory) or aligned block.
bool Memory_IsLargeBlock(const void* p);
bool Memory_IsAlignedBlock(const void* p);

// A sorted list of block addresses (ascending; duplicates after equal addresses).
// Its storage comes from the C heap directly so that it is usable from static
// initialisation and from any thread (callers hold the allocator's lock).
class MemoryTracker {
public:
    void add(void* p);
    bool getIndex(int* index, const void* p) const;
    void removeAt(int index);
    int getCount() const { return count; }
    void* getItem(int index) const { return items[index]; }
    size_t getCapacityBytes() const { return size_t(capacity) * sizeof(void*); }

    void** items;
    int count;
    int capacity;
};

}  // namespace brisvel
