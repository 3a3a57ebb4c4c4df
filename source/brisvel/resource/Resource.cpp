// The resource module: types, ids, the owner stack and the load road.
#include "brisvel/resource/Resource.h"

#include <cstring>

#include "brisvel/file/CommandLine.h"
#include "brisvel/file/Data.h"
#include "brisvel/file/File.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/resource/ResourceCache.h"
#include "brisvel/resource/ResourceDatabase.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// Every id lookup goes through this database. It is null before Resource_Begin and after
// Resource_End, and EntryForID then yields null, so Resource constructors and destructors still
// run without touching any row.
ResourceDatabase* sDatabase = nullptr;
// Indexed directly by the ResourceType value. Each manager is owned here and deleted when its slot
// is replaced or unregistered, and by Resource_Begin and Resource_End.
ResourceTypeManager* sManagerList[kResourceMaxTypes] = {};
// The active cache. Each new Resource copies it in its constructor, and ResourceCacheScope swaps
// it for the length of a scope.
ResourceCache* sCache = nullptr;
// Counts resources whose file was queued but not yet parsed. LoadFromFileAsync raises it after
// createFromFile, and notifyFileDidFinishLoading lowers it.
int sNumLoadingResources = 0;
ResourceDelegate* sDelegate = nullptr;
// Holds the ids of the resource now parsing and of live dynamic AutoResourceIDs. The top entry is
// the owner given to each embedded id.
FlexArray<u32> sOwnerStack;
bool sLoadingEnabled = true;
ResourceDashboardHook sDashboardHook = nullptr;

ResourceEntry* EntryForID(unsigned id) { return sDatabase ? sDatabase->getEntryForID(id) : nullptr; }

// The wait loops use this to tell whether anything can still make progress: a file being read or
// one still pending.
bool FileQueueIsBusy() { return File_GetLoadingFile() != nullptr || File_GetNumPendingFiles() > 0; }

// Returns the first manager in slot order whose extension list matches, ignoring case. A name with
// no extension, or with an extension no manager lists, stops the program.
ResourceTypeManager* GetTypeForExtension(const char* name) {
    const char* extension = FilePath_GetExtension(name);
    if (extension) {
        for (u32 type = 0; type < kResourceMaxTypes; ++type)
            if (sManagerList[type] && sManagerList[type]->hasExtension(extension)) return sManagerList[type];
    }
    Kernel_Panic("resource: don't know how to read file %s", name);
}

// The database row of a file path inside a package, created on first use. The
// package is the one whose folder holds the path most closely.
ResourceEntry* GetFileEntry(const char* path) {
    // Picks the package with the shortest relative path. With relative paths of 10 characters
    // (base) and 5 (a DLC), the DLC wins. On a tie the comparison is strict, so the earlier
    // candidate keeps the path.
    ResourcePackage* package = nullptr;
    const char* relative = nullptr;
    ResourcePackage* base = Resource_GetBasePackage();
    if (base && base->root) {
        relative = FilePath_GetRelative(path, base->root->path);
        if (relative) package = base;
    }
    for (int i = 0; i < Resource_GetNumDlcPackages(); ++i) {
        ResourcePackage* dlc = Resource_GetDlcPackageAt(i);
        if (!dlc->root) continue;
        const char* rel = FilePath_GetRelative(path, dlc->root->path);
        if (rel && (!package || std::strlen(rel) < std::strlen(relative))) {
            package = dlc;
            relative = rel;
        }
    }
    if (!package) Kernel_Panic("ResourcePackage: directory not found for %s in package %s", path, "(none)");
    ResourceDirectory* directory = package->findDirectoryForFile(relative);
    if (!directory) Kernel_Panic("ResourcePackage: directory not found for %s in package %s", path, package->name);
    const char* name = FilePath_GetName(path);
    ResourceEntry* entry = directory->getResourceWithName(name);
    // The row is linked into its directory, so later lookups of the same path reach this row and
    // whatever resource it holds.
    if (!entry) {
        entry = sDatabase->createEntry(name);
        entry->directory = directory;
        directory->addResource(entry);
    }
    return entry;
}

