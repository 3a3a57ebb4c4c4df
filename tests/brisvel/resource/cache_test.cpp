/*
 * Tests the resource cache on a started resource system whose package holds one file. Each test
 * makes resources with Make, so the test holds one reference to each, and checks how the cache
 * reorders, evicts and releases them. Members reads the cache in getAt order, which the
 * expectations show runs from most to least recently added. The checks cover count limits, memory
 * limits, deleting the active cache, a zero-sized cache, a scoped active cache, printing and
 * flushing. Every resource is released at the end of its test so nothing outlives the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceFixture.h"
#include "brisvel/resource/ResourceCache.h"

using namespace brisvel;
using namespace resourcetest;

namespace {

class Cache : public ResourceFixture {
protected:
    void SetUp() override {
        ResourceFixture::SetUp();
        Start(TocDir{"", {}, {"a.tst"}});
    }
    // A resource held by the test alone (count 1), with memory in region 0.
    TestResource* Make(const char* name, int bytes = 0) {
        AutoResourceID id(name, kTestType, AutoResourceID::kDynamic);
        TestResource* r = new TestResource(id);
        // Sets the size for memory region 0, which the memory-limit test changes later to show
        // that the cache reads sizes anew on each add.
        r->memory[0] = bytes;
        return r;
    }
};

// Returns the members in getAt order, newest first, so one vector comparison checks both which
// resources are kept and their order.
std::vector<Resource*> Members(const ResourceCache& c) {
    std::vector<Resource*> out;
    for (int i = 0; i < c.getCount(); ++i) out.push_back(c.getAt(i));
    return out;
}

}  // namespace

TEST_F(Cache, CountLimitDropsTheLeastRecentlyUsed) {
    ResourceCache cache("count", 3);
    TestResource* r[4];
    for (int i = 0; i < 4; ++i) r[i] = Make(("r" + std::to_string(i)).c_str());
    cache.addResource(r[0]);
    cache.addResource(r[1]);
    cache.addResource(r[2]);
    cache.addResource(r[0]);  // moves to the front, no new reference
    EXPECT_EQ(r[0]->getReferenceCount(), 2);
    cache.addResource(r[3]);
    // After r0 is re-added the order is r0, r2, r1, so adding r3 makes four members over a limit
    // of three and r1 at the back is dropped.
    EXPECT_EQ(Members(cache), (std::vector<Resource*>{r[3], r[0], r[2]}));
    EXPECT_EQ(r[1]->getReferenceCount(), 1) << "the second one added was released";
    for (TestResource* x : r) x->release();
}

TEST_F(Cache, MemoryLimitKeepsTheNewestAndCountsCurrentSizes) {
    ResourceCache cache("memory", 10);
    cache.setMemoryLimit(kMemoryRegionMain, 1000);
    TestResource* a = Make("a", 300);
    TestResource* b = Make("b", 300);
    cache.addResource(a);
    cache.addResource(b);
    EXPECT_EQ(Members(cache), (std::vector<Resource*>{b, a}));
    a->memory[0] = 900;  // it grew after it joined
    TestResource* c = Make("c", 10);
    cache.addResource(c);
    // With a at 900, the total is 10 + 300 + 900 = 1210, over 1000, so a at the back goes and
    // leaves 310.
    EXPECT_EQ(Members(cache), (std::vector<Resource*>{c, b})) << "sizes are taken afresh";
    EXPECT_EQ(cache.memoryTotal[0], 310);

    TestResource* big = Make("big", 5000);
    cache.addResource(big);
    // 5000 alone is over the limit, but only c and b are dropped; big stays as the newest.
    EXPECT_EQ(Members(cache), (std::vector<Resource*>{big})) << "the most recent member is never dropped for memory";
    for (TestResource* x : {a, b, c, big}) x->release();
}

TEST_F(Cache, DeletingTheActiveCacheAndDisabledCaches) {
    ResourceCache* cache = new ResourceCache("active", 4);
    Resource_SetCache(cache);
    TestResource* r = Make("member");
    EXPECT_EQ(r->getCache(), cache);
    cache->addResource(r);
    // Deleting the cache while it is active logs a warning, clears the active cache and each
    // member's cache pointer, and drops its own reference, so r goes back to count 1.
    delete cache;
    EXPECT_EQ(LastLog(), "resource: deleting active cache!");
    EXPECT_EQ(Resource_GetCache(), nullptr);
    EXPECT_EQ(r->getCache(), nullptr);
    EXPECT_EQ(r->getReferenceCount(), 1);

    ResourceCache off("off", 0);
    off.addResource(r);
    // A capacity of 0 turns the cache off, so adding r takes no reference.
    EXPECT_EQ(off.getCount(), 0);

    ResourceCache scoped("scoped", 2);
    {
        // The scope makes the cache active only until the block ends, and then the earlier active
        // cache (none) returns.
        ResourceCacheScope scope(&scoped);
        EXPECT_EQ(Resource_GetCache(), &scoped);
    }
    EXPECT_EQ(Resource_GetCache(), nullptr);

    scoped.addResource(r);
    scoped.printContents();
    // No memory limit was set, so both memory totals print as 0 / 0.
    EXPECT_EQ(LastLog(), "TOTALS: 1 / 2 resources; 0 / 0 KB main mem, 0 / 0 KB vram");
    scoped.flush();
    EXPECT_EQ(scoped.getCount(), 0);
    r->release();
}
