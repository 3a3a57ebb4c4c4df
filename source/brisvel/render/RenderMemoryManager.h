// Memory that lives for one frame: disposable meshes and their arrays are carved
// from a ring of linear pools with no per-object free. Each frame uses the next
// pool and resets it when the frame begins, so what a frame hands out stays valid
// while the following frames (up to the pool count minus one) are drawn.
//
// Objects made in a pool (disposable meshes) register with it. When a pool is
// reset while some of them are still referenced (a draw list not cleared within
// the ring's length), they are destroyed then, before their memory is reused,
// and their stamp stops being current: holders check isCurrent(stamp) before
// touching them again.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/util/MemPool.h"

namespace brisvel {

class ReferencedObject;

class RenderMemoryManager {
public:
    // One frame slot: its bump allocator and the objects made in it.
    struct Pool {
        explicit Pool(unsigned size) : memory(size) {}
        MemPool memory;
        u32 generation = 0;                    // bumped at every reset
        FlexArray<ReferencedObject*> objects;  // objects made in the pool (null when gone)
        i32 liveObjects = 0;
    };

    // Where an object was made: the pool and its generation then.
    struct Stamp {
        RenderMemoryManager* manager = nullptr;
        u32 managerSerial = 0;
        i32 pool = -1;
        u32 generation = 0;
    };

    RenderMemoryManager(int poolSize, int poolCount);
    ~RenderMemoryManager();
    RenderMemoryManager(const RenderMemoryManager&) = delete;
    RenderMemoryManager& operator=(const RenderMemoryManager&) = delete;

    static RenderMemoryManager* CreateBasic(int poolSize, int poolCount);
    static RenderMemoryManager* CreateDefault();

    // Resets the current pool (destroying what is still alive in it).
    void beginFrame();
    // Moves to the next pool.
    void endFrame();
    void* frameAlloc(unsigned size, unsigned alignment);
    void frameFree(void*) {}
    bool isValid(const void* p) const;

    // Frame objects: registered at creation, unregistered by their destructor.
    i32 registerObject(ReferencedObject* object);
    void unregisterObject(const void* object, i32 slot);
    Stamp getStamp(const void* object) const;
    // True while the pool holding the stamped object has not been reset since.
    bool isCurrent(const Stamp& stamp) const;
    // True while the stamped object's manager is alive and its pool not reset since.
    static bool IsStampCurrent(const Stamp& stamp);

    int getNumPools() const { return pools.count; }
    int getCurrentPool() const { return current; }
    const Pool* getPool(int i) const { return pools[i]; }
    u32 getSerial() const { return serial; }

private:
    int findPool(const void* p) const;
    void destroyObjects(Pool* pool);

    FlexArray<Pool*> pools;
    i32 current = 0;
    u32 serial;
};

}  // namespace brisvel
