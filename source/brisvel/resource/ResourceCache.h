// A cache that keeps recently used resources alive: one reference to each in a
// most-recently-used list, dropping the oldest when the count limit or a
// per-region memory limit is exceeded (the most recent member always stays).
// One cache at a time is active (Resource_SetCache); a resource remembers the
// cache active when it was constructed.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/memory/Memory.h"

namespace brisvel {

class Resource;

class ResourceCache {
public:
    // A limit below 1 disables the cache (addResource does nothing).
    ResourceCache(const char* name, int maxResources);
    ~ResourceCache();
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // Bytes per region; 0 = no limit.
    void setMemoryLimit(MemoryRegion region, int bytes);
    void addResource(Resource* resource);
    void pushFront(Resource* resource);
    void popBack(const char* reason);
    void flush();
    void enforceResourceLimit();
    void enforceMemoryLimits();
    void printContents() const;

    int getCount() const { return list.count; }
    Resource* getAt(int index) const { return list[index]; }
    const char* getName() const { return name; }

    char name[32];
    FlexArray<Resource*> list;  // index 0: most recently used
    i32 countLimit;
    i32 memoryLimit[2];
    i32 memoryTotal[2];
};

// Makes a cache active for the lifetime of the scope.
class ResourceCacheScope {
public:
    explicit ResourceCacheScope(ResourceCache* cache);
    ~ResourceCacheScope();
    ResourceCacheScope(const ResourceCacheScope&) = delete;
    ResourceCacheScope& operator=(const ResourceCacheScope&) = delete;

private:
    ResourceCache* previous;
};

}  // namespace brisvel
