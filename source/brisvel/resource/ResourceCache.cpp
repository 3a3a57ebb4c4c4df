/*
 * Keeps a most-recently-used list of resources, with the newest at the front and each member
 * holding one reference. The resource system calls addResource when a resource finishes loading or
 * is asked for again. The oldest members are then released while the count limit or a per-region
 * memory limit is exceeded. On deletion the cache first tells the resource system, so that no
 * resource keeps a pointer to it. ResourceCacheScope makes a cache active for a scope.
 */
#include "brisvel/resource/ResourceCache.h"

#include "brisvel/kernel/Kernel.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"

namespace brisvel {

// With a limit of 0 or less, addResource does nothing.
ResourceCache::ResourceCache(const char* cacheName, int maxResources) : countLimit(maxResources) {
    String_Copy(name, cacheName ? cacheName : "", sizeof(name));
    memoryLimit[0] = memoryLimit[1] = 0;
    memoryTotal[0] = memoryTotal[1] = 0;
    if (maxResources > 0) list.resize(maxResources);
}

ResourceCache::~ResourceCache() {
    Resource_NotifyWillDeleteCache(this);
    // Releasing may destroy a member whose destructor looks at the list: take
    // each member out before releasing it.
    while (list.count > 0) {
        Resource* resource = list[list.count - 1];
        list.removeAt(list.count - 1);
        resource->release();
    }
}

void ResourceCache::setMemoryLimit(MemoryRegion region, int bytes) { memoryLimit[region] = bytes; }

void ResourceCache::addResource(Resource* resource) {
    if (countLimit < 1 || !resource) return;
    int index = list.indexOf(resource);
    // A member already at the front stays there. A member further back is moved to the front
    // without gaining a second reference.
    if (index == 0) return;
    if (index > 0) {
        list.removeAt(index);
        list.insert(0, resource);
        return;
    }
    pushFront(resource);
    while (list.count > countLimit) popBack("count limit");
    enforceMemoryLimits();
}

void ResourceCache::pushFront(Resource* resource) {
    list.insert(0, resource);
    // These totals reflect memory at the time of adding. enforceMemoryLimits recomputes them.
    memoryTotal[0] += resource->memory[0];
    memoryTotal[1] += resource->memory[1];
    resource->addReference();
}

void ResourceCache::popBack(const char*) {
    if (list.count == 0) return;
    Resource* resource = list[list.count - 1];
    list.removeAt(list.count - 1);
    memoryTotal[0] -= resource->memory[0];
    memoryTotal[1] -= resource->memory[1];
    // Releasing the resource can destroy it if the cache held its last reference.
    resource->release();
}

void ResourceCache::enforceMemoryLimits() {
    // Members may have grown since they were added (a resource counts its
    // memory while it parses): take the totals afresh before comparing.
    memoryTotal[0] = memoryTotal[1] = 0;
    for (const Resource* r : list) {
        memoryTotal[0] += r->memory[0];
        memoryTotal[1] += r->memory[1];
    }
    // Eviction stops with one member left, so a single resource over the limit stays. A limit of 0
    // means that region is unlimited. For example, with a limit of 100 KB and members of 60 and 50
    // KB, the total of 110 KB triggers one pop.
    while (list.count >= 2 && ((memoryLimit[0] > 0 && memoryTotal[0] > memoryLimit[0]) ||
                               (memoryLimit[1] > 0 && memoryTotal[1] > memoryLimit[1])))
        popBack("size limit");
}

void ResourceCache::enforceResourceLimit() {
    while (list.count > countLimit && list.count > 0) popBack("count limit");
}

void ResourceCache::flush() {
    while (list.count > 0) popBack("flush");
}

void ResourceCache::printContents() const {
    Kernel_Log("ResourceCache: %s", name);
    // The sums are kept in long long so that large totals do not overflow before they are divided
    // by 1024.
    long long sum0 = 0, sum1 = 0;
    for (int i = 0; i < list.count; ++i) {
        const Resource* r = list[i];
        Kernel_Log("%3d: %s, %d / %d KB", i, r->getName(), r->memory[0] / 1024, r->memory[1] / 1024);
        sum0 += r->memory[0];
        sum1 += r->memory[1];
    }
    Kernel_Log("TOTALS: %d / %d resources; %d / %d KB main mem, %d / %d KB vram", list.count, countLimit,
               int(sum0 / 1024), memoryLimit[0] / 1024, int(sum1 / 1024), memoryLimit[1] / 1024);
}

// The cache is active for the life of the scope and the previous one is restored at its end, so
// scopes nest.
ResourceCacheScope::ResourceCacheScope(ResourceCache* cache) : previous(Resource_SetCache(cache)) {}

ResourceCacheScope::~ResourceCacheScope() { Resource_SetCache(previous); }

}  // namespace brisvel
