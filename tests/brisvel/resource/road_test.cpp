/*
 * Tests the resource loading path against a table of contents (TOC) and a temporary folder built
 * by ResourceFixture. The tests cover IDs taken from TOC rows, name lookup that ignores case and
 * slash style, one shared object per file, panics for names outside the TOC or with unknown
 * extensions, load order by priority, and dependency tracking. They also cover embedded and
 * dynamic ID lifetimes, the bounded type table, per-type search directories, the cache and
 * configuration. Every Road test starts from SetUp, whose file contents drive how TestResource
 * behaves in each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceFixture.h"
#include "brisvel/file/CommandLine.h"
#include "brisvel/resource/ResourceCache.h"

using namespace brisvel;
using namespace resourcetest;

namespace {

// The TOC mixes letter case in Textures on purpose so lookups can be checked as case-insensitive.
// Rows come out as Hero.TST 2, missing.tst 3, pic.tsx 4, s.tst 5 and root.tst 6, as
// IdsAreStablePerFile expects.
TocDir Tree() {
    TocDir root;
    root.files = {"root.tst", "a.tst", "b.tst", "c.tst", "parent.tst", "child.tst", "never.tst", "model.tst"};
    TocDir textures{"Textures", {}, {"Hero.TST", "missing.tst", "pic.tsx"}};
    TocDir shaders{"shaders", {}, {"s.tst"}};
    root.dirs = {textures, shaders};
    return root;
}

// Every test in this fixture sees the same tree and the same file contents on disk.
class Road : public ResourceFixture {
protected:
    // Start also receives missing.tst, which ListedButMissingOnDiskStopsTheProgram shows is absent
    // on disk. The written contents are read by TestResource: parent.tst names child.tst as a
    // dependency, never.tst never finishes, and model.tst yields two embedded parts. extra.tst
    // exists on disk only, so the not-found test can show that the TOC alone decides what is
    // found.
    void SetUp() override {
        ResourceFixture::SetUp();
        Start(Tree(), {"missing.tst"});
        testsupport::WriteFile(folder + "/parent.tst", "needs child.tst");
        testsupport::WriteFile(folder + "/never.tst", "never");
        testsupport::WriteFile(folder + "/model.tst", "embeds 2");
        testsupport::WriteFile(folder + "/extra.tst", "on disk, not in the TOC");
    }
};

}  // namespace

TEST_F(Road, IdsAreStablePerFile) {
    unsigned root = Resource_GetFileID("root.tst");
    unsigned hero = Resource_GetFileID("textures/hero.tst");
    EXPECT_EQ(ResourceID_GetType(root), 50u);
    // Rows follow the TOC: sub-directories first (depth first), then files.
    EXPECT_EQ(hero & kResourceIdIndexMask, 2u) << "the first file of the first sub-directory gets row 1";
    EXPECT_EQ(root & kResourceIdIndexMask, 6u) << "after the four files of the sub-directories";
    EXPECT_FALSE(ResourceID_IsDynamic(root));
    EXPECT_NE(root, hero);
    // Upper case and backslash separators resolve to the same TOC row and therefore the same ID.
    EXPECT_EQ(Resource_GetFileID("TEXTURES\\HERO.tst"), hero);

    Resource* r = Resource_LoadFromFile("textures/hero.tst");
    ASSERT_TRUE(r->isLoaded());
    EXPECT_EQ(r->getID(), hero);
    EXPECT_STREQ(r->getName(), "Hero.TST");  // the TOC's spelling, which is what was opened
    EXPECT_EQ(static_cast<TestResource*>(r)->text, "content of Hero.TST");
    EXPECT_EQ(Resource_GetExisting(hero), r);
    // With no cache set, dropping the last reference removes the object from the database, so the
    // ID no longer finds it.
    r->release();
    EXPECT_EQ(Resource_GetExisting(hero), nullptr);

    // A new object loaded under different casing gets the same ID, because the ID comes from the
    // TOC row and not from the object.
    Resource* again = Resource_LoadFromFile("Textures/Hero.tst");
    EXPECT_EQ(again->getID(), hero);
    again->release();
    EXPECT_EQ(Resource_GetFileID("textures/hero.tst"), hero);
}

// A second async request for the same file returns the queued object and adds no read. The count
// of 3 drops by one once Resource_Sync finishes the load.
TEST_F(Road, SameFileTwiceIsOneObjectAndOneRead) {
    Resource* first = Resource_LoadFromFileAsync("a.tst");
    int queued = File_GetNumPendingFiles();
    Resource* second = Resource_LoadFromFileAsync("A.TST");
    EXPECT_EQ(first, second);
    EXPECT_EQ(File_GetNumPendingFiles(), queued);
    EXPECT_EQ(first->getReferenceCount(), 3);  // two callers and the load
    Resource_Sync();
    EXPECT_EQ(first->getReferenceCount(), 2);
    first->release();
    second->release();
}

// Resource_GetFilePath consults only the TOC: extra.tst exists on disk but is not found. The
// returned path uses the TOC's spelling under the base folder.
TEST_F(Road, NotInTheTocIsNotFound) {
    FilePath path;
    EXPECT_FALSE(Resource_GetFilePath(&path, "extra.tst"));
    EXPECT_FALSE(Resource_GetFilePath(&path, "nodir/a.tst"));
    EXPECT_TRUE(Resource_GetFilePath(&path, "textures/HERO.tst"));
    EXPECT_EQ(std::string(path.c_str()), folder + "/Textures/Hero.TST");

    // The three names cover a file not in the TOC, a directory not in the TOC, and a partial
    // directory name. Loading and ID lookup panic with different messages.
    for (const char* name : {"extra.tst", "nodir/a.tst", "tex/hero.tst"}) {
        std::string message;
        EXPECT_TRUE(testsupport::CatchPanic([&] { Resource_LoadFromFileAsync(name); }, &message)) << name;
        EXPECT_EQ(message, std::string("resource: failed to load required file ") + name);
        EXPECT_TRUE(testsupport::CatchPanic([&] { Resource_GetFileID(name); }, &message)) << name;
        EXPECT_EQ(message, std::string("resource: failed to find required file ") + name);
    }
    // A type with an invalid resource gets it instead, with a log line.
    Resource* r = Resource_LoadFromFileAsync("nowhere/pic.tsx");
    // pic.tsx belongs to a type registered with an invalid resource, so an unknown name yields
    // that resource and its ID instead of a panic.
    EXPECT_EQ(r, invalid);
    EXPECT_EQ(LastLog(), "resource: could not find nowhere/pic.tsx; using invalid resource");
    EXPECT_EQ(Resource_GetFileID("nowhere/pic.tsx"), invalid->getID());
    r->release();
}

// A TOC entry whose file is absent on disk panics with the full disk path. The loading state is
// cleared afterwards.
TEST_F(Road, ListedButMissingOnDiskStopsTheProgram) {
    std::string message;
    EXPECT_TRUE(testsupport::CatchPanic([&] { Resource_LoadFromFileAsync("textures/missing.tst"); }, &message));
    EXPECT_EQ(message, "resource: failed to load required file " + folder + "/Textures/missing.tst");
    EXPECT_FALSE(Resource_IsLoading());
}

TEST_F(Road, UnknownExtensionsStopTheProgram) {
    // The extension is read only from the last path component, so "dir.tst/file" counts as having
    // none.
    for (const char* name : {"a.zzz", "noextension", "dir.tst/file"}) {
        std::string message;
        EXPECT_TRUE(testsupport::CatchPanic([&] { Resource_LoadFromFileAsync(name); }, &message)) << name;
        EXPECT_EQ(message, std::string("resource: don't know how to read file ") + name);
    }
}

// a and b queue at priority 0. The blocking load of c at priority 1000 lets the read already in
// flight (a) finish, then goes ahead of b, which stays unloaded until Resource_Sync.
TEST_F(Road, PriorityZeroZeroThousandAndOneReadInFlight) {
    Resource* a = Resource_LoadFromFileAsync("a.tst");
    Resource* b = Resource_LoadFromFileAsync("b.tst");
    Resource* c = Resource_LoadFromFile("c.tst");  // priority 1000, waits
    EXPECT_TRUE(c->isLoaded());
    EXPECT_TRUE(a->isLoaded());
    EXPECT_FALSE(b->isLoaded());
    Resource_Sync();
    EXPECT_TRUE(b->isLoaded());
    EXPECT_EQ(Events(), (std::vector<std::string>{"start a.tst", "parse a.tst", "start c.tst", "parse c.tst",
                                                  "start b.tst", "parse b.tst"}));
    for (Resource* r : {a, b, c}) r->release();
}

// Resource_IsLoading stays true while the dependency the parent's parse queued is still pending,
// even after the parent reports loaded.
TEST_F(Road, IsLoadingUntilTheLastDependencyIsIn) {
    EXPECT_FALSE(Resource_IsLoading());
    TestResource* parent = static_cast<TestResource*>(Resource_LoadFromFileAsync("parent.tst"));
    EXPECT_TRUE(Resource_IsLoading());
    UpdateUntil([&] { return parent->isLoaded(); });
    ASSERT_NE(parent->dependency, nullptr);
    EXPECT_TRUE(Resource_IsLoading()) << "the child is still queued";
    EXPECT_FALSE(parent->dependency->isLoaded());
    UpdateUntil([&] { return !Resource_IsLoading(); });
    EXPECT_TRUE(parent->dependency->isLoaded());
    parent->release();
}

// A blocking load of a resource that never completes returns anyway and logs it, so a later
// Resource_BlockUntilLoaded returns at once.
TEST_F(Road, BlockUntilLoadedEndsForAResourceThatNeverFinishes) {
    Resource* r = Resource_LoadFromFile("never.tst");
    EXPECT_FALSE(r->isLoaded());
    EXPECT_EQ(LastLog(), "resource: never.tst did not finish loading");
    EXPECT_FALSE(Resource_IsLoading());
    Resource_BlockUntilLoaded(r);  // returns at once
    r->release();

    // A file taken out of the queue when the file module ends is never
    // parsed: waiting for its resource ends as well.
    Resource* queued = Resource_LoadFromFileAsync("a.tst");
    // File_End drops the queued read, so a.tst is never parsed and waiting on it ends with the
    // same log line.
    File_End();
    Resource_BlockUntilLoaded(queued);
    EXPECT_FALSE(queued->isLoaded());
    EXPECT_EQ(LastLog(), "resource: a.tst did not finish loading");
    queued->release();
    queued->release();  // the load's reference, which went with the deleted file
}

// Embedded parts point back to their owner, and their memory is reported on the owner. Releasing
// the owner removes them from the database. A reload gives the owner and both parts the same IDs
// as before.
TEST_F(Road, EmbeddedIdsAreOwnedAndStableAcrossReloads) {
    TestResource* model = static_cast<TestResource*>(Resource_LoadFromFile("model.tst"));
    ASSERT_EQ(model->embedded.size(), 2u);
    unsigned part0 = model->embedded[0]->getID(), part1 = model->embedded[1]->getID();
    EXPECT_NE(part0, part1);
    EXPECT_EQ(model->embedded[0]->getOwner(), model);
    EXPECT_STREQ(model->embedded[1]->getName(), "part1");
    EXPECT_EQ(model->getMemoryUsage(kMemoryRegionMain), 2000) << "embedded memory counts on the owner";
    EXPECT_EQ(model->embedded[0]->getMemoryUsage(kMemoryRegionMain), 0);
    unsigned modelId = model->getID();
    model->release();
    EXPECT_EQ(Resource_GetExisting(part0), nullptr);

    TestResource* reloaded = static_cast<TestResource*>(Resource_LoadFromFile("model.tst"));
    EXPECT_EQ(reloaded->getID(), modelId);
    ASSERT_EQ(reloaded->embedded.size(), 2u);
    EXPECT_EQ(reloaded->embedded[0]->getID(), part0);
    EXPECT_EQ(reloaded->embedded[1]->getID(), part1);
    reloaded->release();

    std::string message;
    // An embedded ID needs an owner; creating one outside any owning resource panics.
    EXPECT_TRUE(testsupport::CatchPanic([] { AutoResourceID id("orphan", kTestType, AutoResourceID::kEmbedded); }, &message));
    EXPECT_EQ(message, "resource: tried to alloc an ownerless embedded ID");
}

// Dynamic IDs carry a flag that ResourceID_IsDynamic reports. A row is freed either when the
// resource using it is released or when the AutoResourceID goes out of scope unused, and a freed
// row is handed out again first.
TEST_F(Road, DynamicIdsAreFreedAndReused) {
    unsigned first;
    {
        AutoResourceID id("dyn", kTestType, AutoResourceID::kDynamic);
        first = id;
        EXPECT_TRUE(ResourceID_IsDynamic(first));
        TestResource* r = new TestResource(id);
        EXPECT_EQ(Resource_GetExisting(first), r);
        r->release();  // frees the row
    }
    unsigned unused;
    {
        AutoResourceID id("dyn2", kTestType, AutoResourceID::kDynamic);
        unused = id;
        EXPECT_EQ(unused & kResourceIdIndexMask, first & kResourceIdIndexMask) << "the freed row comes back first";
    }
    // No resource took it: the scope gave it back.
    AutoResourceID id("dyn3", kTestType, AutoResourceID::kDynamic);
    EXPECT_EQ(unsigned(id) & kResourceIdIndexMask, first & kResourceIdIndexMask);
}

// Type numbers outside the table's range panic on registration, return null on lookup and are
// ignored on unregistration.
TEST_F(Road, TypeTableIsBoundedAndReplacedManagersGo) {
    std::string message;
    const char* ext[] = {"zz"};
    EXPECT_TRUE(testsupport::CatchPanic([&] { Resource_RegisterType(ResourceType(200), TestResource::Create, ext, 1); }, &message));
    EXPECT_EQ(message, "resource: invalid resource type 200");
    EXPECT_EQ(Resource_GetTypeManager(ResourceType(250)), nullptr);
    Resource_UnregisterType(ResourceType(250));  // ignored

    // Replacing a manager deletes the old one and releases its invalid
    // resource (the leak checker would see it otherwise).
    const char* tsx[] = {"tsx"};
    // The replacement is registered without an invalid resource, so the same unknown .tsx name
    // that fell back earlier now panics, while a listed .tsx file still loads.
    ResourceTypeManager* replacement = Resource_RegisterType(kTestTypeWithInvalid, TestResource::Create, tsx, 1);
    EXPECT_EQ(Resource_GetTypeManager(kTestTypeWithInvalid), replacement);
    EXPECT_TRUE(testsupport::CatchPanic([] { Resource_LoadFromFileAsync("nowhere/pic.tsx"); }, &message));
    EXPECT_EQ(message, "resource: failed to load required file nowhere/pic.tsx");
    Resource* pic = Resource_LoadFromFile("textures/pic.tsx");
    EXPECT_EQ(ResourceID_GetType(pic->getID()), 51u);
    pic->release();
    Resource_UnregisterType(kTestTypeWithInvalid);
    EXPECT_EQ(Resource_GetTypeManager(kTestTypeWithInvalid), nullptr);
}

// Once a type has search directories, getPath looks only there and skips the TOC. An absolute name
// is returned unchanged.
TEST_F(Road, SearchDirectoriesOfAType) {
    ResourceTypeManager* manager = Resource_GetTypeManager(kTestType);
    manager->addDirectory((folder + "/shaders").c_str(), false);
    FilePath path;
    EXPECT_TRUE(manager->getPath(&path, "s.tst"));
    EXPECT_EQ(std::string(path.c_str()), folder + "/shaders/s.tst");
    EXPECT_FALSE(manager->getPath(&path, "a.tst")) << "with search directories the packages are not consulted";
    EXPECT_TRUE(manager->getPath(&path, "/abs/x.tst"));
    EXPECT_STREQ(path.c_str(), "/abs/x.tst");
}

// A cache made with capacity 2 keeps a resource alive after its last caller releases it, so a
// later async load returns the same object. The cache is detached at the end before it goes out of
// scope.
TEST_F(Road, CacheKeepsLoadedResourcesAlive) {
    ResourceCache cache("test", 2);
    Resource_SetCache(&cache);
    Resource* a = Resource_LoadFromFile("a.tst");
    EXPECT_EQ(a->getCache(), &cache);
    EXPECT_EQ(cache.getCount(), 1);
    unsigned id = a->getID();
    a->release();
    EXPECT_EQ(Resource_GetExisting(id), a) << "the cache still holds it";
    Resource* again = Resource_LoadFromFileAsync("a.tst");
    EXPECT_EQ(again, a);
    again->release();
    Resource_SetCache(nullptr);
}

// Toggling loading logs each new state. The base directory is the fixture's folder.
TEST_F(Road, BaseDirectoryAndEnableFlag) {
    EXPECT_EQ(std::string(Resource_GetBaseDirectory()), folder);
    Resource_EnableLoading(false);
    EXPECT_EQ(LastLog(), "resource: loading is now DISABLED");
    EXPECT_FALSE(Resource_IsLoadingEnabled());
    Resource_EnableLoading(true);
    EXPECT_EQ(LastLog(), "resource: loading is now ENABLED");
    Resource* r = Resource_LoadFromFile("a.tst");
    Resource_DumpLoadedResources();
    EXPECT_EQ(LastLog(), "ResourceDatabase: TOTALS: 2 resources, 0 KB main mem, 0 KB vram");
    r->release();
}

// The hook is set before Start and runs exactly once during it. It is cleared before the counter
// is checked.
TEST_F(ResourceFixture, DashboardHookRunsAtBegin) {
    static int calls = 0;
    calls = 0;
    Resource_SetDashboardHook([] { ++calls; });
    TocDir root;
    root.files = {"x.tst"};
    Start(root);
    Resource_SetDashboardHook(nullptr);
    EXPECT_EQ(calls, 1);
}

// Without a command line the base directory is the working directory and the capacity is 2048.
// readCommandLine consumes -resourceDir, leaving the program name and -windowed as two arguments.
TEST(ResourceConfigTest, DefaultsAndTheCommandLine) {
    Kernel_Begin(KernelConfig());
    ResourceConfig config;
    char cwd[kFilePathMax];
    File_GetWorkingDirectory(cwd);
    EXPECT_STREQ(config.baseDirectory, cwd);
    EXPECT_EQ(config.databaseCapacity, 2048u);
    EXPECT_EQ(config.delegate, nullptr);
    CommandLine line("game -resourceDir=/srv/game/data -windowed");
    config.readCommandLine(&line);
    EXPECT_STREQ(config.baseDirectory, "/srv/game/data");
    EXPECT_STREQ(gLogManager->getLastLog(), "resource: taking baseResourceDir from command line");
    EXPECT_EQ(line.getNumArgs(), 2);
    Kernel_End();
}
