/*
 * Manages frame memory as a ring of bump-allocated pools, each with a generation counter and a
 * list of objects built inside it. beginFrame clears the current pool: it runs the destructors of
 * objects still registered there, resets the allocator and bumps the generation. endFrame then
 * moves to the next pool. Objects find their pool by address range, so registerObject and
 * unregisterObject need no pool argument. Every manager takes a unique serial and sits in a static
 * live list, so a Stamp can later be checked even after its manager is gone.
 */
#include "brisvel/render/RenderMemoryManager.h"

#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/memory/Memory.h"

namespace brisvel {

namespace {

// Starts at 1, so the default managerSerial of 0 in a Stamp never matches a live manager.
u32 sNextSerial = 1;

// A function-local static exists on first use by any constructor, whatever the order of static
// initialisation.
FlexArray<RenderMemoryManager*>& LiveManagers() {
    static FlexArray<RenderMemoryManager*> list;
    return list;
}

}  // namespace

// A negative poolSize becomes 0. A poolCount of 0 or less makes no pools, and then each frame call
// returns early and frameAlloc returns null.
RenderMemoryManager::RenderMemoryManager(int poolSize, int poolCount) : serial(sNextSerial++) {
    for (int i = 0; i < poolCount; ++i) {
        pools.append(new Pool(poolSize > 0 ? unsigned(poolSize) : 0u));
    }
    LiveManagers().append(this);
}

RenderMemoryManager::~RenderMemoryManager() {
    FlexArray<RenderMemoryManager*>& live = LiveManagers();
    // Leaving the live list first makes IsStampCurrent reject stamps of this manager from here on.
    int i = live.indexOf(this);
    if (i >= 0) live.removeAt(i);
    // Every pool's objects go first: their destructors look their pool up
    // among all the pools, which must all still be there.
    for (Pool* p : pools) destroyObjects(p);
    for (Pool* p : pools) delete p;
    pools.clear();
}

RenderMemoryManager* RenderMemoryManager::CreateBasic(int poolSize, int poolCount) {
    return new RenderMemoryManager(poolSize, poolCount);
}

RenderMemoryManager* RenderMemoryManager::CreateDefault() { return new RenderMemoryManager(0x40000, 1); }

void RenderMemoryManager::destroyObjects(Pool* p) {
    if (p->liveObjects > 0) {
        Kernel_Log("render: %d frame objects still referenced when their memory is reused", p->liveObjects);
        for (i32 i = 0; i < p->objects.count; ++i) {
            ReferencedObject* o = p->objects[i];
            if (!o) continue;
            // The slot is nulled before the destructor runs, so the destructor's own
            // unregisterObject call finds no match and does not decrement liveObjects again.
            p->objects[i] = nullptr;
            // The object lives in the pool: only its destructor runs.
            o->~ReferencedObject();
        }
    }
    // Slots nulled by unregisterObject still occupy the array, so it is cleared even when nothing
    // was live.
    p->objects.clear();
    p->liveObjects = 0;
}

void RenderMemoryManager::beginFrame() {
    if (pools.count == 0) return;
    Pool* p = pools[current];
    destroyObjects(p);
    p->memory.reset();
    // Bumping the generation makes every stamp taken in this pool before the reset stop being
    // current.
    ++p->generation;
}

void RenderMemoryManager::endFrame() {
    if (pools.count == 0) return;
    // With 3 pools, current runs 0, 1, 2, 0. Memory handed out in pool 0 is reset only at the
    // beginFrame after three endFrame calls.
    current = (current + 1) % pools.count;
}

void* RenderMemoryManager::frameAlloc(unsigned size, unsigned alignment) {
    if (pools.count == 0) return nullptr;
    return pools[current]->memory.alloc(size, alignment);
}

// Linear scan over each pool's [block, block + size) range. Returns -1 for any address outside all
// pools, such as heap memory.
int RenderMemoryManager::findPool(const void* p) const {
    const u8* b = static_cast<const u8*>(p);
    for (i32 i = 0; i < pools.count; ++i)
        if (b >= pools[i]->memory.block && b < pools[i]->memory.block + pools[i]->memory.size) return i;
    return -1;
}

bool RenderMemoryManager::isValid(const void* p) const { return findPool(p) >= 0; }

i32 RenderMemoryManager::registerObject(ReferencedObject* object) {
    int i = findPool(object);
    if (i < 0) return -1;
    Pool* p = pools[i];
    p->objects.append(object);
    ++p->liveObjects;
    // The slot is the array index, and the object hands it back to unregisterObject. Slots are not
    // reused until the pool resets.
    return p->objects.count - 1;
}

void RenderMemoryManager::unregisterObject(const void* object, i32 slot) {
    int i = findPool(object);
    if (i < 0) return;
    Pool* p = pools[i];
    // The slot must still hold this very object, so a slot of -1 or a stale slot changes nothing.
    if (slot >= 0 && slot < p->objects.count && p->objects[slot] == object) {
        p->objects[slot] = nullptr;
        --p->liveObjects;
    }
}

RenderMemoryManager::Stamp RenderMemoryManager::getStamp(const void* object) const {
    Stamp s;
    s.manager = const_cast<RenderMemoryManager*>(this);
    s.managerSerial = serial;
    s.pool = findPool(object);
    // For an address outside every pool, pool stays -1, so isCurrent and IsStampCurrent return
    // false.
    if (s.pool >= 0) s.generation = pools[s.pool]->generation;
    return s;
}

bool RenderMemoryManager::isCurrent(const Stamp& stamp) const {
    return stamp.managerSerial == serial && stamp.pool >= 0 && stamp.pool < pools.count &&
           pools[stamp.pool]->generation == stamp.generation;
}

bool RenderMemoryManager::IsStampCurrent(const Stamp& stamp) {
    // The pointer alone is not enough, because a new manager may occupy a destroyed one's address.
    // The serial tells them apart.
    for (RenderMemoryManager* m : LiveManagers())
        if (m == stamp.manager && m->serial == stamp.managerSerial) return m->isCurrent(stamp);
    return false;
}

}  // namespace brisvel