Resource* LoadFromFileAsync(const char* name, int priority) {
    if (!sDatabase) Kernel_Panic("resource: the resource system is not running (loading %s)", name ? name : "(null)");
    if (!name) Kernel_Panic("resource: don't know how to read file %s", "(null)");
    ResourceTypeManager* manager = GetTypeForExtension(name);
    FilePath path;
    if (manager->getPath(&path, name)) {
        ResourceEntry* entry = GetFileEntry(path.path);
        // A known file queues no new read, so the loading count stays as it is. The caller gets
        // one more reference, and the resource moves to the front of the active cache.
        if (Resource* existing = entry->resource) {
            existing->addReference();
            if (sCache) sCache->addResource(existing);
            return existing;
        }
        // The id is built from the row index. For example, type 1 at row index 5 gives (1 << 24) |
        // 6, which is 0x01000006.
        unsigned id = ResourceID_Make(manager->type, sDatabase->getIndex(entry), false);
        Resource* resource = manager->createFromFile(path.path, id, priority);
        // Counted only after createFromFile returns. The matching decrement happens when the file
        // is parsed.
        ++sNumLoadingResources;
        return resource;
    }
    // The file could not be resolved. The type's invalid resource stands in with an extra
    // reference, and no load is counted. Without one, the program stops.
    if (Resource* invalid = manager->invalidResource) {
        Kernel_Log("resource: could not find %s; using invalid resource", name);
        invalid->addReference();
        return invalid;
    }
    Kernel_Panic("resource: failed to load required file %s", name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Resource

Resource::Resource(unsigned resourceId) : id(resourceId), cache(sCache), loaded(0) {
    memory[0] = memory[1] = 0;
    // Setting taken records that a resource used this id, which keeps ~AutoResourceID from freeing
    // a dynamic id that is in use.
    if (ResourceEntry* entry = EntryForID(id)) {
        entry->resource = this;
        entry->taken = 1;
    }
}

Resource::~Resource() {
    // Only the row this resource still occupies is cleared (and, for a dynamic
    // id, freed): a row handed on to another resource is left alone.
    ResourceEntry* entry = EntryForID(id);
    if (entry && entry->resource == this) {
        entry->resource = nullptr;
        if (ResourceID_IsDynamic(id)) sDatabase->freeDynamicID(id);
    }
}

const char* Resource::getName() const {
    // Returns an empty name when the id has no row, for example after Resource_End.
    ResourceEntry* entry = EntryForID(id);
    return entry ? entry->name : "";
}

Resource* Resource::getOwner() const {
    ResourceEntry* entry = EntryForID(id);
    // An ownerId of 0 means the resource has no owner.
    if (!entry || !entry->ownerId) return nullptr;
    ResourceEntry* owner = EntryForID(entry->ownerId);
    return owner ? owner->resource : nullptr;
}

// The walk climbs to the top-most owner. For a texture owned by a model owned by a scene, the
// bytes land on the scene. A self-owner stops the walk at once, and longer cycles stop at the step
// bound.
void Resource::addMemoryUsage(MemoryRegion region, int bytes) {
    Resource* target = this;
    // Bounded walk: a chain of owners can never be longer than the database.
    unsigned steps = sDatabase ? sDatabase->getNumUsedEntries() : 0;
    for (unsigned i = 0; i < steps; ++i) {
        Resource* owner = target->getOwner();
        if (!owner || owner == target) break;
        target = owner;
    }
    target->memory[region] += bytes;
}

void Resource::notifyWillDeleteCache(ResourceCache* deleted) {
    // Clearing the pointer keeps notifyFileDidFinishLoading from adding this resource to a cache
    // that is being deleted.
    if (cache == deleted) cache = nullptr;
}

void Resource::notifyFileDidFinishLoading(InputFile* file) {
    // While parsing, resources created inside loadFromData take this resource's cache as the
    // active one. The previous cache comes back when the scope ends.
    ResourceCacheScope scope(cache);
    if (ResourceEntry* entry = EntryForID(id)) entry->cursor = 0;
    // Pushing the id means embedded ids allocated during loadFromData get this resource as their
    // owner. The pop below only removes the top, so it relies on loadFromData leaving the stack
    // balanced.
    sOwnerStack.append(id);
    loadFromData(file->getData());
    --sNumLoadingResources;
    if (sOwnerStack.count > 0) sOwnerStack.removeAt(sOwnerStack.count - 1);
    // The file is closed and the cache updated before release, because release can destroy this
    // object.
    File_Close(file);
    if (cache) cache->addResource(this);
    release();  // the load's reference; may destroy this resource
}

// ---------------------------------------------------------------------------
// ResourceTypeManager

ResourceTypeManager::ResourceTypeManager(ResourceType managerType, ResourceFactory managerFactory)
    : factory(managerFactory), type(managerType), invalidResource(nullptr) {}

ResourceTypeManager::~ResourceTypeManager() { SafeRelease(invalidResource); }

void ResourceTypeManager::addDirectory(const char* path, bool flag) {
    Kernel_Log("resource: adding directory %s (%d) to type %d", path, int(flag), int(type));
    ResourceSearchDirectory directory;
    String_MustCopy(directory.path, path, sizeof(directory.path));
    directory.flag = flag;
    directories.append(directory);
}

void ResourceTypeManager::addExtension(const char* extension) {
    ResourceExtension entry;
    String_MustCopy(entry.text, extension, sizeof(entry.text));
    extensions.append(entry);
}

bool ResourceTypeManager::hasExtension(const char* extension) const {
    for (const ResourceExtension& e : extensions)
        if (String_AreEqualCI(e.text, extension)) return true;
    return false;
}

// The new resource gains its reference before the old one is released. This way, passing the
// resource already held does not destroy it in between.
void ResourceTypeManager::setInvalidResource(Resource* resource) {
    if (resource) resource->addReference();
    SafeRelease(invalidResource);
    invalidResource = resource;
}

bool ResourceTypeManager::getPath(FilePath* out, const char* name) const {
    if (FilePath_IsAbsolute(name)) {
        out->set(name);
        return true;
    }
    // With no search directories, the package listing alone decides whether the name exists.
    // Otherwise the first directory that resolves the name wins.
    if (directories.count == 0) return Resource_GetFilePath(out, name);
    for (const ResourceSearchDirectory& directory : directories)
        if (Resource_GetPathAtLocation(out, name, directory.path)) return true;
    return false;
}

Resource* ResourceTypeManager::createFromFile(const char* path, unsigned id, int priority) {
    Kernel_Log("resource: loading %s...", path);
    // The file is opened before the factory runs, so a missing file stops the program before any
    // resource object exists.
    InputFile* file = File_OpenLocalFile(path);
    if (!file) Kernel_Panic("resource: failed to load required file %s", path);
    Resource* resource = factory ? factory(id) : nullptr;
    if (!resource) {
        // The file is closed before stopping the program.
        File_Close(file);
        Kernel_Panic("resource: type %d made no resource for %s", int(type), path);
    }
    resource->addReference();  // held by the load until the file is parsed
    // When the bytes arrive, the file calls back notifyFileDidFinishLoading on this resource, with
    // flags from getLoadFlags.
    file->loadAsync(priority, resource, resource->getLoadFlags());
    return resource;
}

// ---------------------------------------------------------------------------
// ResourceConfig and AutoResourceID

ResourceConfig::ResourceConfig() : databaseCapacity(2048), delegate(nullptr) {
    // The working directory is the default base. readCommandLine may overwrite it.
    File_GetWorkingDirectory(baseDirectory);
}

void ResourceConfig::readCommandLine(CommandLine* commandLine) {
    if (commandLine && commandLine->eatString(baseDirectory, sizeof(baseDirectory), "resourceDir"))
        Kernel_Log("resource: taking baseResourceDir from command line");
}

AutoResourceID::AutoResourceID(const char* name, ResourceType type, AllocType allocType) : id(0) {
    if (!sDatabase) Kernel_Panic("resource: the resource system is not running (id for %s)", name ? name : "(null)");
    // A dynamic id is pushed so that ids allocated during this scope embed in it. An embedded id
    // takes the current top of the stack as its owner.
    if (allocType == kDynamic) {
        id = sDatabase->allocDynamicID(name, type);
        sOwnerStack.append(id);
    } else {
        if (sOwnerStack.count == 0) Kernel_Panic("resource: tried to alloc an ownerless embedded ID");
        id = sDatabase->allocEmbeddedID(sOwnerStack[sOwnerStack.count - 1], name, type);
    }
}

AutoResourceID::~AutoResourceID() {
    // The id is popped only if it is still the top entry.
    if (sOwnerStack.count > 0 && sOwnerStack[sOwnerStack.count - 1] == id) sOwnerStack.removeAt(sOwnerStack.count - 1);
    // A dynamic id that no resource took would otherwise never come back.
    if (ResourceID_IsDynamic(id)) {
        ResourceEntry* entry = EntryForID(id);
        // Only an id no Resource claimed is freed. One a resource took is freed later by that
        // resource's destructor.
        if (entry && !entry->taken) sDatabase->freeDynamicID(id);
    }
}

// ---------------------------------------------------------------------------
// The module

void Resource_Begin(const ResourceConfig& config) {
    // Restarting replaces the database and deletes managers from any earlier run. Types must
    // therefore be registered after Resource_Begin.
    delete sDatabase;
    sDatabase = new ResourceDatabase(config.databaseCapacity);
    sDelegate = config.delegate;
    sNumLoadingResources = 0;
    sOwnerStack.clear();
    Kernel_Log("resource: base dir %s", config.baseDirectory);
    ResourcePackage_Begin(config.baseDirectory);
    for (ResourceTypeManager*& manager : sManagerList) {
        delete manager;
        manager = nullptr;
    }
    // The hook runs last, so it sees the new database and packages.
    if (sDashboardHook) sDashboardHook();
}

void Resource_End() {
    // Outstanding loads are drained first, so no file is parsed against a database that is about
    // to be deleted.
    if (sNumLoadingResources > 0) {
        Kernel_Log("resource: %d files still loading at end", sNumLoadingResources);
        Resource_Sync();
    }
    // The managers go first: their invalid resources clear their rows in the
    // database as they are released.
    for (ResourceTypeManager*& manager : sManagerList) {
        delete manager;
        manager = nullptr;
    }
    ResourcePackage_End();
    delete sDatabase;
    sDatabase = nullptr;
    sDelegate = nullptr;
    sCache = nullptr;
    sNumLoadingResources = 0;
    sOwnerStack.clear();
    // Loading returns to its default of enabled for the next run.
    sLoadingEnabled = true;
}

void Resource_Update() { ResourcePackage_Update(); }

ResourceTypeManager* Resource_RegisterType(ResourceType type, ResourceFactory factory, const char** extensions, int count) {
    if (u32(type) >= kResourceMaxTypes) Kernel_Panic("resource: invalid resource type %d", int(type));
    Kernel_Log("resource: registering type %d with extensions:", int(type));
    // The new manager gets all its extensions before it takes the slot.
    ResourceTypeManager* manager = new ResourceTypeManager(type, factory);
    for (int i = 0; i < count; ++i) {
        Kernel_Log("        : %s", extensions[i]);
        manager->addExtension(extensions[i]);
    }
    delete sManagerList[type];  // a replaced manager is not left behind
    sManagerList[type] = manager;
    return manager;
}

void Resource_UnregisterType(ResourceType type) {
    // Out-of-range types are ignored here, while Resource_RegisterType stops the program on them.
    if (u32(type) >= kResourceMaxTypes) return;
    Kernel_Log("resource: unregistering type %d", int(type));
    delete sManagerList[type];
    sManagerList[type] = nullptr;
}

ResourceTypeManager* Resource_GetTypeManager(ResourceType type) {
    return u32(type) < kResourceMaxTypes ? sManagerList[type] : nullptr;
}

Resource* Resource_LoadFromFileAsync(const char* name) { return LoadFromFileAsync(name, 0); }

Resource* Resource_LoadFromFile(const char* name) {
    // Queued at priority 1000 instead of the asynchronous call's 0, then waited on.
    Resource* resource = LoadFromFileAsync(name, 1000);
    Resource_BlockUntilLoaded(resource);
    return resource;
}

void Resource_BlockUntilLoaded(Resource* resource) {
    // A null resource, or one already loaded, returns at once.
    if (!resource || resource->loaded) return;
    Kernel_Log("resource: waiting for %s", resource->getName());
    while (!resource->loaded) {
        // Only a file of the queue can still finish it: with nothing queued or
        // being read (its file parsed without making it usable, or taken out of
        // the queue when the file module ended) waiting longer would never end.
        if (!FileQueueIsBusy()) {
            Kernel_Log("resource: %s did not finish loading", resource->getName());
            return;
        }
        // Each pass updates the kernel and the packages until the resource's loaded flag is set.
        Kernel_Update();
        ResourcePackage_Update();
    }
}

bool Resource_IsLoading() { return sNumLoadingResources > 0; }

int Resource_GetNumLoadingResources() { return sNumLoadingResources; }

void Resource_Sync() {
    Kernel_Log("WARNING Resource_Sync!  waiting on %d files...", sNumLoadingResources);
    // The same wait as Resource_BlockUntilLoaded, but it waits until the loading count reaches
    // zero.
    while (sNumLoadingResources > 0) {
        if (!FileQueueIsBusy()) {
            Kernel_Log("resource: %d resources have no file left to read", sNumLoadingResources);
            return;
        }
        Kernel_Update();
        ResourcePackage_Update();
    }
}

unsigned Resource_GetFileID(const char* name) {
    // Returns 0 with no database. A resolved path still creates its database row, even though
    // nothing is loaded.
    if (!sDatabase) return 0;
    ResourceTypeManager* manager = GetTypeForExtension(name);
    FilePath path;
    if (manager->getPath(&path, name)) {
        ResourceEntry* entry = GetFileEntry(path.path);
        return ResourceID_Make(manager->type, sDatabase->getIndex(entry), false);
    }
    if (Resource* invalid = manager->invalidResource) {
        Kernel_Log("resource: could not find %s; using invalid resource", name);
        return invalid->id;
    }
    Kernel_Panic("resource: failed to find required file %s", name);
}

Resource* Resource_GetExisting(unsigned id) {
    ResourceEntry* entry = EntryForID(id);
    return entry ? entry->resource : nullptr;
}

// The previous cache is returned so that a caller can put it back, as ResourceCacheScope does.
ResourceCache* Resource_SetCache(ResourceCache* cache) {
    ResourceCache* previous = sCache;
    sCache = cache;
    return previous;
}

ResourceCache* Resource_GetCache() { return sCache; }

void Resource_NotifyWillDeleteCache(ResourceCache* cache) {
    if (sCache == cache) {
        Kernel_Log("resource: deleting active cache!");
        sCache = nullptr;
    }
    if (!sDatabase) return;
    // Row 0 is never handed out, so the scan starts at row 1.
    for (unsigned i = 1; i < sDatabase->getNumUsedEntries(); ++i) {
        Resource* resource = sDatabase->entries[i].resource;
        if (resource) resource->notifyWillDeleteCache(cache);
    }
}

void Resource_EnableLoading(bool enable) {
    // Only a change of state is logged and stored.
    if (enable == sLoadingEnabled) return;
    Kernel_Log("resource: loading is now %sABLED", enable ? "EN" : "DIS");
    sLoadingEnabled = enable;
}

bool Resource_IsLoadingEnabled() { return sLoadingEnabled; }

ResourceDatabase* Resource_GetDatabase() { return sDatabase; }

ResourceDelegate* Resource_GetDelegate() { return sDelegate; }

void Resource_DumpLoadedResources() {
    if (sDatabase) sDatabase->dumpLoadedResources();
}

void Resource_ReportMemory() {}

void Resource_SetDashboardHook(ResourceDashboardHook hook) { sDashboardHook = hook; }

}  // namespace brisvel
