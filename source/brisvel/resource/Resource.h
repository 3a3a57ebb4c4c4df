// The resource system: every file the engine loads at run time is a Resource.
//
// A caller asks for a resource by file name (Resource_LoadFromFileAsync); the
// type comes from the extension, the name is resolved through the resource
// packages, a known file gives back its existing object (one more reference),
// and otherwise the object is created empty and its file queued. When the bytes
// arrive, loadFromData parses them on the main thread inside File_Update and the
// resource calls doneLoading when it is usable. Resources created while another
// one parses get ids embedded in it through the owner stack.
//
// Resource id (u32): bits 0-22 database row index + 1 (0 is never valid; row 0
// is never handed out), bit 23 dynamic id, bits 24-31 the ResourceType.
#pragma once

#include "brisvel/file/FilePath.h"
#include "brisvel/file/InputFile.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/memory/Memory.h"

namespace brisvel {

class CommandLine;
class Data;
class ResourceCache;
class ResourceDatabase;
class ResourcePackage;

enum ResourceType : u32 {
    kResourceTypeTexture = 1,        // "tga", "png", "jpg", "qztex"
    kResourceTypeModel = 5,          // "qzmodel"
    kResourceTypeScene = 6,          // "qzscn"
    kResourceTypeAnim = 7,           // "qzanim"
    kResourceTypeEffects = 8,        // "qzefx"
    kResourceTypeFont = 9,           // "qzfnt"
    kResourceTypeShader = 12,        // "qzshader"
    kResourceTypeStringTable = 16,   // "qzstring"
    kResourceTypeSpriteSheet = 100,  // "ssht"
    kResourceTypeLocalization = 101, // "text"
    kResourceTypeNames = 102,        // "names"
};

enum : u32 {
    kResourceMaxTypes = 200,             // types 0-199
    kResourceIdIndexMask = 0x7FFFFF,     // bits 0-22
    kResourceIdDynamicFlag = 0x800000,   // bit 23
    kResourceIdTypeShift = 24,
};

inline unsigned ResourceID_Make(unsigned type, unsigned index, bool dynamic) {
    return (type << kResourceIdTypeShift) | (dynamic ? kResourceIdDynamicFlag : 0u) | ((index + 1) & kResourceIdIndexMask);
}
inline unsigned ResourceID_GetType(unsigned id) { return id >> kResourceIdTypeShift; }
inline bool ResourceID_IsDynamic(unsigned id) { return (id & kResourceIdDynamicFlag) != 0; }

// The base of every loadable resource.
class Resource : public ReferencedObject, public IFileDelegate {
public:
    // Stores the id, takes the active cache and writes itself into its
    // database row.
    explicit Resource(unsigned id);
    // Clears its row; a dynamic id is freed.
    ~Resource() override;

    // FileLoadFlags for the read of its file (1: a shared read buffer will do).
    virtual u32 getLoadFlags() { return 0; }
    virtual void loadFromData(Data* data) = 0;
    virtual bool areAllDependenciesLoaded() { return true; }
    void notifyFileWillStartLoading(InputFile*) override {}
    // Parses the file (owner stack, cache scope, load count) and closes it.
    void notifyFileDidFinishLoading(InputFile* file) override;

    const char* getName() const;
    Resource* getOwner() const;
    unsigned getID() const { return id; }
    ResourceType getType() const { return ResourceType(ResourceID_GetType(id)); }
    bool isLoaded() const { return loaded != 0; }
    // Adds to the memory of the top-most owner (an embedded texture counts on
    // the model that owns it).
    void addMemoryUsage(MemoryRegion region, int bytes);
    int getMemoryUsage(MemoryRegion region) const { return memory[region]; }
    void doneLoading() { loaded = 1; }
    ResourceCache* getCache() const { return cache; }
    void notifyWillDeleteCache(ResourceCache* deleted);

    u32 id;
    i32 memory[2];
    ResourceCache* cache;
    u8 loaded;
};

typedef Resource* (*ResourceFactory)(unsigned id);

struct ResourceExtension {
    char text[12];
};

struct ResourceSearchDirectory {
    char path[kFilePathMax];
    bool flag;
};

// One registered resource type.
class ResourceTypeManager {
public:
    ResourceTypeManager(ResourceType type, ResourceFactory factory);
    ~ResourceTypeManager();
    ResourceTypeManager(const ResourceTypeManager&) = delete;
    ResourceTypeManager& operator=(const ResourceTypeManager&) = delete;

