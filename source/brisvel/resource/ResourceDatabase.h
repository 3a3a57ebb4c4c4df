// The resource database (one fixed-size row, and so one id, per known file and
// per resource made at run time) and the resource packages: folders on disk
// whose table of contents, "package.toc", lists their sub-folders and files.
//
// "package.toc" (all integers u32 little-endian; offsets count from the first
// byte of the file; every count, offset and name is checked against the file's
// size before use, and a file that fails a check stops the program with
// "ResourcePackage: invalid TOC"):
//
//   offset size  field
//   0      4     not read (writers put 0)
//   4      4     version, must be 3 (else "ResourcePackage: version mismatch")
//   8      4     total size of the file in bytes; must equal the bytes read
//   12     32    not read (writers put 0)
//   44     48    root directory record; its name is not read
//
//   Directory record (48 bytes):
//   0      32    name, NUL-terminated, not empty, no '/', '\\' or ':', not
//                starting with '%', not "." or ".."
//   32     4     number of sub-directory records
//   36     4     offset of the first sub-directory record (consecutive, 48 bytes each)
//   40     4     number of file records
//   44     4     offset of the first file record (consecutive, 40 bytes each)
//
//   File record (40 bytes): a NUL-terminated name (rules as for directories);
//   the bytes after the NUL are not read (writers put 0).
//
// Further checks: every record lies inside the file; the records reached from
// the root may not outnumber what the file can hold (size / 48 directories,
// size / 40 files), so a loop of records is refused; two sub-directories or two
// files of one directory whose names differ only in case, or a folder path of
// 260 characters or more (package folder + "/" + names), make the TOC invalid. Names are looked
// up without regard to case, and the name as the TOC spells it is the one
// opened on disk.
#pragma once

#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

class Resource;
class ResourceDirectory;
class ResourcePackage;

// One database row.
struct ResourceEntry {
    char name[48];                  // the file name (no folder)
    ResourceDirectory* directory;   // the package folder holding the file; null for run-time rows
    Resource* resource;             // the live resource, or null
    u32 ownerId;                    // the resource this one is embedded in, or 0
    u32 next;                       // first embedded id (owner), next embedded id (embedded row), next free row (freed row)
    u32 cursor;                     // last embedded id handed out since the owner's file was parsed
    u8 taken;                       // a resource was constructed with this row's id
    u8 isFree;                      // on the free list
};

class ResourceDatabase {
public:
    // capacity is clamped to the ids that bits 0-22 can hold.
    explicit ResourceDatabase(unsigned capacity);
    ~ResourceDatabase();
    ResourceDatabase(const ResourceDatabase&) = delete;
    ResourceDatabase& operator=(const ResourceDatabase&) = delete;

    // A fresh row (a freed one first); stops the program when none is left.
    ResourceEntry* createEntry(const char* name);
    unsigned allocDynamicID(const char* name, unsigned type);
    void freeDynamicID(unsigned id);
    unsigned allocEmbeddedID(unsigned ownerId, const char* name, unsigned type);

    // The row of an index or id in use; null when out of range.
    ResourceEntry* getEntry(unsigned index);
    ResourceEntry* getEntryForID(unsigned id);
    unsigned getIndex(const ResourceEntry* entry) const { return unsigned(entry - entries); }
    // One past the last row handed out.
    unsigned getNumUsedEntries() const { return nextFresh; }
    unsigned getCapacity() const { return capacity; }

    void dumpAllResources();
    void dumpLoadedResources();

    ResourceEntry* entries;
    u32 capacity;
    u32 nextFresh;
    u32 freeHead;
};

// A folder of a package.
class ResourceDirectory {
public:
    ResourceDirectory(const char* path, ResourcePackage* package, ResourceDirectory* parent);
    ~ResourceDirectory();
    ResourceDirectory(const ResourceDirectory&) = delete;
    ResourceDirectory& operator=(const ResourceDirectory&) = delete;

    // The sub-folder at a relative path ("a/b", '/' or '\\'), or null.
    ResourceDirectory* getDirectoryAtRelativePath(const char* relative);
    // The first file row of this folder with the name (case-insensitive), or null.
    ResourceEntry* getResourceWithName(const char* name);
    void addResource(ResourceEntry* entry) { resources.append(entry); }

    // Builds the sub-tree and rows of a directory record of a checked TOC.
    void initFromData(const u8* record, const u8* base);
    static ResourceDirectory* CreateTreeFromData(ResourcePackage* package, const char* path, const u8* base);

    char path[kFilePathMax];
    const char* name;
    ResourcePackage* package;
    ResourceDirectory* parent;
    FlexArray<ResourceDirectory*> subdirectories;
    FlexArray<ResourceEntry*> resources;
};

enum { kResourcePackageVersion = 3, kResourcePackageHeaderSize = 92 };

// The result of checking a TOC.
enum ResourceTocStatus {
    kResourceTocValid = 0,
    kResourceTocInvalid,          // sizes, counts, offsets or names do not hold
    kResourceTocVersionMismatch,  // the version word is not 3
};

class ResourcePackage {
public:
    explicit ResourcePackage(const char* name);
    virtual ~ResourcePackage();
    ResourcePackage(const ResourcePackage&) = delete;
    ResourcePackage& operator=(const ResourcePackage&) = delete;

    // Reads "<directory>/package.toc" and builds the tree.
    void loadSynchronously(const char* directory);
    // Checks a TOC and builds the tree from it; a TOC that fails a check stops
    // the program before anything is built.
    void loadFromData(const char* directory, const u8* bytes, u32 size);
    void unload();

    // The folder of a file (absolute, or relative to the package root); stops
    // the program when it is not in the tree.
    ResourceDirectory* getDirectoryForFile(const char* path);
    // The same; null when it is not in the tree.
    ResourceDirectory* findDirectoryForFile(const char* path);
    bool containsFile(const char* path);

    const char* getName() const { return name; }
    ResourceDirectory* getRoot() const { return root; }

    // Checks a TOC without building anything. rootPathLength is the length of
    // the package folder's path. On failure *reason (when given) names the
    // first check that failed. *numDirectories and *numFiles (when given) get
    // the totals of a valid TOC.
    static ResourceTocStatus CheckData(const u8* bytes, u32 size, u32 rootPathLength, const char** reason,
                                       u32* numDirectories = nullptr, u32* numFiles = nullptr);

    static ResourcePackage* CreateBase(const char* directory);
    static ResourcePackage* CreateDlc(const char* name, int unused);

    char name[10];
    ResourceDirectory* root;
};

// Called by Resource_Begin / Resource_End.
void ResourcePackage_Begin(const char* baseDirectory);
void ResourcePackage_End();
void ResourcePackage_Update();

}  // namespace brisvel
