// The engine allocator. Small blocks come from the C heap; blocks of 8 MiB and
// more are anonymous mappings of their own (a header in front keeps the mapped
// size); aligned blocks come from posix_memalign. Large and aligned blocks are
// recorded in two sorted trackers that Memory_Free searches.
//
// The global new/delete operators route here and are also called by library
// threads (audio callback, GL driver) and during static initialisation, so the
// trackers live in constant-initialised storage, allocate their arrays straight
// from the C heap and are guarded by one mutex; the counters are atomic.
#include "brisvel/memory/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/resource/Resource.h"

namespace brisvel {

namespace {

// A large block is laid out as [header][user bytes]; the header keeps the whole
// mapping's length and keeps the user pointer 64-byte aligned.
struct LargeHeader {
    size_t mappedLength;
    size_t requested;
    unsigned char pad[64 - 2 * sizeof(size_t)];
};
static_assert(sizeof(LargeHeader) == 64, "large block header keeps 64-byte alignment");

std::mutex sLock;
MemoryTracker sVirtualTracker = {nullptr, 0, 0};
MemoryTracker sAlignedTracker = {nullptr, 0, 0};
std::atomic<size_t> sLiveCount{0};
std::atomic<size_t> sBytesInUse{0};
std::atomic<size_t> sLargeBytes{0};
std::atomic<size_t> sLargeCount{0};
std::atomic<size_t> sLargeOverhead{0};
MemoryStats sStats;
bool sActive = false;

[[noreturn]] void OutOfMemory(size_t size) {
    Resource_DumpLoadedResources();
    Memory_PrintSummary();
    Kernel_Panic("out of memory!  requesting %zu bytes", size);
}

size_t PageSize() {
    static size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

void* AllocLarge(size_t size) {
    size_t page = PageSize();
    if (size > SIZE_MAX - sizeof(LargeHeader) - page) return nullptr;
    size_t length = (size + sizeof(LargeHeader) + page - 1) / page * page;
    void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    LargeHeader* header = static_cast<LargeHeader*>(mapped);
    header->mappedLength = length;
    header->requested = size;
    void* user = header + 1;
    {
        std::lock_guard<std::mutex> guard(sLock);
        sVirtualTracker.add(user);
    }
    sLargeBytes += size;
    sLargeCount += 1;
    sLargeOverhead += length - size;
    return user;
}

void FreeLarge(void* user) {
    LargeHeader* header = static_cast<LargeHeader*>(user) - 1;
    sLargeBytes -= header->requested;
    sLargeCount -= 1;
    sLargeOverhead -= header->mappedLength - header->requested;
    munmap(header, header->mappedLength);
}

}  // namespace

void MemoryTracker::add(void* p) {
    if (count == capacity) {
        int grown = count + (count > 16 ? count : 16);
        void** fresh = static_cast<void**>(std::malloc(sizeof(void*) * size_t(grown)));
        if (!fresh) std::abort();  // the allocator's own bookkeeping cannot fail gracefully
        if (count) std::memcpy(fresh, items, sizeof(void*) * size_t(count));
        std::free(items);
        items = fresh;
        capacity = grown;
    }
    // First item greater than p: equal addresses keep their insertion order.
    int low = 0, high = count;
    while (low < high) {
        int mid = (low + high) / 2;
        if (reinterpret_cast<uintptr_t>(items[mid]) <= reinterpret_cast<uintptr_t>(p))
            low = mid + 1;
        else
            high = mid;
    }
    std::memmove(items + low + 1, items + low, sizeof(void*) * size_t(count - low));
    items[low] = p;
    ++count;
}

bool MemoryTracker::getIndex(int* index, const void* p) const {
    int low = 0, high = count - 1;
    uintptr_t key = reinterpret_cast<uintptr_t>(p);
    while (low <= high) {
        int mid = (low + high) / 2;
        uintptr_t v = reinterpret_cast<uintptr_t>(items[mid]);
        if (v == key) {
            if (index) *index = mid;
            return true;
        }
        if (v < key)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return false;
}

void MemoryTracker::removeAt(int index) {
    if (index < 0 || index >= count) return;
    std::memmove(items + index, items + index + 1, sizeof(void*) * size_t(count - index - 1));
    --count;
}

void Memory_Begin(const KernelConfig&) {
    if (!sActive) sActive = true;
}

void Memory_End() {
    const MemoryStats* s = Memory_GetStats();
    Kernel_Log("memory: END: %zu allocs, using %zu / %zu B", s->allocationCount, s->bytesInUse, s->bytesAvailable);
}

const MemoryStats* Memory_GetStats() {
    sStats.allocationCount = sLiveCount.load() + sLargeCount.load();
    sStats.externalCount = sLargeCount.load();
    sStats.bytesInUse = sBytesInUse.load() + sLargeBytes.load();
    // What the heap holds from the system (arena and its own mappings) plus our mappings.
    struct mallinfo2 info = mallinfo2();
    size_t heap = info.arena + info.hblkhd;
    size_t available = heap + sLargeBytes.load() + sLargeOverhead.load();
    sStats.bytesAvailable = available > sStats.bytesInUse ? available : sStats.bytesInUse;
    size_t trackers;
    {
        std::lock_guard<std::mutex> guard(sLock);
        trackers = sVirtualTracker.getCapacityBytes() + sAlignedTracker.getCapacityBytes();
    }
    sStats.overheadBytes = trackers + sLargeOverhead.load();
    return &sStats;
}

void* Memory_Alloc(size_t size, const char*, int) {
    if (size >= kMemoryLargeBlockSize) {
        void* p = AllocLarge(size);
        if (!p) OutOfMemory(size);
        return p;
    }
    void* p = std::malloc(size ? size : 1);
    if (!p) OutOfMemory(size);
    sLiveCount += 1;
    sBytesInUse += malloc_usable_size(p);
    return p;
}

void* Memory_AllocAligned(size_t alignment, size_t size, const char*, int) {
    if (alignment < 4) alignment = 4;
    // No block can be aligned beyond the largest power of two (and rounding up to
    // one would never end).
    if (alignment > (SIZE_MAX >> 1) + 1) OutOfMemory(size);
    // posix_memalign wants a power of two that is a multiple of sizeof(void*).
    size_t a = sizeof(void*);
    while (a < alignment) a <<= 1;
    void* p = nullptr;
    if (posix_memalign(&p, a, size ? size : 1) != 0 || !p) OutOfMemory(size);
    {
        std::lock_guard<std::mutex> guard(sLock);
        sAlignedTracker.add(p);
    }
    sLiveCount += 1;
    sBytesInUse += malloc_usable_size(p);
    return p;
}

void Memory_Free(void* p) {
    if (!p) return;
    bool aligned = false, large = false;
    {
        std::lock_guard<std::mutex> guard(sLock);
        int index;
        if (sAlignedTracker.getIndex(&index, p)) {
            sAlignedTracker.removeAt(index);
            aligned = true;
        } else if (sVirtualTracker.getIndex(&index, p)) {
            sVirtualTracker.removeAt(index);
            large = true;
        }
    }
    if (large) {
        FreeLarge(p);
        return;
    }
    (void)aligned;  // aligned blocks go back to the same heap
    sLiveCount -= 1;
    sBytesInUse -= malloc_usable_size(p);
    std::free(p);
}

void Memory_ReportAlloc(void*, size_t, MemoryRegion, const char*, int) {}
void Memory_ReportFree(void*) {}
void Memory_PrintAllocs() {}

namespace {
// The summary line prints ints: a count past their range shows as the largest one
// rather than wrapping to a negative number.
int SummaryValue(size_t v) { return v > size_t(INT_MAX) ? INT_MAX : int(v); }
}  // namespace

void Memory_PrintSummary() {
    const MemoryStats* s = Memory_GetStats();
    Kernel_Log("memory: %d allocs (%d external), using %d / %d B, overhead %d B", SummaryValue(s->allocationCount),
               SummaryValue(s->externalCount), SummaryValue(s->bytesInUse), SummaryValue(s->bytesAvailable),
               SummaryValue(s->overheadBytes));
}

void Memory_Zero(void* p, size_t size) {
    if (p && size) std::memset(p, 0, size);
}
void Memory_Set(void* p, unsigned char value, size_t size) {
    if (p && size) std::memset(p, value, size);
}
void Memory_Copy(void* destination, const void* source, size_t size) {
    if (destination && source && size) std::memcpy(destination, source, size);
}

bool Memory_IsLargeBlock(const void* p) {
    std::lock_guard<std::mutex> guard(sLock);
    return sVirtualTracker.getIndex(nullptr, p);
}

bool Memory_IsAlignedBlock(const void* p) {
    std::lock_guard<std::mutex> guard(sLock);
    return sAlignedTracker.getIndex(nullptr, p);
}

}  // namespace brisvel

// Every form of the global allocation operators goes through the engine.
void* operator new(size_t size) { return brisvel::Memory_Alloc(size, nullptr, 0); }
void* operator new[](size_t size) { return brisvel::Memory_Alloc(size, nullptr, 0); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return brisvel::Memory_Alloc(size, nullptr, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return brisvel::Memory_Alloc(size, nullptr, 0); }
void* operator new(size_t size, std::align_val_t al) { return brisvel::Memory_AllocAligned(size_t(al), size, nullptr, 0); }
void* operator new[](size_t size, std::align_val_t al) { return brisvel::Memory_AllocAligned(size_t(al), size, nullptr, 0); }
void* operator new(size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return brisvel::Memory_AllocAligned(size_t(al), size, nullptr, 0);
}
void* operator new[](size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return brisvel::Memory_AllocAligned(size_t(al), size, nullptr, 0);
}
void operator delete(void* p) noexcept { brisvel::Memory_Free(p); }
void operator delete[](void* p) noexcept { brisvel::Memory_Free(p); }
void operator delete(void* p, size_t) noexcept { brisvel::Memory_Free(p); }
void operator delete[](void* p, size_t) noexcept { brisvel::Memory_Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { brisvel::Memory_Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { brisvel::Memory_Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { brisvel::Memory_Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { brisvel::Memory_Free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { brisvel::Memory_Free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { brisvel::Memory_Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { brisvel::Memory_Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { brisvel::Memory_Free(p); }