    void addDirectory(const char* path, bool flag);
    void addExtension(const char* extension);
    bool hasExtension(const char* extension) const;
    // Releases the old invalid resource and holds the new one (may be null).
    void setInvalidResource(Resource* resource);
    Resource* getInvalidResource() const { return invalidResource; }
    ResourceType getType() const { return type; }

    // Resolves a name: an absolute name as it is; without search directories
    // through the packages; otherwise in each search directory in turn.
    bool getPath(FilePath* out, const char* name) const;
    // Opens the file, creates the empty resource and queues its read.
    Resource* createFromFile(const char* path, unsigned id, int priority);

    FlexArray<ResourceExtension> extensions;
    FlexArray<ResourceSearchDirectory> directories;
    ResourceFactory factory;
    ResourceType type;
    Resource* invalidResource;
};

class ResourceDelegate {
public:
    virtual ~ResourceDelegate() = default;
    virtual void notifyDlcPackageDidLoad(ResourcePackage*) {}
    virtual void notifyDlcPackageDidUnload(ResourcePackage*) {}
};

struct ResourceConfig {
    ResourceConfig();  // capacity 2048, the working directory, no delegate
    // Takes the base directory from the option "resourceDir".
    void readCommandLine(CommandLine* commandLine);

    u32 databaseCapacity;
    char baseDirectory[kFilePathMax];
    ResourceDelegate* delegate;
};

// An id for a name and type held for a scope. Dynamic ids are pushed on the
// owner stack for the scope, so resources created meanwhile are embedded in
// it; a dynamic id that no resource took is given back when the scope ends.
class AutoResourceID {
public:
    enum AllocType { kEmbedded = 0, kDynamic = 1 };
    AutoResourceID(const char* name, ResourceType type, AllocType allocType);
    ~AutoResourceID();
    AutoResourceID(const AutoResourceID&) = delete;
    AutoResourceID& operator=(const AutoResourceID&) = delete;
    operator unsigned() const { return id; }

    u32 id;
};

void Resource_Begin(const ResourceConfig& config);
void Resource_End();
void Resource_Update();

// Registers a type (0-199; other values stop the program). A manager already in
// the slot is replaced and deleted.
ResourceTypeManager* Resource_RegisterType(ResourceType type, ResourceFactory factory, const char** extensions, int count);
void Resource_UnregisterType(ResourceType type);
ResourceTypeManager* Resource_GetTypeManager(ResourceType type);

// The resource for a file, queued at priority 0; one reference for the caller.
Resource* Resource_LoadFromFileAsync(const char* name);
// The same at priority 1000, then Resource_BlockUntilLoaded.
Resource* Resource_LoadFromFile(const char* name);
// Updates the kernel until the resource is loaded. Returns early (with a log
// line) when nothing that could still finish it is queued or being read.
void Resource_BlockUntilLoaded(Resource* resource);
// True while files are queued or read and not yet parsed.
bool Resource_IsLoading();
int Resource_GetNumLoadingResources();
void Resource_Sync();
// The id the file has or would have, without loading it.
unsigned Resource_GetFileID(const char* name);
Resource* Resource_GetExisting(unsigned id);
ResourceCache* Resource_SetCache(ResourceCache* cache);
ResourceCache* Resource_GetCache();
void Resource_NotifyWillDeleteCache(ResourceCache* cache);
void Resource_EnableLoading(bool enable);
bool Resource_IsLoadingEnabled();
ResourceDatabase* Resource_GetDatabase();
ResourceDelegate* Resource_GetDelegate();
// Logs every loaded resource (also used on the out-of-memory path).
void Resource_DumpLoadedResources();
void Resource_ReportMemory();

// Packages and paths.
const char* Resource_GetBaseDirectory();
ResourcePackage* Resource_GetBasePackage();
int Resource_GetNumDlcPackages();
ResourcePackage* Resource_GetDlcPackageAt(int index);
ResourcePackage* Resource_GetDlcPackageWithName(const char* name);
ResourcePackage* Resource_CreateDlcPackage(const char* name, int flags, const char* unused);
ResourcePackage* Resource_GetPackageForFile(const char* path);
// The full path of a file listed in its package (the TOC's spelling); false
// when the file or its folder is not listed.
bool Resource_GetFilePath(FilePath* out, const char* name);
bool Resource_GetPathAtLocation(FilePath* out, const char* name, const char* location);

// The debug layer installs this hook when it starts; Resource_Begin calls it so
// that the debug layer can create and take ownership of the resource dashboard.
// Without a hook nothing happens.
typedef void (*ResourceDashboardHook)();
void Resource_SetDashboardHook(ResourceDashboardHook hook);

}  // namespace brisvel
